// The thinking overlay on an offscreen editor window with a manual clock: its
// stages and status text, one overlay at a time, its endings and hand-over,
// the hint that pulses on a held-back input, scans, ghosts, and pictures of
// each stage.

#include <QPointer>
#include <QTest>

#include "magic/mcp_draft.h"
#include "mcp/mcp_handler.h"
#include "mcp_fixture.h"
#include "thinking_fixture.h"

namespace qf::test {
namespace {

using show::ThinkingOverlay;
using Stage = MagicThinking::Stage;

class Thinking : public ThinkingFixture {};

TEST_F(Thinking, BeginPutsUpOneOverlayAtATimeAndFollowsTheStages) {
    EditorModel& m = editor();
    // A QPointer turns null when its object is deleted, which lets the test tell an overlay that
    // is removed from one that is freed.
    QPointer<ThinkingOverlay> first = begin(m);
    ASSERT_TRUE(first);
    EXPECT_EQ(MagicThinking::current(), first.data());
    EXPECT_EQ(MagicState::shared().stage(), "Looking");
    ASSERT_TRUE(first->view());
    EXPECT_TRUE(first->view()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(first->view()->geometry(), window->rect());
    EXPECT_EQ(first->targets().size(), 4u) << "looking aims at every library tile";
    EXPECT_TRUE(first->locking());

    first->analyze(std::nullopt);
    run(0.5);
    EXPECT_EQ(MagicState::shared().stage(), "Analyzing");

    QPointer<ThinkingOverlay> second = begin(m);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->removed()) << "the first went at once, without a fade";
    EXPECT_FALSE(first->view()->isVisible());
    EXPECT_EQ(second->stage(), Stage::looking);
    EXPECT_EQ(MagicState::shared().stage(), "Looking");
    // Removal only posts the deletion, which is why the first overlay could still be asked about
    // its view above. Sending the posted deletions here makes the freeing happen at a known point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the removed overlay is let go";

    // Skipping a stage forward is allowed, so looking can turn straight to thinking. The later
    // call for an earlier stage is ignored and leaves the status text alone.
    second->advance(Stage::thinking);
    second->advance(Stage::analyzing);
    EXPECT_EQ(second->stage(), Stage::thinking) << "a stage never goes back";
    EXPECT_EQ(MagicState::shared().stage(), "Thinking");
}

TEST_F(Thinking, NoOverlayWithoutShowingTheWorkOrAShownWindow) {
    EditorModel& m = editor();
    defaults->set("magicShowWork", false);
    EXPECT_EQ(begin(m), nullptr);
    // The setting goes back on before the window is hidden, so the second refusal can come from
    // nothing but the window.
    defaults->set("magicShowWork", true);
    window->hide();
    EXPECT_EQ(begin(m), nullptr);
    EXPECT_EQ(MagicThinking::current(), nullptr);
}

// The wait is longer than 2.4 s and at most 2.6 s, counted from the last activity and not from the
// start of the stage. When the stage is checked first, 4.4 s have passed since analyzing began but
// just 2.4 s since the look.
TEST_F(Thinking, AnalyzingTurnsToThinkingAfter25SecondsWithoutActivity) {
    EditorModel& m = editor();
    ThinkingOverlay* o = begin(m);
    o->analyze(std::nullopt);
    run(2.0);
    o->look();  // activity keeps it analysing
    run(2.4);
    EXPECT_EQ(o->stage(), Stage::analyzing);
    run(0.2);
    EXPECT_EQ(o->stage(), Stage::thinking);
    EXPECT_EQ(MagicState::shared().stage(), "Thinking");
    // The field rises at 1.2 a second and is full after about 0.83 s, so 1.5 s leaves plenty of
    // room.
    run(1.5);
    EXPECT_GT(o->fieldAlpha(), 0.8) << "the dot field shows while thinking";
}

// The first end decides: its completion is the one that runs, and it runs when the 0.6 s fade is
// over, between the checks at 0.55 and 0.65 s. A second end or a hand-over during the fade must
// not replace it, or the caller's next step could run twice or not at all.
TEST_F(Thinking, EndingTwiceOrHandingOverAfterAnEndIsIgnored) {
    EditorModel& m = editor();
    QPointer<ThinkingOverlay> o = begin(m);
    int firsts = 0, seconds = 0;
    o->end([&] { ++firsts; });
    EXPECT_TRUE(o->locking()) << "with a completion waiting the lock stays";
    o->end([&] { ++seconds; });
    o->handOver();
    EXPECT_FALSE(o->handedOver());
    EXPECT_EQ(MagicThinking::current(), o.data()) << "still current while it fades";
    run(0.55);
    EXPECT_EQ(firsts, 0);
    run(0.1);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_EQ(MagicState::shared().stage(), std::nullopt);

    // With nothing to run after the fade there is no reason to hold input back, so the lock goes
    // while the overlay is still fading. The fixture's teardown cancels what is left of it.
    QPointer<ThinkingOverlay> plain = begin(m);
    plain->end({});
    EXPECT_FALSE(plain->locking()) << "without a completion the lock goes at once";
}

TEST_F(Thinking, AHandOverWithoutGhostsGoesWhenItsFadeEnds) {
    EditorModel& m = editor();
    QPointer<ThinkingOverlay> o = begin(m);
    run(0.5);
    o->handOver();
    // A hand-over frees the current place at once and moves the overlay to the leaving place, so a
    // new one could begin while this one fades.
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_EQ(MagicThinking::leaving(), o.data());
    EXPECT_FALSE(o->locking());
    // An end that comes after the hand-over must neither cut the leaving short nor bring the
    // overlay back. It still goes after its 0.6 s fade.
    o->end({});
    run(0.55);
    EXPECT_FALSE(o->removed());
    run(0.1);
    EXPECT_TRUE(o->removed());
    EXPECT_EQ(MagicThinking::leaving(), nullptr);
    EXPECT_EQ(MagicState::shared().stage(), std::nullopt) << "no show took the stage text";
}

TEST_F(Thinking, AHeldBackClickPulsesTheHintBeforeItsOwnFadeIn) {
    EditorModel& m = editor();
    ThinkingOverlay* o = begin(m);
    run(0.2);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_NEAR(o->nudged(), o->now(), 1e-9);
    // 0.1 s into the 0.45 s pulse the borrowed opacity is 1 - 0.1 / 0.45, about 0.78. The second
    // call uses the same time with an input long past, which shows that the pulse alone makes the
    // hint visible.
    run(0.1);
    const double t = o->now();
    EXPECT_GT(show::thinking::hint(window->size(), t, o->nudged(), 1).opacity, 0.5);
    EXPECT_DOUBLE_EQ(show::thinking::hint(window->size(), t, -10, 1).opacity, 0) << "not yet by itself";

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(MagicThinking::current(), o) << "Escape ends it with a fade";
    EXPECT_TRUE(o->ending());
}

TEST_F(Thinking, ScansSweepTheTargetsWithinTheirLimitAndSpacing) {
    EditorModel& m = editor(6);
    for (int i = 0; i < 6; ++i) addClip(m, 1.5);
    settle();
    ThinkingOverlay* o = begin(m);
    o->analyze(std::nullopt);
    EXPECT_EQ(o->targets().size(), 6u + 6u + 1u) << "clips, tiles and the viewer";
    std::vector<double> starts;
    std::size_t mostLive = 0;
    // The scans are sampled on each frame because finished ones leave the list. Starts are
    // collected as they are seen, and a scan counts as live only while it sweeps, not while it
    // fades.
    for (int i = 0; i < 120; ++i) {
        run(1.0 / 60);
        const double t = o->now();
        std::size_t live = 0;
        for (const auto& s : o->scans()) {
            if (t < s.start + s.sweep) ++live;
            if (std::find(starts.begin(), starts.end(), s.start) == starts.end()) starts.push_back(s.start);
        }
        mostLive = std::max(mostLive, live);
    }
    ASSERT_GE(starts.size(), 4u);
    std::sort(starts.begin(), starts.end());
    EXPECT_GT(starts.front(), 0.25);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i] - starts[i - 1], 0.18 - 1e-9);
    // Of the 13 targets half is 6, capped at 5. With five scans sweeping the limit is not yet
    // exceeded, so one more may start, which makes six the most that can be seen.
    EXPECT_LE(mostLive, 6u) << "a new scan waits while more than min(13 / 2, 5) sweep";

