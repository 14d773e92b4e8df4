// The playback rebuild prepared on a worker: builds read through a media
// snapshot exactly as through the store, the engine applies only the newest
// preparation, callers that need the result at once get it, and nothing
// calls back into an engine or a store that went.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <QCoreApplication>

#include "media/media_snapshot.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/playback_engine.h"
#include "playback/playback_fingerprints.h"
#include "render/composition/composition_fixture.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"

namespace qf {
namespace {

using audio::NullAudioOutput;
using test::MediaFixtures;

using test::waitFor;

// Both engines of a comparison come from here, so they differ only in how the tests rebuild them.
std::unique_ptr<PlaybackEngine> makeEngine() {
    return std::make_unique<PlaybackEngine>(
        std::make_unique<AudioStream>(std::make_unique<NullAudioOutput>(48000, NullAudioOutput::Mode::driven), nullptr),
        nullptr);
}

// Inputs as a worker reads them: a snapshot of the store's media.
CompositionInputs detached(test::OpenedMedia& media) {
    CompositionInputs inputs = media.inputs();
    // The snapshot is of the project as it stands at this call, so a test must make its edit first
    // and call this afterwards. Inputs without this step are the ones that read the store itself.
    inputs.snapshot = media.store.snapshot(media.project);
    return inputs;
}

// Two pictures with their linked sound, cut at 1 s, a title over the second
// and music under both: a 64×36 project of the standard movie.
class RebuildOffMainTest : public ::testing::Test {
protected:
    test::OpenedMedia media;
    MediaAsset movie, music;
    // The ids of the project's first two video and first two audio tracks, read in SetUp.
    Uuid v1, v2, a1, a2;

    void SetUp() override {
        media.project.width = 64;
        media.project.height = 36;
        media.project.fps = 30;
        movie = media.open(MediaFixtures::shared().h264());
        music = media.open(test::tone());
        // Indexes 0 and 1 need a project that already has two tracks of each kind; SetUp adds
        // none.
        v1 = media.project.videoTracks.get()[0].id;
        v2 = media.project.videoTracks.get()[1].id;
        a1 = media.project.audioTracks.get()[0].id;
        a2 = media.project.audioTracks.get()[1].id;
        const Uuid first = Uuid::random(), second = Uuid::random();
        // The order of these pushes matters, because the tests pick clips by index: 0 and 1 are
        // the pictures, 2 and 3 their sound, 4 the title, 5 the music. A clip added here belongs
        // at the end.
        auto& clips = media.project.clips;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 1,
                             .linkID = first});
        // Starting 0.5 s into the movie makes the source jump back at the cut: the first clip ends
        // at source 1 s and this one goes on from 0.5 s. A picture taken from the wrong side of
        // the cut therefore differs.
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 1, .duration = 1,
                             .sourceStart = 0.5, .linkID = second});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 1,
                             .linkID = first});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 1, .duration = 1,
                             .sourceStart = 0.5, .linkID = second});
        // The title covers 1.2 to 1.8 s, so pictures compared at 1.25, 1.5 and 1.6 s also show its
        // text.
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 1.2, .duration = 0.6};
        title.text.string = "Two";
        clips.push_back(title);
        // The music ends at 2 s together with the second picture. Lengthening this clip alone
        // lengthens the whole project, which is how later tests tell from duration() which edit
        // was applied.
        clips.push_back(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = music.id, .start = 0, .duration = 2,
                             .gainDB = -6});
    }
    // The pool is shared by the whole process, so work left over from one test would otherwise run
    // on into the next.
    void TearDown() override { WorkerPool::shared().waitForIdle(); }

    // Only the picture at index 1 gets the transition; its linked sound at index 3 is left as it
    // is.
    void dissolveIntoSecond(double length) { media.project.clips.at(1).transitionIn = Transition{TransitionKind::dissolve, length}; }

    // The engine's picture at `t` once its seek there lands.
    static av::FramePtr frameAt(PlaybackEngine& engine, double t) {
        engine.seek(t, false);
        EXPECT_TRUE(waitFor([&] { return !engine.isSeeking(); }));
        av::FramePtr frame;
        // A pull may give null until a picture is ready, so the predicate keeps the one it finds.
        // After a timeout the null is returned and samePixels answers false. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return (frame = engine.pullFrame()) != nullptr; }));
        return frame;
    }
    static bool samePixels(const av::FramePtr& a, const av::FramePtr& b) {
        // Two missing pictures count as different, so a comparison cannot pass because neither
        // engine showed anything.
        if (!a || !b || a->width() != b->width() || a->height() != b->height()) return false;
        // Each of the four components must match exactly; there is no tolerance.
        for (int y = 0; y < a->height(); ++y)
            for (int x = 0; x < a->width(); ++x)
                for (int c = 0; c < 4; ++c)
                    if (av::componentAt(*a, x, y, c) != av::componentAt(*b, x, y, c)) return false;
        return true;
    }
};

