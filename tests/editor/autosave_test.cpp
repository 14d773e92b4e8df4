// Autosave cases A–D on a manual clock, recovery after a crash, session
// restore, the close confirmation and the mended failure paths.

#include <future>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "editor/editor_internal.h"
#include "editor/saved_document.h"
#include "editor_fixture.h"

namespace qf::test {
namespace {

class AutosaveTest : public EditorFixture {
protected:
    // A titled model whose file is written; the clock then stands on a tick.
    EditorModel& titledModel(const QString& slot = "") {
        auto& m = makeModel(slot);
        addClip(m);
        path = temp.file("projects/Cut.room");
        QDir().mkpath(temp.file("projects"));
        presenter.savePaths.push_back(path);
        m.history().saveAs();
        EXPECT_FALSE(m.history().isDirty());
        clock.advance(1);
        return m;
    }
    // Ticks until the idle rule lets the autosave run, then lets it finish.
    void idle(EditorModel& m, double seconds = 3) {
        clock.advance(seconds);
        settle(m);
    }
    static std::optional<Project> readDocument(const QString& file) {
        auto bytes = readWholeFile(file);
        if (!bytes) return std::nullopt;
        try {
            return SavedDocument::decode(*bytes).project;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    static bool sameClips(const std::optional<Project>& a, const Project& b) { return a && a->clips == b.clips; }

    QString path;
};

TEST_F(AutosaveTest, CaseAWritesTheProjectFileOnceTheUserPauses) {
    auto& m = titledModel();
    addClip(m);  // on a tick
    clock.advance(2);  // ticks at 1 s and exactly 2 s: too soon
    settle(m);
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(readDocument(path)->clips.size(), 1u);
    clock.advance(1);  // more than 2 s
    settle(m);
    EXPECT_FALSE(m.history().isDirty());
    EXPECT_EQ(readDocument(path)->clips.size(), 2u);
    EXPECT_EQ(lastSessionOf(""), path.toStdString());
}

TEST_F(AutosaveTest, CaseAKeepsAnEditMadeDuringTheWriteDirty) {
    auto& m = titledModel();
    addClip(m);
    clock.advance(3);       // the write is handed to the queue
    addClip(m);             // while it runs
    settle(m);
    EXPECT_TRUE(m.history().isDirty());
    idle(m);
    EXPECT_FALSE(m.history().isDirty());
    EXPECT_EQ(readDocument(path)->clips.size(), 3u);
}

TEST_F(AutosaveTest, APendingGestureHoldsTheAutosaveBack) {
    auto& m = titledModel();
    m.history().live(false, [](Project& p) { p.clips.at(0).start = 5; });
    idle(m, 5);
    EXPECT_TRUE(m.history().isDirty());
    m.history().commitLive();
    idle(m, 1);
    EXPECT_FALSE(m.history().isDirty());
    EXPECT_DOUBLE_EQ(readDocument(path)->clips[0].start, 5);
}

// Edits that never pause for 2 s still reach the disk: whatever the rhythm,
// the write holding an edit starts within 4.5 s of it (so that with the
// write's own time nothing older than 6 s is lost to a crash), for titled and
// untitled projects alike; and writes come no oftener than that needs.
TEST_F(AutosaveTest, UnderSteadyEditingTheWriteOfEveryEditStartsWithinTheCeiling) {
    constexpr double kStartsWithin = 4.5;
    constexpr double kRun = 30;
    struct Rhythm {
        const char* name;
        std::vector<double> gaps;  // between edits, repeated
        double phase;              // of the first edit
    };
    const std::vector<Rhythm> rhythms = {
        {"every 0.1 s", {0.1}, 0},
        {"every 0.5 s, between ticks", {0.5}, 0.13},
        {"every 0.7 s", {0.7}, 0.05},
        {"every 1.9 s", {1.9}, 0.21},
        {"bursts", {0.05, 0.05, 0.05, 1.6}, 0.07},
        {"uneven", {0.3, 1.2, 0.8, 1.95, 0.45}, 0.11},
    };
    int n = 0;
    for (const Rhythm& r : rhythms) {
        for (bool titled : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (titled ? ", titled" : ", untitled"));
            const QString slot = QString::number(n++);
            const double born = clock.mediaTime();  // the model's ticks count from here
            auto& m = titled ? titledModel(slot) : makeModel(slot);
            const QString target = titled ? path : m.history().recoveryURL();
            const std::size_t base = m.project().clips.size();
            std::vector<double> edits;      // clock time of each edit
            std::vector<double> writtenBy;  // start of the first write that held it
            std::vector<double> writes;     // start of every write
            const double begin = clock.mediaTime();
            double nextEdit = begin + r.phase;
            double nextTick = born;
            while (nextTick <= begin) nextTick += kAutosaveTick;
            std::size_t gap = 0;
            while (clock.mediaTime() < begin + kRun) {
                if (nextTick <= nextEdit) {
                    // Just past the tick, so it surely ran; a write it started
                    // is still in flight until the queue is let finish.
                    clock.advance(nextTick + 1e-7 - clock.mediaTime());
                    if (m.history().autosaveInFlight()) {
                        writes.push_back(nextTick);
                        settle(m);
                        auto doc = readDocument(target);
                        ASSERT_TRUE(doc.has_value());
                        const std::size_t held = doc->clips.size() - base;
                        ASSERT_LE(held, edits.size());
                        while (writtenBy.size() < held) writtenBy.push_back(nextTick);
                    }
                    nextTick += kAutosaveTick;
                } else {
                    clock.advance(nextEdit - clock.mediaTime());
                    addClip(m);
                    edits.push_back(clock.mediaTime());
                    nextEdit += r.gaps[gap++ % r.gaps.size()];
                }
            }
            double longest = 0;
            for (std::size_t i = 0; i < edits.size(); ++i) {
                if (clock.mediaTime() - edits[i] <= kStartsWithin) break;  // its time is not up yet
                ASSERT_LT(i, writtenBy.size()) << "edit " << i << " at " << edits[i] - begin << " s never written";
                longest = std::max(longest, writtenBy[i] - edits[i]);
            }
            EXPECT_LE(longest, kStartsWithin + 1e-6);
            EXPECT_GE(writes.size(), 5u);
            for (std::size_t i = 1; i < writes.size(); ++i) {
                EXPECT_GE(writes[i] - writes[i - 1], 4.0) << "write " << i;
            }
            models.clear();  // its ticks would go on writing
        }
    }
}

TEST_F(AutosaveTest, TheCeilingWaitsForALiveEditToEnd) {
    auto& m = makeModel();
    addClip(m);
    m.history().live(false, [](Project& p) { p.clips.at(0).duration = 3; });
    for (int i = 0; i < 20; ++i) {
        clock.advance(0.5);
        m.history().live(false, [i](Project& p) { p.clips.at(0).duration = 3 + 0.01 * i; });
        settle(m);
    }
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));
    m.history().commitLive();
    clock.advance(1);
    settle(m);
    EXPECT_TRUE(QFileInfo::exists(m.history().recoveryURL()));  // overdue: written at the next tick
}

TEST_F(AutosaveTest, AutosaveStoredAsANonBooleanCountsAsOn) {
    defaults->set("autosave", "no");
    auto& m = titledModel();
    addClip(m);
    idle(m);
    EXPECT_FALSE(m.history().isDirty());
}

TEST_F(AutosaveTest, CaseBDeletesTheRecoveryFileOfAnEmptyUntitledProject) {
    auto& m = makeModel();
    addClip(m);
    idle(m);
    EXPECT_TRUE(QFileInfo::exists(m.history().recoveryURL()));
    EXPECT_EQ(lastSessionOf(""), "untitled");
    m.mutate([](Project& p) { p.clips.clear(); });
    idle(m);
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));
    EXPECT_FALSE(lastSessionOf("").has_value());
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(AutosaveTest, CaseCKeepsAnUntitledProjectInTheRecoveryFile) {
    auto& m = makeModel();
    addClip(m);
    idle(m);
    EXPECT_TRUE(sameClips(readDocument(m.history().recoveryURL()), m.project()));
    EXPECT_EQ(lastSessionOf(""), "untitled");
    EXPECT_FALSE(recoveryForOf("").has_value());
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(m.history().lastRecovered(), m.project());
    // The same project is not written again.
    QFile::remove(m.history().recoveryURL());
    idle(m);
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));
}

