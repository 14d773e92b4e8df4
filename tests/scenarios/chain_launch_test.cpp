// The launch task of each tab: the bounded launch wait and the restore of the
// active tab (background tabs on their first wake), and the road of "--open
// <project>", taken once per start, which opens the project and hands the
// tab to the developer chain.

#include <QDir>
#include <gtest/gtest.h>

#include "app/quillframe_app.h"
#include "app_fixture.h"
#include "editor/editor_environment.h"
#include "editor/launch_task.h"
#include "editor/saved_document.h"

namespace qf::test {
namespace {

class ChainLaunchTest : public AppFixture {
protected:
    // A project file of `clips` clips in the test's folder.
    QString projectFile(const QString& name, int clips) {
        const QString path = temp.file(name);
        writeFile(path, SavedDocument{SavedDocument::kVersion, projectWithClips(clips)}.encodePretty());
        return path;
    }
    // The fixture's environment with a chain that notes the models it gets.
    EditorEnvironment chainEnvironment(const QStringList& arguments) {
        EditorEnvironment env = environment(&transcripts);
        env.arguments = arguments;
        env.scenarioChain = [this](EditorModel& m, const QStringList& args) {
            chained.push_back(&m);
            chainArguments = args;
        };
        return env;
    }
    EditorModel& tabFor(const QStringList& arguments, const QString& slot = "", bool background = false) {
        models.push_back(std::make_unique<EditorModel>(slot, background, chainEnvironment(arguments)));
        clock.runDue();
        return *models.back();
    }
    Workspace& workspaceFor(const QStringList& arguments) {
        workspace = std::make_unique<Workspace>(chainEnvironment(arguments));
        clock.runDue();
        return *workspace;
    }