TEST_F(RebuildOffMainTest, BuildsAndFingerprintsReadASnapshotAsTheyReadTheStore) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change runs on the original project, but what it puts in the media store stays for the
    // cases after it. The waveform of the ducking case, for example, is still there for the
    // reversed sound.
    const std::vector<Case> cases = {
        {"a cut", [] {}},
        {"a dissolve with its sound crossfade", [this] { dissolveIntoSecond(0.4); }},
        {"a still",
         [this] {
             // No file needs to exist at this path, since the picture is put straight into the
             // store under the asset's id below.
             MediaAsset still{.path = "/nowhere/still.png", .name = "still", .kind = MediaKind::image, .width = 64,
                              .height = 36};
             media.project.assets.push_back(still);
             auto picture = av::VideoFrame::allocate(64, 36, av::PixelFormat::bgra8);
             for (int y = 0; y < 36; ++y) std::fill(picture->row(y), picture->row(y) + 64 * 4, std::uint8_t{200});
             media.store.stills_[still.id] = picture;
             media.project.clips.push_back(
                 Clip{.trackID = v2, .kind = ClipKind::image, .assetID = still.id, .start = 0.2, .duration = 0.5});
         }},
        {"music ducked under the dialogue",
         [this] {
             media.project.audioTracks.at(1).duckUnder = a1;
             media.project.audioTracks.at(1).duckDB = -12;
             Waveform loud;
             loud.peaksPerSecond = 100;
             // 200 peaks at 100 per second make 2 s of steady level, enough for the movie's sound,
             // which the clips use only up to source 1.5 s.
             loud.peaks.assign(200, 0.5f);
             media.store.waveforms_[movie.id] = loud;
         }},
        {"a reversed sound already made",
         [this] {
             media.project.clips.at(5).reversed = true;
             // The plain tone serves as the finished reversed sound, so both builds find one at
             // hand and none has to be made first.
             media.changeRuntime(music.id, [](MediaRuntime& r) { r.reversedAudio = test::OpenedMedia::sound(test::tone()); });
         }},
    };
    const Project original = media.project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.project = original;
        c.change();
        // Both inputs are taken after the change, so the store and the snapshot describe the same
        // media.
        const CompositionInputs store = media.inputs();
        const CompositionInputs snapshot = detached(media);
        // Picture and sound are built in separate passes: the flag goes in once as it is and once
        // inverted.
        for (const bool video : {true, false}) {
            const QSizeF size = video ? CompositionBuilder::previewSize(media.project) : QSizeF(16, 16);
            auto a = CompositionBuilder::build(media.project, store, size, video, !video, std::nullopt, true, false);
            auto b = CompositionBuilder::build(media.project, snapshot, size, video, !video, std::nullopt, true, false);
            // Stops here if either build gave nothing, because the checks below dereference both.
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->signature, b->signature);
            EXPECT_EQ(a->hasAudio, b->hasAudio);
            EXPECT_EQ(a->audioTracks, b->audioTracks);
            EXPECT_EQ(a->videoComposition->instructions.size(), b->videoComposition->instructions.size());
        }
        std::vector<Clip> sound;
        for (const Clip& clip : media.project.clips)
            if (clip.kind == ClipKind::audio) sound.push_back(clip);
        EXPECT_EQ(PlaybackFingerprints::audioFingerprint(media.project, sound, media.store),
                  PlaybackFingerprints::audioFingerprint(media.project, sound, *snapshot.snapshot));
        EXPECT_EQ(PlaybackFingerprints::videoFingerprint(media.project, store, 2),
                  PlaybackFingerprints::videoFingerprint(media.project, snapshot, 2));
        // Each track is given the sound clips of all tracks, so its signature has to pick out what
        // concerns it.
        for (const Track& t : media.project.audioTracks)
            EXPECT_EQ(PlaybackFingerprints::trackAudioSignature(t, sound, media.project, media.store, true),
                      PlaybackFingerprints::trackAudioSignature(t, sound, media.project, *snapshot.snapshot, true));
    }
}

