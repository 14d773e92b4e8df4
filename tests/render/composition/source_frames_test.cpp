#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstring>
#include <thread>

#include "composition_fixture.h"
#include "render/composition/composition_builder.h"
#include "render/composition/source_frames.h"

namespace qf {
namespace {

using test::MediaFixtures;

int frameIndex(const av::FramePtr& f) {
    EXPECT_TRUE(f);
    if (!f) return -1;
    return MediaFixtures::frameOfGrey(av::componentAt(*f, f->width() / 2, f->height() / 2, 1) * 255);
}

TEST(SourceFrames, TrackFramesFollowTheCompositionForwardsAndBack) {
    test::OpenedMedia media;
    const MediaAsset clipMedia = media.open(MediaFixtures::shared().h264());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 1,
                                       .duration = 1, .sourceStart = 0.5});
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    const auto& layer = built->scrubInstruction->layers.at(0);
    ASSERT_TRUE(layer.trackID());

    SourceFrames frames(built->composition);
    struct Step {
        double time;
        int frame;
    } steps[] = {{1.25, 22}, {1.26, 22}, {1.5, 30}, {1.9, 42}, {1.1, 18}, {1.0, 15}};
    for (const auto& s : steps) EXPECT_EQ(frameIndex(frames.frame(layer, s.time)), s.frame) << s.time;
    EXPECT_FALSE(frames.trackFrame(*layer.trackID(), 0.5));  // before the clip
    EXPECT_FALSE(frames.trackFrame(99, 1.5));
}

// A decode size shrinks the frames in the decoder; the reader is made anew
// when the size asked for changes, and the frames stay the ones on screen.
TEST(SourceFrames, FramesComeAtTheDecodeSizeAskedFor) {
    test::OpenedMedia media;
    const MediaAsset clipMedia = media.open(MediaFixtures::shared().h264());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 0,
                                       .duration = 2});
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    const auto& layer = built->scrubInstruction->layers.at(0);

    SourceFrames frames(built->composition);
    const av::FramePtr natural = frames.frame(layer, 0.5);
    ASSERT_TRUE(natural);
    QSize asked;
    const SourceFrames::DecodeSize half = [&](QSize n) {
        asked = n;
        return QSize(n.width() / 2, n.height() / 2);
    };
    const av::FramePtr shrunk = frames.frame(layer, 1.0, half);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(asked, QSize(natural->width(), natural->height()));
    EXPECT_EQ(shrunk->width(), natural->width() / 2);
    EXPECT_EQ(shrunk->height(), natural->height() / 2);
    EXPECT_EQ(frameIndex(shrunk), 30);
    EXPECT_EQ(frameIndex(frames.frame(layer, 1.2, half)), 36);
    // A size that would enlarge is not taken.
    const av::FramePtr back = frames.frame(layer, 1.5, [](QSize n) { return n * 2; });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), natural->width());
    EXPECT_EQ(frameIndex(back), 45);
}

// Across a cut the stream cannot read on into (the second clip shows an
// earlier part of the file), the next reader is opened on a worker before
// the cut and taken over there; the frames are those a fresh reader gives.
TEST(SourceFrames, TheReaderAfterACutIsOpenedAheadAndTakenOver) {
    test::OpenedMedia media;
    const MediaAsset clipMedia = media.open(MediaFixtures::shared().h264());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 0,
                                       .duration = 1.5, .sourceStart = 0.5});
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 1.5,
                                       .duration = 1, .sourceStart = 0});
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    // The layer of the clip on screen: the two clips read alternate tracks.
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_NE(layers[0].trackID(), layers[1].trackID());
    const auto layerAt = [&](double t) -> const RenderLayer& { return t < layers[0].end ? layers[0] : layers[1]; };
    const auto show = [&](SourceFrames& frames, double t) { return frameIndex(frames.frame(layerAt(t), t)); };
    const auto fresh = [&](double t) {
        SourceFrames once(built->composition);
        return show(once, t);
    };
    SourceFrames frames(built->composition);
    for (double t : {0.0, 0.3}) EXPECT_EQ(show(frames, t), fresh(t)) << t;
    EXPECT_EQ(frames.stats().openedAhead, 0);  // the cut is still far off
    EXPECT_EQ(show(frames, 0.6), fresh(0.6));
    EXPECT_EQ(frames.stats().openedAhead, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames.stats().readyAhead == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (double t : {1.0, 1.49, 1.5, 1.6, 2.2}) EXPECT_EQ(show(frames, t), fresh(t)) << t;
    const SourceFrames::Stats stats = frames.stats();
    EXPECT_EQ(stats.openedOnRequest, 1);
    EXPECT_EQ(stats.openedAhead, 1);
    EXPECT_EQ(stats.usedAhead, 1);

    // Seeks back and forth across the cut keep showing the right frames,
    // whether or not what was opened ahead is taken.
    SourceFrames seeking(built->composition);
    for (double t : {1.0, 0.1, 2.0, 0.7, 1.6, 0.2, 2.4}) EXPECT_EQ(show(seeking, t), fresh(t)) << t;
}