TEST_F(AutosaveTest, CaseDKeepsUnsavedChangesBesideTheProjectFile) {
    defaults->set("autosave", false);
    auto& m = titledModel();
    addClip(m);
    idle(m);
    EXPECT_EQ(readDocument(path)->clips.size(), 1u);  // the project file is untouched
    EXPECT_EQ(readDocument(m.history().recoveryURL())->clips.size(), 2u);
    EXPECT_EQ(recoveryForOf(""), path.toStdString());
    EXPECT_EQ(lastSessionOf(""), path.toStdString());
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(AutosaveTest, RecoveryFilesAndKeysFollowTheSlot) {
    auto& b = makeModel("b");
    EXPECT_EQ(QFileInfo(b.history().recoveryURL()).fileName(), "Untitled b.room");
    addClip(b);
    idle(b);
    EXPECT_EQ(lastSessionOf("b"), "untitled");
    EXPECT_FALSE(lastSessionOf("").has_value());
    auto& plain = makeModel("");
    EXPECT_EQ(QFileInfo(plain.history().recoveryURL()).fileName(), "Untitled.room");
    EXPECT_EQ(QFileInfo(plain.history().recoveryURL()).dir().dirName(), "Recovery");

    auto& test = makeModel("t", false, {"app", "--open"});
    EXPECT_EQ(QFileInfo(test.history().recoveryURL()).fileName(), "Untitled (test).room");
    addClip(test);
    idle(test);
    EXPECT_TRUE(QFileInfo::exists(test.history().recoveryURL()));
    EXPECT_FALSE(lastSessionOf("t").has_value());
}

TEST_F(AutosaveTest, WorkComesBackAfterACrash) {
    {
        auto& m = makeModel("c");
        addClip(m);
        addClip(m, 3);
        idle(m);
    }
    const Project lost = models.back()->project();
    models.clear();  // gone without saving, closing or forgetting

    auto& back = makeModel("c");
    EXPECT_EQ(back.project().clips, lost.clips);
    EXPECT_TRUE(back.history().isDirty());
    EXPECT_FALSE(back.history().fileURL().has_value());
    EXPECT_TRUE(back.history().showsUnsaved());
}

TEST_F(AutosaveTest, UnsavedChangesOfATitledProjectComeBackOverItsFile) {
    defaults->set("autosave", false);
    {
        auto& m = titledModel("d");
        addClip(m);
        idle(m);
    }
    const Project lost = models.back()->project();
    models.clear();
    auto& back = makeModel("d");
    EXPECT_EQ(back.history().fileURL(), path);
    EXPECT_EQ(back.project().clips, lost.clips);
    EXPECT_TRUE(back.history().isDirty());
    EXPECT_EQ(back.history().title(), "Cut");
}

// Work the restore cannot show (its project file gone, or the recovery file
// unreadable) is kept under a name of its own before the tab writes anything,
// and the user is told where it is.
TEST_F(AutosaveTest, WorkTheRestoreCannotShowIsKeptOutOfTheTabsWay) {
    struct Case {
        const char* name;
        bool titled;           // the work belonged to a project file
        bool removeProject;    // that file is gone at the next start
        bool damageRecovery;   // the recovery file no longer reads
        const char* keptName;  // where the work waits afterwards
        const char* message;   // the start of what the user is told
    };
    const Case cases[] = {
        {"project file gone", true, true, false, "Cut (recovered).room", "“Cut.room” can't be found."},
        {"titled, recovery unreadable", true, false, true, "Cut (recovered).room",
         "The unsaved changes couldn't be read."},
        {"untitled, recovery unreadable", false, false, true, "Untitled (recovered).room",
         "The unsaved changes couldn't be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->set("autosave", !c.titled);
        {
            auto& m = c.titled ? titledModel("g") : makeModel("g");
            addClip(m);
            addClip(m, 3);
            idle(m);
        }
        const QString recovery = models.back()->history().recoveryURL();
        models.clear();  // killed
        if (c.removeProject) QFile::remove(path);
        if (c.damageRecovery) {
            QFile f(recovery);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"version\":1,\"project\":{\"clips\":[");
        }
        const QByteArray before = *readWholeFile(recovery);

        auto& back = makeModel("g");
        const QString kept = QFileInfo(recovery).absolutePath() + "/" + c.keptName;
        EXPECT_EQ(readWholeFile(kept), before);
        ASSERT_TRUE(back.library().importError().has_value());
        EXPECT_TRUE(back.library().importError()->startsWith(QString::fromUtf8(c.message)))
            << back.library().importError()->toStdString();
        EXPECT_TRUE(back.library().importError()->contains(kept)) << back.library().importError()->toStdString();

        // The user carries on in the tab; what was kept stays as it was.
        addClip(back);
        idle(back);
        back.history().autosaveNow();
        EXPECT_EQ(readWholeFile(kept), before);
        if (!c.damageRecovery) {
            auto keptWork = readDocument(kept);
            ASSERT_TRUE(keptWork.has_value());
            EXPECT_EQ(keptWork->clips.size(), 3u);
        }
        models.clear();
        QFile::remove(kept);
        QFile::remove(recovery);
        QFile::remove(path);
        defaults->remove("lastSession.g");
        defaults->remove("recoveryFor.g");
    }
}

// Another copy of the program or a hand edit replaced the project file after
// this tab read or wrote it: whichever way the tab writes next, their file
// stays and the tab's work goes to a file of its own beside it. A file only
// touched, or taken away, has lost nobody's work and is written as before.
TEST_F(AutosaveTest, AProjectFileChangedElsewhereIsNeverWrittenOver) {
    enum class Change { handEdit, otherCopy, touched, removed };
    const struct {
        const char* name;
        Change change;
        bool keepsTheirs;
    } changes[] = {
        {"hand edit", Change::handEdit, true},
        {"another copy saved", Change::otherCopy, true},
        {"only touched", Change::touched, false},
        {"removed", Change::removed, false},
    };
    enum class Write { save, idle, now };
    const struct {
        const char* name;
        Write write;
    } writes[] = {{"save", Write::save}, {"autosave", Write::idle}, {"save at once", Write::now}};
    for (const auto& c : changes) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            auto& m = titledModel("h");
            switch (c.change) {
                case Change::handEdit:
                    writeFile(path, "{\"project\" : {}, \"version\" : 1, \"note\" : \"by hand\"}");
                    break;
                case Change::otherCopy: {
                    auto& other = makeModel("o");
                    other.history().open(path);
                    addClip(other, 5);
                    ASSERT_TRUE(other.history().save());
                    break;
                }
                case Change::touched: {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
                    break;
                }
                case Change::removed:
                    QFile::remove(path);
                    break;
            }
            const std::optional<QByteArray> theirs = readWholeFile(path);
            addClip(m, 3);
            switch (w.write) {
                case Write::save:
                    EXPECT_TRUE(m.history().save());
                    break;
                case Write::idle:
                    idle(m);
                    break;
                case Write::now:
                    EXPECT_TRUE(m.history().autosaveNow());
                    break;
            }
            EXPECT_FALSE(m.history().isDirty());
            const QString beside = temp.file("projects/Cut 2.room");
            if (c.keepsTheirs) {
                EXPECT_EQ(readWholeFile(path), theirs);
                EXPECT_TRUE(sameClips(readDocument(beside), m.project()));
                EXPECT_EQ(m.history().fileURL(), beside);
                ASSERT_TRUE(m.library().importError().has_value());
                EXPECT_EQ(*m.library().importError(),
                          QString::fromUtf8("“Cut.room” was changed elsewhere since it was opened here, so it was "
                                            "left as it is. Your changes were saved to “Cut 2.room” beside it."));
                // The tab goes on in its own file.
                addClip(m);
                EXPECT_TRUE(m.history().save());
                EXPECT_EQ(readWholeFile(path), theirs);
                EXPECT_TRUE(sameClips(readDocument(beside), m.project()));
            } else {
                EXPECT_TRUE(sameClips(readDocument(path), m.project()));
                EXPECT_FALSE(QFileInfo::exists(beside));
                EXPECT_EQ(m.history().fileURL(), path);
                EXPECT_FALSE(m.library().importError().has_value());
            }
            models.clear();
            QFile::remove(path);
            QFile::remove(beside);
        }
    }
}

