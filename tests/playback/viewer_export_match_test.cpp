// The viewer shows what the export writes: the picture on screen after a
// seek or a frame step is the frame the export renders at the same sequence
// time, for sources of other frame rates than the sequence's, across cuts,
// dissolves, titles and gaps, and on retimed and reversed clips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <QCoreApplication>

#include "model/clip_derivation.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/playback_engine.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_fixture.h"
#include "render/compositor/timeline_renderer.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"

namespace qf {
namespace {

using audio::NullAudioOutput;
using test::MediaFixtures;

// A lossless grey ramp of the given rate (frame n has luma lumaBase + 3n),
// with sound: silence but for a click 0.5 s into it.
QString rampMovie(const QString& name, const QString& rate, double seconds, int lumaBase = 16) {
    const QString ramp = QString("nullsrc=s=64x36:r=%1:d=%2,format=yuv420p,geq=lum='%3+3*N':cb=128:cr=128")
                             .arg(rate, QString::number(seconds), QString::number(lumaBase));
    return MediaFixtures::shared().make(
        name, {"-f", "lavfi", "-i", ramp, "-f", "lavfi", "-i",
               QString("aevalsrc='if(between(t,0.5,0.5005),0.9,0)':s=48000:d=%1").arg(seconds), "-ac", "2", "-c:v",
               "libx264", "-qp", "0", "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest"});
}

int greyOf(const image::Frame& f) {
    av::VideoFrame v(f);
    return static_cast<int>(std::lround(av::componentAt(v, f.width() / 2, f.height() / 2, 1) * 255.0));
}

class ViewerMatch : public ::testing::Test {
protected:
    std::unique_ptr<test::OpenedMedia> media = std::make_unique<test::OpenedMedia>();
    NullAudioOutput* output = nullptr;
    std::unique_ptr<PlaybackEngine> engine;
    std::unique_ptr<TimelineRenderer> exported;
    std::shared_ptr<const av::VideoComposition> pictures;  // the export's, for its frame times

    void makeEngine() {
        auto o = std::make_unique<NullAudioOutput>(48000, NullAudioOutput::Mode::driven);
        output = o.get();
        engine = std::make_unique<PlaybackEngine>(std::make_unique<AudioStream>(std::move(o), nullptr), nullptr);
    }
    void TearDown() override {
        exported.reset();
        engine.reset();
        WorkerPool::shared().waitForIdle();
    }
    void load() {
        makeEngine();
        engine->rebuild(media->project, media->inputs(), 0, true);
        ASSERT_TRUE(engine->hasCurrentItem());
        ASSERT_TRUE(test::waitFor([&] { return !engine->isSeeking(); }, 30));
        auto built = CompositionBuilder::build(media->project, media->inputs(), QSizeF(64, 36), true, false,
                                               std::nullopt, false, true);
        ASSERT_TRUE(built);
        pictures = built->videoComposition;
        exported = std::make_unique<TimelineRenderer>(std::move(*built));
    }
    void step() {
        engine->audio().pumpNow();
        output->advance(480);
        QCoreApplication::processEvents();
    }
    int exportedGrey(double t) {
        auto f = exported->frame(t);
        EXPECT_TRUE(f);
        return f ? greyOf(f->frame) : -1;
    }
    // Seeks while paused and returns the grey shown once the seek landed.
    int shownAfterSeek(double t) {
        engine->seek(t, false);
        EXPECT_TRUE(test::waitFor([&] { return !engine->isSeeking(); }, 30));
        av::FramePtr shown;
        test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                if (auto f = engine->pullFrame()) shown = f;
                return shown && std::fabs(engine->shownTime() - t) < 1e-6;
            },
            2);
        if (!shown) shown = engine->lastFrame();
        return shown ? greyOf(*shown) : -1;
    }
};

// Sequence frame rates against source frame rates of another kind: film,
// NTSC, PAL and 60 fps sources in sequences of each other's rates, where
// the sequence's frame starts fall on half ticks of the media clock
// (23.976 fps) as well as on whole ones.
TEST_F(ViewerMatch, AfterASeekOrAFrameStepTheViewerShowsTheFrameTheExportHasThere) {
    struct Case {
        const char* name;
        const char* source;
        double sourceRate;
        double fps;
    };
    const Case cases[] = {
        {"23.976 in 30", "24000/1001", 24000.0 / 1001, 30},
        {"29.97 in 25", "30000/1001", 30000.0 / 1001, 25},
        {"25 in 29.97", "25", 25, 30000.0 / 1001},
        {"60 in 24", "60", 60, 24},
        {"23.976 in 60", "24000/1001", 24000.0 / 1001, 60},
        {"25 in 23.976", "25", 25, 24000.0 / 1001},
        {"60 in 23.976", "60", 60, 24000.0 / 1001},
    };
    for (const auto& c : cases) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = 64;
        media->project.height = 36;
        media->project.fps = c.fps;
        // Two sources of at most 60 frames, cut together at 0.8 s; each
        // clip starts a little into its source.
        const double length = 60 / c.sourceRate + 0.2;
        auto a = media->open(rampMovie(QString("ramp-%1.mov").arg(c.sourceRate), c.source, length));
        auto b = media->open(rampMovie(QString("rampb-%1.mov").arg(c.sourceRate), c.source, length, 40));
        const Uuid v1 = media->project.videoTracks.get()[0].id;
        media->project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0,
                                            .duration = 0.8, .sourceStart = 0.1});
        media->project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 0.8,
                                            .duration = 0.8, .sourceStart = 0.03});
        load();
        // Forward one frame at a time over the cut to the last frame, then
        // back again: each step is a seek to the next frame on the grid.
        const int frames = static_cast<int>(std::floor(1.6 * c.fps + 1e-9));
        std::vector<int> order;
        for (int k = 0; k < frames; ++k) order.push_back(k);
        for (int k = frames - 2; k >= 0; k -= 3) order.push_back(k);
        for (const int k : order) {
            const double t = k / c.fps;
            EXPECT_EQ(shownAfterSeek(t), exportedGrey(t)) << c.name << ", frame " << k << " at " << t << " s";
        }
    }
}