    // A tiny library: one target allows no second scan while one sweeps.
    ThinkingOverlay* lone = begin(m);
    // Removing the clips and passing an empty set leaves no clip and no tile to aim at. An empty
    // set means no media, unlike the missing value used above, which takes in the whole library.
    m.mutate([](Project& p) { p.clips.clear(); });
    lone->analyze(std::set<Uuid>{});
    ASSERT_EQ(lone->targets().size(), 1u) << "only the viewer";
    for (int i = 0; i < 90; ++i) {
        run(1.0 / 60);
        // Subtracts the scans whose sweep is over but which are still fading. With one target the
        // limit is 0, so a scan starts only when none is sweeping.
        EXPECT_LE(lone->scans().size() - std::count_if(lone->scans().begin(), lone->scans().end(), [&](const auto& s) {
                      return lone->now() >= s.start + s.sweep;
                  }),
                  1u);
    }
}

TEST_F(Thinking, FocusQueuesInLookingAndScansAtOnceInThinking) {
    EditorModel& m = editor();
    ThinkingOverlay* o = begin(m);
    const Uuid id = m.project().assets[2].id;
    // A focus while looking moves the stage on and puts the tile in the queue, since scans start
    // from the clock. The first one comes after more than 0.25 s, so running 0.4 s is enough to
    // use the queue up.
    o->focus(id);
    EXPECT_EQ(o->stage(), Stage::analyzing);
    ASSERT_EQ(o->focusQueue().size(), 1u);
    EXPECT_EQ(o->focusQueue()[0], o->mediaRect(id).value());
    run(0.4);
    EXPECT_TRUE(o->focusQueue().empty());
    ASSERT_FALSE(o->scans().empty());
    EXPECT_EQ(o->scans().front().rect, o->mediaRect(id).value()) << "the queue goes before any random target";

    o->advance(Stage::thinking);
    // In the thinking stage there is no wait: the count goes up by one without any step of the
    // clock.
    const std::size_t before = o->scans().size();
    o->focus(m.project().assets[0].id);
    EXPECT_EQ(o->scans().size(), before + 1);
}