TEST_F(AutosaveTest, ABackgroundTabRestoresOnItsFirstWakeAfterLaunch) {
    {
        auto& m = makeModel("e");
        addClip(m);
        idle(m);
    }
    models.clear();
    shell.launching = true;
    auto& tab = makeModel("e", true);
    EXPECT_TRUE(tab.history().needsRestore());
    EXPECT_TRUE(tab.history().showsUnsaved());
    tab.resume();  // still launching: no restore
    EXPECT_TRUE(tab.project().clips.empty());
    tab.suspend();
    shell.launching = false;
    tab.resume();
    EXPECT_EQ(tab.project().clips.size(), 1u);
}

TEST_F(AutosaveTest, AnOlderBackgroundWriteNeverReplacesANewerSave) {
    auto& m = titledModel();
    addClip(m);
    // Hold the autosave queue so the background write waits behind us.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    EditorModelTestAccess::autosaveQueue(m).async([held] { held.wait(); });
    clock.advance(3);  // the background write of two clips is queued
    addClip(m);
    m.history().save();  // three clips, written at once
    ASSERT_FALSE(m.history().isDirty());
    release.set_value();
    settle(m);
    EXPECT_EQ(readDocument(path)->clips.size(), 3u);
    EXPECT_FALSE(m.history().isDirty());
}