// A cut of every kind of picture: a clip sped up, a reversed NTSC clip
// dissolving in, a title over both, a photo, a gap, and a slowed clip.
TEST_F(ViewerMatch, OverRetimedAndReversedClipsADissolveATitleAndAGapTheViewerShowsTheExportedFrames) {
    for (double fps : {24000.0 / 1001, 25.0, 30.0}) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = 64;
        media->project.height = 36;
        media->project.fps = fps;
        auto a = media->open(rampMovie("mixa.mov", "30", 2.2));
        auto b = media->open(rampMovie("mixb.mov", "30000/1001", 2.2, 60));
        const Uuid v1 = media->project.videoTracks.get()[0].id;
        const Uuid v2 = media->project.videoTracks.get()[1].id;
        auto& clips = media->project.clips;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 0.6, .sourceStart = 0.1, .speed = 2});
        Clip rb{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 0.6, .duration = 0.6, .sourceStart = 0.2};
        rb.transitionIn = Transition{.kind = TransitionKind::dissolve, .duration = 0.2};
        clips.push_back(rb);
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 1.4, .duration = 0.4, .sourceStart = 0.5, .speed = 0.5});
        // A photo after the reversed clip, then a gap.
        MediaAsset photo{.path = "/nowhere/photo.png", .name = "photo", .kind = MediaKind::image, .width = 64,
                         .height = 36};
        media->project.assets.push_back(photo);
        auto picture = av::VideoFrame::allocate(64, 36, av::PixelFormat::bgra8);
        for (int y = 0; y < 36; ++y) std::fill(picture->row(y), picture->row(y) + 64 * 4, std::uint8_t{200});
        media->store.stills_[photo.id] = picture;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::image, .assetID = photo.id, .start = 1.2, .duration = 0.1});
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 0.3, .duration = 0.6};
        title.text.string = "Hi";
        clips.push_back(title);
        reverseClips(media->project, {rb.id}, true);
        load();
        const int frames = static_cast<int>(std::floor(1.8 * fps + 1e-9));
        for (int k = 0; k < frames; ++k) {
            const double t = k / fps;
            EXPECT_EQ(shownAfterSeek(t), exportedGrey(t)) << fps << " fps, frame " << k << " at " << t << " s";
        }
    }
}

// NTSC sequences count their frames in 1/29.97 s (or 1/23.976 s) while
// their pictures are stamped every 1001/30000 s (1001/24000 s) in a file:
// the frame at a cut shows the clip that starts there, in the export and in
// the viewer, and never black.
TEST_F(ViewerMatch, AtACutLateInAnNtscSequenceTheFrameOnTheCutShowsTheIncomingClip) {
    struct Case {
        double fps;
        const char* rate;
        std::int64_t timescale;  // a picture every 1001 / timescale seconds
    };
    for (const Case c : {Case{29.97, "30000/1001", 30000}, Case{23.976, "24000/1001", 24000}}) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = 64;
        media->project.height = 36;
        media->project.fps = c.fps;
        auto a = media->open(rampMovie(QString("cut-out-%1.mov").arg(c.timescale), c.rate, 1, 40));
        auto b = media->open(rampMovie(QString("cut-in-%1.mov").arg(c.timescale), c.rate, 1, 130));
        const Uuid v1 = media->project.videoTracks.get()[0].id;
        for (const int cut : {13, 250, 1001, 2000}) {
            // Three frames of the outgoing clip, then the incoming one, both
            // laid on the sequence's frame grid as the timeline lays them.
            media->project.clips = std::vector<Clip>{
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = (cut - 3) / c.fps,
                     .duration = 3 / c.fps},
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = cut / c.fps, .duration = 0.5}};
            load();
            const double picture = pictures->frameTime(cut);
            const double before = pictures->frameTime(cut - 1);
            const int incoming = exportedGrey(picture);
            EXPECT_NEAR(incoming, std::lround((130 - 16) * 255.0 / 219), 1)
                << c.fps << " fps, cut at frame " << cut << ": the export's picture there is not the incoming clip's first";
            EXPECT_EQ(shownAfterSeek(cut / c.fps), incoming) << c.fps << " fps, cut at frame " << cut;
            EXPECT_NE(exportedGrey(before), 0)
                << c.fps << " fps, frame before the cut at " << cut << " is black";
        }
    }
}

