// The Local run's road: which asks go to the whole-cut show and which to the
// request handlers, one undo step for both, requests while Magic works, the
// empty request, what folder mentions point at, and the transcript waits.

#include "local_magic_fixture.h"

#include "model/media_folder.h"

namespace qf::test {
namespace {

class LocalMagicRouterTest : public LocalMagicFixture {};

// Four requests run in turn on one 8-second edit. The test plays the show's part by hand: it reads
// the recipe from started, edits the project itself, then reports the end through done. Each round
// must leave started and the note empty for the next.
TEST_F(LocalMagicRouterTest, AsksAboutTheWholeEditGoToTheShowAndTheRestJoinItsUndoStep) {
    LocalMagic::setRoutesForTesting(quietRoutes());
    flags({"--magic-local"});
    EditorModel& m = makeModel();
    addClip(m, 8);

    // A title alone: the title handler, one step, no show.
    const std::size_t start = m.history().undoStack().size();
    LocalMagic::run("add a title saying Hi at the end", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(theNote()->changed);
    EXPECT_EQ(theNote()->text, "Added a title, \u201cHi\u201d, over the last 2 seconds.");
    EXPECT_EQ(m.history().undoStack().size(), start + 1);
    m.history().undo();
    // The waits below end as soon as a note exists, so a note left from this round would satisfy
    // the next one before its run had finished.
    MagicAgent::shared().setNote(std::nullopt);

    // A length and a title: the show gets the length, the title follows on
    // the show's result and joins its step.
    LocalMagic::run("make it 6 seconds and add a title saying Hi at the end", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return !started.empty(); }));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].recipe.seconds, 6);
    EXPECT_EQ(started[0].recipe.title, std::nullopt) << "the title is the handler's on an edit";
    // Taken before the trim, with the first title already undone, so it holds the untouched
    // 8-second edit that the single undo further down has to bring back.
    const Project before = m.project();
    // The cut the show commits.
    m.mutate([](Project& p) { p.clips.mutateWhere([](const Clip&) { return true; }, [](Clip& c) { c.duration = 6; }); });
    // Counted after the trim, so the show's own step is already in it. The title must leave this
    // number as it is; a separate title step would make it one higher.
    const std::size_t afterShow = m.history().undoStack().size();
    started[0].done("Trimmed your edit to 6 seconds.", true);
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    // The title's length shows which edit it was planned on: 2 seconds on the 8-second edit above,
    // 1.5 on the 6-second one here, a quarter each time. Planned before the trim, it would still
    // say 2.
    EXPECT_EQ(theNote()->text, "Trimmed your edit to 6 seconds. Added a title, \u201cHi\u201d, over the last 1.5 seconds.");
    EXPECT_EQ(m.history().undoStack().size(), afterShow) << "the title joined the show's step";
    bool titled = false;
    // The kind alone isn't enough: the text clip also has to end at 6, since one placed for the
    // old length would end at 8. The small tolerance allows for floating-point sums.
    for (const Clip& c : m.project().clips) titled = titled || (c.kind == ClipKind::text && std::abs(c.end() - 6) < 1e-6);
    EXPECT_TRUE(titled) << "the title ends with the show's result";
    ASSERT_TRUE(theNote()->stepDepth);
    // The note's Undo goes by this depth, so it has to name the joined step, which is the top of
    // the stack.
    EXPECT_EQ(*theNote()->stepDepth, afterShow);
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "one undo takes the whole request back";
    started.clear();
    MagicAgent::shared().setNote(std::nullopt);

    // A show that says it improved the edit but left it as it was: the note
    // says nothing changed, and keeps what it couldn't do.
    LocalMagic::run("make it 6 seconds", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return !started.empty(); }));
    // done is told true although the project was not touched, so the expected unchanged note can't
    // come from the flag. Only the first sentence of the show's text is replaced; the part about
    // more footage has to survive.
    started[0].done("Improved your edit: 8.0s to 8.0s, 1 shot trimmed. It couldn't do everything you asked: more footage.",
                    true);
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_EQ(theNote()->text, "Your edit already looks like that, so nothing changed. It couldn't do everything you "
                               "asked: more footage.");
    EXPECT_FALSE(theNote()->changed);
    started.clear();
    MagicAgent::shared().setNote(std::nullopt);

    // When the show changes nothing, the title is a step of its own. (A length the edit already
    // has never goes to the show: the note says so.)
    LocalMagic::run("make it 7 seconds and add a title saying Hi at the end", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return !started.empty(); }));
    // Counted before done: the show commits nothing this time, so there is no step for the title
    // to join and it has to add exactly one.
    const std::size_t steps = m.history().undoStack().size();
    started[0].done("Your edit already looks good; nothing to change.", false);
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_TRUE(theNote()->changed);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    ASSERT_TRUE(theNote()->stepDepth);
    EXPECT_EQ(*theNote()->stepDepth, steps + 1);
}