TEST_F(AutosaveTest, DiscardedWorkNeverComesBackFromAQueuedWrite) {
    // A recovery write is still queued when the work it holds is thrown away
    // (the tab's work discarded, the tab forgotten) or saved into its project
    // file: the recovery file must stay gone.
    enum class End { discard, forget, save };
    struct Case {
        const char* slot;
        End end;
    };
    for (const Case c : {Case{"discard", End::discard}, Case{"forget", End::forget}, Case{"save", End::save}}) {
        if (c.end == End::save) defaults->set("autosave", false);
        auto& m = c.end == End::save ? titledModel(c.slot) : makeModel(c.slot);
        addClip(m);
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        EditorModelTestAccess::autosaveQueue(m).async([held] { held.wait(); });
        clock.advance(3);  // the recovery write is queued behind the blocker
        ASSERT_TRUE(m.history().autosaveInFlight()) << c.slot;
        switch (c.end) {
            case End::discard:
                presenter.alertAnswers = {kSecondButton};  // Discard
                EXPECT_TRUE(m.history().confirmDiscard(false)) << c.slot;
                break;
            case End::forget: m.history().forgetSlot(); break;
            case End::save:
                defaults->set(std::string("recoveryFor.") + c.slot, path.toStdString());  // an earlier tick kept work
                m.history().save();
                EXPECT_FALSE(m.history().isDirty());
                break;
        }
        release.set_value();
        settle(m);
        EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL())) << c.slot;
        EXPECT_FALSE(m.history().lastRecovered().has_value()) << c.slot;
        EXPECT_FALSE(recoveryForOf(c.slot).has_value()) << c.slot;
        if (c.end != End::save) {
            EXPECT_FALSE(lastSessionOf(c.slot).has_value()) << c.slot;
        }
    }
}

