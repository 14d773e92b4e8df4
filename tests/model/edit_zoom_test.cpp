/*
 * Checks how zooms and pans change over a clip and what transform results at a given time. A move
 * has four times, p1 to p4: progress rises from 0 to 1 between p1 and p2 and falls back between p3
 * and p4, as far as its mode uses them. The first tests take the moves alone: progress, default
 * times, fitting and stretching to a clip length. The later ones combine them with a scale and
 * offsets, where the offsets are held inside the area that the scaled picture covers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "model/effect_records.h"
#include "model/motion_records.h"

namespace qf {
namespace {

using Mode = ZoomMove::Mode;

// An absent start scale makes the zoom begin at scale 1.
ZoomMove move(Mode mode, double p1, double p2, double p3, double p4, bool smooth = false,
              std::optional<double> from = std::nullopt) {
    return ZoomMove{.mode = mode, .from = from, .p1 = p1, .p2 = p2, .p3 = p3, .p4 = p4, .smooth = smooth};
}

AxisMove pan(Mode mode, double from, double p1, double p2, double p3, double p4) {
    return AxisMove{.mode = mode, .from = from, .p1 = p1, .p2 = p2, .p3 = p3, .p4 = p4};
}

TEST(ZoomMoveAmount, FollowsEachModeAtItsEdges) {
    struct Case {
        ZoomMove m;
        double at;
        double expected;
    };
    const ZoomMove inOut = move(Mode::inOut, 1, 2, 5, 6);
    // With a rise from 0 to 2, time 0.5 is a quarter of the way: 0.25 when linear, and 0.25² × (3
    // − 2 × 0.25) = 0.15625 when smooth.
    const Case cases[] = {
        // A zero-width rise is a step at p1.
        {move(Mode::zoomIn, 2, 2, 4, 4), 1.999, 0},
        {move(Mode::zoomIn, 2, 2, 4, 4), 2, 1},
        {move(Mode::zoomIn, 2, 2, 4, 4), 9, 1},
        {move(Mode::zoomIn, 0, 2, 4, 4), 0.5, 0.25},
        {move(Mode::zoomIn, 0, 2, 4, 4, true), 0.5, 0.15625},
        {inOut, 0, 0},
        {inOut, 1.5, 0.5},
        {inOut, 3, 1},
        {inOut, 5, 1},  // the fall applies at exactly p3, and starts at 1
        {inOut, 5.5, 0.5},
        {inOut, 7, 0},
        {move(Mode::inOut, 1, 2, 5, 5), 5, 0},  // ... unless the fall is a step
        {move(Mode::zoomOut, 0, 0, 3, 4), 0, 1},
        {move(Mode::zoomOut, 0, 0, 3, 4), 3, 1},
        {move(Mode::zoomOut, 0, 0, 3, 4), 3.5, 0.5},
        {move(Mode::zoomOut, 0, 0, 3, 4), 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.m.amount(c.at), c.expected, 1e-12)
            << "mode " << static_cast<int>(c.m.mode) << " at " << c.at;

    // A pan's progress is the same curve; its start offset plays no part.
    const AxisMove a = pan(Mode::inOut, 0.3, 1, 2, 5, 6);
    // Compared exactly, at times before, on and after both ramps.
    for (double t : {0.0, 1.5, 3.0, 5.5, 7.0}) EXPECT_EQ(a.amount(t), inOut.amount(t));
}

TEST(ZoomMoveStarter, SizesTheRampFromTheLength) {
    struct Case {
        Mode mode;
        double length;
        double p1, p2, p3, p4;
    };
    // The ramps are 0.5, 2, 0.75 and 0.3 long. These agree with a quarter of the length, held
    // between 0.5 and 2 and then cut to half the clip. Times that a mode doesn't use collapse onto
    // the clip's start or end.
    const Case cases[] = {
        {Mode::zoomIn, 1, 0, 0.5, 1, 1},
        {Mode::inOut, 10, 0, 2, 8, 10},
        {Mode::zoomOut, 3, 0, 0, 2.25, 3},
        {Mode::zoomIn, 0.6, 0, 0.3, 0.6, 0.6},  // never more than half the clip
    };
    for (const auto& c : cases) {
        const ZoomMove m = ZoomMove::starter(c.mode, c.length);
        EXPECT_EQ(m, move(c.mode, c.p1, c.p2, c.p3, c.p4, true)) << "length " << c.length;
    }
}

TEST(ZoomMoveFit, ClampsAndChainsTheTimes) {
    // Each time is limited to the clip and then raised to at least the one before it: 5 becomes 3,
    // so the 2 after it must become 3 too. Start scale and smoothing are left alone.
    ZoomMove z = move(Mode::inOut, 1, 5, 2, 9, true, 1.5);
    z.fit(3);
    EXPECT_EQ(z, move(Mode::inOut, 1, 3, 3, 3, true, 1.5));

    // A negative time rises to 0, and the last time, 2, is pulled up to the 3 that precedes it.
    AxisMove a = pan(Mode::zoomIn, 0.2, -1, 0.5, 4, 2);
    a.fit(3);
    EXPECT_EQ(a, pan(Mode::zoomIn, 0.2, 0, 0.5, 3, 3));
}

TEST(ZoomMoveScaled, StretchesOnlyForARealChange) {
    const ZoomMove z = move(Mode::inOut, 0, 1, 3, 4);
    // An old length of 0 gives no usable ratio, so the move stays as it is.
    EXPECT_EQ(z.scaled(0, 5), z);
    EXPECT_EQ(z.scaled(4, 4), z);
    EXPECT_EQ(z.scaled(4, 2), move(Mode::inOut, 0, 0.5, 1.5, 2));
    // Only the times are stretched. The start offset is a position and keeps its value.
    EXPECT_EQ(pan(Mode::zoomIn, 0.1, 1, 2, 4, 4).scaled(4, 8), pan(Mode::zoomIn, 0.1, 2, 4, 8, 8));
}

TEST(ZoomMoveTimes, StayInsideTheClip) {
    // A time at which the zoom is fully in: the end of the rise, or just before the fall for a
    // zoom out.
    EXPECT_EQ(move(Mode::zoomIn, 0, 1, 4, 4).zoomedTime(4), 1);
    // The limit of 0.001 before the clip's end would be negative here, so 0 is used.
    EXPECT_EQ(move(Mode::zoomIn, 0, 0.3, 0.5, 0.5).zoomedTime(0.0005), 0);
    // This stops 0.001 before the fall at 3, not before the clip's end at 4.
    EXPECT_NEAR(move(Mode::zoomOut, 0, 0, 3, 4).zoomedTime(4), 2.999, 1e-12);
    EXPECT_NEAR(move(Mode::zoomIn, 0, 4, 4, 4).zoomedTime(4), 3.999, 1e-12);
    EXPECT_EQ(pan(Mode::inOut, 0, 0, 2, 3, 4).targetTime(4), 2);
}

ClipTransform transform(double scale, double x, double y) {
    ClipTransform t;
    t.scale = scale;
    t.x = x;
    t.y = y;
    return t;
}

TEST(ClipTransformAt, StaticTransformsClampIntoTheCoveredArea) {
    // A picture scaled by 2 can shift by (2 − 1) / 2 = 0.5 either way and still cover the frame,
    // so 0.8 becomes 0.5.
    EXPECT_EQ(transform(2, 0.8, -0.1).at(0), transform(2, 0.5, -0.1));
    EXPECT_EQ(transform(1, 0.3, 0).at(0), transform(1, 0.3, 0));  // no clamping at 1.001 or less
    // A transform that changes nothing is reported as none.
    EXPECT_EQ(transform(1, 0, 0).at(3), std::nullopt);

    ClipTransform turned = transform(1, 0, 0);
    turned.quarterTurns = 1;
    // A quarter turn alone is enough for a result, and without moves the turn is kept in it.
    EXPECT_EQ(turned.at(0), turned);
}

TEST(ClipTransformAt, ZoomsAtTheEdgesOfTheMove) {
    ClipTransform t = transform(2, 0.4, 0);
    t.zoom = move(Mode::zoomIn, 1, 3, 5, 5);
    t.quarterTurns = 2;

    // Before the rise nothing is zoomed yet: none.
    EXPECT_EQ(t.at(0), std::nullopt);
    // At exactly p1 the progress is still 0, and the stored half turn doesn't produce a result by
    // itself once there is a zoom.
    EXPECT_EQ(t.at(1), std::nullopt);
    // Half-way: scale 1.5 and the offset grown with it, inside ±0.25.
    const auto half = t.at(2);
    ASSERT_TRUE(half);
    EXPECT_DOUBLE_EQ(half->scale, 1.5);
    EXPECT_DOUBLE_EQ(half->x, 0.2);
    // After the rise the full transform, without its moves and turns.
    EXPECT_EQ(t.at(3), transform(2, 0.4, 0));
    EXPECT_EQ(t.at(4.9), transform(2, 0.4, 0));
}

TEST(ClipTransformAt, ZoomFromAStartScaleScalesTheOffsetsWithTheScale) {
    ClipTransform t = transform(3, 0.8, 0);
    t.zoom = move(Mode::zoomIn, 0, 2, 2, 2, false, 2.0);
    // Start scale 2 (covered ±0.5), target 3 (±1): at the start k = (2 − 1) / (3 − 1).
    EXPECT_EQ(t.at(0), transform(2, 0.4, 0));
    // Scale 2.5 gives k = (2.5 − 1) / (3 − 1) = 0.75, so the offset is three quarters of the
    // target 0.8.
    const auto mid = t.at(1);
    ASSERT_TRUE(mid);
    EXPECT_DOUBLE_EQ(mid->scale, 2.5);
    EXPECT_DOUBLE_EQ(mid->x, 0.8 * 0.75);
}

void expectTransform(const std::optional<ClipTransform>& t, double scale, double x, double y) {
    // Guards the dereferences below. It leaves only this helper, so the calling test carries on
    // with its next check.
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->scale, scale, 1e-12);
    EXPECT_NEAR(t->x, x, 1e-12);
    EXPECT_NEAR(t->y, y, 1e-12);
    // The optionals are tested for presence, so even a stored turn count of 0 would fail here.
    EXPECT_FALSE(t->zoom || t->xMove || t->yMove || t->quarterTurns);
}

TEST(ClipTransformAt, PansMoveFromTheirStartOffset) {
    ClipTransform t = transform(2, 0.6, -0.2);  // x clamps to 0.5 as the target
    // From −0.3 to the clamped target 0.5 is a way of 0.8, so half the progress gives 0.1. The
    // axis without a pan keeps its fixed offset.
    t.xMove = pan(Mode::zoomIn, -0.3, 0, 2, 4, 4);
    expectTransform(t.at(0), 2, -0.3, -0.2);
    expectTransform(t.at(1), 2, 0.1, -0.2);
    expectTransform(t.at(2), 2, 0.5, -0.2);

    // With a zoom as well: the pan follows its own progress, the other axis
    // the zoom's, and both stay inside the scale in force.
    t.zoom = move(Mode::zoomIn, 0, 2, 4, 4);
    // At scale 1 nothing is clamped, so the pan's start offset stands although the picture has no
    // room to move.
    expectTransform(t.at(0), 1, -0.3, 0);
    expectTransform(t.at(1), 1.5, 0.1, -0.1);
    t.xMove->from = -0.9;
    // A quarter of the zoom gives scale 1.25 and a range of ±0.125, which the pan would still
    // exceed. The other axis takes a quarter of −0.2.
    expectTransform(t.at(0.5), 1.25, -0.125, -0.2 * 0.25);
}

TEST(ClipTransformClampOffsets, KeepsOffsetsAndPanStartsCovered) {
    ClipTransform t = transform(1.5, 0.5, -0.4);
    t.xMove = pan(Mode::zoomIn, -0.9, 0, 1, 2, 2);
    t.yMove = pan(Mode::zoomIn, 0.1, 0, 1, 2, 2);
    t.clampOffsets();
    // Scale 1.5 leaves a range of ±0.25. A pan's start offset obeys the same range as the target,
    // and one already inside it, such as 0.1, isn't touched.
    EXPECT_EQ(t.x, 0.25);
    EXPECT_EQ(t.y, -0.25);
    EXPECT_EQ(t.xMove->from, -0.25);
    EXPECT_EQ(t.yMove->from, 0.1);

    // The threshold itself counts as not zoomed; clamping would cut these offsets to ±0.0005.
    ClipTransform flat = transform(1.001, 0.5, 0.5);
    flat.clampOffsets();
    EXPECT_EQ(flat, transform(1.001, 0.5, 0.5));
}

TEST(ClipTransformTurn, WrapsAndStoresNoTurnAsAbsent) {
    struct Case {
        std::optional<int> before;
        int by;
        std::optional<int> after;
    };
    // Counts are taken modulo 4 and brought into 0 to 3, also when negative: 2 − 7 = −5 becomes 3.
    // A result of 0 is stored as absent, since a stored 0 makes a transform unequal to one without
    // turns.
    const Case cases[] = {
        {3, 1, std::nullopt}, {std::nullopt, -1, 3}, {1, 2, 3}, {2, -7, 3}, {5, 0, 1}, {std::nullopt, 2147483647, 3},
    };
    for (const auto& c : cases) {
        ClipTransform t;
        t.quarterTurns = c.before;
        t.turn(c.by);
        EXPECT_EQ(t.quarterTurns, c.after) << "by " << c.by;
    }
}

}  // namespace
}  // namespace qf