// The sources of two layers drawn together (a dissolve, a picture-in-picture)
// are read at once from two threads, one of them across a cut whose reader
// is opened ahead meanwhile: each thread gets the frames one thread reading
// alone gets.
TEST(SourceFrames, TwoTracksReadAtOnceFromTwoThreadsGiveTheFramesOfOneReadingAlone) {
    test::OpenedMedia media;
    const MediaAsset clipMedia = media.open(MediaFixtures::shared().h264());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    const Uuid v2 = media.project.videoTracks.get()[1].id;
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 0,
                                       .duration = 1.2, .sourceStart = 0.5});
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 1.2,
                                       .duration = 0.8, .sourceStart = 0});
    Clip over{.trackID = v2, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 0, .duration = 1.6,
              .sourceStart = 0.3};
    over.transform = ClipTransform{.scale = 0.5, .x = 0.2, .y = 0.1};
    media.project.clips.push_back(over);
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 3u);
    // The layers of the base track by their span, the one over it by its transform.
    std::vector<const RenderLayer*> base;
    const RenderLayer* top = nullptr;
    for (const RenderLayer& l : layers) (l.transform ? top : base.emplace_back()) = &l;
    ASSERT_TRUE(top);
    ASSERT_EQ(base.size(), 2u);
    std::sort(base.begin(), base.end(), [](auto* a, auto* b) { return a->start < b->start; });
    const auto baseAt = [&](double t) -> const RenderLayer& { return t < base[0]->end ? *base[0] : *base[1]; };
    std::vector<double> times;
    for (int k = 0; k < 48; ++k) times.push_back(k / 30.0);

    std::vector<int> aloneBase, aloneTop;
    {
        SourceFrames alone(built->composition);
        for (double t : times) aloneBase.push_back(frameIndex(alone.frame(baseAt(t), t)));
        for (double t : times) aloneTop.push_back(frameIndex(alone.frame(*top, t)));
    }
    // Frame by frame, as the frame pipeline reads a frame's sources.
    SourceFrames together(built->composition);
    std::vector<int> gotBase, gotTop;
    std::barrier step(2);
    std::thread other([&] {
        for (double t : times) {
            step.arrive_and_wait();
            gotTop.push_back(frameIndex(together.frame(*top, t)));
        }
    });
    for (double t : times) {
        step.arrive_and_wait();
        gotBase.push_back(frameIndex(together.frame(baseAt(t), t)));
    }
    other.join();
    EXPECT_EQ(gotBase, aloneBase);
    EXPECT_EQ(gotTop, aloneTop);
    // Each reader came once, the one after the cut ahead of it (or, when the
    // pool had not started it by the cut, on request instead).
    const SourceFrames::Stats stats = together.stats();
    EXPECT_EQ(stats.openedOnRequest + stats.usedAhead, 3);
    EXPECT_EQ(stats.openedAhead, 1);
}

