#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <QEventLoop>
#include <QImage>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "composition_fixture.h"
#include "compositor_fixture.h"
#include "editor/saved_document.h"
#include "media/media_work.h"
#include "platform/av/video_reader.h"
#include "platform/image/operations.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/timeline_renderer.h"
#include "render/compositor/timeline_stills.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::MediaFixtures;

// H.264 64×36 at 30 fps, 3 s of one flat colour.
QString flatMovie(const char* colour) {
    return MediaFixtures::shared().make(QString("flat-%1.mp4").arg(colour),
                                        {"-f", "lavfi", "-i", QString("color=c=%1:s=64x36:r=30:d=3").arg(colour), "-c:v",
                                         "libx264", "-g", "15", "-pix_fmt", "yuv420p"});
}

// Red on V1 from 0 to 2 s, then blue from 2 to 4 s (its source from 1 s), so
// either may reach into the other for a transition.
struct RedThenBlue {
    test::OpenedMedia media;
    Clip red, blue;

    explicit RedThenBlue(std::optional<Transition> transition = std::nullopt) {
        media.project.width = 64;
        media.project.height = 36;
        media.project.fps = 30;
        const MediaAsset r = media.open(flatMovie("red"));
        const MediaAsset b = media.open(flatMovie("blue"));
        const Uuid v1 = media.project.videoTracks.get()[0].id;
        red = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = r.id, .start = 0, .duration = 2, .sourceStart = 0};
        blue = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 2, .duration = 2, .sourceStart = 1};
        blue.transitionIn = transition;
        media.project.clips = std::vector<Clip>{red, blue};
    }
    std::unique_ptr<TimelineRenderer> renderer() {
        auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
        EXPECT_TRUE(built);
        return built ? std::make_unique<TimelineRenderer>(std::move(*built)) : nullptr;
    }
};

std::array<int, 4> centre(const std::optional<ComposedFrame>& f) {
    EXPECT_TRUE(f);
    if (!f) return {};
    return test::pixel(f->frame, f->frame.width() / 2, f->frame.height() / 2);
}

TEST(RenderedMedia, ACutShowsTheIncomingFrameAtTheCut) {
    RedThenBlue edit;
    auto renderer = edit.renderer();
    ASSERT_TRUE(renderer);
    const auto before = centre(renderer->frame(2 - 1.0 / 30));
    EXPECT_GT(before[0], 230);
    EXPECT_LT(before[2], 25);
    const auto at = centre(renderer->frame(2));
    EXPECT_LT(at[0], 25);
    EXPECT_GT(at[2], 230);
    // Backwards again, as a scrub would.
    EXPECT_GT(centre(renderer->frame(1))[0], 230);
}

TEST(RenderedMedia, ADissolveMixesBothLayersHalfwayThrough) {
    RedThenBlue edit(Transition{TransitionKind::dissolve, 1.0});
    auto renderer = edit.renderer();
    ASSERT_TRUE(renderer);
    const auto plan = edit.media.project.transitionPlan(edit.blue, edit.red, std::nullopt);
    ASSERT_TRUE(plan.reveal);
    const double middle = (plan.reveal->start + plan.reveal->end) / 2;
    const auto mixed = centre(renderer->frame(middle));
    EXPECT_NEAR(mixed[0], 127, 30) << "red at " << middle;
    EXPECT_NEAR(mixed[2], 127, 30) << "blue at " << middle;
    EXPECT_EQ(mixed[3], 255);
    // Outside the dissolve each clip shows alone.
    EXPECT_GT(centre(renderer->frame(plan.reveal->start - 0.2))[0], 230);
    EXPECT_GT(centre(renderer->frame(plan.reveal->end + 0.2))[2], 230);
}

