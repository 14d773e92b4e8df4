// Rebuild scheduling and playback control on a manual clock.

#include "analysis/audio_enhancer.h"
#include "editor/editor_state.h"
#include "editor_fixture.h"
#include "media/media_store.h"
#include "source/gate/playback_gate.h"
#include "playback/meter_state.h"

namespace qf::test {
namespace {

// Drives the transport of an editor model against a recording engine, with time moving only when a
// test advances the manual clock. Work the transport queues runs during clock.advance() or
// clock.runDue(), so a test makes a change, moves the clock and then compares the engine's
// counters with values taken just before. Some tests call tick() by hand, others let the
// transport's own timer do it. Models and engines pile up in the fixture until it ends or models
// is cleared.
class PlaybackTest : public EditorFixture {
protected:
    // A model showing a 10 s project (five 2 s clips), rebuilt once.
    EditorModel& tenSecondModel() {
        auto& m = makeModel();
        m.history().load(projectWithClips(5), std::nullopt, false);
        // Lets the rebuild queued by the load run, so that counts a test takes afterwards start
        // from a settled engine.
        clock.advance(1);
        return m;
    }
};

TEST_F(PlaybackTest, RebuildRequestsAreCoalesced) {
    auto& m = makeModel();
    clock.advance(1);
    auto& engine = engineOf();
    const int before = engine.rebuilds;
    // The pause puts the last rebuild more than 30 ms back; otherwise the spacing tested further
    // down would delay this one as well.
    clock.advance(0.1);  // long after the last rebuild
    // Ten requests in one turn of the main loop: one rebuild, on the next turn.
    for (int i = 0; i < 10; ++i) m.transport().setNeedsRebuild();
    EXPECT_EQ(engine.rebuilds, before);
    clock.runDue();
    EXPECT_EQ(engine.rebuilds, before + 1);
    // Ten requests over the next 5 ms: one rebuild, 30 ms after the last.
    const double rebuiltAt = m.transport().lastRebuild();
    // The requests fall 0 to 4.5 ms after the rebuild and the loop ends at 5 ms. Adding 24 ms
    // gives 29 ms, still too early, and 2 ms more gives 31 ms. The wait is measured from the last
    // rebuild, not from the last request, so a steady stream of requests can't put a rebuild off
    // forever.
    for (int i = 0; i < 10; ++i) {
        m.transport().setNeedsRebuild();
        clock.advance(0.0005);
    }
    clock.advance(0.024);
    EXPECT_EQ(engine.rebuilds, before + 1);
    clock.advance(0.002);
    EXPECT_EQ(engine.rebuilds, before + 2);
    EXPECT_NEAR(m.transport().lastRebuild() - rebuiltAt, 0.03, 0.0011);
}

// A model created in the background notes that it owes a rebuild instead of making it. Waking pays
// that debt with one rebuild.
TEST_F(PlaybackTest, ABackgroundTabRebuildsWhenWoken) {
    auto& m = makeModel("b", true);
    clock.advance(1);
    auto& engine = engineOf();
    const int before = engine.rebuilds;
    addClip(m);
    clock.advance(1);
    EXPECT_EQ(engine.rebuilds, before);
    EXPECT_TRUE(m.transport().rebuildOnWake());
    m.resume();
    clock.advance(1);
    EXPECT_EQ(engine.rebuilds, before + 1);
}

// Suspension differs from sleep: a request made meanwhile is thrown away, not kept for later.
// After lifting it, the engine still has the old cut until something asks for a rebuild again.
TEST_F(PlaybackTest, SuspendedRebuildsAreDropped) {
    auto& m = makeModel();
    clock.advance(1);
    const int before = engineOf().rebuilds;
    m.transport().setRebuildSuspended(true);
    addClip(m);
    clock.advance(1);
    m.transport().setRebuildSuspended(false);
    clock.advance(1);
    EXPECT_EQ(engineOf().rebuilds, before);
    EXPECT_FALSE(m.transport().rebuildPending());
}

TEST_F(PlaybackTest, PlayStartsWhereTheRulesSay) {
    struct Case {
        const char* name;
        double playhead;
        bool loop;
        bool range;  // in/out 2–5 s
        double expected;
    };
    const double frame = 1.0 / 30;
    // At 30 fps the last frame before 10 s starts at 9.967 s and counts as the end, while 9.933 s
    // does not. Looping pulls a playhead outside 2–5 s back to 2. Without looping 7 s is kept,
    // though it lies past the out point, but a restart from the end still goes to the in point and
    // not to 0.
    const Case cases[] = {
        {"one frame before the end", 10 - frame, false, false, 0},
        {"two frames before the end", 10 - 2 * frame, false, false, 10 - 2 * frame},
        {"loop, after the range", 7, true, true, 2},
        {"no loop, after the range", 7, false, true, 7},
        {"no loop, at the end", 10, false, true, 2},
    };
    for (const auto& c : cases) {
        // Each case gets its own model, so no loop flag, range or playhead carries over. The
        // engine to look at is therefore the newest one, at engines.size() - 1.
        auto& m = tenSecondModel();
        if (c.range) {
            m.mutate([](Project& p) {
                p.inPoint = 2;
                p.outPoint = 5;
            });
        }
        m.transport().setLoop(c.loop);
        m.transport().seek(c.playhead);
        m.transport().play();
        EXPECT_TRUE(m.transport().isPlaying()) << c.name;
        EXPECT_NEAR(m.transport().playhead(), c.expected, 1e-9) << c.name;
        // Guards the back() and the dereference below: a start from play() must have been
        // recorded, and with an explicit time.
        ASSERT_FALSE(engineOf(engines.size() - 1).plays.empty()) << c.name;
        EXPECT_NEAR(*engineOf(engines.size() - 1).plays.back(), c.expected, 1e-9) << c.name;
        m.transport().pause();
    }
}

TEST_F(PlaybackTest, OneFrameBeforeTheEndRestartsAtAnyFrameRate) {
    // end − 1/fps is not always exactly the grid time one frame before the
    // end; the rule must hold on the grid, not on floating-point luck.
    struct Case {
        double fps;
        int clips;
        double length;
        std::optional<std::pair<double, double>> range;  // with loop on
    };
    // Three clips of 0.5 s end at 1.5 s, which is frame 37.5 at 25 fps. One frame earlier is 36.5,
    // halfway between two grid frames, where a tiny floating-point error decides the rounding. The
    // ranges ending at 1.5 and 3.5 s put the out point on a half frame in the same way.
    const Case cases[] = {
        {25, 3, 0.5, {}},         {25, 7, 0.5, {}},         {24, 5, 2, {}},
        {23.976, 1, 14 / 23.976, {}}, {30, 5, 2, {}},      {25, 8, 1, std::pair{0.5, 1.5}},
        {25, 8, 1, std::pair{1.0, 3.5}},
    };
    for (const auto& c : cases) {
        auto& m = makeModel();
        Project p = projectWithClips(c.clips, c.length);
        p.fps = c.fps;
        if (c.range) {
            p.inPoint = c.range->first;
            p.outPoint = c.range->second;
        }
        m.history().load(p, std::nullopt, false);
        clock.advance(1);
        m.transport().setLoop(c.range.has_value());
        // With loop on and a range set, the out point takes the place of the project's end in the
        // rule.
        const double end = c.range ? c.range->second : m.project().duration();
        const double start = c.range ? c.range->first : 0;
        m.transport().seek(end - 1 / c.fps);
        m.transport().play();
        // The start is the in point itself, not the nearest frame: 0.5 s is frame 12.5 at 25 fps
        // and must come back unrounded.
        EXPECT_NEAR(m.transport().playhead(), start, 1e-9) << c.fps << " fps, " << end << " s";
        m.transport().pause();
    }
}

TEST_F(PlaybackTest, PlayFromTheSkimmerUnlessTheSettingSaysNo) {
    auto& m = tenSecondModel();
    m.transport().skim(3.2);
    m.transport().play();
    EXPECT_NEAR(m.transport().playhead(), 3.2, 1e-9);
    m.transport().pause();

    // Changed on a living model, so the setting has to take effect without making a new one.
    defaults->set("playFromSkimmer", false);
    m.transport().seek(1);
    m.transport().skim(6);
    m.transport().play();
    EXPECT_NEAR(m.transport().playhead(), 1, 1e-9);
    // Playing ends the skim even when its position was not used.
    EXPECT_FALSE(m.transport().skimTime().has_value());
}

TEST_F(PlaybackTest, AnEmptyProjectDoesNotPlay) {
    auto& m = makeModel();
    m.transport().play();
    EXPECT_FALSE(m.transport().isPlaying());
}

TEST_F(PlaybackTest, PauseSnapsToTheFrameGridAndSeeksOnlyWhenThePictureIsOff) {
    auto& m = tenSecondModel();
    // At 25 fps the time 1.234 s is frame 30.85, which rounds to 31, or 1.24 s.
    m.mutate([](Project& p) { p.fps = 25; });
    clock.advance(1);
    auto& engine = engineOf();
    m.transport().play();
    engine.setCurrentTime(1.234);
    engine.setShownTime(1.24);
    // Counted after play(), so that only seeks made by pause() show up.
    auto seeks = engine.seeks.size();
    m.transport().pause();
    EXPECT_NEAR(m.transport().playhead(), 1.24, 1e-12);
    EXPECT_EQ(engine.seeks.size(), seeks);

    m.transport().play();
    engine.setCurrentTime(1.234);
    // The picture on show is now well away from 1.24 s, so pausing has to fetch the right frame.
    // The false flag checked below marks an exact seek.
    engine.setShownTime(1.0);
    seeks = engine.seeks.size();
    m.transport().pause();
    ASSERT_EQ(engine.seeks.size(), seeks + 1);
    EXPECT_NEAR(engine.seeks.back().first, 1.24, 1e-12);
    EXPECT_FALSE(engine.seeks.back().second);
}

TEST_F(PlaybackTest, SeekLandsOnTheFrameGrid) {
    auto& m = tenSecondModel();
    m.transport().seek(-0.3);
    EXPECT_EQ(m.transport().playhead(), 0);
    // 1.019 s is 30.57 frames at 30 fps and rounds up to 31.
    m.transport().seek(1.019);
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 31.0 / 30);
    m.transport().seek(42);  // no upper clamp
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 42);
}