TEST_F(Thinking, GhostsOfAPlanDrawThenLandWhenTheRealClipsArrive) {
    EditorModel& m = editor();
    ThinkingOverlay* o = begin(m);
    EXPECT_DOUBLE_EQ(o->secondsUntilDrawn(), 0.7);
    // Four clips make two ghosts. The second clip starts at 0.001 and lasts 2.004, which cuts to
    // the same key as the first. The third lasts 0.03 s and is 2.4 points wide at 80 points a
    // second. The plan is a copy of the project, so the model itself has none of these clips yet.
    Project planned = m.project();
    const Uuid v1 = planned.videoTracks[0].id;
    planned.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 2});
    planned.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .start = 0.001, .duration = 2.004});
    planned.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .start = 3, .duration = 0.03});
    planned.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .start = 4, .duration = 2});
    o->plan(planned);
    EXPECT_EQ(o->stage(), Stage::thinking);
    ASSERT_EQ(o->ghosts().size(), 2u) << "one ghost per placing, none for a clip 3 points wide or less";
    EXPECT_DOUBLE_EQ(o->ghosts()[1].born - o->ghosts()[0].born, 0.12);
    o->plan(planned);
    EXPECT_EQ(o->ghosts().size(), 2u) << "a later plan adds only new placings";
    // The second ghost is born 0.12 s after the first and is drawn at 0.82 s. At 0.2 s about 0.62
    // s remain, and at 0.95 s nothing does.
    run(0.2);
    EXPECT_GT(o->secondsUntilDrawn(), 0.5);
    run(0.75);
    EXPECT_DOUBLE_EQ(o->secondsUntilDrawn(), 0);
    EXPECT_DOUBLE_EQ(o->ghosts()[1].progress, 1);

    // The first ghost's clip arrives; the second never does while a show plays.
    QWidget showStandIn;
    // A show that does nothing but be current, which keeps a ghost waiting for its clip. It lives
    // on the stack and is registered by pointer, so it has to be cleared before the test returns.
    // That is why no ASSERT, which would return early, stands between the two setCurrent calls.
    struct StandIn final : MagicShow {
        bool hasPerformer() const override { return false; }
        void abort() override {}
        void complete() override {}
    } show;
    MagicShow::setCurrent(&show);
    o->handOver();
    m.mutate([&](Project& p) { p.clips.push_back(planned.clips[0]); });
    // Longer than the 0.6 s fade, so the overlay would be gone by now if the second ghost were not
    // holding it.
    run(0.8);
    EXPECT_TRUE(o->ghosts()[0].landed.has_value());
    EXPECT_FALSE(o->ghosts()[1].landed.has_value());
    EXPECT_FALSE(o->removed()) << "a ghost not landed holds the overlay";
    MagicShow::setCurrent(nullptr);
    run(0.1);
    EXPECT_TRUE(o->ghosts()[1].landed.has_value()) << "with no show it lands at once";
    EXPECT_FALSE(o->removed());
    // A landed ghost fades for 0.3 s. The landing happened during the 0.1 s run before this, so by
    // the end of this one the last ghost has faded and the overlay can go.
    run(0.3);
    EXPECT_TRUE(o->removed());
}