// Far into an NTSC sequence its pictures still fall on the frames its clips
// are laid on (frame n at n / 29.97 s): after a gap of 250 frames (where a
// 29.97 fps frame start first falls half a tick short of the next tick),
// 3,000, 10,000 or 100,000, the frame on a cut is the incoming clip's first picture
// and the two after it its second and third, in the export's frames and in
// the viewer after a seek to each, which lands on that very frame; the frame
// before is the outgoing clip's last.
TEST_F(ViewerMatch, FarIntoAnNtscSequenceTheFramesFromACutAreTheIncomingClipsFirstOnes) {
    struct Case {
        double fps;
        const char* rate;
    };
    const auto greyOfLuma = [](int luma) { return static_cast<int>(std::lround((luma - 16) * 255.0 / 219)); };
    for (const Case c : {Case{29.97, "30000/1001"}, Case{23.976, "24000/1001"}, Case{59.94, "60000/1001"}}) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = 64;
        media->project.height = 36;
        media->project.fps = c.fps;
        auto a = media->open(rampMovie(QString("far-out-%1.mov").arg(c.fps), c.rate, 1, 40));
        auto b = media->open(rampMovie(QString("far-in-%1.mov").arg(c.fps), c.rate, 1, 130));
        const Uuid v1 = media->project.videoTracks.get()[0].id;
        for (const long long cut : {250LL, 3000LL, 10000LL, 100000LL}) {
            media->project.clips = std::vector<Clip>{
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = static_cast<double>(cut - 3) / c.fps,
                     .duration = 3 / c.fps},
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = static_cast<double>(cut) / c.fps,
                     .duration = 0.5}};
            load();
            ASSERT_TRUE(pictures);
            for (int j = -1; j <= 2; ++j) {
                const long long k = cut + j;
                // The outgoing clip's third picture, then the incoming one's 0, 1, 2.
                const int expected = j < 0 ? greyOfLuma(40 + 3 * 2) : greyOfLuma(130 + 3 * j);
                const int inExport = exportedGrey(pictures->frameTime(k));
                EXPECT_NEAR(inExport, expected, 1) << c.fps << " fps, export's frame " << k << " (cut at " << cut << ")";
                const double t = static_cast<double>(k) / c.fps;
                EXPECT_EQ(shownAfterSeek(t), inExport) << c.fps << " fps, viewer at frame " << k << " (cut at " << cut << ")";
                EXPECT_NEAR(engine->shownTime(), t, 1e-6) << c.fps << " fps, the seek to frame " << k << " shows another frame";
            }
        }
    }
}

// A sequence at a rate that is neither whole nor NTSC (12.5 fps, as a
// project file may hold it) keeps to its own frames: its pictures come every
// 1 / 12.5 s, and frame k of a source at the same rate is what the viewer
// shows at frame k and the export writes as its picture k. Its pictures
// used to come at 12.99 fps, so the viewer showed the frame before at some
// frames and the export was a file of another rate.
TEST_F(ViewerMatch, AtARateNeitherWholeNorNtscEveryFrameShowsItsOwnSourceFrame) {
    struct Case {
        double fps;
        const char* rate;
    };
    const auto greyOfLuma = [](int luma) { return static_cast<int>(std::lround((luma - 16) * 255.0 / 219)); };
    for (const Case c : {Case{12.5, "25/2"}, Case{7.5, "15/2"}, Case{47.5, "95/2"}}) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = 64;
        media->project.height = 36;
        media->project.fps = c.fps;
        auto a = media->open(rampMovie(QString("odd-rate-%1.mov").arg(c.fps), c.rate, 2));
        const Uuid v1 = media->project.videoTracks.get()[0].id;
        const int frames = std::min(40, static_cast<int>(std::floor(1.6 * c.fps)));
        media->project.clips = std::vector<Clip>{
            Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = frames / c.fps}};
        load();
        ASSERT_TRUE(pictures);
        EXPECT_NEAR(pictures->frameSeconds(), 1 / c.fps, 1e-9) << c.fps << " fps";
        EXPECT_NEAR(pictures->frameDuration.seconds(), 1 / c.fps, 1e-9) << c.fps << " fps: the file's stamps";
        for (int k = 0; k < frames; ++k) {
            const double t = k / c.fps;
            EXPECT_NEAR(pictures->frameTime(k), t, 1e-9) << c.fps << " fps, export's picture " << k;
            EXPECT_NEAR(exportedGrey(pictures->frameTime(k)), greyOfLuma(16 + 3 * k), 1) << c.fps << " fps, export's picture " << k;
            EXPECT_NEAR(shownAfterSeek(t), greyOfLuma(16 + 3 * k), 1) << c.fps << " fps, viewer at frame " << k;
        }
    }
}

}  // namespace
}  // namespace qf
