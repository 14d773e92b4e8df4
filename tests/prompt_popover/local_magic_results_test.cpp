// Performing a planner's answer: the overlay's pause, stopping during it, the
// show refusing because another plays, the direct edit without a timeline,
// the notes with their detail and undo step, and the developer lines.

#include "local_magic_fixture.h"

#include "magic/core/magic_edit.h"

namespace qf::test {
namespace {

class LocalMagicResultsTest : public LocalMagicFixture {
protected:
    // An outcome adding one 3 s clip at the end of V1 of the model's project.
    static LocalPointed::Outcome addingAClip(const EditorModel& m) {
        const Project& p = m.project();
        MagicPlan plan{p, {}};
        plan.tasks.push_back(MagicTask{MagicEdit::place({videoClip(p, p.duration(), 3)}, std::nullopt), {}, 0});
        return {plan, "Added a clip."};
    }
    int performed = 0;
    void perform(const LocalPointed::Outcome& outcome, EditorModel& m) {
        LocalMagic::perform(outcome, m, MagicShow::runID(), [this] { ++performed; });
    }
};

TEST_F(LocalMagicResultsTest, ThePauseLetsTheGhostsLandFirst) {
    struct Case {
        double drawn, pause;
    } cases[] = {{0, 0.8}, {0.2, 0.8}, {0.45, 0.8}, {1.0, 1.35}, {1.65, 2.0}, {5, 2.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LocalMagic::pauseBefore(c.drawn), c.pause) << c.drawn;

    // With showing the work off, the plan lands as one step right after the
    // pause, and the note's duration counts the pause.
    showWork(false);
    EditorModel& m = makeModel();
    addClip(m);
    const auto outcome = addingAClip(m);
    const Project before = m.project();
    overlay.drawn = 1.4;  // 1.75 s of pause
    MagicThinking::setCurrent(&overlay);
    perform(outcome, m);
    ASSERT_TRUE(overlay.ghosts);
    EXPECT_EQ(overlay.ghosts->clips.size(), 2u) << "the ghosts show the plan's result";
    clock.advance(1.74);
    EXPECT_EQ(m.project(), before);
    EXPECT_FALSE(theNote());
    clock.advance(0.02);
    EXPECT_EQ(m.project().clips.size(), 2u);
    EXPECT_EQ(overlay.handedOver, 1);
    ASSERT_TRUE(theNote());
    EXPECT_EQ(theNote()->text, "Added a clip.");
    EXPECT_TRUE(theNote()->changed);
    EXPECT_EQ(theNote()->detail, QString::fromUtf8("On this computer \u00B7 2s"));
    EXPECT_EQ(performed, 1);
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "one undo step";
}

TEST_F(LocalMagicResultsTest, StoppingDuringThePauseChangesNothing) {
    showWork(false);
    EditorModel& m = makeModel();
    const Project before = m.project();
    MagicThinking::setCurrent(&overlay);
    perform(addingAClip(m), m);
    clock.advance(0.5);
    MagicShow::stopAll();
    EXPECT_TRUE(overlay.ended);
    clock.advance(5);
    EXPECT_EQ(m.project(), before);
    EXPECT_FALSE(theNote());
    EXPECT_EQ(overlay.handedOver, 0);
}

// The plan was made for the project as it stood; an outside app's change
// asked for while the ghosts land waits for the plan and goes on top of it,
// one step each, whether the plan is played or applied at once.
TEST_F(LocalMagicResultsTest, AnOutsideChangeAskedForInThePauseLandsAfterThePlan) {
    showWork(false);
    EditorModel& m = makeModel();
    addClip(m);
    const Project before = m.project();
    MagicThinking::setCurrent(&overlay);
    perform(addingAClip(m), m);
    clock.advance(0.5);
    EXPECT_TRUE(MagicState::shared().busy()) << "the pause is still Magic's";

    const Marker mark{.time = 1, .name = "Agent"};
    std::vector<std::string> log;
    MagicShow::whenFree(m, [&](EditorModel* model) {
        ASSERT_NE(model, nullptr);
        log.push_back(model->project().clips.size() == 2 ? "on the plan" : "before the plan");
        model->mutate([&](Project& p) {
            if (!p.markers) p.markers.emplace();
            p.markers->push_back(mark);
        });
    });
    EXPECT_TRUE(log.empty()) << "nothing goes ahead of the plan";
    clock.advance(2);
    EXPECT_EQ(log, std::vector<std::string>{"on the plan"});
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(m.project().clips.size(), 2u) << "the plan landed";
    ASSERT_TRUE(m.project().markers && m.project().markers->size() == 1u) << "the outside change was kept";
    EXPECT_EQ(m.project().markers->front().name, "Agent");
    ASSERT_TRUE(theNote());
    EXPECT_TRUE(theNote()->changed);

    m.history().undo();
    EXPECT_FALSE(m.project().markers && !m.project().markers->empty()) << "the change was the newest step";
    EXPECT_EQ(m.project().clips.size(), 2u);
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "the plan was one step";

    // The tab goes during the pause: Magic is free again for the other tabs.
    EditorModel& other = makeModel();
    EditorModel& leaving = makeModel();
    MagicThinking::setCurrent(&overlay);
    overlay.ended = false;
    perform(addingAClip(leaving), leaving);
    EXPECT_TRUE(MagicState::shared().busy());
    bool served = false;
    MagicShow::whenFree(other, [&](EditorModel* model) { served = model == &other; });
    models.pop_back();
    clock.advance(2);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_TRUE(served) << "the other tab's turn came";
}

TEST_F(LocalMagicResultsTest, AnOutcomeWithoutEditsIsAnUnchangedNote) {
    flags({"--magic", "--magic-local"});
    EditorModel& m = makeModel();
    const Project before = m.project();
    struct Case {
        const char* name;
        LocalPointed::Outcome outcome;
    } cases[] = {
        {"no plan", LocalPointed::Outcome::saying("Nothing to zoom.")},
        {"a plan without tasks", {MagicPlan{m.project(), {}}, "Nothing to zoom."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.ended = false;
        MagicThinking::setCurrent(&overlay);
        const QStringList lines = linesOf([&] { perform(c.outcome, m); });
        EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
        EXPECT_TRUE(overlay.ended);
        ASSERT_TRUE(theNote());
        EXPECT_EQ(theNote()->text, "Nothing to zoom.");
        EXPECT_FALSE(theNote()->changed);
        EXPECT_EQ(theNote()->detail, "On this computer");
        EXPECT_FALSE(theNote()->stepDepth);
        EXPECT_EQ(m.project(), before);
    }
}

TEST_F(LocalMagicResultsTest, WhenTheShowCantPlayOnlyAFreeUnchangedProjectIsEdited) {
    showWork(true);  // the show would play, but there is no timeline on screen
    EditorModel& m = makeModel();
    addClip(m);

    // Another show plays: nothing is applied under it.
    MagicShow::setCurrent(&show);
    const Project before = m.project();
    perform(addingAClip(m), m);
    MagicShow::setCurrent(nullptr);
    EXPECT_EQ(m.project(), before);
    ASSERT_TRUE(theNote());
    EXPECT_FALSE(theNote()->changed);
    EXPECT_TRUE(theNote()->text.contains("busy")) << theNote()->text.toStdString();

    // The project moved on from the plan's base: left as it is.
    const auto stale = addingAClip(m);
    addClip(m);
    const Project moved = m.project();
    perform(stale, m);
    EXPECT_EQ(m.project(), moved);
    EXPECT_FALSE(theNote()->changed);

    // No timeline, nothing else going on: one undo step at once, a note
    // without the duration, and the step remembered for the note's Undo.
    perform(addingAClip(m), m);
    EXPECT_EQ(m.project().clips.size(), 3u);
    ASSERT_TRUE(theNote());
    EXPECT_TRUE(theNote()->changed);
    EXPECT_EQ(theNote()->detail, "On this computer");
    ASSERT_TRUE(theNote()->stepDepth && theNote()->stepBefore);
    EXPECT_EQ(*theNote()->stepDepth, m.history().undoStack().size());
    EXPECT_EQ(*theNote()->stepBefore, moved);
    EXPECT_EQ(performed, 3);
}

TEST_F(LocalMagicResultsTest, NotesAndTheirLines) {
    EXPECT_EQ(LocalMagic::durationPiece(11.5), "12s");
    EXPECT_EQ(LocalMagic::durationPiece(0.4), "0s");
    EXPECT_EQ(LocalMagic::durationPiece(2.5), "3s");

    flags({"--magic"});
    QStringList lines = linesOf([] { LocalMagic::note("Made it.", true, {"On this computer", "", "3s"}); });
    EXPECT_EQ(lines, QStringList{"MAGIC NOTE changed: Made it."});
    EXPECT_EQ(theNote()->detail, QString::fromUtf8("On this computer \u00B7 3s"));
    lines = linesOf([] { LocalMagic::note("Nothing.", false, {}); });
    EXPECT_EQ(lines, QStringList{"MAGIC NOTE unchanged: Nothing."});

    flags({"--magic-local"});
    lines = linesOf([] { LocalMagic::note("Quiet.", true, {}); });
    EXPECT_TRUE(lines.isEmpty()) << "the note line needs --magic itself";
}

TEST_F(LocalMagicResultsTest, TitleLinesMeasureTheEditFromItsPictureClips) {
    flags({"--magic-local"});
    EditorModel& m = makeModel();
    m.mutate([](Project& p) {
        Clip title{.trackID = p.videoTracks[0].id, .kind = ClipKind::text, .start = 1, .duration = 2};
        title.text.string = "Hello";
        p.clips.push_back(title);
    });
    EXPECT_EQ(linesOf([&] { LocalMagic::logTitles(m); }),
              QStringList{"MAGIC LOCAL title \"Hello\" 1.00-3.00 (edit 0.00-0.00)"});
    m.mutate([](Project& p) {
        p.clips.push_back(videoClip(p, 4, 2.5));
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 9});
    });
    EXPECT_EQ(linesOf([&] { LocalMagic::logTitles(m); }),
              QStringList{"MAGIC LOCAL title \"Hello\" 1.00-3.00 (edit 4.00-6.50)"});
}

TEST_F(LocalMagicResultsTest, TheMagicFlagAloneWritesOnlyNoteAndRecipeLines) {
    showWork(false);
    EditorModel& m = makeModel();
    addClip(m, 4);
    flags({"--magic"});
    // A planner branch: only the note's line.
    QStringList lines = linesOf([&] {
        LocalMagic::run("add a title at the end", m);
        clock.runDue();
        ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    });
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("MAGIC NOTE changed: ")) << lines[0].toStdString();

    // The recipe branch: its recipe line, then the note's line.
    ScriptedModel model(RecipeOut{.pace = "fast"});
    LocalMagic::Routes r = quietRoutes();
    r.recipeModel = &model;
    LocalMagic::setRoutesForTesting(r);
    lines = linesOf([&] {
        LocalMagic::run("make it fast", m);
        ASSERT_TRUE(spinUntil([&] { return !started.empty(); }));
        addClip(m, 2);  // the cut the show commits
        started[0].done("Made a faster cut.", true);
    });
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "MAGIC LOCAL recipe -> fast");
    EXPECT_EQ(lines[1], "MAGIC NOTE changed: Made a faster cut.");
}

}  // namespace
}  // namespace qf::test