    std::vector<EditorModel*> chained;
    QStringList chainArguments;
};

TEST_F(ChainLaunchTest, TheActiveTabRestoresOnceTheLaunchIsOverAndAtTheLatestAfterTheHundredthSleep) {
    const QString saved = projectFile("Saved.room", 3);
    const struct {
        const char* name;
        double launchEndsAt;  // < 0: never
        double restoredBy;
    } cases[] = {
        {"launch already over: no sleep at all", 0, 0},
        {"launch over after 0.5 s: the next look", 0.5, 0.52},
        {"launch never over: after 100 sleeps of 20 ms", -1, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->set("lastSession", saved.toStdString());
        shell.launching = c.launchEndsAt != 0;
        const double start = clock.mediaTime();
        if (c.launchEndsAt > 0) clock.post(c.launchEndsAt, [this] { shell.launching = false; });
        EditorModel& m = tabFor({"quillframe"});
        std::optional<double> restoredAt;
        for (int i = 0; i <= 2500 && !restoredAt; ++i) {
            if (!m.project().clips.empty()) restoredAt = clock.mediaTime() - start;
            clock.advance(0.001);
        }
        ASSERT_TRUE(restoredAt);
        EXPECT_NEAR(*restoredAt, c.restoredBy, 0.0015);
        EXPECT_FALSE(m.history().needsRestore());
        EXPECT_EQ(m.history().fileURL(), saved);
        EXPECT_TRUE(chained.empty());
        models.clear();
    }
}

// The task first waits for the base video, then for the rebuild that lays it
// under the project, and only then restores; a load that never answers holds
// the restore back for the time limit and no longer, and when it answers late
// the project is rebuilt with it.
TEST_F(ChainLaunchTest, TheRestoreWaitsForTheBaseVideoAndItsRebuildWithinTheirTimeLimit) {
    const QString saved = projectFile("Saved.room", 3);
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the load answers after 1 s" : "the load answers only after the limit");
        defaults->set("lastSession", saved.toStdString());
        shell.launching = false;
        std::function<void(bool)> held;
        EditorEnvironment env = chainEnvironment({"quillframe"});
        env.loadBaseVideo = [&held](std::function<void(bool)> done) { held = std::move(done); };
        models.push_back(std::make_unique<EditorModel>("", false, env));
        EditorModel& m = *models.back();
        RecordingEngine& engine = *lastEngine;
        clock.runDue();
        ASSERT_TRUE(held);
        clock.advance(1);
        EXPECT_TRUE(m.project().clips.empty()) << "restored before the base video was ready";
        EXPECT_EQ(engine.rebuilds, 0);
        if (answers) {
            held(true);
            clock.runDue();
            EXPECT_GE(engine.rebuilds, 1);
            EXPECT_EQ(m.project().clips.size(), 3u);
        } else {
            clock.advance(kBaseVideoWait - 1 - 0.01);
            EXPECT_TRUE(m.project().clips.empty());
            clock.advance(0.02);
            clock.runDue();
            EXPECT_EQ(m.project().clips.size(), 3u) << "the limit did not let the launch go on";
            const int before = engine.rebuilds;
            held(true);  // late: the next rebuild uses it
            clock.advance(0.1);
            EXPECT_GT(engine.rebuilds, before);
        }
        models.clear();
    }
}

TEST_F(ChainLaunchTest, ThreeSavedTabsRestoreTheActiveOneAfterTheWaitAndTheOthersWhenFirstWoken) {
    defaults->set("tabSlots", Defaults::Json{"A", "B", "C"});
    defaults->set("activeTab", "B");
    for (const char* slot : {"A", "B", "C"})
        defaults->set(std::string("lastSession.") + slot, projectFile(QString(slot) + ".room", 1).toStdString());
    shell.launching = true;
    Workspace& ws = workspaceFor({"quillframe"});
    const auto tabs = ws.tabs();
    ASSERT_EQ(tabs.size(), 3u);
    const auto restored = [&] {
        QStringList out;
        for (EditorModel* m : tabs)
            if (m->history().fileURL()) out << m->slot();
        return out;
    };
    clock.advance(1);
    EXPECT_TRUE(restored().isEmpty());  // still launching
    shell.launching = false;
    clock.advance(0.02);
    EXPECT_EQ(restored(), QStringList{"B"});
    EXPECT_TRUE(tabs[0]->history().needsRestore());
    EXPECT_TRUE(tabs[2]->history().needsRestore());
    ws.select(*tabs[2]);
    EXPECT_EQ(restored(), (QStringList{"B", "C"}));
    ws.select(*tabs[0]);
    EXPECT_EQ(restored(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(tabs[0]->history().fileURL(), temp.file("A.room"));
}

TEST_F(ChainLaunchTest, OpenWithoutAProjectOpensNothingRestoresNothingAndRunsNoChain) {
    defaults->set("lastSession", projectFile("Saved.room", 3).toStdString());
    EditorModel& m = tabFor({"quillframe", "--seek", "3", "--open"});
    clock.advance(5);
    EXPECT_TRUE(m.project().clips.empty());
    EXPECT_FALSE(m.history().fileURL());
    EXPECT_TRUE(chained.empty());
}

TEST_F(ChainLaunchTest, ScenarioFlagsWithoutOpenMakeANormalStart) {
    defaults->set("lastSession", projectFile("Saved.room", 3).toStdString());
    EditorModel& m = tabFor({"quillframe", "--seek", "3", "--play", "--loop-test"});
    EXPECT_EQ(m.project().clips.size(), 3u);
    EXPECT_TRUE(chained.empty());
}

TEST_F(ChainLaunchTest, OpenTakesTheProjectAndRunsTheChainOnceForTheFirstTabOnly) {
    const QString project = projectFile("Open Me.room", 4);
    defaults->set("lastSession", projectFile("Saved.room", 1).toStdString());
    const QStringList arguments{"quillframe", "--open", project, "--seek", "1"};
    Workspace& ws = workspaceFor(arguments);
    ASSERT_EQ(ws.tabs().size(), 1u);
    EditorModel& first = ws.active();
    EXPECT_EQ(first.history().fileURL(), project);
    EXPECT_EQ(first.project().clips.size(), 4u);
    ASSERT_EQ(chained.size(), 1u);
    EXPECT_EQ(chained[0], &first);
    EXPECT_EQ(chainArguments, arguments);
    // A developer start remembers no session for the tab.
    EXPECT_NE(lastSessionOf(""), project.toStdString());

    // A tab opened later starts as any other: no second open, no second chain.
    EditorModel& later = ws.newTab();
    clock.advance(3);
    EXPECT_EQ(chained.size(), 1u);
    EXPECT_TRUE(later.project().clips.empty());
    EXPECT_FALSE(later.history().fileURL());
    EXPECT_EQ(ws.tabs().size(), 2u);
}

TEST_F(ChainLaunchTest, AProjectThatCannotBeOpenedIsReportedAndTheChainStillRuns) {
    EditorModel& m = tabFor({"quillframe", "--open", "missing.room"});
    EXPECT_EQ(m.library().importError(), "Couldn't open missing.room.");
    EXPECT_EQ(chained.size(), 1u);
    // A relative project is looked for in the current folder.
    writeFile(temp.file("here/Rel.room"), SavedDocument{SavedDocument::kVersion, projectWithClips(2)}.encodePretty());
    const QString was = QDir::currentPath();
    QDir::setCurrent(temp.file("here"));
    EditorModel& rel = tabFor({"quillframe", "--open", "Rel.room"});
    QDir::setCurrent(was);
    EXPECT_EQ(rel.project().clips.size(), 2u);
}

TEST_F(ChainLaunchTest, UnderOpenTheCommandLinesFilesBelongToTheChain) {
    const QString project = projectFile("P.room", 1);
    const QString clip = temp.file("clip.mov");
    writeFile(clip, "not really a movie");
    EXPECT_EQ(fileArguments({"quillframe", project, clip, "--play"}), (QStringList{project, clip}));
    EXPECT_TRUE(fileArguments({"quillframe", "--open", project, "--import-test", clip}).isEmpty());
    // The program's chain is in place before the first model is made.
    EXPECT_TRUE(EditorEnvironment::standard().scenarioChain);
}

}  // namespace
}  // namespace qf::test
