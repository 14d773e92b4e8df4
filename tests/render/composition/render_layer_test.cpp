/*
 * Builds render layers from a clip and a transition plan and checks what they answer at given
 * times: opacity, wipe progress and whether they hide the canvas behind them. No media is opened,
 * because planOf() makes the plan and layerOf() gives each layer a plain colour as its source. The
 * last test looks at which of a clip's effects the layer takes over for its kind, and at the clock
 * from timeline to source time.
 */
#include <gtest/gtest.h>

#include "render/render_layer.h"

namespace qf {
namespace {

// The head and tail lengthen the layer before and after its clip, in seconds; the edges say when
// and how it appears and goes.
TransitionPlan planOf(double head, double tail, std::optional<TransitionEdge> reveal = std::nullopt,
                      std::optional<TransitionEdge> conceal = std::nullopt) {
    TransitionPlan p;
    p.head = head;
    p.tail = tail;
    p.reveal = reveal;
    p.conceal = conceal;
    return p;
}

RenderLayer layerOf(const Clip& clip, const TransitionPlan& plan = {}, bool fills = true) {
    return RenderLayer(clip, RenderLayer::ColorSource{clip.color}, std::nullopt, SourceColor::standard(), plan, std::nullopt,
                       fills);
}

TEST(RenderLayerTiming, OpacityAtTheEdges) {
    Clip clip{.kind = ClipKind::video, .start = 10, .duration = 4};
    // The clip spans 10 to 14 s, so the layer runs from 9 to 14.5.
    const TransitionPlan plan = planOf(1, 0.5);
    EXPECT_DOUBLE_EQ(layerOf(clip, plan).opacity(9.5), 1);  // no fades: 1 in the extensions too
    EXPECT_DOUBLE_EQ(layerOf(clip, plan).start, 9);
    EXPECT_DOUBLE_EQ(layerOf(clip, plan).end, 14.5);

    clip.fadeIn = 1;
    clip.fadeOut = 2;
    clip.fadeOutCurve = FadeCurve::easeIn;
    const auto faded = layerOf(clip, plan);
    // The fade in is linear from 10 to 11. The fade out runs from 12 to 14 and cubes the share
    // left, so at 13 it gives 0.5³ = 0.125. Fades belong to the clip's own span, hence 0 in the
    // extensions at 9.5 and 14.4.
    struct Case {
        double t, expected;
    } cases[] = {{9.5, 0}, {10, 0}, {10.5, 0.5}, {11, 1}, {12, 1}, {13, 0.125}, {14, 0}, {14.4, 0}};
    for (const auto& c : cases) EXPECT_NEAR(faded.opacity(c.t), c.expected, 1e-12) << c.t;

    // Overlapping fades give the smaller curve, not the product.
    Clip shortClip{.kind = ClipKind::video, .start = 0, .duration = 1, .fadeIn = 1, .fadeOut = 1};
    // Both fades stand at 0.5 here; their product would be 0.25.
    EXPECT_NEAR(layerOf(shortClip).opacity(0.5), 0.5, 1e-12);
}

TEST(RenderLayerTiming, RevealsConcealsAndWipes) {
    const Clip clip{.kind = ClipKind::video, .start = 10, .duration = 4};
    const TransitionPlan dissolve = planOf(1, 0, TransitionEdge{9, 10, TransitionKind::dissolve});
    EXPECT_NEAR(layerOf(clip, dissolve).opacity(9.25), 0.25, 1e-12);
    EXPECT_FALSE(layerOf(clip, dissolve).wipe(9.5));

    // A reveal that starts and ends at 10 has no length to divide by and must act as a switch from
    // 0 to 1.
    const TransitionPlan step = planOf(0, 0, TransitionEdge{10, 10, TransitionKind::dipToBlack},
                                       TransitionEdge{13, 14, TransitionKind::dipToBlack});
    EXPECT_DOUBLE_EQ(layerOf(clip, step).opacity(9.999), 0);
    EXPECT_DOUBLE_EQ(layerOf(clip, step).opacity(10.001), 1);
    EXPECT_NEAR(layerOf(clip, step).opacity(13.5), 0.5, 1e-12);

    // A wipe leaves opacity at 1 and reports its progress separately. At its end the progress is
    // absent rather than 1, and only then can the layer hide the canvas.
    const TransitionPlan wipe = planOf(0, 0, TransitionEdge{10, 11, TransitionKind::wipe});
    const auto wiped = layerOf(clip, wipe);
    EXPECT_DOUBLE_EQ(wiped.opacity(10.5), 1);
    ASSERT_TRUE(wiped.wipe(10));
    EXPECT_DOUBLE_EQ(*wiped.wipe(10), 0);
    EXPECT_DOUBLE_EQ(*wiped.wipe(10.5), 0.5);
    EXPECT_FALSE(wiped.wipe(11));
    EXPECT_FALSE(wiped.occludesCanvas(10.5, 1));
    EXPECT_TRUE(wiped.occludesCanvas(11, 1));
}

TEST(RenderLayerTiming, CoveringTheCanvas) {
    Clip clip{.kind = ClipKind::video, .start = 0, .duration = 4};
    EXPECT_TRUE(layerOf(clip).occludesCanvas(1, 1));
    EXPECT_FALSE(layerOf(clip).occludesCanvas(1, 0.9985));
    EXPECT_FALSE(layerOf(clip, TransitionPlan(), false).occludesCanvas(1, 1));

    clip.transform = ClipTransform{};  // the identity is stored as absent
    EXPECT_FALSE(layerOf(clip).transform);
    // A tiny offset still counts as covering: 0.00005 passes and 0.0002 does not.
    clip.transform = ClipTransform{.x = 0.00005};
    EXPECT_TRUE(layerOf(clip).occludesCanvas(1, 1));
    clip.transform = ClipTransform{.x = 0.0002};
    EXPECT_FALSE(layerOf(clip).occludesCanvas(1, 1));
    // Scaling by 1.2 leaves 0.1 to spare on each side, just enough for a shift of 0.1.
    clip.transform = ClipTransform{.scale = 1.2, .x = 0.1};
    EXPECT_TRUE(layerOf(clip).occludesCanvas(1, 1));
}

TEST(RenderLayerTiming, EffectsCarriedByClipKind) {
    Clip text{.kind = ClipKind::text, .start = 0, .duration = 1};
    text.mask = ClipMask{};
    text.greenScreen = ChromaKey{};
    text.dropShadow = TextShadow{};
    const auto t = layerOf(text);
    EXPECT_FALSE(t.mask || t.greenScreen || t.dropShadow);

    // Copies the text clip with its mask, key and shadow still set, so only the kind decides that
    // they are now kept. The hue and saturation added here are still left out.
    Clip solid = text;
    solid.kind = ClipKind::solid;
    solid.hueSaturation = HueSaturation{};
    const auto s = layerOf(solid);
    EXPECT_TRUE(s.mask && s.greenScreen && s.dropShadow);
    EXPECT_FALSE(s.adjust);

    // A mask with a shadow amount makes its own shadow.
    Clip masked{.kind = ClipKind::video, .start = 0, .duration = 1};
    // The clip has no drop shadow of its own, so the values below come from the mask's amount
    // alone.
    masked.mask = ClipMask{.shadow = 50};
    const auto m = layerOf(masked);
    ASSERT_TRUE(m.dropShadow);
    EXPECT_DOUBLE_EQ(m.dropShadow->opacity, 0.4);
    EXPECT_DOUBLE_EQ(m.dropShadow->blur, 36);
    EXPECT_DOUBLE_EQ(m.dropShadow->distance, 11);

    // A frozen clip's clock maps every time to its source start.
    Clip frozen{.kind = ClipKind::video, .start = 2, .duration = 3, .sourceStart = 7, .speed = 2};
    frozen.freeze = true;
    EXPECT_DOUBLE_EQ(layerOf(frozen).clock.sourceTime(4), 7);
}

}  // namespace
}  // namespace qf
