// A show's life on an offscreen editor window with a manual clock: taken or
// refused, committed as one undo step, stopped without a trace, an outside
// app's show that keeps playing and jumps to its end, waiting its turn, the
// slowed tail, a minimised window, and fitting the timeline.

#include <string>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "media/media_store.h"
#include "platform/core/worker_pool.h"
#include "render/grade_baking.h"
#include "show_fixture.h"
#include "support/held_workers.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// The tests give an editor a project of short clips through base(), hand a plan to MagicShow::play
// or a list of edits to MagicShow::perform, then move the manual clock and compare the project
// with applied(plan) or with a copy taken before. play is the user's own run and reports through a
// plain callback, while perform takes a performer whose callback gets an optional point. Since a
// test moves the clock itself, with clock.advance or runShow, it can look at a show part way
// through. The current show, the busy flag and the parked cursors are reached through static
// accessors and not through the editor.
class ShowLifecycle : public ShowFixture {
protected:
    // A trim, a level change and a fade on the first three clips.
    static MagicPlan threeTasks(const Project& base) {
        // Reads the clips at index 0, 1 and 2, so the base needs at least three. Each edit names a
        // different clip; the trim takes the first one's end from 2.0 to 1.5.
        const auto& c = base.clips;
        return planOf(base, {MagicEdit::trimTail({c[0].id}, 2.0, 1.5), MagicEdit::gain(c[1].id, 0, -6),
                             MagicEdit::fadeIn(c[2].id, 0.5)});
    }
    // Both pointers are optional and are written when the show's callback runs, which can be many
    // clock steps after this returns. What they point at must outlive the show, or a turn still
    // waiting to play. The point is overwritten on each call while the counter adds up, so a
    // second completion shows in the count.
    static MagicShow::Performer performer(std::optional<QPointF>* ended = nullptr, int* calls = nullptr) {
        return {"Claude", QColor(217, 119, 87), std::nullopt, [ended, calls](std::optional<QPointF> p) {
                    if (ended) *ended = p;
                    if (calls) ++*calls;
                }};
    }
};

// With magicShowWork off, play works synchronously: the edits, the zoom and the callback are all
// over when it returns. That is why the test never moves the clock and expects no current show.
TEST_F(ShowLifecycle, WithoutShowingTheWorkAPlanIsAppliedAtOnceAsOneStep) {
    EditorModel& m = showWindow();
    defaults->set("magicShowWork", false);
    const Project before = base(m, 4);
    const MagicPlan plan = threeTasks(before);
    // Starts from a scrolled view, so that a scroll of 0 afterwards shows that play moved it.
    m.view().setView(300.0, 500.0, std::nullopt, std::nullopt);
    bool done = false;
    EXPECT_TRUE(MagicShow::play(m, plan, [&] { done = true; }));
    EXPECT_TRUE(done) << "done runs before play returns";
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project(), applied(plan));
    EXPECT_EQ(m.view().scrollX(), 0) << "zoomed to fit";
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "one undo restores the project";
}

// One counter is shared by all the calls to play here and must stand at 1 at the end, so a
// callback from a refused call would be noticed. Both values of magicShowWork are tried because a
// refusal has to hold on the at-once path as well as the animated one.
TEST_F(ShowLifecycle, RefusalsChangeNothingAndNeverCallDone) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    int done = 0;
    for (bool animated : {false, true}) {
        defaults->set("magicShowWork", animated);
        EXPECT_FALSE(MagicShow::play(m, MagicPlan{before, {}}, [&] { ++done; })) << "no tasks";
    }
    ASSERT_TRUE(MagicShow::play(m, threeTasks(before), [&] { ++done; }));
    // Kept so that the check after the refusals can tell the same show from a new one put in its
    // place.
    MagicShow* running = MagicShow::current();
    // With the setting off a plan would land at once, in the middle of the running show's edits,
    // so that case has to be refused as well.
    for (bool animated : {true, false}) {
        defaults->set("magicShowWork", animated);
        EXPECT_FALSE(MagicShow::play(m, threeTasks(before), [&] { ++done; })) << "a show plays already";
    }
    EXPECT_EQ(MagicShow::current(), running) << "the running show is unaffected";
    runShow();
    // The callback comes 0.35 s after the finish, so the count is final only after some more time
    // has passed.
    clock.advance(1);
    EXPECT_EQ(done, 1) << "only the taken plan calls done";

    window->hide();
    settle();
    // The loop above left the setting off. It is turned on again so that the hidden window is met
    // by a plan that would have to be drawn.
    defaults->set("magicShowWork", true);
    EXPECT_FALSE(MagicShow::play(m, threeTasks(m.project()), [&] { ++done; })) << "no window on screen";
}

