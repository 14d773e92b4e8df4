// Opening a project's media, pictures of opened media, and the reversed and
// voice-isolated sound jobs.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QFile>
#include <QImage>

#include "analysis/audio_enhancer.h"
#include "media/ffmpeg.h"
#include "media_fixture.h"
#include "model/project.h"

namespace qf::test {
namespace {

using Restore = MediaFixture;

// Five assets cover the ways an opening can end: a movie, a sound and a still that exist, a source
// that is not there, and a source whose converted copy is gone. The ids made by the default
// MediaAsset values are the keys for all the lookups below, so each asset is created once and
// reused.
TEST_F(Restore, OpensMoviesSoundsAndStillsAndReconvertsAMissingCopy) {
    if (!FFmpeg::binary()) GTEST_SKIP() << "no ffmpeg";
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(data.file("still.png")));
    const MediaAsset movie{.path = media.h264().toStdString(), .kind = MediaKind::video};
    const MediaAsset sound{.path = media.soundOnly().toStdString(), .kind = MediaKind::audio};
    const MediaAsset still{.path = data.str("still.png"), .kind = MediaKind::image};
    // No file is ever written at this path and no converted copy is named, so this asset has
    // nothing to open.
    const MediaAsset missing{.path = data.str("gone.mov"), .kind = MediaKind::video};
    // A converted copy that was deleted while its source is still there.
    const MediaAsset lostCopy{.path = media.silentMovie().toStdString(), .playablePath = data.str("deleted.mov"),
                              .kind = MediaKind::video};

    bool done = false;
    std::map<Uuid, std::string> converted;
    // The callback takes a map from asset id to the path of a fresh conversion. It runs some time
    // after restore returns, hence the flag and the wait.
    store.restore({movie, sound, still, missing, lostCopy}, [&](std::map<Uuid, std::string> c) {
        converted = std::move(c);
        done = true;
    });
    // This has to be checked before the wait. Straight after restore even a missing file counts as
    // opening; only when its opening has ended does looksOffline hold.
    EXPECT_TRUE(store.isOpening(missing.id));
    ASSERT_TRUE(waitUntil([&] { return done; }, 60));
    EXPECT_TRUE(store.runtimes().contains(movie.id));
    EXPECT_TRUE(store.runtimes().contains(sound.id));
    EXPECT_FALSE(store.runtimes().contains(missing.id));
    EXPECT_TRUE(store.looksOffline(missing)) << "its opening ended";
    // Only lostCopy needed a conversion. The movie, sound and still open as they are, and the
    // missing source must not appear with an empty path.
    ASSERT_EQ(converted.size(), 1u);
    // The new copy goes where FFmpeg::outputFor puts it for this source, not back to the deleted
    // playablePath, so a caller has to store the returned path in its project.
    EXPECT_EQ(converted.at(lostCopy.id), FFmpeg::outputFor(lostCopy.path).toStdString());
    EXPECT_EQ(store.runtimes().at(lostCopy.id).path(), converted.at(lostCopy.id));
    // Stills have their own loader, which the done callback does not cover, so the picture needs a
    // separate wait. It is 8 wide, as painted above.
    ASSERT_TRUE(waitUntil([&] { return store.still(still.id) != nullptr; }));
    EXPECT_EQ(store.still(still.id)->width(), 8);