TEST_F(PlaybackTest, SkimShowsTheFramesUnderThePointer) {
    auto& m = tenSecondModel();
    auto& engine = engineOf();
    m.transport().skim(25);
    EXPECT_EQ(m.transport().skimTime(), 10.0);  // held to the duration
    auto seeks = engine.seeks.size();
    // Held to 10 s like the 25 before it, so the target has not moved and no seek is spent on it.
    m.transport().skim(10.001);  // the same frame
    EXPECT_EQ(engine.seeks.size(), seeks);
    // The exact frame follows once the pointer rests.
    clock.advance(0.1);
    ASSERT_GT(engine.seeks.size(), seeks);
    EXPECT_FALSE(engine.seeks.back().second);
    // Ending the skim sends the engine back to the playhead, which skimming never moved.
    m.transport().skim(std::nullopt);
    EXPECT_FALSE(m.transport().skimTime().has_value());
    EXPECT_EQ(engine.seeks.back().first, m.transport().playhead());
}

TEST_F(PlaybackTest, TheTickMovesThePlayheadAndTheClock) {
    auto& m = tenSecondModel();
    auto& engine = engineOf();
    int frames = 0;
    QObject::connect(&m.transport().clock(), &Clock::frameChanged, [&] { ++frames; });
    int handled = 0;
    m.transport().addTickHandler([&] { ++handled; });
    m.transport().play();
    engine.setCurrentTime(1.0);
    m.transport().tick();
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 1.0);
    EXPECT_EQ(m.transport().clock().frame(), 30);
    // The engine's time has not changed, so the frame stays 30; tick handlers run all the same.
    m.transport().tick();
    EXPECT_EQ(frames, 1);  // a tick that keeps the frame publishes nothing
    EXPECT_EQ(handled, 2);
}