TEST_F(LocalMagicRouterTest, ARequestWhileMagicWorksIsDroppedWithoutANote) {
    EditorModel& m = makeModel();
    addClip(m, 4);
    const Project before = m.project();
    struct Case {
        const char* name;
        // Each row pairs a way of making Magic occupied with the call that ends it. Both act on
        // shared state, so a row that isn't ended would leak into the next one and into the
        // request after the loop.
        std::function<void()> busy, idle;
    } cases[] = {
        {"busy", [] { MagicState::shared().setBusy(true); }, [] { MagicState::shared().setBusy(false); }},
        {"a show plays", [this] { MagicShow::setCurrent(&show); }, [] { MagicShow::setCurrent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.busy();
        // Stands in for the text of the run already at work. A dropped request that cleared or
        // replaced the status on its way out would show up in the check below.
        MagicState::shared().setStatus(QStringLiteral("Analyzing 1 of 3"));
        LocalMagic::run("add a title at the end", m);
        // Gives anything the request might have put off the time to fire, so that the missing note
        // means it was dropped and not merely late.
        clock.advance(5);
        EXPECT_FALSE(theNote());
        EXPECT_EQ(m.project(), before);
        EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Analyzing 1 of 3")) << "the other run's status stays";
        // Only EXPECT checks come before this, so it is reached even when one of them fails.
        c.idle();
    }
    // Idle again, the same request is made.
    LocalMagic::run("add a title at the end", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_TRUE(theNote()->changed);
}

TEST_F(LocalMagicRouterTest, TheEmptyRequestAsksTheShowForAWholeCutAndNotesItsTime) {
    LocalMagic::setRoutesForTesting(quietRoutes());
    EditorModel& m = makeModel();
    struct Case {
        double seconds;
        bool changed;
        const char* detail;
    } cases[] = {{11.5, true, "On this computer \u00B7 12s"}, {0.4, false, "On this computer \u00B7 0s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        started.clear();
        // The show does its own refusals: the run does not look at busy.
        MagicState::shared().setBusy(true);
        LocalMagic::run("", m);
        MagicState::shared().setBusy(false);
        // Checked straight after the call, with no clock step and no spin: the empty request has
        // to start its show within run() itself.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].recipe, LocalRecipe::plain);
        if (c.changed) addClip(m);  // the cut the show commits
        // The time between the start of the show and its done is what the note's detail reports,
        // in whole seconds: 11.5 reads 12s and 0.4 reads 0s.
        clock.advance(c.seconds);
        started[0].done("Made a 2-second cut.", c.changed);
        ASSERT_TRUE(theNote());
        EXPECT_EQ(theNote()->text, "Made a 2-second cut.");
        // The note is not cleared between the rows, but changed and the detail differ from one to
        // the other, so the first row's note can't pass for the second's.
        EXPECT_EQ(theNote()->changed, c.changed);
        EXPECT_EQ(theNote()->agent, std::nullopt);
        EXPECT_EQ(theNote()->detail.toStdString(), c.detail);
        EXPECT_EQ(theNote()->stepDepth.has_value(), c.changed);
        if (c.changed) {
            EXPECT_EQ(*theNote()->stepDepth, m.history().undoStack().size());
            // The undo stack keeps whole projects with the newest last, so its back is the project
            // as it stood before the step the note would undo.
            EXPECT_EQ(*theNote()->stepBefore, m.history().undoStack().back());
        }
    }
}

TEST_F(LocalMagicRouterTest, FolderMentionsPointAtAllOrOnlyTheDirectFiles) {
    Project p;
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m/Trips"}, MediaFolder{.path = "/m/Flat"}};
    // Returns the new asset's id by value, so the ids stay good while more assets are added.
    const auto add = [&p](const char* name, const char* path) {
        p.assets.push_back(MediaAsset{.path = path, .name = name, .kind = MediaKind::video, .duration = 5});
        return p.assets.back().id;
    };
    // One file directly in Trips and one a level below it, which is what separates the rows asking
    // for direct files only from the plain mention.
    const Uuid a = add("a.mov", "/m/Trips/a.mov"), b = add("b.mov", "/m/Trips/sub/b.mov");
    // Flat has no file directly in it, only one in a sub-folder, and Beach.mov lies outside both
    // folders, so only a mention of its own can point at it.
    const Uuid c = add("c.mov", "/m/Flat/in/c.mov"), beach = add("Beach.mov", "/m/Beach.mov");
    struct Case {
        const char* text;
        std::set<Uuid> pointed;
    } cases[] = {
        {"use @folder:Trips without sub-folders", {a}},
        {"use @folder:Trips, not in the sub folder", {a}},
        {"use @folder:Trips", {a, b}},
        {"use @folder:Trips:only", {a}},
        {"use @folder:Flat:only", {c}},  // nothing directly in it: all its files
        {"use @folder:Flat top level only", {c}},
        {"use @Beach and @folder:Trips directly in it", {beach, a}},
        {"use @folder:Nowhere", {}},
    };
    // The results are sets, so the order of the mentions doesn't matter, and a folder the project
    // doesn't have gives an empty set.
    for (const Case& k : cases) EXPECT_EQ(LocalMagic::pointed(QString::fromUtf8(k.text), p), k.pointed) << k.text;
}

TEST_F(LocalMagicRouterTest, StoppingDuringATranscriptWaitEndsTheRunWithNothingDone) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    LocalMagic::setRoutesForTesting(quietRoutes());
    EditorModel& m = gatedModel();
    const MediaAsset talk = talkingClip(m);
    const Project before = m.project();

    LocalMagic::run("cut the pauses", m);
    clock.runDue();
    // Stopping makes sense only once the transcription has been asked for; before that the run
    // would not be in its wait yet.
    ASSERT_TRUE(spinUntil([&] { return gate->asked > 0; }));
    EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Listening"));
    EXPECT_TRUE(MagicState::shared().busy());

    MagicShow::stopAll();
    gate->release();
    // Longer than the minute a transcript wait may last, so both ways out of the wait, the answer
    // and the time limit, come after the stop, and neither may bring the run back.
    clock.advance(61);
    // The transcription ends and answers the stopped run's wait.
    ASSERT_TRUE(spinUntil([&] {
        const auto state = held.state(talk.path);
        return state && *state != Transcripts::State::waiting && *state != Transcripts::State::working;
    }));
    // Delivers what the finished transcription may have queued for this thread, so the checks
    // below come after any late answer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(theNote());
    EXPECT_EQ(m.project(), before);
    EXPECT_FALSE(MagicState::shared().busy());
}

TEST_F(LocalMagicRouterTest, ATranscriptWaitEndsAfterAMinuteOnTheEditorsClock) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    LocalMagic::setRoutesForTesting(quietRoutes());
    EditorModel& m = gatedModel();
    talkingClip(m);

    LocalMagic::run("add captions", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return gate->asked > 0; }));
    // The gate is never released here, so only the clock can end the wait: 59.9 seconds is still
    // inside the minute, and the 0.2 added below makes 60.1.
    clock.advance(59.9);
    EXPECT_FALSE(theNote()) << "still listening";
    EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Listening"));
    clock.advance(0.2);
    ASSERT_TRUE(theNote()) << "planned with the transcripts there are";
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().status(), std::nullopt);
}

TEST_F(LocalMagicRouterTest, RemovingCaptionsNeitherListensNorWaits) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    LocalMagic::setRoutesForTesting(quietRoutes());
    EditorModel& m = gatedModel();
    talkingClip(m);
    LocalMagic::run("remove the captions", m);
    clock.runDue();
    // The note has to come first: a count of zero would prove nothing while the run could still be
    // about to ask for a transcript.
    EXPECT_TRUE(spinUntil([] { return theNote().has_value(); }));
    EXPECT_EQ(gate->asked, 0);
}

}  // namespace
}  // namespace qf::test
