// Tools that change the editor directly wait their turn like the shows of the
// editing tools: asked for while Magic works, none of them answers or changes
// anything until Magic is done; then each lands in the order it was asked,
// as its own undo step, and its answer describes the project as it stands.
// Times past any sensible bound are refused before anything moves.

#include <set>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "editor/document_history.h"
#include "editor/transport.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "mcp/tools/perform.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

class TurnsTest : public ToolsTest {
protected:
    ~TurnsTest() override { MagicState::shared().setBusy(false); }

    // Starts a call; its outcome lands in `outcomes` under its index.
    void start(const std::string& name, const Json& arguments) {
        const std::size_t index = asked.size();
        asked.push_back(name);
        tools->call(name, arguments, &model(), nullptr, nullptr, [this, index](MCPToolOutcome o) {
            outcomes[index] = std::move(o);
            order.push_back(index);
        });
    }
    void waitFor(std::size_t answers, int ms) {
        QDeadlineTimer deadline(ms);
        while (outcomes.size() < answers && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::string textOf(std::size_t index) {
        const MCPToolOutcome& o = outcomes.at(index);
        if (o.failure) return "failed: " + *o.failure;
        return o.content.at(0).at("text").get<std::string>();
    }

    // A project of the default tracks whose one clip is a solid from 0 on video track `track`,
    // made the tools' project; returns the solid.
    Clip projectWithASolid(std::size_t track, double duration) {
        Project p;
        Clip solid;
        solid.kind = ClipKind::solid;
        solid.trackID = p.videoTracks[track].id;
        solid.duration = duration;
        p.clips.push_back(solid);
        setProject(p);
        return solid;
    }

    std::vector<std::string> asked;
    std::map<std::size_t, MCPToolOutcome> outcomes;
    std::vector<std::size_t> order;
};

TEST_F(TurnsTest, DirectChangesWaitWhileMagicWorksThenLandInTheOrderAsked) {
    // V1 and V2, with V2 taken by a solid over 0…5 s
    projectWithASolid(1, 5);
    const Project before = model().project();

    MagicState::shared().setBusy(true);
    start("add_track", {{"kind", "video"}});                         // 0: V3
    start("set_sequence", {{"fps", 25}});                             // 1
    start("add_title", {{"text", "Hello"}, {"start", 1}});            // 2: every track above V1 taken → V4
    start("add_track", {{"kind", "audio"}});                          // 3: A3
    start("history", {{"action", "undo"}});                           // 4: takes A3 back
    start("set_sequence", {{"width", 10}, {"height", 10}});          // 5: refused at once
    waitFor(1, 5'000);
    ASSERT_EQ(outcomes.size(), 1u) << "only the refusal answers while Magic works";
    EXPECT_EQ(textOf(5), "failed: Width and height are 16\u20268192.");
    QDeadlineTimer quiet(300);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(model().project(), before) << "nothing changed under Magic's work";

    MagicState::shared().setBusy(false);
    waitFor(asked.size(), 10'000);
    ASSERT_EQ(outcomes.size(), asked.size());
    EXPECT_EQ(order, (std::vector<std::size_t>{5, 0, 1, 2, 3, 4})) << "answered in the order asked";
    EXPECT_EQ(textOf(0), "Added V3.");
    EXPECT_EQ(Json::parse(textOf(1))["fps"], 25);
    const Json title = Json::parse(textOf(2));
    EXPECT_EQ(title["added"]["track"], "V4") << title.dump();
    EXPECT_EQ(textOf(3), "Added A3.");
    EXPECT_EQ(textOf(4), "Done. 2 clips on the timeline.");

    // Every answer holds in the project, and undo takes the steps back newest first.
    const Project after = model().project();
    EXPECT_EQ(after.videoTracks.size(), 4u);
    EXPECT_EQ(after.audioTracks.size(), 2u);
    EXPECT_EQ(after.fps, 25);
    const auto placed = after.clip(*Uuid::parse(title["added"]["id"].get<std::string>()));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->trackID, after.videoTracks[3].id);
    EXPECT_EQ(placed->text.string, "Hello");
    DocumentHistory& steps = model().history();
    steps.undo();
    EXPECT_FALSE(model().project().clip(placed->id)) << "the title was the newest step";
    EXPECT_EQ(model().project().videoTracks.size(), 4u);
    steps.undo();
    EXPECT_EQ(model().project().videoTracks.size(), 3u) << "then its track, a step of its own";
    steps.undo();
    EXPECT_EQ(model().project().fps, 30);
    steps.undo();
    EXPECT_EQ(model().project(), before);
}

TEST_F(TurnsTest, TimesPastADayAreRefusedAndNothingMoves) {
    const Clip solid = projectWithASolid(0, 4);
    model().transport().seek(1);
    const Project before = model().project();
    const std::string id = solid.id.toString();
    struct Case {
        const char* tool;
        Json arguments;
        const char* message;
    };
    const Case cases[] = {
        {"playback", {{"action", "seek"}, {"time", 1e300}}, "time is out of range: times go up to 24 hours (86400 s)."},
        {"playback", {{"action", "seek"}, {"time", 86'401}}, "time is out of range: times go up to 24 hours (86400 s)."},
        {"add_solid", {{"start", 1e300}}, "start is out of range: times go up to 24 hours (86400 s)."},
        {"add_solid", {{"duration", 1e18}}, "duration is out of range: times go up to 24 hours (86400 s)."},
        {"add_title", {{"text", "Far"}, {"start", -1e300}}, "start is out of range: times go up to 24 hours (86400 s)."},
        {"move_clip", {{"clip_id", id}, {"start", 1e300}}, "start is out of range: times go up to 24 hours (86400 s)."},
        {"trim_clip", {{"clip_id", id}, {"end", 1e300}}, "end is out of range: times go up to 24 hours (86400 s)."},
        {"split_clip", {{"clip_id", id}, {"at", 1e300}}, "at is out of range: times go up to 24 hours (86400 s)."},
        {"set_marker", {{"time", 1e300}}, "time is out of range: times go up to 24 hours (86400 s)."},
        {"set_in_out", {{"out", 1e300}}, "out is out of range: times go up to 24 hours (86400 s)."},
        {"get_frame", {{"time", 1e300}}, "time is out of range: times go up to 24 hours (86400 s)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure(c.tool, c.arguments), c.message) << c.tool << " " << c.arguments.dump();
        EXPECT_EQ(model().project(), before) << c.tool;
        EXPECT_EQ(model().transport().playhead(), 1) << c.tool;
    }
    // A day itself is still a time.
    EXPECT_EQ(call("playback", {{"action", "seek"}, {"time", 86'400}}).content,
              MCPTools::text("Playhead at 86400.000s, paused."));
}

// Calls asked while another change works each read the project when asked, and their turns
// come later: each is checked and built again on the project its turn finds, when a change
// landed in between. A move and a trim of one clip asked together never leave it ending before
// it starts, and solids asked together never land on one another.
TEST_F(TurnsTest, CallsAskedTogetherBuildOnWhatLandedBeforeTheirTurn) {
    // a 2 s solid on V1
    const Clip solid = projectWithASolid(0, 2);
    const std::string id = solid.id.toString();

    MagicState::shared().setBusy(true);
    start("move_clip", {{"clip_id", id}, {"start", 40}});  // 0
    start("trim_clip", {{"clip_id", id}, {"end", 18}});    // 1: its end now before its start
    for (int i = 0; i < 3; ++i) start("add_solid", {{"duration", 2}});  // 2, 3, 4
    QDeadlineTimer quiet(300);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(outcomes.empty()) << "nothing answers while Magic works";
    MagicState::shared().setBusy(false);
    waitFor(asked.size(), 20'000);
    ASSERT_EQ(outcomes.size(), asked.size());

    const Project after = model().project();
    const auto moved = after.clip(solid.id);
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ(moved->start, 40);
    EXPECT_DOUBLE_EQ(moved->duration, 2);
    EXPECT_EQ(textOf(1), "failed: That would leave the clip with no length.");
    std::set<Uuid> tracks;
    for (std::size_t i : {2u, 3u, 4u}) {
        const Json added = Json::parse(textOf(i));
        ASSERT_EQ(added.size(), 1u) << "the answer names the solid placed: " << added.dump();
        const auto placed = after.clip(*Uuid::parse(added[0]["id"].get<std::string>()));
        ASSERT_TRUE(placed) << "each solid answered is in the project";
        tracks.insert(placed->trackID);
    }
    EXPECT_EQ(tracks.size(), 3u) << "each on a track that was free where it goes";
    for (const Clip& a : after.clips) {
        EXPECT_GT(a.duration, 0);
        for (const Clip& b : after.clips) {
            if (a.id == b.id || a.trackID != b.trackID) continue;
            EXPECT_TRUE(a.end() <= b.start + 1e-9 || b.end() <= a.start + 1e-9) << "clips on one track overlap";
        }
    }
}

// A call behind a Local run that outlasts the bound is answered with "still
// working, nothing changed, safe to retry", with progress on the way when
// the agent asked for it; its turn, when it comes, changes nothing, and the
// calls asked after it still land in order. A run that ends within the
// bound lets every call land as before.
TEST_F(TurnsTest, ACallBehindALocalRunIsAnsweredWithinTheBound) {
    struct Bound {
        Bound() { MCPTools::setLongestTurnWaitForTesting(1'200); }
        ~Bound() { MCPTools::setLongestTurnWaitForTesting(std::nullopt); }
    } bound;
    setProject(Project{});
    const Project before = model().project();

    std::vector<std::pair<double, std::string>> progress;
    MagicState::shared().setBusy(true);
    {
        const MCPTools::ProgressScope reporting(
            [&progress](double value, const std::string& text) { progress.emplace_back(value, text); });
        start("add_track", {{"kind", "video"}});  // 0: gives up
    }
    start("add_track", {{"kind", "audio"}});  // 1: no progress asked for, gives up too
    waitFor(2, 10'000);
    ASSERT_EQ(outcomes.size(), 2u);
    for (std::size_t i : {0u, 1u}) {
        ASSERT_TRUE(outcomes.at(i).failure);
        EXPECT_EQ(*outcomes.at(i).failure,
                  "A Local Magic run is still working in Quillframe, so nothing was changed. It is safe to try this "
                  "call again in a moment.");
    }
    ASSERT_GE(progress.size(), 2u) << "one report at once and more while it waits";
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.front().second, "Waiting for a Local Magic run to finish; nothing has changed yet.");
    EXPECT_EQ(model().project(), before);

    // Asked again while the run still works, and the run ends in time.
    start("add_track", {{"kind", "video"}});  // 2
    start("add_track", {{"kind", "audio"}});  // 3
    QDeadlineTimer quiet(300);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    MagicState::shared().setBusy(false);
    waitFor(4, 10'000);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(textOf(2), "Added V3.");
    EXPECT_EQ(textOf(3), "Added A3.");
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    // The calls that gave up changed nothing when their turns passed.
    EXPECT_EQ(model().project().videoTracks.size(), before.videoTracks.size() + 1);
    EXPECT_EQ(model().project().audioTracks.size(), before.audioTracks.size() + 1);
}

}  // namespace
}  // namespace qf::test
