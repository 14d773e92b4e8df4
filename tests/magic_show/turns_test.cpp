// What happens around a show that plays: changes asked for meanwhile wait
// their turn and land after it, in the order asked, none lost to the show's
// commit; what comes into the library meanwhile stays, also when the show is
// stopped; a show ends in bounded time however long its text or plan; and
// Escape reaches it from an alert held over the window.

#include <QMessageBox>
#include <QTest>

#include "editor/library_upkeep.h"
#include "show_fixture.h"

namespace qf::test {
namespace {

class ShowTurns : public ShowFixture {
protected:
    static MagicShow::Performer performer(const char* name, std::vector<std::string>* log) {
        return {name, QColor(217, 119, 87), std::nullopt,
                [name, log](std::optional<QPointF>) { log->push_back(std::string(name) + " done"); }};
    }
    // An item landing in the library as an import's end writes it.
    static MediaAsset landImport(EditorModel& m, const std::string& name) {
        MediaAsset asset{.path = "/media/" + name, .name = name, .kind = MediaKind::video, .duration = 5};
        Project p = m.project();
        p.assets.push_back(asset);
        m.library().writeProject(std::move(p));
        return asset;
    }
    static bool holds(const Project& p, const MediaAsset& asset) { return p.asset(asset.id).has_value(); }
    // Steps the clock at 60 Hz until `done` holds (or `limit` seconds); the seconds it took.
    double runUntil(const std::function<bool()>& done, double limit = 60) {
        const double start = clock.mediaTime();
        while (!done() && clock.mediaTime() - start < limit) clock.advance(1.0 / 60);
        return clock.mediaTime() - start;
    }
};

TEST_F(ShowTurns, ChangesAskedForUnderAShowLandAfterItInTheOrderAskedAndNoneIsLost) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    const auto& c = before.clips;
    std::vector<std::string> log;
    MagicShow::perform(m, {MagicEdit::gain(c[0].id, 0, -6), MagicEdit::fadeIn(c[0].id, 0.5)}, performer("A", &log));
    ASSERT_NE(player(), nullptr);
    clock.advance(0.05);

    Marker marker;
    marker.time = 1;
    MagicShow::whenFree(m, [&](EditorModel* model) {
        ASSERT_NE(model, nullptr);
        log.push_back("marker");
        model->mutate([&](Project& p) {
            if (!p.markers) p.markers.emplace();
            p.markers->push_back(marker);
        });
    });
    MagicShow::whenFree(m, [&](EditorModel* model) {
        log.push_back("track");
        model->addTrack(TrackKind::audio);
    });
    MagicShow::perform(m, {MagicEdit::gain(c[1].id, 0, -3)}, performer("C", &log));
    const MediaAsset imported = landImport(m, "Landed");
    EXPECT_TRUE(log.empty()) << "nothing goes ahead of the show";
    clock.advance(1.0 / 60);
    EXPECT_TRUE(holds(m.project(), imported)) << "the library as it stands shows in the show's frames";

    runUntil([&] { return log.size() == 4; });
    EXPECT_EQ(log, (std::vector<std::string>{"A done", "marker", "track", "C done"}));
    const Project after = m.project();
    EXPECT_EQ(after.clip(c[0].id)->gainDB, -6);
    EXPECT_EQ(after.clip(c[1].id)->gainDB, -3);
    ASSERT_TRUE(after.markers && after.markers->size() == 1u);
    EXPECT_EQ(after.audioTracks.size(), before.audioTracks.size() + 1);
    EXPECT_TRUE(holds(after, imported)) << "the import outlived the show's commit";

    // One step each, newest first; the library stays through every undo.
    m.history().undo();
    EXPECT_EQ(m.project().clip(c[1].id)->gainDB, 0) << "C's show was the last step";
    m.history().undo();
    EXPECT_EQ(m.project().audioTracks.size(), before.audioTracks.size());
    m.history().undo();
    EXPECT_FALSE(m.project().markers && !m.project().markers->empty());
    m.history().undo();
    EXPECT_EQ(m.project().clip(c[0].id)->gainDB, 0) << "A's show, one step";
    EXPECT_EQ(m.project().clips, before.clips);
    EXPECT_TRUE(holds(m.project(), imported));
}

TEST_F(ShowTurns, AnImportThatLandsUnderAStoppedShowStays) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    ASSERT_TRUE(MagicShow::play(m, planOf(before, {MagicEdit::gain(before.clips[0].id, 0, -6)}), {}));
    clock.advance(0.3);
    const MediaAsset imported = landImport(m, "Landed");
    clock.advance(0.3);
    QTest::keyClick(timeline, Qt::Key_Escape);
    ASSERT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project().clips, before.clips) << "the show's edits went";
    EXPECT_TRUE(holds(m.project(), imported)) << "the import stayed";
}