TEST_F(RebuildOffMainTest, ASnapshotStaysAsItWasWhileTheStoreChanges) {
    auto snapshot = media.store.snapshot(media.project);
    media.store.forget(movie.id);
    EXPECT_TRUE(snapshot->runtimes().contains(movie.id));
    EXPECT_TRUE(snapshot->soundURL(movie.id).has_value());
    // Shows that the forgetting did take effect; without this the two checks above would pass even
    // if nothing had changed.
    EXPECT_FALSE(media.store.soundURL(movie.id).has_value());
}

TEST_F(RebuildOffMainTest, SoundTheWorkerAskedForIsAskedOfTheStoreWhenApplied) {
    media.project.clips.at(5).reversed = true;  // the music backwards, not made yet
    auto engine = makeEngine();
    bool applied = false;
    // The time is passed as a function rather than a number; here it gives 0, the same as the
    // plain 0 passed to rebuild().
    engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { applied = true; });
    EXPECT_FALSE(media.store.reverseRunning(music.id));  // the worker never touches the store
    ASSERT_TRUE(waitFor([&] { return applied; }));
    // The reversal may already have finished when this is read, so a running job and a finished
    // sound both prove that the store was asked.
    EXPECT_TRUE(media.store.reverseRunning(music.id) || media.store.runtimes().at(music.id).reversedAudio);
    media.store.cancelSoundJobs(music.id);
}

TEST_F(RebuildOffMainTest, AnEditPreparedOnAWorkerShowsTheSamePicturesAsOneBuiltHere) {
    struct Case {
        const char* name;
        double dissolve;  // 0: a plain cut
        std::vector<double> times;
    };
    // In the first case 0.9 s falls on the moved cut, 0.95 s just after it, and 1.25 and 1.5 s
    // under the title. In the second, 0.8 to 1.2 s lie on both sides of the cut.
    for (const Case& c : {Case{"cut", 0, {0.5, 0.9, 0.95, 1.25, 1.5}}, Case{"dissolve", 0.5, {0.8, 0.9, 1.0, 1.2, 1.6}}}) {
        SCOPED_TRACE(c.name);
        // The project is carried from one case to the next, so a transition left by an earlier
        // case must go before the starting picture is built.
        media.project.clips.at(1).transitionIn.reset();
        auto here = makeEngine();
        auto later = makeEngine();
        // Both show the cut first; then an edit moves the cut to 0.9 s.
        here->rebuild(media.project, media.inputs(), 0, true);
        later->rebuild(media.project, media.inputs(), 0, true);
        // The second picture starts earlier and grows to match, 0.9 + 1.1 = 2 s, so the project's
        // length stays the same. In the second case the clips already stand like this and the
        // dissolve alone is new.
        media.project.clips.at(0).duration = 0.9;
        media.project.clips.at(1).start = 0.9;
        media.project.clips.at(1).duration = 1.1;
        if (c.dissolve > 0) dissolveIntoSecond(c.dissolve);
        here->rebuild(media.project, media.inputs(), 0, true);
        int applied = 0;
        later->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
        // The result is applied from the main loop, which has not run since the call, so the
        // rebuild still counts as in flight even if the worker is done.
        EXPECT_TRUE(later->rebuildInFlight());
        ASSERT_TRUE(waitFor([&] { return applied == 1; }));
        EXPECT_FALSE(later->rebuildInFlight());
        EXPECT_DOUBLE_EQ(later->duration(), here->duration());
        EXPECT_EQ(later->audio().gains(), here->audio().gains());
        for (double t : c.times) {
            const auto a = frameAt(*here, t);
            const auto b = frameAt(*later, t);
            EXPECT_TRUE(samePixels(a, b)) << "at " << t;
        }
    }
}

