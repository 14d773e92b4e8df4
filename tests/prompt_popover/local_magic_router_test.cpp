// Routing a Local request: the order of the branches, the refusals, the
// empty request, what folder mentions point at, and the transcript waits.

#include "local_magic_fixture.h"

#include "model/media_folder.h"

namespace qf::test {
namespace {

using Part = LocalCombined::Part;

class LocalMagicRouterTest : public LocalMagicFixture {};

TEST_F(LocalMagicRouterTest, TheFirstBranchThatClaimsTheRequestTakesIt) {
    // Each case lists the branches whose tests claim the request; the label of
    // the planner line says which branch planned it.
    struct Case {
        const char* name;
        std::set<std::string> claims;
        std::vector<Part> parts;  // what the combined test finds
        const char* label;
    } cases[] = {
        {"all", {"talking", "zoom", "captions", "add", "title", "ramp"}, {Part::add, Part::title}, "speech"},
        {"zoom first", {"zoom", "captions", "add", "title", "ramp"}, {Part::add, Part::title}, "zoom"},
        {"two parts", {"captions", "add", "title", "ramp"}, {Part::add, Part::title}, "combined [add, title]"},
        {"one part falls through", {"captions", "add", "title", "ramp"}, {Part::title}, "captions"},
        {"add", {"add", "title", "ramp"}, {}, "add"},
        {"title", {"title", "ramp"}, {}, "title"},
        {"ramp", {"ramp"}, {}, "ramp"},
    };
    flags({"--magic-local"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel& m = makeModel();
        LocalMagic::Routes r = quietRoutes();
        auto claims = [set = c.claims](const char* name) { return set.contains(name); };
        r.talking = [=](const std::string&) { return claims("talking"); };
        r.zoom = [=](const std::string&) { return claims("zoom"); };
        r.combined = [parts = c.parts](const std::string&, const Project&) { return parts; };
        r.captions = [=](const std::string&, const Project&) { return claims("captions"); };
        r.add = [=](const std::string&, const Project&) { return claims("add"); };
        r.title = [=](const std::string&, const Project&) { return claims("title"); };
        r.ramp = [=](const std::string&) { return claims("ramp"); };
        LocalMagic::setRoutesForTesting(r);

        const QStringList lines = linesOf([&] {
            LocalMagic::run("do the thing", m);
            EXPECT_TRUE(MagicState::shared().busy()) << "reading the request";
            clock.runDue();
            // A combined request reads the rest of its words on a worker first.
            spinUntil([] { return theNote().has_value(); });
        });
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("MAGIC LOCAL ") + c.label + ": ")) << lines[0].toStdString();
        EXPECT_FALSE(MagicState::shared().busy());
        EXPECT_EQ(MagicState::shared().status(), std::nullopt);
        EXPECT_TRUE(theNote()) << "every planner answers with a note";
        EXPECT_TRUE(started.empty());
        MagicAgent::shared().setNote(std::nullopt);
    }
}

TEST_F(LocalMagicRouterTest, ARequestWhileMagicWorksIsDroppedWithoutANote) {
    EditorModel& m = makeModel();
    addClip(m, 4);
    const Project before = m.project();
    struct Case {
        const char* name;
        std::function<void()> busy, idle;
    } cases[] = {
        {"busy", [] { MagicState::shared().setBusy(true); }, [] { MagicState::shared().setBusy(false); }},
        {"a show plays", [this] { MagicShow::setCurrent(&show); }, [] { MagicShow::setCurrent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.busy();
        MagicState::shared().setStatus(QStringLiteral("Analyzing 1 of 3"));
        LocalMagic::run("add a title at the end", m);
        clock.advance(5);
        EXPECT_FALSE(theNote());
        EXPECT_EQ(m.project(), before);
        EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Analyzing 1 of 3")) << "the other run's status stays";
        c.idle();
    }
    // Idle again, the same request is made.
    LocalMagic::run("add a title at the end", m);
    clock.runDue();
    ASSERT_TRUE(theNote());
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
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].recipe, LocalRecipe::plain);
        if (c.changed) addClip(m);  // the cut the show commits
        clock.advance(c.seconds);
        started[0].done("Made a 2-second cut.", c.changed);
        ASSERT_TRUE(theNote());
        EXPECT_EQ(theNote()->text, "Made a 2-second cut.");
        EXPECT_EQ(theNote()->changed, c.changed);
        EXPECT_EQ(theNote()->agent, std::nullopt);
        EXPECT_EQ(theNote()->detail.toStdString(), c.detail);
        EXPECT_EQ(theNote()->stepDepth.has_value(), c.changed);
        if (c.changed) {
            EXPECT_EQ(*theNote()->stepDepth, m.history().undoStack().size());
            EXPECT_EQ(*theNote()->stepBefore, m.history().undoStack().back());
        }
    }
}

TEST_F(LocalMagicRouterTest, FolderMentionsPointAtAllOrOnlyTheDirectFiles) {
    Project p;
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m/Trips"}, MediaFolder{.path = "/m/Flat"}};
    const auto add = [&p](const char* name, const char* path) {
        p.assets.push_back(MediaAsset{.path = path, .name = name, .kind = MediaKind::video, .duration = 5});
        return p.assets.back().id;
    };
    const Uuid a = add("a.mov", "/m/Trips/a.mov"), b = add("b.mov", "/m/Trips/sub/b.mov");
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
    for (const Case& k : cases) EXPECT_EQ(LocalMagic::pointed(QString::fromUtf8(k.text), p), k.pointed) << k.text;
}

TEST_F(LocalMagicRouterTest, StoppingDuringATranscriptWaitEndsTheRunWithNothingDone) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    LocalMagic::Routes r = quietRoutes();
    r.talking = [](const std::string&) { return true; };
    LocalMagic::setRoutesForTesting(r);
    EditorModel& m = gatedModel();
    const MediaAsset talk = talkingClip(m);
    const Project before = m.project();

    LocalMagic::run("cut the pauses", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return gate->asked > 0; }));
    EXPECT_EQ(MagicState::shared().status(), QStringLiteral("Listening"));
    EXPECT_TRUE(MagicState::shared().busy());

    MagicShow::stopAll();
    gate->release();
    clock.advance(61);
    // The transcription ends and answers the stopped run's wait.
    ASSERT_TRUE(spinUntil([&] {
        const auto state = held.state(talk.path);
        return state && *state != Transcripts::State::waiting && *state != Transcripts::State::working;
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(theNote());
    EXPECT_EQ(m.project(), before);
    EXPECT_FALSE(MagicState::shared().busy());
}

TEST_F(LocalMagicRouterTest, ATranscriptWaitEndsAfterAMinuteOnTheEditorsClock) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    LocalMagic::Routes r = quietRoutes();
    r.captions = [](const std::string&, const Project&) { return true; };
    LocalMagic::setRoutesForTesting(r);
    EditorModel& m = gatedModel();
    talkingClip(m);

    LocalMagic::run("add captions", m);
    clock.runDue();
    ASSERT_TRUE(spinUntil([&] { return gate->asked > 0; }));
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
    LocalMagic::Routes r = quietRoutes();
    r.captions = [](const std::string&, const Project&) { return true; };
    LocalMagic::setRoutesForTesting(r);
    EditorModel& m = gatedModel();
    talkingClip(m);
    LocalMagic::run("remove the captions", m);
    clock.runDue();
    EXPECT_TRUE(theNote());
    EXPECT_EQ(gate->asked, 0);
}

}  // namespace
}  // namespace qf::test