// Three frames a step apart asked for at once, across the cut: a renderer
// that reads ahead makes the third before it is asked for, one told not to
// makes only what is asked. Each is answered with its own frame either way.
TEST(RenderedMedia, FramesAskedAtOnceComeBackRightWithOrWithoutReadingAhead) {
    for (const bool readsAhead : {true, false}) {
        SCOPED_TRACE(readsAhead ? "reading ahead" : "not reading ahead");
        RedThenBlue edit;
        auto renderer = edit.renderer();
        ASSERT_TRUE(renderer);
        renderer->setReadsAhead(readsAhead);
        std::vector<std::future<std::optional<ComposedFrame>>> asked;
        for (int k = 0; k < 3; ++k) {
            auto answer = std::make_shared<std::promise<std::optional<ComposedFrame>>>();
            asked.push_back(answer->get_future());
            renderer->request((58 + k) / 30.0, [answer](std::optional<ComposedFrame> f) { answer->set_value(std::move(f)); });
        }
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(asked[k].wait_for(std::chrono::seconds(30)), std::future_status::ready) << "frame " << k;
            const auto colour = centre(asked[k].get());
            if (k < 2) {
                EXPECT_GT(colour[0], 230) << "frame " << k;
            } else {
                EXPECT_GT(colour[2], 230) << "frame " << k;
            }
        }
        if (readsAhead) {
            EXPECT_GE(renderer->readAheadUsed(), 1);
        } else {
            EXPECT_EQ(renderer->readAheadUsed(), 0);
        }
    }
}

// H.264 64×36, 3 s, lossless: frame k is a flat grey of video level
// 16 + 7 × (k mod 30), so a frame's picture says which one it is.
QString countingMovie(int fps) {
    return MediaFixtures::shared().make(QString("counting-grey-%1.mp4").arg(fps),
                                        {"-f", "lavfi", "-i", QString("color=c=black:s=64x36:r=%1:d=3").arg(fps), "-vf",
                                         "geq=lum='16+7*mod(N,30)':cb=128:cr=128", "-c:v", "libx264", "-qp", "0", "-g", "15",
                                         "-pix_fmt", "yuv420p"});
}

// A held frame is still for the whole hold, and it is the frame the clip
// showed at the held moment, wherever in that frame the moment falls, and
// however short the source's frames are.
TEST(RenderedMedia, AFreezeFrameHoldsOneFrameFromStartToEnd) {
    struct Case {
        int fps;
        double sourceStart;
    };
    const Case cases[] = {{30, 1.0}, {30, 1.02}, {30, 1.1259623588398426}, {30, 1.499}, {120, 1.0}, {120, 1.004}, {120, 1.2371}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps from " << c.sourceStart);
        test::OpenedMedia media;
        media.project.width = 64;
        media.project.height = 36;
        media.project.fps = 30;
        const MediaAsset movie = media.open(countingMovie(c.fps));
        const Uuid v1 = media.project.videoTracks.get()[0].id;
        Clip held{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 2, .sourceStart = c.sourceStart};
        held.freeze = true;
        media.project.clips = std::vector<Clip>{held};
        auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
        ASSERT_TRUE(built);
        TimelineRenderer renderer(std::move(*built));
        const int frame = static_cast<int>(std::floor(c.sourceStart * c.fps + 1e-6)) % 30;
        const double level = 7.0 * frame * 255 / 219;  // the grey in full-range RGB
        for (const double t : {0.0, 0.5, 1.0, 1.5, 1.9}) {
            const auto grey = centre(renderer.frame(t));
            EXPECT_NEAR(grey[1], level, 4) << "at " << t;
        }
    }
}

// Whether two 8-bit output frames hold the same pixels.
bool samePixels(const image::Frame& a, const image::Frame& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) != 0) return false;
    return true;
}