// A show that gives clips a look from a ".cube" file starts without reading
// it: the grades it lands are baked ahead on a worker, which reads the file.
// The start used to read and bake them on the main loop before its first frame.
TEST_F(ShowLifecycle, StartingAShowBakesItsLookFilesOnAWorker) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    // A cube of size 2 has 2 x 2 x 2 = 8 rows with red changing fastest, which is why r is the
    // innermost loop. Red is inverted and the other two are kept: the first row, for r, g and b
    // all 0, is "1 0 0" and the second is "0 0 0".
    std::string table = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) table += std::to_string(1 - r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    const QString look = temp.file("Night.cube");
    writeFile(look, QByteArray::fromStdString(table));
    const auto& c = before.clips;
    // Two clips share one file, so a single read in the end also means that the file isn't read
    // once per clip.
    MagicPlan plan = planOf(before, {MagicEdit::look(c[0].id, look.toStdString()),
                                     MagicEdit::look(c[1].id, look.toStdString())});
    RenderContext& context = m.library().media().renderContext();
    // Later counts are compared with this one, as the context may have read look files before.
    const std::size_t readsBefore = GradeBaker::fileReads(context);

    // Every worker held (for 10 s at most) until the show has started.
    HeldWorkers workers;
    ASSERT_TRUE(workers.hold());
    const bool started = MagicShow::play(m, plan, [] {});
    // Taken while the workers are still held, so a read counted by now must have been made by play
    // itself. After release() a worker could raise the count and blur the difference.
    const std::size_t readsAtStart = GradeBaker::fileReads(context);
    workers.release();
    // Checked only after the release, because a failed assertion leaves the test and would
    // otherwise do so with the workers still held.
    ASSERT_TRUE(started);
    EXPECT_EQ(readsAtStart, readsBefore) << "the start read the look file itself";
    WorkerPool::shared().waitForIdle();
    EXPECT_EQ(GradeBaker::fileReads(context), readsBefore + 1) << "read once, on a worker";
    runShow();
    EXPECT_EQ(m.project(), applied(plan));
}

TEST_F(ShowLifecycle, AFinishedShowIsOneUndoStepAndCallsDoneLater) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    const std::size_t steps = m.history().undoStack().size();
    MagicPlan plan = threeTasks(before);
    // The title is the fourth task and adds a clip, which gives the developer lines below their
    // numbers: 3 + 1 = 4 edits, and 4 + 1 = 5 clips built against 4 after the undo.
    Clip title = clipOn(before.videoTracks[1].id, ClipKind::text, 1, 3);
    plan.tasks.push_back(MagicTask{MagicEdit::place({title}, std::nullopt), {}, 0});
    show::Flags::setArgumentsForTesting(QStringList{"--magic", "--magic-undo"});
    bool done = false;
    // The capture opens before play and closes after the finish, so it holds the lines written at
    // both ends of the show.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MagicShow::play(m, plan, [&] { done = true; }));
    EXPECT_EQ(MagicState::shared().stage(), QString("Editing"));
    runShow();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_FALSE(MagicState::shared().stage().has_value());
    EXPECT_NE(err.find("MAGIC STEPS "), std::string::npos) << err;
    EXPECT_NE(err.find("MAGIC agents 14 edits 4 work "), std::string::npos) << err;
    EXPECT_NE(err.find("MAGIC UNDO built 5 clips, after undo 4\n"), std::string::npos) << err;
    EXPECT_EQ(m.project(), before) << "--magic-undo undid the show in one step";
    // The flag has already undone the show, so its result is looked at through a redo. The undo
    // stack then holds one step more than before, though the plan had four tasks.
    m.history().redo();
    EXPECT_EQ(m.project(), applied(plan));
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_FALSE(done);
    // The two steps lie on either side of the 0.35 s delay: 0.34 s is too early, and 0.34 + 0.02 =
    // 0.36 s is past it.
    clock.advance(0.34);
    EXPECT_FALSE(done);
    clock.advance(0.02);
    EXPECT_TRUE(done) << "done comes 0.35 s after the finish";
}