// Nothing but the transport's own timer ticks here: playback advances at the
// display's rate, and the tick sleeps once playback stops.
TEST_F(PlaybackTest, TheTransportTicksOnItsOwnWhilePlaying) {
    auto& m = tenSecondModel();
    Transport& transport = m.transport();
    auto& engine = engineOf();
    transport.setTickInterval(1.0 / 50);
    // Lets the ticks left over from loading run out before the sleep is checked.
    clock.advance(1);
    ASSERT_FALSE(transport.ticking()) << "at rest the tick sleeps";
    int ticks = 0;
    transport.addTickHandler([&] { ++ticks; });

    // With a window shown, playback starts on the transport's first tick.
    shell.mainWindow = true;
    const auto plays = engine.plays.size();
    transport.play();
    EXPECT_TRUE(transport.startOnTick());
    EXPECT_EQ(engine.plays.size(), plays);
    clock.runDue();
    EXPECT_EQ(engine.plays.size(), plays + 1);
    EXPECT_FALSE(transport.startOnTick());

    engine.setCurrentTime(2.0);
    clock.advance(1.0 / 50);
    EXPECT_DOUBLE_EQ(transport.playhead(), 2.0);
    EXPECT_EQ(transport.clock().frame(), 60);
    ticks = 0;
    clock.advance(1);
    EXPECT_NEAR(ticks, 50, 1);  // the display's rate, not the timer's whole milliseconds
    EXPECT_TRUE(transport.ticking());

    transport.pause();
    // Leaves room for a closing tick that shows the paused position; after it the count must stand
    // still.
    clock.advance(0.1);
    EXPECT_FALSE(transport.ticking());
    const int stopped = ticks;
    clock.advance(1);
    EXPECT_EQ(ticks, stopped);
}