    // Open assets are not opened again; images go to the still loader each time.
    const auto identity = store.runtimes().at(movie.id).identity;
    // Without this reset the second wait would end at once on the flag left by the first restore.
    done = false;
    store.restore({movie, still}, [&](std::map<Uuid, std::string> c) {
        EXPECT_TRUE(c.empty());
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // An unchanged identity shows that the runtime was kept rather than replaced by a second
    // opening.
    EXPECT_EQ(store.runtimes().at(movie.id).identity, identity);
}

using Pictures = MediaFixture;

// Times are rounded to milliseconds for the key: 1.0004 s and 0.9996 s both become 1000 ms, the
// same key as 1.0 s. The three spellings below therefore ask for one picture.
TEST_F(Pictures, ThumbnailsShareWholeMillisecondsAndArriveLater) {
    auto movie = import(media.h264());
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(movie && sound);
    // A miss returns null and starts the work; the caller asks again later instead of blocking.
    EXPECT_EQ(store.thumbnail(movie->id, 1.0004), nullptr);
    // Pending is looked up with the other spelling of the time, which only matches if both round
    // to the same key.
    EXPECT_TRUE(store.thumbPending(ThumbKey::make(movie->id, 0.9996)));
    EXPECT_EQ(store.thumbnail(movie->id, 0.9996), nullptr) << "on its way";
    ASSERT_TRUE(waitUntil([&] { return store.thumbnail(movie->id, 1.0) != nullptr; }));
    const av::FramePtr thumb = store.thumbnail(movie->id, 1.0);
    // The thumbnail has to fit a box of 320 by 120, so both sides are bounded.
    EXPECT_LE(thumb->width(), 320);
    EXPECT_LE(thumb->height(), 120);

    EXPECT_EQ(store.thumbnail(sound->id, 0.5), nullptr);
    EXPECT_FALSE(store.thumbPending(ThumbKey::make(sound->id, 0.5))) << "sounds have no thumbnails";

    // Only the movie ever got thumbnails here, so forgetting it must bring the count for the whole
    // store to zero.
    store.forget(movie->id);
    EXPECT_EQ(store.thumbCount(), 0u);
}

// The first request for a skimming frame is answered later, the second for the same time from the
// cache.
TEST_F(Pictures, SkimmingFramesAreCachedAndViewerFramesDelivered) {
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    av::FramePtr got;
    store.scrubFrame(movie->id, 0.5, [&](av::FramePtr f) { got = f; });
    ASSERT_TRUE(waitUntil([&] { return got != nullptr; }));
    av::FramePtr again;
    store.scrubFrame(movie->id, 0.5, [&](av::FramePtr f) { again = f; });
    // There is no wait between the call and this check, so a callback that was merely queued would
    // leave the pointer null and fail. Comparing pointers also shows that it is the same frame and
    // not a second decode.
    EXPECT_EQ(again, got) << "a cached frame is handed over before the call returns";

    av::FramePtr viewer;
    store.viewerFrame(movie->id, 1.0, true, [&](av::FramePtr f) { viewer = f; });
    ASSERT_TRUE(waitUntil([&] { return viewer != nullptr; }));
    EXPECT_EQ(viewer->width(), 64);
}

// Stands in for the film strips: make() only notes the request, and frame() hands out whatever
// picture the test has set, for any asset and time.
class RecordingStrips : public ScrubStrips {
public:
    std::vector<std::pair<Uuid, bool>> made;  // (asset, soon)
    // Null until a test sets it, which plays the part of a strip that has no frame yet.
    av::FramePtr picture;
    void make(const Uuid& asset, const MediaRuntime&, double, bool soon) override { made.emplace_back(asset, soon); }
    av::FramePtr frame(const Uuid&, double) override { return picture; }
};

TEST_F(Pictures, InstantFramesComeFromTheFilmStripOrQueueItFirst) {
    auto strips = std::make_unique<RecordingStrips>();
    // The raw pointer is taken before the move, because the store owns the strips afterwards. It
    // may be used only as long as the store keeps them.
    RecordingStrips* s = strips.get();
    store.setScrubCaches(std::move(strips), nullptr);
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    // With no picture in the strip the answer is null, and the strip is requested with soon set to
    // true.
    EXPECT_EQ(store.instantFrame(*movie, 0.5), nullptr);
    ASSERT_FALSE(s->made.empty());
    EXPECT_EQ(s->made.back(), std::make_pair(movie->id, true));
    // Now the strip has a frame, and the store must pass on that very object.
    s->picture = av::VideoFrame::allocate(4, 4, av::PixelFormat::bgra8);
    EXPECT_EQ(store.instantFrame(*movie, 0.5), s->picture);
}

// Stems that are copies of one file, after a few progress reports.
MediaStore::Enhancer copyingEnhancer(QString source, std::vector<double> reports = {0.004, 0.3, 0.305, 1.0}) {
    return [source, reports](const std::shared_ptr<const av::MediaFile>&, int, const AudioEnhancer::Stems& to,
                             const AudioEnhancer::Progress& progress, const AudioEnhancer::CancelCheck&) {
        for (double r : reports) progress(r);
        QFile::copy(source, to.voice);
        QFile::copy(source, to.rest);
    };
}

using SoundJobs = MediaFixture;

// Follows one reversal from request to installation; the ready counter shows how many jobs
// finished.
TEST_F(SoundJobs, ReversedSoundIsMadeOnceAndInstalled) {
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    int ready = 0;
    store.setOnReverseReady([&] { ++ready; });
    store.prepareReversedAudio(sound->id);
    EXPECT_TRUE(store.reverseRunning(sound->id));
    // A second request while the first job runs must not start another. If it did, ready could
    // reach 2 below.
    store.prepareReversedAudio(sound->id);
    Project p;
    p.clips = std::vector<Clip>{Clip{.kind = ClipKind::audio, .assetID = sound->id, .reversed = true}};
    EXPECT_TRUE(store.needsReversedAudio(p));
    bool waited = false;
    // The job is already running, so this call has to join it and report when it ends.
    store.prepareReversedAudioFor(p, [&] { waited = true; });
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(store.reverseRunning(sound->id));
    ASSERT_TRUE(store.reversedAudio(sound->id));
    // The source lasts one second, and reversing must keep that length.
    EXPECT_NEAR(store.reversedAudio(sound->id)->range.duration, 1.0, 0.01);
    EXPECT_FALSE(store.needsReversedAudio(p));
    store.prepareReversedAudio(sound->id);
    EXPECT_FALSE(store.reverseRunning(sound->id)) << "nothing more to do";

    // A job whose asset was reopened meanwhile installs nothing.
    store.forget(sound->id);
    // Passing the earlier asset to import reopens it under the same id, so sound->id finds the new
    // runtime below.
    auto again = import(media.soundOnly(), sound);
    ASSERT_TRUE(again);
    store.prepareReversedAudio(sound->id);
    // Cancelled right after the start, before any result has been taken in.
    store.cancelSoundJobs(sound->id);
    // The condition never comes true, so this simply lets half a second pass in which a late
    // result could show up.
    waitUntil([] { return false; }, 0.5);
    EXPECT_FALSE(store.runtimes().at(sound->id).reversedAudio);
    // Still the count from the first job: a cancelled one must not announce itself.
    EXPECT_EQ(ready, 1);
}

TEST_F(SoundJobs, VoiceStemsReportProgressAndAreInstalledTogether) {
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    store.setEnhancer(copyingEnhancer(media.monoSound()));
    std::vector<double> seen;
    // The handler looks for the entry first, because at() throws for an id that is no longer in
    // the map, and the entry is removed when the job ends.
    QObject::connect(&store, &MediaStore::enhanceProgressChanged, [&] {
        if (store.enhanceProgress().contains(sound->id)) seen.push_back(store.enhanceProgress().at(sound->id));
    });
    int ready = 0;
    store.setOnEnhanceReady([&] { ++ready; });
    store.prepareEnhancedAudio(sound->id);
    ASSERT_TRUE(store.enhanceProgress().contains(sound->id));
    // The entry exists with 0 as soon as the call returns, so a progress display can appear before
    // the enhancer reports anything.
    EXPECT_EQ(store.enhanceProgress().at(sound->id), 0);
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }));
    EXPECT_FALSE(store.enhanceProgress().contains(sound->id)) << "the entry goes when the job ends";
    // From 0, the report 0.004 is too close and is dropped; 0.3 passes; 0.305 is only 0.005
    // further and is dropped; 1.0 passes.
    EXPECT_EQ(seen, (std::vector<double>{0, 0.3, 1.0})) << "reports less than a hundredth apart are dropped";
    ASSERT_TRUE(store.enhancedAudio(sound->id));
    // One sound for the voice and one for the rest, installed as a pair.
    EXPECT_EQ(store.enhancedAudio(sound->id)->size(), 2u);