// Escape is sent to the timeline as a key event, and the stop has to be complete when keyClick
// returns: the project, the undo state and the busy flag are checked before the clock moves again.
TEST_F(ShowLifecycle, EscapeStopsTheShowWithoutATrace) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    const bool couldUndo = m.history().canUndo();
    show::Flags::setArgumentsForTesting(QStringList{"--magic"});
    bool done = false;
    ASSERT_TRUE(MagicShow::play(m, threeTasks(before), [&] { done = true; }));
    // Sets the flag by hand, as no Magic run came before this show; the stop must clear it.
    MagicState::shared().setBusy(true);
    clock.advance(1.5);
    EXPECT_NE(m.project(), before) << "the show is under way";
    // Captured around the key press alone, which lets the test compare the whole text instead of
    // searching it.
    testing::internal::CaptureStderr();
    QTest::keyClick(timeline, Qt::Key_Escape);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project(), before);
    EXPECT_EQ(m.history().canUndo(), couldUndo);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(err, "MAGIC STOPPED clips back to 4, can undo true\n");
    // Five seconds is far more than the 0.35 s a finished show waits, so a callback still pending
    // would fire here.
    clock.advance(5);
    EXPECT_FALSE(done) << "a stopped show never calls done";
    EXPECT_EQ(timeline->magicMarks(), MagicMarks{});
}