// The pictures are saved for looking at and compared with nothing. The checks at the end read two
// pixels of the last one.
TEST_F(Thinking, PicturesOfTheStages) {
    EditorModel& m = editor(5);
    for (int i = 0; i < 3; ++i) addClip(m, 2);
    settle();
    ThinkingOverlay* o = begin(m);
    run(1.2);
    window->grab().save(shotPath("thinking_looking.png"));
    o->analyze(std::nullopt);
    run(0.6);
    window->grab().save(shotPath("thinking_analyzing.png"));

    Project planned = m.project();
    const Uuid v1 = planned.videoTracks[0].id, a1 = planned.audioTracks[0].id;
    for (int i = 0; i < 4; ++i) {
        const Uuid link = Uuid::random();
        // The video and audio clip of a pair share a link and times but lie on different tracks,
        // so they get separate ghosts.
        planned.clips.push_back(
            Clip{.trackID = v1, .kind = ClipKind::video, .start = 6.0 + i * 2, .duration = 2, .linkID = link});
        planned.clips.push_back(
            Clip{.trackID = a1, .kind = ClipKind::audio, .start = 6.0 + i * 2, .duration = 2, .linkID = link});
    }
    o->plan(planned);
    // Drawing takes 0.7 s, so at 0.5 s even the first ghost is unfinished. The 1.5 s after the
    // picture lets the last one finish too.
    run(0.5);
    window->grab().save(shotPath("thinking_ghosts_drawing.png"));
    run(1.5);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(600, 300));
    run(0.2);
    const QImage thinking = window->grab().toImage();
    thinking.save(shotPath("thinking_thinking.png"));
    // The dim leaves the Magic button as it is and darkens the rest.
    const QColor buttonSeen = thinking.pixelColor(1145, 24);
    EXPECT_EQ(buttonSeen, QColor(0x5b, 0x4b, 0xd6));
    const QColor dimmed = thinking.pixelColor(1000, 300);
    EXPECT_LT(dimmed.value(), 0x23);
}