TEST_F(AutosaveTest, ATabClosedWhileItsWriteWaitsStillWritesAndHearsNothingBack) {
    for (const bool titled : {true, false}) {
        auto& m = titled ? titledModel("titled") : makeModel("untitled");
        addClip(m);
        const QString file = titled ? path : m.history().recoveryURL();
        const std::size_t clips = m.project().clips.size();
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        EditorModelTestAccess::autosaveQueue(m).async([held] { held.wait(); });
        clock.advance(3);  // the write is queued behind the blocker
        ASSERT_TRUE(m.history().autosaveInFlight()) << titled;
        release.set_value();
        models.clear();  // the tab goes and lets its queued write finish
        // The write's result comes back to a tab that is no longer there.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        const auto written = readDocument(file);
        ASSERT_TRUE(written.has_value()) << titled;
        EXPECT_EQ(written->clips.size(), clips) << titled;
        // Nothing of the gone tab's bookkeeping landed.
        if (!titled) {
            EXPECT_FALSE(lastSessionOf("untitled").has_value());
        }
    }
}

TEST_F(AutosaveTest, AFailedRecoveryWriteIsNotRecordedAsKept) {
    auto& m = makeModel();
    QDir().mkpath(m.history().recoveryURL());  // a folder where the file should go
    addClip(m);
    idle(m);
    EXPECT_FALSE(m.history().lastRecovered().has_value());
    EXPECT_FALSE(lastSessionOf("").has_value());
    EXPECT_FALSE(m.history().autosaveNow());
    EXPECT_FALSE(m.history().lastRecovered().has_value());
    EXPECT_TRUE(m.library().importError().has_value());
    // Once the way is clear the next tick keeps the work.
    QDir().rmdir(m.history().recoveryURL());
    idle(m, 1);
    EXPECT_TRUE(sameClips(readDocument(m.history().recoveryURL()), m.project()));
    EXPECT_EQ(lastSessionOf(""), "untitled");
}