TEST_F(ShowLifecycle, KeysAndShortcutsDuringAShowReachNothing) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    int undoFired = 0, menuFired = 0;
    auto* undo = new QAction(window.get());
    undo->setShortcut(QKeySequence("Ctrl+Z"));
    QObject::connect(undo, &QAction::triggered, [&] { ++undoFired; });
    auto* menu = new QAction(window.get());
    menu->setShortcut(QKeySequence("Ctrl+T"));
    QObject::connect(menu, &QAction::triggered, [&] { ++menuFired; });
    // Both in a menu of the window's menu bar, and live in the window.
    auto* bar = new QMenuBar(window.get());
    QMenu* edit = bar->addMenu("Edit");
    edit->addAction(undo);
    edit->addAction(menu);
    window->addAction(undo);
    window->addAction(menu);
    // The key dispatch's place: an application filter installed before the show.
    struct Dispatch : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // ShortcutOverride is counted too, because Qt sends it ahead of the key press and a
            // dispatch could already act on it.
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) ++keys;
            return false;
        }
    } dispatch;
    // Qt runs the application filter installed last first. The show's own filter goes in when the
    // show starts, so it gets each key before this one and can swallow it uncounted.
    qApp->installEventFilter(&dispatch);
    QTest::keyClick(timeline, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(timeline, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(undoFired, 1) << "the shortcuts work without a show";
    ASSERT_EQ(menuFired, 1);
    // The undo count stays at 1 from the trial presses while the other two go back to 0, which is
    // why the checks during the show expect 1, 0 and 0.
    menuFired = 0;
    dispatch.keys = 0;

    ASSERT_TRUE(MagicShow::play(m, threeTasks(before), {}));
    clock.advance(1);
    // The clock doesn't move between this copy and the comparison, so a difference would have to
    // come from the input.
    const Project during = m.project();
    QTest::keyClick(timeline, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(timeline, Qt::Key_Space);
    QTest::keyClick(timeline, Qt::Key_T, Qt::ControlModifier);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(undoFired, 1);
    EXPECT_EQ(menuFired, 0);
    EXPECT_EQ(dispatch.keys, 0) << "the key dispatch never saw them";
    EXPECT_EQ(m.project(), during);
    EXPECT_TRUE(m.state().selection().empty());
    EXPECT_NE(MagicShow::current(), nullptr);
    QTest::keyClick(timeline, Qt::Key_Escape);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project(), before);
    qApp->removeEventFilter(&dispatch);
}

TEST_F(ShowLifecycle, AnOutsideAppsShowKeepsPlayingAndAClickJumpsItToTheEnd) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    std::optional<QPointF> ended;
    int calls = 0;
    const auto& c = before.clips;
    // The base clips lie end to end at 2 s each, so the third begins at 4.0 and this trim moves
    // its head to 4.5.
    std::vector<MagicEdit> edits{MagicEdit::gain(c[0].id, 0, -12), MagicEdit::fadeOut(c[1].id, 0.5),
                                 MagicEdit::trimHead({c[2].id}, 4.0, 4.5)};
    MagicShow::perform(m, edits, performer(&ended, &calls));
    show::ShowPlayer* p = player();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->hasPerformer());
    EXPECT_EQ(p->agents().size(), 1u);
    MagicShow::stopAll();
    EXPECT_EQ(MagicShow::current(), p) << "stopAll leaves an outside app's show running";
    // The click has to arrive while work is left, or the jump would have nothing to skip. The
    // assertion after this step makes sure of it.
    clock.advance(0.05);
    ASSERT_LT(p->now(), p->workEnd());
    const std::set<Uuid> selection = m.state().selection();
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(40, 60));
    // The click moves the show's own time without a clock step; the 1e-9 allows for rounding.
    EXPECT_GE(p->now(), p->workEnd() - 1e-9) << "the click jumped the show to the end of its work";
    EXPECT_EQ(m.state().selection(), selection) << "the click was swallowed";
    // The player is still there after the jump. It takes this further clock step for the show to
    // commit, report and go.
    clock.advance(0.2);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(m.project(), applied(planOf(before, edits)));
    ASSERT_TRUE(AgentPresence::shared().parked().contains("Claude")) << "its cursor stays parked";
    // The point given to the callback and the place of the parked cursor, filed under the
    // performer's name, must agree.
    EXPECT_EQ(AgentPresence::shared().parked().at("Claude").at, *ended);
}

TEST_F(ShowLifecycle, EndingForAQuitLandsAnAppsEditWholeAndTakesBackARunsShow) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    const auto& c = before.clips;

    // An outside app's edits, part way through: they land whole, once, and
    // nothing live is left for the quit to write.
    std::optional<QPointF> ended;
    int calls = 0;
    const std::vector<MagicEdit> edits{MagicEdit::trimHead({c[2].id}, 4.0, 4.5), MagicEdit::gain(c[0].id, 0, -12)};
    MagicShow::perform(m, edits, performer(&ended, &calls));
    show::ShowPlayer* p = player();
    ASSERT_NE(p, nullptr);
    while (m.project() == before && p->now() < p->workEnd()) clock.advance(0.02);
    // These three assertions pin the show to its middle: work remains, something has changed, and
    // the result isn't complete. Otherwise endForQuit might meet an untouched or a finished
    // project and the test would prove nothing.
    ASSERT_LT(p->now(), p->workEnd());
    ASSERT_NE(m.project(), before) << "the show is under way";
    ASSERT_NE(m.project(), applied(planOf(before, edits))) << "and not yet at its end";
    MagicShow::endForQuit();
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(calls, 1) << "its caller hears back";
    EXPECT_EQ(m.project(), applied(planOf(before, edits)));
    // commitLive makes a step of whatever is still live. A leftover from the show would change the
    // project here, or leave the single undo below short of the starting project.
    m.history().commitLive();
    EXPECT_EQ(m.project(), applied(planOf(before, edits))) << "nothing was left live";
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "one undo step";

    // The user's own run: back to the project before it, no undo step, no completion.
    const bool couldUndo = m.history().canUndo();
    bool done = false;
    ASSERT_TRUE(MagicShow::play(m, threeTasks(before), [&] { done = true; }));
    clock.advance(1.5);
    ASSERT_NE(m.project(), before) << "the show is under way";
    MagicShow::endForQuit();
    EXPECT_EQ(MagicShow::current(), nullptr);
    // If the show's edits were still live, this call would make them permanent and the comparison
    // below would fail.
    m.history().commitLive();
    EXPECT_EQ(m.project(), before);
    EXPECT_EQ(m.history().canUndo(), couldUndo);
    clock.advance(5);
    EXPECT_FALSE(done);
}