// At rest one tick shows what moved, and a scrub grain keeps the tick going
// until the meters are back at the playhead.
TEST_F(PlaybackTest, AtRestTheTickRunsOnlyUntilItShowsTheChange) {
    auto& m = tenSecondModel();
    Transport& transport = m.transport();
    clock.advance(1);
    int ticks = 0;
    transport.addTickHandler([&] { ++ticks; });

    transport.seek(3);
    clock.advance(0.1);
    EXPECT_EQ(transport.clock().frame(), 90);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(transport.ticking());

    // The playhead stays at 3 s, but its frame number goes from 3 × 30 = 90 to 3 × 25 = 75, so the
    // change alone must wake the tick.
    m.mutate([](Project& p) { p.fps = 25; });
    clock.advance(0.1);
    EXPECT_EQ(transport.clock().frame(), 75) << "a new frame rate renumbers the clock";

    m.state().setAudioScrub(true);
    transport.skim(5);
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(transport.meters().lastTime(), 5);  // the grain is heard
    EXPECT_TRUE(transport.ticking());
    clock.advance(0.05);
    EXPECT_DOUBLE_EQ(transport.meters().lastTime(), 3);  // back at the playhead
    EXPECT_FALSE(transport.ticking());
}

// Truncating instead would give 29 for 29.97 frames and 1 for 1.5.
TEST_F(PlaybackTest, TheClockRoundsHalfAwayFromZero) {
    Clock c;
    c.update(1.0, 29.97);
    EXPECT_EQ(c.frame(), 30);
    c.update(0.5, 3);  // 1.5 frames
    EXPECT_EQ(c.frame(), 2);
}

TEST_F(PlaybackTest, AScrubGrainHoldsTheMetersForAMoment) {
    auto& m = tenSecondModel();
    m.transport().seek(1);
    m.state().setAudioScrub(true);
    m.transport().skim(3);
    // The grain still holds the meters at 0.1 s and has let go by 0.13 s; the two checks bracket
    // that limit. Ticking by hand makes the result independent of when the transport's own ticks
    // fall.
    clock.advance(0.1);
    m.transport().tick();
    EXPECT_DOUBLE_EQ(m.transport().meters().lastTime(), 3);  // the grain is heard
    clock.advance(0.03);
    m.transport().tick();
    EXPECT_DOUBLE_EQ(m.transport().meters().lastTime(), 1);  // 0.13 s on: back at the playhead
}

TEST_F(PlaybackTest, LoopingWrapsToTheStart) {
    auto& m = tenSecondModel();
    auto& engine = engineOf();
    m.transport().setLoop(true);
    m.transport().play();
    // 9.99 s lies inside the last frame, which starts at 9.967 s, so the tick wraps without
    // waiting for the engine to report the end.
    engine.setCurrentTime(9.99);
    m.transport().tick();
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 0);
    EXPECT_TRUE(m.transport().isPlaying());
    EXPECT_FALSE(engine.plays.back().has_value());  // continues from where it was sought
}

TEST_F(PlaybackTest, TheEndOfPlaybackStopsOrLoops) {
    auto& m = tenSecondModel();
    auto& engine = engineOf();
    m.transport().play();
    engine.reachEnd();
    EXPECT_FALSE(m.transport().isPlaying());
    // The playhead rests at the full duration, from where the next play() starts over.
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 10);

    m.mutate([](Project& p) {
        p.inPoint = 2;
        p.outPoint = 5;
    });
    m.transport().setLoop(true);
    m.transport().play();
    engine.reachEnd();
    EXPECT_TRUE(m.transport().isPlaying());
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 2);
    m.transport().pause();

    auto& empty = makeModel("e");
    empty.transport().setLoop(true);
    // play() refuses an empty project, so the flag is set directly. With nothing to loop over,
    // reaching the end must stop playback even with loop on.
    empty.transport().setIsPlaying(true);
    engineOf(1).reachEnd();
    EXPECT_FALSE(empty.transport().isPlaying());
}

