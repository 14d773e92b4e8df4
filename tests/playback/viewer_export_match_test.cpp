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
#include "platform/core/app_paths.h"
#include "playback/playback_engine.h"
#include "playback/scrub_frame_cache.h"
#include "support/temp_dir.h"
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
    // Media opened afresh, in a project of this size and rate, for the next case of a table.
    void freshCase(int width, int height, double fps) {
        TearDown();
        media = std::make_unique<test::OpenedMedia>();
        media->project.width = width;
        media->project.height = height;
        media->project.fps = fps;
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
        auto built = CompositionBuilder::build(media->project, media->inputs(),
                                               QSizeF(media->project.width, media->project.height), true, false,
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
    // Seeks while paused and returns the picture shown once the seek landed.
    av::FramePtr pictureAfterSeek(double t) {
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
        return shown ? shown : engine->lastFrame();
    }
    // Seeks while paused and returns the grey shown once the seek landed.
    int shownAfterSeek(double t) {
        const av::FramePtr shown = pictureAfterSeek(t);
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
        freshCase(64, 36, c.fps);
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
        freshCase(64, 36, fps);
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
        freshCase(64, 36, c.fps);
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
        freshCase(64, 36, c.fps);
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
        freshCase(64, 36, c.fps);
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

// A movie whose quarters are red, orange, blue and yellow (top left, top
// right, bottom left, bottom right), crossed by a white bar that moves two
// pixels a frame, so a picture shows where each part of the source landed
// and which frame it is.
QString quarteredMovie(const QString& name, const QString& size) {
    const QString bar = "lt(abs(X-2*N-2)\\,2)";
    const QString quarters =
        QString("nullsrc=s=%1:r=30:d=2,format=rgb24,geq="
                "r='if(%2\\,255\\,if(lt(Y\\,H/2)\\,255\\,if(lt(X\\,W/2)\\,0\\,255)))':"
                "g='if(%2\\,255\\,if(lt(Y\\,H/2)\\,if(lt(X\\,W/2)\\,0\\,160)\\,if(lt(X\\,W/2)\\,0\\,255)))':"
                "b='if(%2\\,255\\,if(lt(Y\\,H/2)\\,0\\,if(lt(X\\,W/2)\\,255\\,0)))'")
            .arg(size, bar);
    return MediaFixtures::shared().make(name, {"-f", "lavfi", "-i", quarters, "-c:v", "libx264", "-qp", "0", "-g", "15",
                                               "-pix_fmt", "yuv420p"});
}

// How far two pictures of one size part: the share of pixels where a
// component differs by more than a quarter (more than two ways of resizing
// or a JPEG's blocks part by; a picture out of place or missing parts by
// all of it).
double partedShare(const av::VideoFrame& a, const av::VideoFrame& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 1;
    int parted = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(av::componentAt(a, x, y, c) - av::componentAt(b, x, y, c)) > 0.25) {
                    ++parted;
                    break;
                }
    return static_cast<double>(parted) / (a.width() * a.height());
}

// The paused viewer shows a clip's framing and masks as the export draws
// them: moved and scaled, turned, zooming and panning (mid-move and after),
// cut by a soft, rounded, turned mask or one that keeps the outside, and
// with its colour changed only inside a mask.
TEST_F(ViewerMatch, PausedTheViewerShowsTransformsMovesAndMasksAsTheExportDrawsThem) {
    struct Case {
        const char* name;
        const char* size;  // of the source
        std::optional<ClipTransform> transform;
        std::optional<ClipMask> mask;
        bool greyed = false;  // its saturation taken out
    };
    const ZoomMove zoomIn{.mode = ZoomMove::Mode::zoomIn, .p1 = 0.2, .p2 = 1.2, .p3 = 2, .p4 = 2, .smooth = true};
    const AxisMove pan{.mode = ZoomMove::Mode::inOut, .from = -0.3, .p1 = 0, .p2 = 0.9, .p3 = 1, .p4 = 1.8, .smooth = false};
    const std::vector<Case> cases{
        {"moved and halved", "128x72", ClipTransform{.scale = 0.5, .x = 0.25, .y = 0.25}, std::nullopt},
        {"turned right and shrunk", "128x72", ClipTransform{.scale = 0.8, .x = -0.1, .quarterTurns = 1}, std::nullopt},
        {"turned over, a 4:3 source", "96x72", ClipTransform{.quarterTurns = 2}, std::nullopt},
        {"zooming in towards an offset", "128x72", ClipTransform{.scale = 2, .x = 0.3, .y = -0.2, .zoom = zoomIn},
         std::nullopt},
        {"panning out and back", "96x72", ClipTransform{.x = 0.3, .xMove = pan}, std::nullopt},
        {"soft rounded turned mask", "128x72", std::nullopt,
         ClipMask{.x = 0.35, .y = 0.4, .width = 0.5, .height = 0.45, .rotation = 30, .feather = 60, .corners = 50}},
        {"mask keeping the outside, moved with the picture", "128x72", ClipTransform{.scale = 0.7, .x = -0.1, .y = 0.1},
         ClipMask{.x = 0.6, .y = 0.5, .width = 0.3, .height = 0.5, .keepOutside = true}},
        {"mask on a zooming picture", "128x72", ClipTransform{.scale = 1.6, .zoom = zoomIn},
         ClipMask{.x = 0.5, .y = 0.5, .width = 0.5, .height = 0.5, .corners = 100}},
        {"colour taken out inside a mask only", "128x72", std::nullopt,
         ClipMask{.x = 0.3, .y = 0.5, .width = 0.4, .height = 0.8, .colorOnly = true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase(128, 72, 30);
        auto a = media->open(quarteredMovie(QString("quarters-%1.mp4").arg(c.size), c.size));
        Clip clip{.trackID = media->project.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id,
                  .start = 0, .duration = 1.9};
        clip.transform = c.transform;
        clip.mask = c.mask;
        if (c.greyed) clip.hueSaturation = HueSaturation{.shifts = {{HueSaturation::Range::master, {.saturation = -100}}}};
        media->project.clips = std::vector<Clip>{clip};
        load();
        for (const int k : {3, 15, 21, 33, 50}) {
            const double t = k / 30.0;
            const auto shown = pictureAfterSeek(t);
            const auto written = exported->frame(t);
            ASSERT_TRUE(shown && written) << "frame " << k;
            const av::VideoFrame writtenFrame(written->frame);
            EXPECT_LT(partedShare(*shown, writtenFrame), 0.01)
                << "frame " << k << ": the viewer's picture is not the export's";
        }
    }
}

// Scrubbing and skimming show the scrub cache's stills, which are kept as
// the file codes them: a clip turned in the inspector, or a phone movie
// whose file says it is upright when turned, is drawn turned from them as
// the export draws it, not lying on its side until the player lands.
TEST_F(ViewerMatch, ScrubFramesOfATurnedClipAreTurnedAsTheExportTurnsIt) {
    struct Case {
        const char* name;
        bool phone;  // the movie with a track matrix of a quarter turn
        int quarterTurns;
        double scale;
        bool backwards = false;
    };
    const std::vector<Case> cases{
        {"turned right", false, 1, 1},
        {"turned over and shrunk", false, 2, 0.7},
        {"turned left", false, 3, 1},
        {"turned right, played backwards", false, 1, 1, true},
        {"a phone movie", true, 0, 1},
        {"a phone movie turned back", true, 3, 1},
        {"a phone movie played backwards", true, 0, 1, true},
    };
    test::TempDir data;
    setAppDataDirForTesting(data.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase(128, 72, 30);
        const QString upright = quarteredMovie("quarters-128x72.mp4", "128x72");
        // A track matrix of a quarter turn clockwise, as a phone held upright writes.
        const QString path = c.phone ? MediaFixtures::shared().make("quarters-phone.mp4", {"-i", upright, "-c", "copy",
                                                                                          "-metadata:s:v:0", "rotate=270"})
                                     : upright;
        auto a = media->open(path);
        Clip clip{.trackID = media->project.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id,
                  .start = 0, .duration = 0.9};
        if (c.quarterTurns || c.scale != 1)
            clip.transform = ClipTransform{.scale = c.scale,
                                           .quarterTurns = c.quarterTurns ? std::optional(c.quarterTurns) : std::nullopt};
        media->project.clips = std::vector<Clip>{clip};
        if (c.backwards) reverseClips(media->project, {clip.id}, true);
        load();
        ScrubFrameCache cache;
        bool built = false;
        cache.onBuilt = [&](const Uuid& id, bool) { built = built || id == a.id; };
        cache.make(a.id, a.path, a.duration);
        ASSERT_TRUE(test::waitFor([&] { QCoreApplication::processEvents(); return built; }, 60));
        ASSERT_TRUE(cache.frames().contains(a.id));
        for (const int k : {5, 15}) {  // frames the cache holds (it keeps twelve a second)
            const double t = k / 30.0;
            ASSERT_TRUE(engine->showScrubFrame(t, cache)) << "frame " << k;
            av::FramePtr shown;
            ASSERT_TRUE(test::waitFor(
                [&] {
                    QCoreApplication::processEvents();
                    if (auto f = engine->pullFrame()) shown = f;
                    return shown != nullptr;
                },
                10));
            const auto written = exported->frame(t);
            ASSERT_TRUE(written);
            const av::VideoFrame writtenFrame(written->frame);
            // A still is a JPEG and may be the cache's neighbour of the frame
            // (the bar a few pixels off); a picture lying on its side or
            // upside down parts by half of it or more.
            EXPECT_LT(partedShare(*shown, writtenFrame), 0.08)
                << "frame " << k << ": the scrub frame is not the export's picture";
            engine->endScrubFrames();
        }
    }
    setAppDataDirForTesting({});
}

}  // namespace
}  // namespace qf