TEST(RenderedMedia, ThePipelineMakesEveryFrameOfACutAndADissolveAsSingleRequestsDoInTheOrderAsked) {
    // As playback shapes it, and as an export does: each frame on one
    // thread, the sources on two decoder threads.
    const FramePipeline::Shape shapes[] = {{4, 2}, {.capacity = 4, .width = 2, .spreadRows = false, .decoderThreads = 2}};
    for (const auto& shape : shapes)
    for (const auto& transition : {std::optional<Transition>{}, std::optional<Transition>{Transition{TransitionKind::dissolve, 1.0}}}) {
        RedThenBlue edit(transition);
        auto renderer = edit.renderer();
        ASSERT_TRUE(renderer);
        const auto& built = renderer->built();
        FramePipeline pipeline(built.composition, built.videoComposition, nullptr, shape);
        constexpr int kFrames = 120;
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::pair<int, std::optional<ComposedFrame>>> answers;
        int asked = 0;
        // Kept full, as a player or an export keeps it.
        while (asked < kFrames) {
            const int n = asked;
            if (pipeline.request(n / 30.0, [&, n](std::optional<ComposedFrame> f) {
                    std::lock_guard hold(lock);
                    answers.emplace_back(n, std::move(f));
                    changed.notify_all();
                })) {
                ++asked;
                continue;
            }
            // Full: room comes with the oldest answer (just after it returns).
            std::unique_lock hold(lock);
            if (!changed.wait_for(hold, std::chrono::seconds(30), [&] { return answers.size() + pipeline.capacity() > std::size_t(asked); }))
                FAIL() << "no answer came";
            hold.unlock();
            std::this_thread::yield();
        }
        pipeline.drain();
        ASSERT_EQ(answers.size(), std::size_t{kFrames});
        for (int n = 0; n < kFrames; ++n) {
            ASSERT_EQ(answers[n].first, n);
            ASSERT_TRUE(answers[n].second) << n;
            const auto single = renderer->frame(n / 30.0);
            ASSERT_TRUE(single);
            EXPECT_TRUE(samePixels(answers[n].second->frame, single->frame)) << "frame " << n;
            EXPECT_EQ(answers[n].second->color, single->color);
        }
    }
}

// A 3840×2160 test pattern (sharp edges, fine lines, text), 1 s at 30 fps.
QString pattern4k() {
    return MediaFixtures::shared().make("pattern-3840x2160.mp4",
                                        {"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=1", "-c:v", "libx264",
                                         "-preset", "ultrafast", "-crf", "16", "-g", "30", "-pix_fmt", "yuv420p"});
}

// How far two 8-bit frames of one size are apart inside `area` (canvas
// pixels, y up): the mean difference of their colour channels, and the share
// of pixels off by more than 48 in one.
struct Difference {
    double mean = 0;
    double farShare = 0;
};
Difference difference(const image::Frame& a, const image::Frame& b, const image::IntRect& area) {
    Difference d;
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    if (a.width() != b.width() || a.height() != b.height() || area.empty()) return {255, 1};
    double sum = 0;
    long far = 0;
    for (int y = a.height() - area.top(); y < a.height() - area.y; ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        for (int x = area.x; x < area.right(); ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(p[4 * x + c]) - int(q[4 * x + c]));
                sum += diff;
                most = std::max(most, diff);
            }
            if (most > 48) ++far;
        }
    }
    const double pixels = double(area.w) * area.h;
    d.mean = sum / (3 * pixels);
    d.farShare = far / pixels;
    return d;
}