// While the app asks whether it may quit, the user's own show holds still
// with the project as it was before it (what a save the question makes then
// writes) and plays on from where it stood when the quit is cancelled, or is
// taken back once the quit goes ahead; an outside app's show already playing
// lands whole first.
TEST_F(ShowLifecycle, AQuitQuestionHoldsARunsShowAndACancelLetsItPlayOn) {
    // The question's callback returns true when the quit goes ahead, hence !cancelled, and
    // askingToQuit hands the same answer back to its caller.
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "quit");
        EditorModel& m = showWindow();
        const Project before = base(m, 4);
        const std::size_t steps = m.history().undoStack().size();
        const MagicPlan plan = threeTasks(before);

        // An outside app's move under way when the quit is asked for.
        int calls = 0;
        // This is the fourth clip, which threeTasks doesn't touch.
        const std::vector<MagicEdit> edits{MagicEdit::gain(before.clips[3].id, 0, -9)};
        MagicShow::perform(m, edits, performer(nullptr, &calls));
        clock.advance(0.1);
        ASSERT_NE(player(), nullptr);
        const Project moved = applied(planOf(before, edits));
        // The callback runs inside askingToQuit, so its checks see the project after the outside
        // show has landed and before there is an answer.
        ASSERT_TRUE(MagicShow::askingToQuit([&] {
            EXPECT_EQ(calls, 1) << "the app's edit landed whole before the question";
            EXPECT_EQ(m.project(), moved);
            return true;
        }));
        // Takes the app's edit off again, so that the undo stack is back at its starting size and
        // the run below starts from the same project.
        m.history().undo();
        ASSERT_EQ(m.project(), before);

        bool done = false;
        ASSERT_TRUE(MagicShow::play(m, plan, [&] { done = true; }));
        clock.advance(1.5);
        ASSERT_NE(m.project(), before) << "the show is under way";
        const double shownAt = player()->now();
        const bool answer = MagicShow::askingToQuit([&] {
            // What the question does first, and what a save would write.
            m.history().commitLive();
            EXPECT_EQ(m.project(), before);
            EXPECT_EQ(m.history().undoStack().size(), steps) << "no step of a show part way";
            clock.advance(3);  // the question stays open a while
            EXPECT_EQ(m.project(), before) << "the show holds still";
            EXPECT_NE(MagicShow::current(), nullptr);
            return !cancelled;
        });
        EXPECT_EQ(answer, !cancelled);
        if (!cancelled) {
            MagicShow::endForQuit();  // as the quit does before it writes
            EXPECT_EQ(MagicShow::current(), nullptr);
            m.history().commitLive();
            EXPECT_EQ(m.project(), before);
            clock.advance(10);
            EXPECT_FALSE(done);
            continue;
        }
        ASSERT_NE(player(), nullptr) << "the show goes on";
        // One frame. If the show's time had run on during the question, it would now stand about 3
        // s further and miss the 0.02 tolerance by far.
        clock.advance(1.0 / 60);
        EXPECT_NEAR(player()->now(), shownAt + 1.0 / 60, 0.02) << "from where it stood";
        runShow();
        clock.advance(1);
        EXPECT_TRUE(done);
        EXPECT_EQ(m.project(), applied(plan));
        m.history().undo();
        EXPECT_EQ(m.project(), before) << "the whole show is one step";
    }
}