    // Stems on disk already: no progress entry at all.
    store.forget(sound->id);
    ASSERT_TRUE(import(media.soundOnly(), sound));
    // The copies made by the first job are still there, so the enhancer is not needed and ready
    // rises without any progress being shown.
    store.prepareEnhancedAudio(sound->id);
    EXPECT_FALSE(store.enhanceProgress().contains(sound->id));
    ASSERT_TRUE(waitUntil([&] { return ready == 2; }));
}

TEST_F(SoundJobs, TheAnalysisPipelineMakesTheStemsTheStoreInstalls) {
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    store.setEnhancer(&AudioEnhancer::render);
    std::vector<double> seen;
    QObject::connect(&store, &MediaStore::enhanceProgressChanged, [&] {
        if (store.enhanceProgress().contains(sound->id)) seen.push_back(store.enhanceProgress().at(sound->id));
    });
    int ready = 0;
    store.setOnEnhanceReady([&] { ++ready; });
    store.prepareEnhancedAudio(sound->id);
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }, 120));
    // At least one report must lie between the opening 0 and the closing 1.0.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 1.0) << "the last report arrives before the stems are installed";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The stem paths follow from the source path alone, so the test can work them out without
    // asking the store.
    const auto stems = AudioEnhancer::stems(media.soundOnly());
    EXPECT_TRUE(AudioEnhancer::ready(stems));
    const auto sounds = store.enhancedAudio(sound->id);
    ASSERT_TRUE(sounds);
    ASSERT_EQ(sounds->size(), 2u);
    // The order matters to whoever mixes the pair: voice first, the rest second.
    EXPECT_EQ((*sounds)[0].file->path(), stems.voice.toStdString());
    EXPECT_EQ((*sounds)[1].file->path(), stems.rest.toStdString());
    EXPECT_NEAR((*sounds)[0].range.duration, 1.0, 0.01) << "the stems last as long as the source";
}