// The layer after a cut may be drawn at another size than the one before it
// (a picture-in-picture after a full-frame clip): the reader opened ahead is
// opened at the size of the layer it will serve, so it is taken over at the
// cut, not opened again there at the size the first layer asked for.
TEST(SourceFrames, TheReaderOpenedAheadTakesTheSizeOfTheLayerAfterTheCut) {
    test::OpenedMedia media;
    const MediaAsset clipMedia = media.open(MediaFixtures::shared().h264());
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 0,
                                       .duration = 1.5, .sourceStart = 0.5});
    media.project.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = clipMedia.id, .start = 1.5,
                                       .duration = 1, .sourceStart = 0});
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(64, 36), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 2u);
    const RenderLayer& before = layers[0];
    const RenderLayer& after = layers[1];
    ASSERT_TRUE(after.trackID());
    const auto half = [](QSize n) { return QSize(n.width() / 2, n.height() / 2); };
    // The second layer is drawn at half size, the first at its own.
    const auto sizeOf = [&](const RenderLayer& layer) -> SourceFrames::DecodeSize {
        if (&layer == &after) return half;
        return nullptr;
    };
    const SourceFrames::DecodeSizeAt byLayer = [&](av::TrackID track, double, QSize natural) {
        return track == *after.trackID() ? half(natural) : QSize();
    };
    struct Case {
        const char* name;
        bool aheadRule;
        int openedOnRequest;  // the first reader, and the one after the cut when what was opened ahead does not fit
        int usedAhead;
    } cases[] = {{"sized by the layer after the cut", true, 1, 1}, {"sized by the layer drawn now", false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceFrames frames(built->composition);
        const auto show = [&](double t) {
            const RenderLayer& layer = t < before.end ? before : after;
            return frames.frame(layer, t, sizeOf(layer), c.aheadRule ? byLayer : nullptr);
        };
        const av::FramePtr first = show(0.6);
        ASSERT_TRUE(first);
        ASSERT_EQ(frames.stats().openedAhead, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (frames.stats().readyAhead == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const av::FramePtr cut = show(1.6);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->width(), first->width() / 2);
        EXPECT_EQ(frameIndex(cut), 3);
        EXPECT_EQ(frames.stats().openedOnRequest, c.openedOnRequest);
        EXPECT_EQ(frames.stats().usedAhead, c.usedAhead);
    }
}

TEST(SourceFrames, StraightAlphaBecomesPremultiplied) {
    auto f = av::VideoFrame::allocate(2, 1, av::PixelFormat::bgra8);
    const std::uint8_t pixels[8] = {0, 0, 255, 128, 10, 20, 30, 255};
    std::memcpy(f->row(0), pixels, 8);
    const auto p = SourceFrames::premultiplied(f);
    EXPECT_EQ(p->row(0)[2], 128);
    EXPECT_EQ(p->row(0)[3], 128);
    EXPECT_EQ(p->row(0)[4], 10);
    // An opaque frame is passed through as it is.
    auto opaque = av::VideoFrame::allocate(1, 1, av::PixelFormat::bgra8);
    const std::uint8_t solid[4] = {1, 2, 3, 255};
    std::memcpy(opaque->row(0), solid, 4);
    const av::FramePtr same = opaque;
    EXPECT_EQ(SourceFrames::premultiplied(same), same);

    EXPECT_TRUE(SourceFrames::hasAlpha("yuva444p10le"));
    EXPECT_TRUE(SourceFrames::hasAlpha("rgba"));
    EXPECT_FALSE(SourceFrames::hasAlpha("yuv420p"));
    EXPECT_FALSE(SourceFrames::hasAlpha("gray"));
    // Palettes may hold clear colours; packed YUV with alpha comes first.
    EXPECT_TRUE(SourceFrames::hasAlpha("pal8"));
    EXPECT_TRUE(SourceFrames::hasAlpha("ayuv64le"));
    EXPECT_FALSE(SourceFrames::hasAlpha("0rgb"));
    EXPECT_FALSE(SourceFrames::hasAlpha(""));
}

}  // namespace
}  // namespace qf
