#include <gtest/gtest.h>

#include "render/composition/composition_builder.h"

namespace qf {
namespace {

using av::toTicks;

RenderLayer trackLayer(double start, double end, av::TrackID id) {
    const Clip clip{.kind = ClipKind::video, .start = start, .duration = end - start};
    return RenderLayer(clip, RenderLayer::TrackSource{id, 1}, std::nullopt, SourceColor::standard(), {}, std::nullopt, true);
}

RenderLayer solidLayer(double start, double end) {
    const Clip clip{.kind = ClipKind::solid, .start = start, .duration = end - start};
    return RenderLayer(clip, RenderLayer::ColorSource{clip.color}, std::nullopt, SourceColor::standard(), {}, std::nullopt, true);
}

std::vector<std::shared_ptr<const TimelineInstruction>> cut(double length, const std::vector<RenderLayer>& layers,
                                                            const std::vector<av::TrackID>& tracks,
                                                            const std::vector<CaptionLayer>& captions = {}) {
    const av::TickRange range{0, toTicks(length)};
    auto fallback = std::make_shared<TimelineInstruction>(range, layers, tracks, QSizeF(64, 36), QPointF(), captions, false, false);
    auto out = CompositionBuilder::buildInstructions(range, layers, tracks, QSizeF(64, 36), QPointF(), captions, false, false,
                                                     fallback);
    if (out.size() == 1) {
        EXPECT_EQ(out[0], fallback);
    }
    return out;
}

TEST(CompositorInstructions, AGapBetweenSlotsGivesThreeSpans) {
    const std::vector<RenderLayer> layers{trackLayer(0, 5, 1), trackLayer(7, 10, 2), solidLayer(0, 10)};
    std::vector<CaptionLayer> captions(2);
    captions[0].start = 6;
    captions[0].end = 6.5;
    captions[1].start = 8;
    captions[1].end = 9;
    auto ins = cut(10, layers, {1, 2}, captions);
    ASSERT_EQ(ins.size(), 3u);
    EXPECT_EQ(ins[0]->timeRange, av::TickRange::from(0, toTicks(5)));
    EXPECT_EQ(ins[1]->timeRange, av::TickRange::from(toTicks(5), toTicks(7)));
    EXPECT_EQ(ins[2]->timeRange, av::TickRange::from(toTicks(7), toTicks(10)));
    EXPECT_EQ(ins[0]->requiredSourceTrackIDs, (std::vector<av::TrackID>{1}));
    EXPECT_EQ(ins[1]->requiredSourceTrackIDs, (std::vector<av::TrackID>{1, 2}));
    EXPECT_EQ(ins[2]->requiredSourceTrackIDs, (std::vector<av::TrackID>{2}));
    // The middle span lists both clip layers (each touches it) and the solid.
    EXPECT_EQ(ins[1]->layers.size(), 3u);
    EXPECT_EQ(ins[0]->layers.size(), 2u);  // the first clip and the solid
    EXPECT_EQ(ins[1]->captions.size(), 1u);
    EXPECT_EQ(ins[2]->captions.size(), 1u);
    for (const auto& i : ins) {
        EXPECT_FALSE(i->enablePostProcessing);
        EXPECT_TRUE(i->containsTweening);
        EXPECT_EQ(i->passthroughTrackID, av::kInvalidTrackID);
    }
}

TEST(CompositorInstructions, EachSpanShowsExactlyTheCaptionsOverlappingItInTheirOwnOrder) {
    // Many short clips on two slots, so there are many spans; captions short
    // and long (one longer than a minute, one over the whole range), listed
    // out of time order, and some touching a span edge within the tolerance.
    std::vector<RenderLayer> layers;
    for (int i = 0; i < 60; ++i) layers.push_back(trackLayer(i * 3.0, i * 3.0 + 2, i % 2 == 0 ? 1 : 2));
    std::vector<CaptionLayer> captions;
    auto add = [&](double start, double end) {
        CaptionLayer c;
        c.start = start;
        c.end = end;
        c.words = {std::to_string(captions.size())};
        captions.push_back(c);
    };
    add(150, 151.5);
    add(0, 180);
    add(10, 95);
    for (int i = 40; i >= 0; --i) add(i * 4.1, i * 4.1 + 1.2);
    add(5.0005, 7);  // ends its first span's neighbour by half a millisecond
    auto ins = cut(180, layers, {1, 2}, captions);
    ASSERT_GT(ins.size(), 50u);
    for (const auto& i : ins) {
        const double s0 = av::fromTicks(i->timeRange.start), s1 = av::fromTicks(i->timeRange.end());
        std::vector<CaptionLayer> expected;
        for (const CaptionLayer& c : captions)
            if (c.end > s0 - 0.001 && c.start < s1 + 0.001) expected.push_back(c);
        EXPECT_EQ(i->captions, expected) << "span " << s0 << "…" << s1;
    }
}

TEST(CompositorInstructions, FallbackWhenNoCutIsWorthMaking) {
    // One composition track.
    EXPECT_EQ(cut(5, {trackLayer(0, 5, 1), solidLayer(1, 2)}, {1}).size(), 1u);
    // Back to back on two slots: every span needs both tracks.
    EXPECT_EQ(cut(10, {trackLayer(0, 5, 1), trackLayer(5, 10, 2)}, {1, 2}).size(), 1u);
    // An empty range.
    EXPECT_EQ(cut(0, {trackLayer(0, 5, 1), trackLayer(7, 10, 2)}, {1, 2}).size(), 1u);
}

TEST(CompositorInstructions, ALayerEndingJustInsideASpanStillTakesPart) {
    // The first layer ends 0.0005 s after the second span starts.
    auto ins = cut(10, {trackLayer(0, 4.0005, 1), trackLayer(4, 6, 2), trackLayer(8, 10, 1)}, {1, 2});
    ASSERT_GE(ins.size(), 2u);
    for (const auto& i : ins) {
        if (i->timeRange.start != toTicks(4)) continue;
        EXPECT_EQ(i->requiredSourceTrackIDs.size(), 2u);
    }
}

TEST(CompositorInstructions, AnInstructionWithoutTracksListsNoneRatherThanNothing) {
    TimelineInstruction i({0, 10}, {}, {}, QSizeF(1, 1), QPointF(), {}, false, false);
    EXPECT_TRUE(i.requiredSourceTrackIDs.empty());
    EXPECT_EQ(i.passthroughTrackID, 0);
}

}  // namespace
}  // namespace qf