TEST(RenderedMedia, AScaledFourKLayerDrawsTheSamePictureAsAFullSizeReadWarpedIntoPlace) {
    // The picture as it was drawn from a source read at full size: fitted
    // into the canvas by a bilinear warp, then moved by the clip's transform
    // by a second one, over black.
    const QString path = pattern4k();
    ASSERT_FALSE(path.isEmpty());
    constexpr int W = 1920, H = 1080;
    constexpr double kTime = 0.5;
    auto file = av::MediaFile::open(path.toStdString());
    ASSERT_TRUE(file);
    const int track = file->firstTrack(av::MediaType::video)->index;
    auto reader = av::VideoReader::open(file, track, av::TimeRange::toEnd(kTime), {});
    ASSERT_TRUE(reader);
    const av::FramePtr full = reader->next();
    ASSERT_TRUE(full);
    ASSERT_EQ(full->width(), 3840);

    struct Case {
        const char* what;
        std::optional<ClipTransform> transform;
    } cases[] = {
        {"fitted", std::nullopt},
        {"picture in picture", ClipTransform{.scale = 0.45, .x = 0.22, .y = -0.2}},
        {"zoomed in past the canvas", ClipTransform{.scale = 1.6, .x = -0.1, .y = 0.05}},
        {"a small corner picture", ClipTransform{.scale = 0.2, .x = -0.37, .y = 0.37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const image::IntRect canvas{0, 0, W, H};
        image::Picture source{full->picture(), 0, 0};
        const double k = std::min(double(W) / 3840, double(H) / 2160);
        image::Picture expected = image::transformed(
            source, image::Affine::scale(k, k).then(image::Affine::translation((W - k * 3840) / 2, (H - k * 2160) / 2)),
            canvas);
        if (c.transform) {
            const double s = c.transform->scale;
            expected = image::transformed(expected,
                                          image::Affine::translation(-W / 2.0, -H / 2.0)
                                              .then(image::Affine::scale(s, s))
                                              .then(image::Affine::translation(W / 2.0 + W * c.transform->x,
                                                                               H / 2.0 - H * c.transform->y)),
                                          canvas);
        }
        image::Picture reference = image::solid(canvas, {0, 0, 0, 1}, image::PixelFormat::bgra8);
        image::drawOver(reference, expected);

        test::OpenedMedia media;
        media.project.width = 3840;
        media.project.height = 2160;
        media.project.fps = 30;
        const MediaAsset asset = media.open(path);
        Clip clip{.trackID = media.project.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = asset.id,
                  .start = 0, .duration = 1};
        clip.transform = c.transform;
        media.project.clips = std::vector<Clip>{clip};
        auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(W, H), true, false, std::nullopt,
                                               false, false);
        ASSERT_TRUE(built);
        TimelineRenderer renderer(std::move(*built));
        const auto drawn = renderer.frame(kTime);
        ASSERT_TRUE(drawn);

        // Where the layer lies, and a few pixels around it.
        const image::IntRect area = image::IntRect{expected.x - 4, expected.y - 4, expected.frame.width() + 8,
                                                   expected.frame.height() + 8}
                                        .intersected(canvas);
        // Compared as the eye sees them: the finest detail (the aliasing of a
        // strong shrink, which a read at the drawn size has less of) blurred
        // away in both.
        const auto seen = [](const image::Frame& f) {
            return image::gaussianBlur(image::Picture{f, 0, 0}, 1.5, image::Edge::clamp).frame;
        };
        const image::Frame drawnSeen = seen(drawn->frame);
        const Difference d = difference(drawnSeen, seen(reference.frame), area);
        std::printf("%s: mean difference %.2f, %.3f%% of pixels far off\n", c.what, d.mean, 100 * d.farShare);
        EXPECT_LT(d.mean, 2.0);
        EXPECT_LT(d.farShare, 0.01);
        // The measure sees a picture two pixels out of place.
        image::Picture misplaced = image::solid(canvas, {0, 0, 0, 1}, image::PixelFormat::bgra8);
        image::drawOver(misplaced, image::translated(expected, 2, 0));
        const Difference moved = difference(drawnSeen, seen(misplaced.frame), area);
        EXPECT_GT(moved.mean, 2.0 * std::max(d.mean, 0.5));
    }
}

TEST(FramePipelineShape, FramesInFlightFollowTheCoresAndStayWithinTheMemoryBudget) {
    constexpr std::size_t kMB = std::size_t{1} << 20;
    struct Case {
        std::size_t frameBytes;
        int cores;
        int capacity, width;
    };
    const Case cases[] = {
        {8 * kMB, 1, 4, 1},     // one core: one composing, the decoder and receiver beside it
        {8 * kMB, 8, 6, 2},     // 1080p on eight cores
        {8 * kMB, 32, 8, 3},    // composing at once stops at three
        {74 * kMB, 8, 6, 2},    // 2160p sources at the 1920 preview: still within the budget
        {300 * kMB, 8, 2, 1},   // huge frames: the budget holds two at most, never fewer
        {0, 4, 4, 1},
    };
    for (const Case& c : cases) {
        const auto shape = FramePipeline::shapeFor(c.frameBytes, c.cores, FramePipeline::kBudgetBytes);
        EXPECT_EQ(shape.capacity, c.capacity) << c.frameBytes << " bytes, " << c.cores << " cores";
        EXPECT_EQ(shape.width, c.width) << c.frameBytes << " bytes, " << c.cores << " cores";
        EXPECT_LT(shape.width, shape.capacity);
        if (shape.capacity > 2) {
            EXPECT_LE(shape.capacity * c.frameBytes, FramePipeline::kBudgetBytes);
        }
    }
}

// 64×36, 1 s at 30 fps: the left half opaque white, the right half white
// at alpha 0, made as RGBA and encoded with `encoder` (the output's
// extension last).
QString halfClear(const QString& name, QStringList encoder) {
    QStringList arguments{"-f", "lavfi", "-i",
                          "color=c=white:s=64x36:r=30:d=1,format=rgba,"
                          "geq=r='255':g='255':b='255':a='if(lt(X,32),255,0)'"};
    return MediaFixtures::shared().make(name, arguments + encoder);
}

// Movies and stills with see-through areas on V2 over a blue clip on V1 of a
// 16:9 sequence, through the renderer an export draws with: where the upper
// picture is clear the blue beneath shows, where it is opaque the upper one
// does. An opaque movie of the same shape still covers the blue. The clear
// half of each holds white (green in the palette), which a picture not
// premultiplied would add to the blue.
TEST(RenderedMedia, SeeThroughAreasOfAnUpperClipShowTheTrackBeneath) {
    const QStringList palette{"-filter_complex",
                              "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"};
    struct Case {
        const char* what;
        QString path;
        ClipKind kind = ClipKind::video;
        bool reversed = false;
        bool clear = true;  // the right half is see-through
    } cases[] = {
        {"ProRes 4444 with alpha", halfClear("clear-prores4444.mov", {"-c:v", "prores_ks", "-profile:v", "4444",
                                                                      "-pix_fmt", "yuva444p10le"})},
        {"QuickTime Animation with alpha", halfClear("clear-qtrle.mov", {"-c:v", "qtrle", "-pix_fmt", "argb"})},
        {"PNG movie with alpha", halfClear("clear-png.mov", {"-c:v", "png", "-pix_fmt", "rgba"})},
        {"PNG movie with a palette holding a clear colour", halfClear("clear-pal8.mov", palette + QStringList{"-c:v", "png"})},
        {"FFV1 with alpha", halfClear("clear-ffv1.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuva420p"})},
        {"ProRes 4444 with alpha played backwards",
         halfClear("clear-prores4444.mov", {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"}),
         ClipKind::video, true},
        {"ProRes 4444 with alpha tagged HLG (read by our own decoder)",
         halfClear("clear-prores4444-hlg.mov", {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
                                                "-color_primaries", "bt2020", "-color_trc", "arib-std-b67",
                                                "-colorspace", "bt2020nc"})},
        {"PNG still with a clear area", halfClear("clear-still.png", {"-frames:v", "1"}), ClipKind::image},
        {"opaque H.264 movie", halfClear("opaque.mp4", MediaFixtures::h264Video()), ClipKind::video, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.path.isEmpty());
        test::OpenedMedia media;
        media.project.width = 64;
        media.project.height = 36;
        media.project.fps = 30;
        const MediaAsset blue = media.open(flatMovie("blue"));
        MediaAsset upper;
        if (c.kind == ClipKind::image) {
            upper = MediaAsset{.path = c.path.toStdString(), .name = "still", .kind = MediaKind::image, .width = 64, .height = 36};
            media.store.stills_[upper.id] = frameOf(QImage(c.path));
            media.project.assets.push_back(upper);
        } else {
            upper = media.open(c.path);
        }
        const Uuid v1 = media.project.videoTracks.get()[0].id, v2 = media.project.videoTracks.get()[1].id;
        Clip beneath{.trackID = v1, .kind = ClipKind::video, .assetID = blue.id, .start = 0, .duration = 1};
        Clip over{.trackID = v2, .kind = c.kind, .assetID = upper.id, .start = 0, .duration = 1};
        if (c.reversed) over.reversed = true;
        media.project.clips = std::vector<Clip>{beneath, over};
        auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt,
                                               false, false);
        ASSERT_TRUE(built);
        ASSERT_EQ(built->scrubInstruction->layers.size(), 2u);
        const RenderLayer& layer = built->scrubInstruction->layers[1];
        EXPECT_EQ(layer.fillsCanvas, !c.clear);
        // Scrubbing draws from opaque stills: not for a see-through movie.
        EXPECT_EQ(layer.scrub.has_value(), !c.clear && c.kind == ClipKind::video);
        TimelineRenderer renderer(std::move(*built));
        const auto frame = renderer.frame(0.5);
        ASSERT_TRUE(frame);
        const auto opaque = test::pixel(frame->frame, 12, 18);
        EXPECT_GT(opaque[0], 200) << "opaque half: " << opaque[0] << " " << opaque[1] << " " << opaque[2];
        EXPECT_GT(opaque[1], 200);
        const auto seen = test::pixel(frame->frame, 52, 18);
        if (c.clear) {
            EXPECT_LT(seen[0], 40) << "clear half: " << seen[0] << " " << seen[1] << " " << seen[2];
            EXPECT_LT(seen[1], 40);
            EXPECT_GT(seen[2], 200);
        } else {
            EXPECT_GT(seen[0], 200) << "right half: " << seen[0] << " " << seen[1] << " " << seen[2];
            EXPECT_GT(seen[2], 200);
        }
        EXPECT_EQ(seen[3], 255);
    }
}

TEST(RenderedMedia, AnHdrSequenceWritesHlgTaggedFloatFrames) {
    test::OpenedMedia media;
    media.project.width = 64;
    media.project.height = 36;
    media.project.fps = 30;
    media.project.hdr = true;
    const MediaAsset hlg = media.open(MediaFixtures::shared().hevcHlg());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::video, .assetID = hlg.id, .start = 0, .duration = 1}};
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    TimelineRenderer renderer(std::move(*built));
    EXPECT_EQ(renderer.kind(), TimelineCompositor::Kind::hdr);
    const auto frame = renderer.frame(0.5);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->color, av::ColorTags::hlg2020());
    EXPECT_EQ(frame->frame.format(), image::PixelFormat::rgbaF32);
    const auto p = test::pixel(frame->frame, 32, 18);
    EXPECT_EQ(p[3], 255);
    EXPECT_GT(p[0] + p[1] + p[2], 0);

    // The same edit as an SDR sequence is tone-mapped and tagged Rec. 709.
    media.project.hdr = false;
    auto sdr = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(sdr);
    const auto toned = TimelineRenderer(std::move(*sdr)).frame(0.5);
    ASSERT_TRUE(toned);
    EXPECT_EQ(toned->color, av::ColorTags::rec709());
    EXPECT_EQ(toned->frame.format(), image::PixelFormat::bgra8);
}