// The tick comes four times a second; a disk that keeps refusing is asked
// about once a second, titled (project file and recovery file both refused)
// or untitled.
TEST_F(AutosaveTest, AFailingDiskIsAskedAgainOnlyEverySecond) {
    for (bool titled : {true, false}) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        auto& m = titled ? titledModel("t") : makeModel("u");
        addClip(m);
        QDir().mkpath(m.history().recoveryURL());  // folders where the files should go
        if (titled) {
            QFile::remove(path);
            QDir().mkpath(path);
        }
        int attempts = 0;
        for (int i = 0; i < 40; ++i) {  // 10 s
            clock.advance(0.25);
            if (m.history().autosaveInFlight()) ++attempts;
            settle(m);
        }
        EXPECT_GE(attempts, 6);
        EXPECT_LE(attempts, 10);
        EXPECT_TRUE(m.history().isDirty());
        // Once the way is clear the work is written within the second.
        QDir().rmdir(m.history().recoveryURL());
        if (titled) QDir().rmdir(path);
        clock.advance(1);
        settle(m);
        EXPECT_TRUE(sameClips(readDocument(titled ? path : m.history().recoveryURL()), m.project()));
        models.clear();
    }
}

TEST_F(AutosaveTest, AFailedProjectWriteKeepsTheWorkInTheRecoveryFile) {
    auto& m = titledModel("f");
    addClip(m);
    QFile::remove(path);
    QDir().mkpath(path);  // the project file can no longer be written
    idle(m);
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_TRUE(sameClips(readDocument(m.history().recoveryURL()), m.project()));
    EXPECT_EQ(recoveryForOf("f"), path.toStdString());

    // Closing the tab keeps it and says why; so does quitting.
    EXPECT_FALSE(m.history().confirmDiscard(false));
    EXPECT_EQ(m.library().importError(), "Couldn't save to Cut.room.");
    EXPECT_FALSE(m.history().confirmDiscard(true));
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(AutosaveTest, ClosingAskAndSaveRulesWithAutosaveOn) {
    auto& blank = makeModel("a");
    EXPECT_TRUE(blank.history().closeProject());
    EXPECT_TRUE(presenter.alerts.empty());

    // Titled, dirty, with clips: written without asking, then emptied.
    auto& titled = titledModel("t");
    addClip(titled);
    EXPECT_TRUE(titled.history().closeProject());
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(readDocument(path)->clips.size(), 2u);
    EXPECT_TRUE(titled.project().clips.empty());
    EXPECT_FALSE(titled.history().fileURL().has_value());
    EXPECT_FALSE(lastSessionOf("t").has_value());
    EXPECT_FALSE(recoveryForOf("t").has_value());

    // Untitled with clips, or with only library media: asked, Save… first
    // (the default), then Discard, then Cancel (Escape's answer).
    auto& untitled = makeModel("u");
    untitled.mutate([](Project& p) { p.assets.push_back(asset("/m/a.mov")); });
    presenter.alertAnswers = {kThirdButton};
    EXPECT_FALSE(untitled.history().confirmDiscard(false));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Discard unsaved changes?");
    EXPECT_EQ(presenter.alerts[0].text, QString::fromUtf8("Your changes to “Untitled” will be lost."));
    EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{QString::fromUtf8("Save…"), "Discard", "Cancel"}));
    EXPECT_EQ(presenter.alerts[0].cancelButton, 2);
    EXPECT_EQ(HeadlessPresenter().runAlert(presenter.alerts[0]), kThirdButton) << "a run without a window cancels";
    idle(untitled);
    EXPECT_TRUE(QFileInfo::exists(untitled.history().recoveryURL()));

    // Save… with its panel cancelled answers like Cancel: nothing is dropped.
    const std::size_t panels = presenter.savePanelNames.size();
    presenter.alertAnswers = {kFirstButton};
    EXPECT_FALSE(untitled.history().confirmDiscard(false));
    EXPECT_EQ(presenter.savePanelNames.size(), panels + 1) << "Save… runs the save panel";
    EXPECT_TRUE(untitled.history().isDirty());
    EXPECT_TRUE(QFileInfo::exists(untitled.history().recoveryURL()));
    EXPECT_EQ(untitled.project().assets.size(), 1u);

    presenter.alertAnswers = {kSecondButton};  // Discard
    EXPECT_TRUE(untitled.history().confirmDiscard(false));
    EXPECT_FALSE(QFileInfo::exists(untitled.history().recoveryURL()));
    EXPECT_FALSE(untitled.history().isDirty());

    // Save… with a file chosen writes the work there and lets the tab go.
    auto& saving = makeModel("s");
    addClip(saving);
    const QString target = temp.file("Kept.room");
    presenter.alertAnswers = {kFirstButton};
    presenter.savePaths.push_back(target);
    EXPECT_TRUE(saving.history().closeProject());
    ASSERT_TRUE(readDocument(target));
    EXPECT_EQ(readDocument(target)->clips.size(), 1u);
    EXPECT_TRUE(saving.project().clips.empty()) << "Close Project then empties the tab";

    // Quitting never asks.
    const std::size_t asked = presenter.alerts.size();
    auto& q = makeModel("q");
    addClip(q);
    EXPECT_TRUE(q.history().confirmDiscard(true));
    EXPECT_EQ(presenter.alerts.size(), asked);
}