// A run works its plan out over seconds; an import can end between the plan
// being made and its show beginning. Whether the show ends or is stopped,
// the library keeps it.
TEST_F(ShowTurns, AnImportThatLandsBeforeThePlansShowBeginsStays) {
    struct Case {
        const char* name;
        bool stopped;
    } cases[] = {{"the show ends", false}, {"the show is stopped", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel& m = showWindow();
        const Project before = base(m, 3);
        const MagicPlan plan = planOf(before, {MagicEdit::gain(before.clips[1].id, 0, -6)});
        const MediaAsset imported = landImport(m, std::string("Landed ") + c.name);
        ASSERT_TRUE(MagicShow::play(m, plan, {}));
        clock.advance(1.0 / 60);
        EXPECT_TRUE(holds(m.project(), imported)) << "the show's first frame holds it";
        if (c.stopped) {
            clock.advance(0.3);
            MagicShow::stopAll();
        }
        runShow();
        ASSERT_EQ(MagicShow::current(), nullptr);
        EXPECT_EQ(m.project().clip(before.clips[1].id)->gainDB, c.stopped ? 0 : -6);
        EXPECT_TRUE(holds(m.project(), imported)) << "the import stayed";
        if (!c.stopped) {
            m.history().undo();
            EXPECT_EQ(m.project().clips, before.clips) << "the show was one step";
            EXPECT_TRUE(holds(m.project(), imported));
        }
    }
}

// A run's show asked for while an outside app's show plays is refused: the
// playing show keeps the timeline, ends, answers its app and is one step.
TEST_F(ShowTurns, ARunsShowIsRefusedWhileAnotherPlays) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    std::vector<std::string> log;
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, 0, -6)}, performer("A", &log));
    show::ShowPlayer* playing = player();
    ASSERT_NE(playing, nullptr);
    clock.advance(0.05);
    bool finished = false;
    EXPECT_EQ(show::startShow(m, planOf(m.project(), {MagicEdit::gain(before.clips[1].id, 0, -3)}), *timeline,
                              std::nullopt, [&] { finished = true; }),
              nullptr);
    EXPECT_EQ(player(), playing) << "the show that plays goes on";
    runUntil([&] { return !log.empty(); });
    EXPECT_EQ(log, std::vector<std::string>{"A done"});
    clock.advance(1);
    EXPECT_FALSE(finished) << "the refused show never ran";
    EXPECT_EQ(m.project().clip(before.clips[0].id)->gainDB, -6);
    EXPECT_EQ(m.project().clip(before.clips[1].id)->gainDB, 0);
    m.history().undo();
    EXPECT_EQ(m.project().clips, before.clips) << "the outside app's show was one step";
}

TEST_F(ShowTurns, AVeryLongTitleEndsWithinTheBoundAndWhatWaitsGoesNext) {
    EditorModel& m = showWindow();
    const Project before = base(m, 2);
    Clip title = clipOn(before.videoTracks[1].id, ClipKind::text, 0, 3);
    title.text.string.clear();
    const std::string words(1 << 20, 'w');  // a megabyte: hours of typing at the show's pace
    std::vector<std::string> log;
    MagicShow::perform(m, {MagicEdit::place({title}, std::nullopt), MagicEdit::type(title.id, words)},
                       performer("A", &log));
    ASSERT_NE(player(), nullptr);
    MagicShow::whenFree(m, [&](EditorModel*) { log.push_back("next"); });
    const double took = runUntil([&] { return log.size() == 2; });
    EXPECT_EQ(log, (std::vector<std::string>{"A done", "next"}));
    EXPECT_LE(took, show::ShowPlayer::kLongestPerformance + 0.3);
    EXPECT_GE(took, show::ShowPlayer::kLongestPerformance) << "it played until its bound";
    ASSERT_TRUE(m.project().clip(title.id));
    EXPECT_EQ(m.project().clip(title.id)->text.string, words) << "the rest of the text landed at once";

    // A run's plan with a long text is held to its own bound.
    Clip second = clipOn(before.videoTracks[1].id, ClipKind::text, 4, 3);
    ASSERT_TRUE(MagicShow::play(m, planOf(m.project(), {MagicEdit::place({second}, std::nullopt),
                                                        MagicEdit::type(second.id, std::string(2000, 'x'))}),
                                {}));
    ASSERT_GT(player()->showEnd(), show::ShowPlayer::kLongestShow * 2) << "it would play much longer";
    EXPECT_LE(runShow(), show::ShowPlayer::kLongestShow + 1.5);
    EXPECT_EQ(m.project().clip(second.id)->text.string, std::string(2000, 'x'));
}

TEST_F(ShowTurns, EscapeFromAnAlertOverTheWindowReachesTheShow) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    auto* alert = new QMessageBox(QMessageBox::Warning, "Import", "Couldn't import a.mov.", QMessageBox::Ok,
                                  window.get(), Qt::Sheet);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
    settle();

    ASSERT_TRUE(MagicShow::play(m, planOf(before, {MagicEdit::gain(before.clips[0].id, 0, -6)}), {}));
    clock.advance(0.5);
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(MagicShow::current(), nullptr) << "a run's show stops";
    EXPECT_EQ(m.project(), before);

    // An outside app's show of a megabyte title ends at once.
    Clip title = clipOn(before.videoTracks[1].id, ClipKind::text, 0, 3);
    std::vector<std::string> log;
    MagicShow::perform(m, {MagicEdit::place({title}, std::nullopt), MagicEdit::type(title.id, std::string(1 << 20, 'w'))},
                       performer("A", &log));
    ASSERT_NE(player(), nullptr);
    clock.advance(0.2);
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_LE(runUntil([&] { return !log.empty(); }), 0.2);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project().clip(title.id)->text.string.size(), std::size_t(1) << 20);
    alert->close();
    delete alert;
}

}  // namespace
}  // namespace qf::test