// Nothing lands under an open quit question: an outside app's edit and a
// finished run's show wait for the answer, and go once the quit is cancelled.
TEST_F(ShowLifecycle, WhileAQuitIsAskedNothingStartsPlaying) {
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "quit");
        EditorModel& m = showWindow();
        const Project before = base(m, 4);
        const MagicPlan plan = threeTasks(before);
        const std::vector<MagicEdit> edits{MagicEdit::gain(before.clips[3].id, 0, -9)};
        int calls = 0;
        bool done = false;
        // Both requests are made from inside the question. play returns true because the plan is
        // accepted and held; perform returns nothing, so the counter is what tells that its edit
        // is still waiting.
        const bool answer = MagicShow::askingToQuit([&] {
            MagicShow::perform(m, edits, performer(nullptr, &calls));
            EXPECT_TRUE(MagicShow::play(m, plan, [&] { done = true; })) << "a run's show is taken";
            m.history().commitLive();
            EXPECT_EQ(m.project(), before);
            clock.advance(2);
            EXPECT_EQ(m.project(), before) << "and held";
            EXPECT_EQ(calls, 0) << "the app's edit waits";
            return !cancelled;
        });
        EXPECT_EQ(answer, !cancelled);
        if (!cancelled) {
            MagicShow::endForQuit();
            m.history().commitLive();
            EXPECT_EQ(m.project(), before);
            EXPECT_EQ(calls, 0) << "nothing of the app's lands as the app goes";
            // The turn left waiting goes here, so it outlives nothing it points at.
            MagicShow::serveTurns();
            runShow();
            EXPECT_EQ(calls, 1);
            continue;
        }
        // Two shows have to play one after the other. The 0.1 s between them lets the waiting turn
        // be taken up, and the last second covers the run's delayed callback.
        runShow();
        clock.advance(0.1);
        runShow();
        clock.advance(1);
        EXPECT_TRUE(done);
        EXPECT_EQ(calls, 1);
        // The expected project is the run's result with the app's edit planned on top, so neither
        // may overwrite the other.
        EXPECT_EQ(m.project(), applied(planOf(applied(plan), edits)));
    }
}

TEST_F(ShowLifecycle, PerformWithoutEditsAndWaitingItsTurn) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    std::optional<QPointF> ended;
    int calls = 0;
    MagicShow::Performer who = performer(&ended, &calls);
    who.start = QPointF(300, 200);
    // With nothing to play, the callback comes before perform returns; no clock step is needed.
    MagicShow::perform(m, {}, who);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ended, QPointF(300, 200)) << "no edits: done with the start point, nothing shown";
    EXPECT_EQ(MagicShow::current(), nullptr);

    MagicState::shared().setBusy(true);
    // This performer has no start point but uses the same counter, so the count goes from 1 to 2
    // once the waiting turn has played.
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, 0, -3)}, performer(&ended, &calls));
    clock.advance(0.5);
    EXPECT_EQ(MagicShow::current(), nullptr) << "waits while a Magic run is busy";
    EXPECT_EQ(m.project(), before);
    MagicState::shared().setBusy(false);
    // The waiting edit must have its player within 0.06 s of the flag being cleared, without a
    // second call to perform.
    clock.advance(0.06);
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(player()->hasPerformer());
    runShow();
    EXPECT_EQ(calls, 2);
}