TEST_F(AutosaveTest, ClosingAsksToSaveWithAutosaveOff) {
    defaults->set("autosave", false);
    auto& m = makeModel();
    m.mutate([](Project& p) { p.assets.push_back(asset("/m/a.mov")); });
    presenter.alertAnswers = {kFirstButton};  // Save, then the panel is cancelled
    EXPECT_FALSE(m.history().confirmDiscard(false));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, QString::fromUtf8("Save changes to “Untitled”?"));
    EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{"Save", "Cancel", "Don't Save"}));

    const QString target = temp.file("Saved.room");
    presenter.alertAnswers = {kFirstButton};
    presenter.savePaths.push_back(target);
    EXPECT_TRUE(m.history().confirmDiscard(true));
    EXPECT_TRUE(QFileInfo::exists(target));

    addClip(m);
    presenter.alertAnswers = {kThirdButton};  // Don't Save
    EXPECT_TRUE(m.history().confirmDiscard(false));
    EXPECT_FALSE(m.history().isDirty());
}

TEST_F(AutosaveTest, SavingDeletesTheRecoveryFileWhenItHeldThisDocument) {
    auto& m = makeModel();
    addClip(m);
    idle(m);
    ASSERT_TRUE(QFileInfo::exists(m.history().recoveryURL()));
    path = temp.file("First.room");
    presenter.savePaths.push_back(path);
    m.history().saveAs();  // untitled before: the recovery file goes
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));

    // Saved in place without "recoveryFor": a recovery file there is not this
    // document's and stays.
    writeFile(m.history().recoveryURL(), "someone else's");
    addClip(m);
    m.history().save();
    EXPECT_TRUE(QFileInfo::exists(m.history().recoveryURL()));

    // With "recoveryFor" set it goes.
    defaults->set("autosave", false);
    addClip(m);
    idle(m);
    ASSERT_EQ(recoveryForOf(""), path.toStdString());
    m.history().save();
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));
    EXPECT_FALSE(recoveryForOf("").has_value());
    EXPECT_FALSE(m.history().lastRecovered().has_value());
}