TEST(RenderedMedia, StillsComeBackOnTheMainThread) {
    RedThenBlue edit;
    TimelineStills stills;
    const auto built = stills.build(edit.media.project, edit.media.inputs(), 64, 36);
    ASSERT_TRUE(built);
    EXPECT_DOUBLE_EQ(built->duration, 4);
    std::optional<QImage> picture;
    bool answered = false;
    built->frameAt(3, [&](std::optional<QImage> image) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        picture = std::move(image);
        answered = true;
    });
    QEventLoop loop;
    for (int waited = 0; !answered && waited < 60000; waited += 20) {
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(answered);
    ASSERT_TRUE(picture);
    EXPECT_GT(qBlue(picture->pixel(32, 18)), 230);
    EXPECT_LT(qRed(picture->pixel(32, 18)), 25);
}

TEST(RenderFrameCommand, WritesOneFrameOfAProjectFileAsPng) {
    RedThenBlue edit;
    test::TempDir dir;
    const QString project = dir.file("edit.json");
    test::writeFile(project, SavedDocument{SavedDocument::kVersion, edit.media.project}.encodePretty());
    struct Case {
        QStringList arguments;
        int exitCode;
        std::optional<QRgb> colour;
    } cases[] = {
        {{project, "2.5", dir.file("blue.png")}, 0, qRgb(0, 0, 255)},
        {{project, "0.5", dir.file("red.png")}, 0, qRgb(255, 0, 0)},
        {{project, "soon", dir.file("x.png")}, 2, std::nullopt},
        {{project}, 2, std::nullopt},
        {{dir.file("missing.json"), "1", dir.file("y.png")}, 1, std::nullopt},
        {{project, "9", dir.file("z.png")}, 1, std::nullopt},  // past the end
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(QF_APP_EXECUTABLE, QStringList{"--render-frame"} + c.arguments);
        ASSERT_TRUE(process.waitForFinished(120000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString() << "\n"
                                                  << process.readAllStandardError().toStdString();
        if (!c.colour) continue;
        const QImage png(c.arguments.last());
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(64, 36));
        const QRgb got = png.pixel(32, 18);
        EXPECT_NEAR(qRed(got), qRed(*c.colour), 25);
        EXPECT_NEAR(qBlue(got), qBlue(*c.colour), 25);
    }
}

}  // namespace
}  // namespace qf