// A new cut on an empty timeline whose ghosts fill the lowest rows: the
// "Press esc to cancel" pill keeps off every ghost.
TEST_F(Thinking, TheHintKeepsOffTheGhostsOfANewCut) {
    EditorModel& m = editor(3);
    // The extra tracks fill the rows down to where the pill normally sits. The settle after them
    // lets the timeline lay out the new rows before ghosts are placed on them.
    m.mutate([](Project& p) {
        for (int i = 0; i < 5; ++i) p.audioTracks.push_back(Track(TrackKind::audio));
    });
    settle();
    ThinkingOverlay* o = begin(m);
    Project planned = m.project();
    const Uuid v1 = planned.videoTracks[0].id;
    for (int i = 0; i < 4; ++i)
        planned.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .start = i * 3.0, .duration = 3});
    // The song under the whole cut and sound on every row below it.
    for (const Track& t : planned.audioTracks)
        planned.clips.push_back(Clip{.trackID = t.id, .kind = ClipKind::audio, .start = 0, .duration = 30});
    o->plan(planned);
    run(2.5);
    const std::vector<QRectF> ghosts = o->ghostFrames();
    ASSERT_FALSE(ghosts.empty());
    const QRectF hint = o->hintFrame();
    bool underAGhost = false;
    for (const QRectF& g : ghosts) {
        EXPECT_FALSE(hint.intersects(g)) << "the pill over a ghost";
        // Works out where the pill would be with no ghosts in its way. If no ghost covered that
        // place, the checks above would pass without the pill ever having moved.
        underAGhost = underAGhost || g.intersects(show::thinking::hint(QSizeF(window->size()), 3, -10, 1).frame);
    }
    EXPECT_TRUE(underAGhost) << "the pill's own place is on a ghost here: it had to move";
    window->grab().save(shotPath("thinking_new_cut_hint.png"));
}

}  // namespace
}  // namespace qf::test

// An agent's tool calls through the MCP handler move the real overlay: a
// look aims at the library, a look at one item queues its tile, a frame
// turns to thinking and an editing call draws the draft's clips as ghosts.
namespace qf::test {
namespace {

// Sends one tools/call request and waits until the reply has come, since it may arrive through the
// event loop. The callback writes to a local variable, so this must not return before the reply.
// The draft token tells the handler which draft the call works on.
nlohmann::json callTool(const std::string& tool, const nlohmann::json& arguments, const std::string& draft,
                        EditorModel* model) {
    nlohmann::json answer;
    MCPHandler::handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", arguments}}}},
                       std::nullopt, draft, model, [&](nlohmann::json reply) { answer = std::move(reply); });
    EXPECT_TRUE(spinUntil([&] { return !answer.is_null(); }));
    return answer;
}

TEST_F(Thinking, AnAgentsToolCallsMoveTheOverlay) {
    EditorModel& m = editor();
    MCPTools::install(std::make_shared<FakeTools>());
    // The three clips are put in the draft before it is opened and never reach the model. The
    // ghosts at the end can therefore come only from the draft.
    Project drafted = m.project();
    for (int i = 0; i < 3; ++i) drafted.clips.push_back(videoClip(drafted, i * 2.0, 2.0));
    auto draft = MCPDraft::open(drafted, &m);
    ThinkingOverlay* o = begin(m);
    run(0.3);

    callTool("list_media", nlohmann::json::object(), draft->token(), &m);
    EXPECT_EQ(o->targets().size(), 4u);
    const Uuid asset = m.project().assets[1].id;
    callTool("look_at_media", {{"asset_id", asset.toString()}}, draft->token(), &m);
    EXPECT_EQ(o->stage(), Stage::analyzing);
    // The clock stands still between the calls, so the queued tile can be checked before a scan
    // takes it.
    ASSERT_EQ(o->focusQueue().size(), 1u);
    EXPECT_EQ(o->focusQueue()[0], o->mediaRect(asset).value());
    callTool("get_frame", nlohmann::json::object(), draft->token(), &m);
    EXPECT_EQ(o->stage(), Stage::thinking);
    callTool("add_clip", nlohmann::json::object(), draft->token(), &m);
    EXPECT_EQ(o->ghosts().size(), 3u) << "the draft's clips as ghosts";

    // The draft and the installed tools outlive the overlay's own teardown, so they are closed and
    // removed here to keep them out of the tests that follow.
    draft->close();
    MCPTools::install(nullptr);
}

}  // namespace
}  // namespace qf::test