TEST_F(RebuildOffMainTest, ANewerEditOvertakesAPreparationInFlightAndOnlyTheNewestIsApplied) {
    auto engine = makeEngine();
    engine->rebuild(media.project, media.inputs(), 0, true);
    std::vector<int> applied;
    // Three edits in one turn of the main loop: the first is prepared (its
    // answer not yet back), the second waits and gives way to the third.
    for (int edit = 1; edit <= 3; ++edit) {
        // The edits make the music 3, 4 and 5 s long, so a duration of 5 can only come from the
        // third.
        media.project.clips.at(5).duration = 2 + edit;
        // The edit number is captured by value, because the callback runs after the loop variable
        // is gone.
        engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&applied, edit] { applied.push_back(edit); });
        // Lets the worker finish the first preparation without running the main loop, so its
        // answer is ready but undelivered when the second and third edits arrive.
        if (edit == 1) WorkerPool::shared().waitForIdle();
    }
    ASSERT_TRUE(waitFor([&] { return !applied.empty() && !engine->rebuildInFlight(); }));
    // Once the newest has landed, the worker is drained and the main loop turned several times, so
    // that a late answer from an overtaken edit would show up in the checks below.
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(applied, std::vector<int>{3});
    EXPECT_DOUBLE_EQ(engine->duration(), 5);

    // A rebuild made here overtakes one in flight, which then never lands.
    media.project.clips.at(5).duration = 6;
    engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { applied.push_back(6); });
    media.project.clips.at(5).duration = 7;
    // This rebuild is complete when it returns, and it drops the 6 s preparation: its callback
    // never adds a 6, and the duration stays at 7.
    engine->rebuild(media.project, media.inputs(), 0, true);
    EXPECT_FALSE(engine->rebuildInFlight());
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(applied, std::vector<int>{3});
    EXPECT_DOUBLE_EQ(engine->duration(), 7);
}

TEST_F(RebuildOffMainTest, FinishingARebuildInFlightAppliesTheNewestEditAtOnce) {
    auto engine = makeEngine();
    engine->rebuild(media.project, media.inputs(), 0, true);
    int applied = 0;
    media.project.clips.at(5).duration = 3;
    engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
    media.project.clips.at(5).duration = 4;
    engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
    engine->finishRebuild();  // as play() does before it starts
    // One call, not two: the 3 s edit gave way to the 4 s one, and its callback is dropped with
    // it. No main loop ran in between, so finishRebuild() itself applied the result.
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(engine->rebuildInFlight());
    EXPECT_DOUBLE_EQ(engine->duration(), 4);
    EXPECT_TRUE(engine->hasCurrentItem());
    // The answers of what was in flight change nothing once they arrive.
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(applied, 1);
    EXPECT_DOUBLE_EQ(engine->duration(), 4);

    // One being prepared is waited for rather than built again.
    media.project.clips.at(5).duration = 5;
    engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
    engine->finishRebuild();
    // The count goes from 1 to 2 within the call, again without a turn of the main loop.
    EXPECT_EQ(applied, 2);
    EXPECT_DOUBLE_EQ(engine->duration(), 5);
}

TEST_F(RebuildOffMainTest, AnEngineOrStoreThatGoesWithAPreparationInFlightIsNotCalledBack) {
    // Declared outside the block because the callbacks hold a reference to it and it must outlive
    // the engine.
    int applied = 0;
    {
        auto engine = makeEngine();
        engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
        engine->unload();  // a tab put to sleep drops what is in flight
        EXPECT_FALSE(engine->rebuildInFlight());
        // A second preparation is started so that the engine's destruction, and not only unload(),
        // meets one in flight.
        engine->rebuildLater(media.project, detached(media), [] { return 0.0; }, true, [&] { ++applied; });
    }  // the engine goes while its preparation may still run
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(applied, 0);

    // The store may go too: the snapshot holds what the build reads.
    auto owner = std::make_unique<test::OpenedMedia>();
    owner->project = media.project;
    // The copied project names its assets by id, so the second store needs the same media under
    // the same ids.
    for (const auto& [id, runtime] : media.store.runtimes()) owner->store.setRuntime(id, runtime);
    auto engine = makeEngine();
    engine->rebuildLater(owner->project, detached(*owner), [] { return 0.0; }, true, [&] { ++applied; });
    // The project and store go right after the call, so the preparation can rely only on what it
    // was handed.
    owner.reset();
    // Here the engine is still alive, so its callback must come: the count goes from 0 to 1.
    ASSERT_TRUE(waitFor([&] { return applied == 1; }));
    EXPECT_TRUE(engine->hasCurrentItem());
    EXPECT_DOUBLE_EQ(engine->duration(), 2);
}

}  // namespace
}  // namespace qf