TEST_F(AutosaveTest, TheUnsavedMarkOfATabWaitingForItsRestore) {
    defaults->set("lastSession.w", "untitled");
    defaults->set("lastSession.x", "/p/A.room");
    defaults->set("recoveryFor.x", "/p/A.room");
    defaults->set("lastSession.y", "/p/B.room");
    EXPECT_TRUE(makeModel("w", true).history().showsUnsaved());
    EXPECT_TRUE(makeModel("x", true).history().showsUnsaved());
    EXPECT_FALSE(makeModel("y", true).history().showsUnsaved());
    EXPECT_FALSE(makeModel("z", true).history().showsUnsaved());
}

TEST_F(AutosaveTest, ForgettingASlotErasesWhatItRemembers) {
    auto& m = makeModel("g");
    addClip(m);
    idle(m);
    ASSERT_TRUE(lastSessionOf("g").has_value());
    m.history().forgetSlot();
    EXPECT_FALSE(lastSessionOf("g").has_value());
    EXPECT_FALSE(QFileInfo::exists(m.history().recoveryURL()));
    EXPECT_FALSE(m.history().hasAutosaveTimer());
}

TEST_F(AutosaveTest, SuspendSleepsAndUnloads) {
    auto& m = makeModel();
    m.history().load(projectWithClips(2), std::nullopt, false);
    m.transport().play();
    m.suspend();
    EXPECT_FALSE(m.transport().isPlaying());
    EXPECT_TRUE(m.isBackground());
    EXPECT_EQ(engineOf().unloads, 1);
    m.suspend();  // already asleep
    EXPECT_EQ(engineOf().unloads, 1);
}

}  // namespace
}  // namespace qf::test