TEST_F(ShowLifecycle, ASlowedShowLastsSevenSecondsAndAClientsAQuarter) {
    EditorModel& m = showWindow();
    const Project before = base(m, 8);
    std::vector<MagicEdit> edits;
    // One level change on each clip, from -3 down to -10. That is enough work for few() to be
    // false, yet short enough for the show to be slowed.
    for (int i = 0; i < 8; ++i) edits.push_back(MagicEdit::gain(before.clips[std::size_t(i)].id, 0, -3 - i));
    ASSERT_TRUE(MagicShow::play(m, planOf(before, edits), {}));
    show::ShowPlayer* p = player();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->few());
    ASSERT_GT(p->pace(), 1) << "a short show is slowed";
    EXPECT_LT(p->showEnd(), 7);
    // Time up to quickEnd runs at normal speed and the rest is stretched by the pace. With a
    // quickEnd of 1 and a showEnd of 4, for example, a pace of 2 gives 1 + 3 x 2 = 7 s.
    const double real = p->quickEnd() + (p->showEnd() - p->quickEnd()) * p->pace();
    EXPECT_NEAR(real, 7, 1e-9);
    // The tolerance is one and a half frames at 60 a second, 0.025 s, since the measured time
    // moves in whole frames.
    EXPECT_NEAR(runShow(), 7, 1.5 / 60) << "seven seconds of real time";

    // The show above left the first clip at -3, so this edit starts from that level and not from
    // 0.
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, -3, 0), MagicEdit::fadeIn(before.clips[1].id, 0.4)},
                       performer());
    ASSERT_NE(player(), nullptr);
    // Read before runShow, because the player goes away with its show.
    const double showEnd = player()->showEnd();
    EXPECT_NEAR(runShow(), showEnd / 4, 1.5 / 60) << "four times as fast";
}

TEST_F(ShowLifecycle, AMinimisedWindowStillCommits) {
    EditorModel& m = showWindow();
    const Project before = base(m, 4);
    const MagicPlan plan = threeTasks(before);
    ASSERT_TRUE(MagicShow::play(m, plan, {}));
    window->showMinimized();
    settle();
    const int frames = player()->frames();
    const double took = runShow();
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project(), applied(plan));
    // A loose bound: it catches a show that drags on without a visible window and says nothing
    // about the exact length.
    EXPECT_LT(took, 30);
    (void)frames;
}

TEST_F(ShowLifecycle, FitZoomsToTheResultButNeverBelowFourSeconds) {
    EditorModel& m = showWindow();
    const Project before = base(m, 15);  // 30 s: the editor's own least zoom stays below the fit
    const double width = m.view().viewWidth();
    // Starts where the 30 s base ends and lasts 5 s, so the result is 35 s long and the fit
    // divides by that, not by the base's length. A view 1000 wide would give 940 / 35, about 26.9.
    Clip far = videoClip(before, 30, 5, 1);
    EXPECT_NEAR(MagicShow::fit(m, planOf(before, {MagicEdit::place({far}, std::nullopt)})), (width - 60) / 35, 1e-6);
    // The plan has its own 0.5 s project while the editor still holds 30 s, so the length must
    // come from the plan. As 0.5 s is below the floor, it is fitted as 4 s.
    Project tiny;
    tiny.clips.push_back(videoClip(tiny, 0, 0.5));
    EXPECT_NEAR(MagicShow::fit(m, planOf(tiny, {MagicEdit::gain(tiny.clips[0].id, 0, -1)})), (width - 60) / 4, 1e-6);
    EXPECT_EQ(m.view().scrollX(), 0);
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// The test here destroys the fixture's window itself. The model can still be used afterwards,
// because the window doesn't own it.
class ShowEnding : public ShowFixture {};

// The tab's window goes while the show plays: the show stops on its next
// frame, the project goes back, and an outside app still hears back once.
TEST_F(ShowEnding, AWindowClosedUnderAShowStopsIt) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    ASSERT_TRUE(MagicShow::play(m, planOf(before, {MagicEdit::gain(before.clips[0].id, 0, -6)}), {}));
    clock.advance(0.5);
    // The show isn't told that the window goes; the clock step after this gives it the frame on
    // which it finds out.
    window.reset();
    clock.advance(0.5);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(m.project(), before);
    EXPECT_FALSE(MagicState::shared().busy());

    // Puts the same model in a new window, so that the outside app's edit has one to be shown in.
    showWindow(m);
    int calls = 0;
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, 0, -6)},
                       {"Claude", Qt::red, std::nullopt, [&](std::optional<QPointF> at) {
                            ++calls;
                            // With the window gone there is no place to report for the cursor, but
                            // the callback still has to come.
                            EXPECT_FALSE(at.has_value());
                        }});
    ASSERT_NE(MagicShow::current(), nullptr);
    window.reset();
    clock.advance(1);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qf::test