TEST_F(SoundJobs, CancellingStopsARunningVoiceIsolation) {
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    // The flags are atomic because the enhancer runs beside the test's own thread, and shared so
    // that they outlive the test body if the enhancer is still running when a failed assertion
    // returns early.
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    store.setEnhancer([started, stopped](const std::shared_ptr<const av::MediaFile>&, int, const AudioEnhancer::Stems&,
                                         const AudioEnhancer::Progress&, const AudioEnhancer::CancelCheck& cancelled) {
        *started = true;
        // At most 6000 naps of 10 ms, about a minute, so a cancel that never arrives cannot hang
        // the test run.
        for (int i = 0; i < 6000 && !cancelled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Running out of naps without a cancel leaves stopped false, and the wait for it below
        // then fails.
        if (!cancelled()) return;
        *stopped = true;
        throw AudioEnhancer::Cancelled();
    });
    store.prepareEnhancedAudio(sound->id);
    // Cancelling before the enhancer has started would only test a job still in the queue.
    ASSERT_TRUE(waitUntil([&] { return started->load(); }, 60));
    store.cancelSoundJobs(sound->id);
    // The store forgets the job at once, without waiting for the enhancer to notice.
    EXPECT_FALSE(store.enhanceRunning(sound->id));
    EXPECT_TRUE(waitUntil([&] { return stopped->load(); }, 60)) << "the running isolation hears the cancel";
    EXPECT_FALSE(store.runtimes().at(sound->id).enhancedAudio);
}

// No enhancer is set here, unlike in the tests above, and the job ends without stems.
TEST_F(SoundJobs, AFailedSeparationLeavesTheSoundAsItIs) {
    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    bool ended = false;
    Project p;
    p.clips = std::vector<Clip>{
        Clip{.kind = ClipKind::audio, .assetID = sound->id, .voiceIsolation = VoiceIsolation{.on = true, .amount = 50}}};
    EXPECT_TRUE(store.needsEnhancedAudio(p));
    // The callback must also run when the job fails, or a caller waiting for the sound would never
    // go on.
    store.prepareEnhancedAudioFor(p, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_FALSE(store.runtimes().at(sound->id).enhancedAudio);
    EXPECT_FALSE(store.enhanceProgress().contains(sound->id));
    EXPECT_TRUE(store.needsEnhancedAudio(p)) << "asked again at the next demand";
}

}  // namespace
}  // namespace qf::test