TEST_F(PlaybackTest, PlayingHoldsOneCountInThePlaybackGate) {
    // The count is shared by the whole process, so it is compared with its value at the start and
    // not with zero.
    const long long base = PlaybackGate::activePlayers();
    {
        auto& m = makeModel();
        m.transport().setIsPlaying(true);
        // Setting the same state twice must not count twice, or one later stop would leave the
        // gate held.
        m.transport().setIsPlaying(true);
        EXPECT_EQ(PlaybackGate::activePlayers(), base + 1);
        m.transport().setIsPlaying(false);
        m.transport().setIsPlaying(false);
        EXPECT_EQ(PlaybackGate::activePlayers(), base);
        // Left playing on purpose. The closing brace ends only the reference; the fixture still
        // owns the model until models is cleared.
        m.transport().setIsPlaying(true);
    }
    models.clear();  // closing a playing tab releases its count
    EXPECT_EQ(PlaybackGate::activePlayers(), base);
}

TEST_F(PlaybackTest, ARebuildThatEmptiesThePlayerEndsPlayback) {
    auto& m = tenSecondModel();
    m.transport().play();
    m.mutate([](Project& p) { p.clips.clear(); });
    // The edit alone changes nothing in the player; the rebuild that runs here finds no clips and
    // stops playback.
    clock.advance(1);
    EXPECT_FALSE(m.transport().isPlaying());
}

TEST_F(PlaybackTest, PlaybackWaitsForTheDisplayWhenAWindowShows) {
    auto& m = tenSecondModel();
    // Without a window, play() starts the engine within the call, as the tests above rely on. With
    // one, it only sets a flag and the next tick starts the engine.
    shell.mainWindow = true;
    auto& engine = engineOf();
    const auto plays = engine.plays.size();
    m.transport().play();
    EXPECT_TRUE(m.transport().startOnTick());
    EXPECT_EQ(engine.plays.size(), plays);
    m.transport().tick();
    EXPECT_EQ(engine.plays.size(), plays + 1);
}

TEST_F(PlaybackTest, TheViewerOnlySwitchNeedsAWindow) {
    auto& m = makeModel();
    m.transport().toggleViewerFullScreen();
    EXPECT_FALSE(m.state().viewerOnly());
    shell.viewerWindow = true;
    m.transport().toggleViewerFullScreen();
    EXPECT_TRUE(m.state().viewerOnly());
    // Full screen can also end from outside the transport; the state must follow, or the viewer
    // would stay alone in a normal window.
    emit AppEvents::shared().didExitFullScreen();
    EXPECT_FALSE(m.state().viewerOnly());
}

TEST_F(PlaybackTest, TranscriptChangesCountOnlyWithACaptionTrack) {
    auto& m = makeModel();
    clock.advance(1);
    const int rebuilds = engineOf().rebuilds;
    emit transcripts.statesChanged();
    clock.advance(1);
    EXPECT_EQ(m.transcriptVersion(), 0);
    EXPECT_EQ(engineOf().rebuilds, rebuilds);
    // Builds what makes transcripts matter here: a captioned clip on an audio track, and a caption
    // track in the project.
    m.mutate([](Project& p) {
        p.clips.push_back(videoClip(p, 0, 2));
        p.clips.at(0).kind = ClipKind::audio;
        p.clips.at(0).trackID = p.audioTracks[0].id;
        p.clips.at(0).captioned = true;
        p.captions = CaptionTrack{};
    });
    // The edit causes a rebuild of its own, which has to be over before the count is taken.
    clock.advance(1);
    const int after = engineOf().rebuilds;
    emit transcripts.statesChanged();
    clock.advance(1);
    EXPECT_EQ(m.transcriptVersion(), 1);
    EXPECT_EQ(engineOf().rebuilds, after + 1);
}

TEST_F(PlaybackTest, VoiceStemsComeFromTheAnalysisPipeline) {
    // The tab's media store makes voice-isolated sound with the real
    // isolation, not the store's unavailable stand-in.
    auto& m = makeModel();
    using Render = void (*)(const std::shared_ptr<const av::MediaFile>&, int, const AudioEnhancer::Stems&,
                            const AudioEnhancer::Progress&, const AudioEnhancer::CancelCheck&);
    // target() gives null unless the stored callable has exactly this type, so wrapping the
    // function in a lambda would fail here too. The alias has to follow any change to the
    // signature of render.
    const Render* installed = m.library().media().enhancer().target<Render>();
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, &AudioEnhancer::render);
}

}  // namespace
}  // namespace qf::test
