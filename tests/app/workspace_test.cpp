// The project tabs: slots, what is remembered between launches, opening,
// closing and quitting with scripted answers to the unsaved-work questions.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "app_fixture.h"
#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"

namespace qf::test {
namespace {

// Drives a Workspace through opening, selecting, closing and quitting tabs, with settings, clock,
// shell and answers to questions that the tests control. Each test builds its workspace with
// makeWorkspace(), queues an answer in `presenter` before the call that will ask, and then checks
// the tabs, the shown index or the stored `tabSlots` and `activeTab`. A second launch is played by
// resetting `workspace` and making another over the same `defaults` and temp folder. Where work
// finishes later, the test runs the clock and settles the tabs before it checks.
class WorkspaceTest : public AppFixture {
protected:
    QStringList slotsOf(const Workspace& ws) const {
        QStringList out;
        for (EditorModel* m : ws.tabs()) out << m->slot();
        return out;
    }
    // Keeps "never written" (nullopt) apart from a stored list, so a test can tell that start-up
    // wrote nothing at all.
    std::optional<QStringList> rememberedSlots() const {
        auto v = defaults->value("tabSlots");
        if (!v) return std::nullopt;
        QStringList out;
        for (const auto& s : *v) out << QString::fromStdString(s.get<std::string>());
        return out;
    }
    // Gives the shown tab a clip and saves it as `name` in the projects folder.
    QString saveShownAs(Workspace& ws, const QString& name) {
        QDir().mkpath(temp.file("projects"));
        const QString path = temp.file("projects/" + name);
        addClip(ws.active());
        // The path is the scripted answer to the save dialog, so it has to be queued before
        // saveAs() asks for it.
        presenter.savePaths.push_back(path);
        ws.active().history().saveAs();
        settle(ws.active());
        // A tab that is still dirty here means the save did not go through, and tests that open
        // this path later would fail for the wrong reason.
        EXPECT_FALSE(ws.active().history().isDirty());
        return path;
    }
    // Runs the due clock work five times, so that jobs queued by other due jobs get a turn too.
    // The tab list is read only afterwards, so a tab opened by that work is settled as well.
    void settleAll(Workspace& ws) {
        for (int i = 0; i < 5; ++i) clock.runDue();
        for (EditorModel* m : ws.tabs()) settle(*m);
    }
};

TEST_F(WorkspaceTest, StartsFromTheRememberedSlotsWithoutRepeats) {
    struct Case {
        const char* name;
        std::optional<Defaults::Json> remembered;
        std::optional<std::string> active;
        QStringList wantSlots;
        int wantShown;
    };
    // An empty slot name is a real slot, so {""} means one tab and not none. In the last case the
    // second AAAA0001 and the number 7 are dropped, which leaves {"AAAA0001", ""}; the remembered
    // shown slot "" is then found at index 1.
    const std::vector<Case> cases{
        {"nothing remembered", std::nullopt, std::nullopt, {""}, 0},
        {"an empty list", Defaults::Json::array(), std::string("AAAA0001"), {""}, 0},
        {"the remembered shown tab", Defaults::Json{"", "AAAA0001", "BBBB0002"}, std::string("BBBB0002"),
         {"", "AAAA0001", "BBBB0002"}, 2},
        {"an unknown shown tab", Defaults::Json{"AAAA0001", "BBBB0002"}, std::string("CCCC0003"),
         {"AAAA0001", "BBBB0002"}, 0},
        // Two tabs on one slot would share a recovery file.
        {"a repeated slot", Defaults::Json{"AAAA0001", "AAAA0001", "", 7}, std::string(""), {"AAAA0001", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one `defaults`. Both keys are cleared so that a value left out of a case
        // is really absent, whatever the case before it stored.
        defaults->remove("tabSlots");
        defaults->remove("activeTab");
        if (c.remembered) defaults->set("tabSlots", *c.remembered);
        if (c.active) defaults->set("activeTab", *c.active);
        Workspace& ws = makeWorkspace();
        EXPECT_EQ(slotsOf(ws), c.wantSlots);
        EXPECT_EQ(ws.activeIndex(), c.wantShown);
        // Only the shown tab is awake; the others wait to reopen their projects.
        for (int i = 0; i < static_cast<int>(ws.tabs().size()); ++i)
            EXPECT_EQ(ws.tabs()[static_cast<std::size_t>(i)]->history().needsRestore(), i != c.wantShown);
        // `ws` refers to the workspace dropped here and must not be used past this line. Events
        // are processed before the next round builds its own.
        workspace.reset();
        processEvents();
    }
}

TEST_F(WorkspaceTest, TabsAreRememberedAfterEverySelectAndClose) {
    Workspace& ws = makeWorkspace();
    EXPECT_FALSE(rememberedSlots()) << "nothing is written at start";
    EditorModel& second = ws.newTab();
    EXPECT_EQ(rememberedSlots(), (QStringList{"", second.slot()}));
    EXPECT_EQ(defaults->stringValue("activeTab"), second.slot().toStdString());
    // With two tabs, a step from index 1 wraps to index 0. The first tab's slot is the empty
    // string, so that is what `activeTab` now holds.
    ws.step(1);
    EXPECT_EQ(defaults->stringValue("activeTab"), "");
    ASSERT_TRUE(ws.close(second));
    EXPECT_EQ(rememberedSlots(), QStringList{""});
}

TEST_F(WorkspaceTest, DeveloperModesNeitherReadNorWriteTheTabList) {
    for (const char* flag : {"--open", "--selftest"}) {
        SCOPED_TRACE(flag);
        // Seeded again for each flag, with two slots and the second one shown. A workspace that
        // read the list would start with two tabs, and one that wrote it would change these
        // values.
        defaults->set("tabSlots", Defaults::Json{"", "AAAA0001"});
        defaults->set("activeTab", "AAAA0001");
        Workspace& ws = makeWorkspace({"test", flag});
        EXPECT_FALSE(ws.persists());
        EXPECT_EQ(slotsOf(ws), QStringList{""});
        // Adding a tab and stepping both write the list in a normal launch, so these are the calls
        // that would overwrite the seeded values.
        ws.newTab();
        ws.step(1);
        EXPECT_EQ(rememberedSlots(), (QStringList{"", "AAAA0001"}));
        EXPECT_EQ(defaults->stringValue("activeTab"), "AAAA0001");
        workspace.reset();
        processEvents();
    }
}

TEST_F(WorkspaceTest, NewTabsGetFreshSlotsRightAfterTheShownTab) {
    Workspace& ws = makeWorkspace();
    EditorModel& b = ws.newTab();
    EditorModel& c = ws.newTab();
    ws.select(b);
    EditorModel& d = ws.newTab();
    // The order was first, b, c with b shown, so d goes in at index 2 and pushes c to index 3.
    EXPECT_EQ(ws.tabs(), (std::vector<EditorModel*>{ws.tabs()[0], &b, &d, &c}));
    EXPECT_EQ(&ws.active(), &d);
    const QRegularExpression hex("^[0-9A-F]{8}$");
    QSet<QString> seen;
    // The first tab is left out because its slot is the empty string, which does not fit the
    // pattern.
    for (EditorModel* m : {&b, &c, &d}) {
        EXPECT_TRUE(hex.match(m->slot()).hasMatch()) << m->slot().toStdString();
        seen.insert(m->slot());
    }
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(WorkspaceTest, SteppingWrapsAndDoesNothingWithOneTab) {
    Workspace& ws = makeWorkspace();
    ws.step(1);
    EXPECT_EQ(ws.activeIndex(), 0);
    ws.newTab();
    ws.newTab();
    EXPECT_EQ(ws.activeIndex(), 2);
    ws.step(1);
    EXPECT_EQ(ws.activeIndex(), 0);
    ws.step(-1);
    EXPECT_EQ(ws.activeIndex(), 2);
    // A step may be larger than the number of tabs: from index 2 of three, four steps back pass 1,
    // 0 and 2 and end at 1.
    ws.step(-4);
    EXPECT_EQ(ws.activeIndex(), 1);
}

TEST_F(WorkspaceTest, AFileReachedThroughALinkOpensItsOneTab) {
    Workspace& ws = makeWorkspace();
    const QString path = saveShownAs(ws, "Cut.room");
    const QString link = temp.file("Link.room");
    ASSERT_TRUE(QFile::link(path, link));
    // A second tab is shown first, so that index 0 below proves a switch back to the tab that
    // holds the file.
    ws.newTab();
    ws.open(link);
    EXPECT_EQ(ws.tabs().size(), 2u);
    EXPECT_EQ(ws.activeIndex(), 0);
    ws.open(temp.file("projects/../projects/Cut.room"));
    EXPECT_EQ(ws.tabs().size(), 2u);
}

TEST_F(WorkspaceTest, ASleepingTabIsFoundByTheProjectItWillReopen) {
    {
        Workspace& ws = makeWorkspace();
        saveShownAs(ws, "Cut.room");
        // This tab is the shown one when the workspace goes, so the saved project's tab is the one
        // left asleep at the next launch.
        ws.newTab();
        settleAll(ws);
        workspace.reset();
        processEvents();
    }
    // Next launch: the first tab sleeps with its project still to be reopened.
    Workspace& ws = makeWorkspace();
    ASSERT_EQ(ws.tabs().size(), 2u);
    ASSERT_EQ(ws.activeIndex(), 1);
    ASSERT_TRUE(ws.tabs()[0]->history().needsRestore());
    const QString link = temp.file("Link.room");
    ASSERT_TRUE(QFile::link(temp.file("projects/Cut.room"), link));
    // The sleeping tab has not loaded its project yet, so the match has to come from the file it
    // is due to reopen, with the link resolved.
    ws.open(link);
    EXPECT_EQ(ws.tabs().size(), 2u);
    EXPECT_EQ(ws.activeIndex(), 0);
}

TEST_F(WorkspaceTest, OpeningGoesIntoABlankTabElseANewOneAndMissingFilesSaySo) {
    Workspace& ws = makeWorkspace();
    ws.open(temp.file("gone.room"));
    EXPECT_EQ(ws.active().library().importError(),
              QString::fromUtf8("“gone.room” can't be found. It may have been moved or deleted."));
    EXPECT_EQ(ws.tabs().size(), 1u);
    ws.active().library().setImportError(std::nullopt);

    const QString path = saveShownAs(ws, "Cut.room");
    ws.newTab();
    const QString other = saveShownAs(ws, "Other.room");
    // Closing this tab leaves Other.room open nowhere, so the next open has to load it and cannot
    // simply switch to a tab that has it.
    ASSERT_TRUE(ws.close(ws.active()));  // back to the saved tab, which has content
    ws.open(other);
    EXPECT_EQ(ws.tabs().size(), 2u) << "a tab with content is kept";
    EXPECT_EQ(ws.active().history().fileURL(), std::optional<QString>(other));

    // Keeps only the Other.room tab, so that Cut.room is not open anywhere when it is opened
    // below.
    ws.closeOthers(ws.active());
    ASSERT_EQ(ws.tabs().size(), 1u);
    ASSERT_TRUE(ws.close(ws.active()));  // the only tab is emptied, not removed
    EXPECT_TRUE(ws.active().history().isBlank());
    ws.open(path);
    EXPECT_EQ(ws.tabs().size(), 1u) << "a blank tab takes the file";
    EXPECT_EQ(ws.active().history().fileURL(), std::optional<QString>(path));
}

TEST_F(WorkspaceTest, ClosingADirtyTabShowsItAndAsksAndNothingUnsavedIsLost) {
    // With autosave on, the edits could be saved before the close and no question would come.
    defaults->set("autosave", false);
    Workspace& ws = makeWorkspace();
    EditorModel& a = ws.active();
    addClip(a);
    EditorModel& b = ws.newTab();
    EditorModel& c = ws.newTab();
    // Copied now, because `b` must not be used once its tab is closed, while its slot is still
    // needed to look for leftovers.
    const QString bSlot = b.slot();
    addClip(b);

    ws.select(c);
    presenter.alertAnswers.push_back(kSecondButton);  // Cancel
    EXPECT_FALSE(ws.close(a));
    EXPECT_EQ(&ws.active(), &a) << "the asking tab is shown";
    EXPECT_EQ(ws.tabs().size(), 3u);
    EXPECT_EQ(a.project().clips.size(), 1u);

    presenter.alertAnswers.push_back(kThirdButton);  // Don't Save
    ws.select(b);
    EXPECT_TRUE(ws.close(b));
    EXPECT_EQ(&ws.active(), &c) << "the tab that took its place is shown";
    // Don't Save has to remove both the remembered session and the recovery file of the slot, or
    // the dropped work could come back.
    EXPECT_FALSE(lastSessionOf(bSlot));
    EXPECT_FALSE(recoveryForOf(bSlot));

    ws.select(c);
    EXPECT_TRUE(ws.close(c));  // clean: no question
    EXPECT_EQ(&ws.active(), &a) << "closing the last-placed tab shows the new last";
    // Both queued answers were used, one for each close of a dirty tab.
    EXPECT_TRUE(presenter.alertAnswers.empty());
}

TEST_F(WorkspaceTest, QuittingAsksTheShownTabFirstAndStopsAtCancel) {
    defaults->set("autosave", false);
    Workspace& ws = makeWorkspace();
    EditorModel& a = ws.active();
    addClip(a);
    EditorModel& b = ws.newTab();
    addClip(b);
    EditorModel& c = ws.newTab();  // clean, shown

    presenter.alertAnswers.push_back(kSecondButton);  // Cancel on the first dirty tab
    EXPECT_FALSE(ws.confirmQuit());
    EXPECT_EQ(presenter.alerts.size(), 1u) << "later tabs are not asked";
    // The clean tab c was shown when quitting began, and Cancel leaves the tab that asked on
    // screen.
    EXPECT_EQ(&ws.active(), &a);

    ws.select(c);
    presenter.alertAnswers = {kThirdButton, kThirdButton};
    EXPECT_TRUE(ws.confirmQuit());
    // `alerts` keeps growing over the test: one from the cancelled quit and two from this one.
    EXPECT_EQ(presenter.alerts.size(), 3u);
    EXPECT_EQ(&ws.active(), &b) << "each dirty tab is shown while it asks";
}

// A project asked to open while Magic works (an agent's first edit playing as the app starts)
// opens once Magic is done, in a tab of its own beside the edited one.
TEST_F(WorkspaceTest, AProjectAskedForWhileMagicWorksOpensWhenItIsDone) {
    Workspace& ws = makeWorkspace();
    const QString path = saveShownAs(ws, "Cut.room");
    // Closing the only tab empties it, so Cut.room is open nowhere and the untitled tab is ready
    // for the edit.
    ASSERT_TRUE(ws.close(ws.active()));
    addClip(ws.active());  // the agent's edit in the untitled tab
    // The hook reads this variable by reference, so changing it below is enough to end Magic's
    // work.
    bool working = true;
    ws.magicWorking = [&working] { return working; };
    ws.openFromOutside({path}, true);
    settleAll(ws);
    // Time passes while Magic still works, so a retry that ignored the hook would open the project
    // here.
    clock.advance(5);
    EXPECT_EQ(ws.tabs().size(), 1u) << "nothing changes tabs while Magic works";
    working = false;
    clock.advance(1);
    settleAll(ws);
    ASSERT_EQ(ws.tabs().size(), 2u);
    EXPECT_EQ(ws.active().history().fileURL(), std::optional<QString>(path));
    EXPECT_FALSE(ws.tabs()[0]->history().isBlank()) << "the edited tab keeps its edit";
}

TEST_F(WorkspaceTest, FilesFromOutsideOpenProjectsAndImportTheRest) {
    Workspace& ws = makeWorkspace();
    const QString project = saveShownAs(ws, "Cut.room");
    ws.newTab();
    const QString media = temp.file("clip.mov");
    writeFile(media, "x");

    // Only project files: nothing imported, no extra tab.
    ws.openFromOutside({project}, true);
    settleAll(ws);
    EXPECT_EQ(ws.tabs().size(), 2u);
    // The project is already open in the first tab, so that tab is shown again and the count stays
    // at two.
    EXPECT_EQ(ws.activeIndex(), 0);
    EXPECT_EQ(ws.active().library().importCount(), 0);
    const int activations = shell.activations;
    EXPECT_GE(activations, 1);

    // At launch with content shown: a new tab takes the files.
    ws.openFromOutside({media}, true);
    settleAll(ws);
    EXPECT_EQ(ws.tabs().size(), 3u);
    // The first tab was shown, and a new tab goes right after it, at index 1.
    EXPECT_EQ(ws.activeIndex(), 1);

    // Later: into the shown tab.
    ws.select(*ws.tabs()[0]);
    ws.openFromOutside({media}, false);
    for (int i = 0; i < 5; ++i) clock.runDue();
    EXPECT_EQ(ws.tabs().size(), 3u);
    EXPECT_EQ(ws.activeIndex(), 0);
    // Compared with the count taken after the first open, so files that arrive later must also
    // bring the app forward.
    EXPECT_GT(shell.activations, activations);
}

}  // namespace
}  // namespace qf::test
