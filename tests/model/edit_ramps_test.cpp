/*
 * Checks how a speed ramp turns source positions into timeline time and back, and how clips and
 * source clocks use it. The ramp tests pin down speed, then span, which adds up the time a source
 * stretch takes, then source, which undoes span; a randomised test closes that loop. The middle
 * speed is not stored in the ramp, so it is the last argument of each of these calls. The clip and
 * clock tests put the same example ramp behind a timeline start and check when a stored ramp takes
 * effect.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "model/clip.h"
#include "model/motion_records.h"
#include "model/source_clock.h"
#include "platform/core/hashing.h"

namespace qf {
namespace {

// Eases in from 0.5 over source 0…1, holds the middle speed to 3, eases out
// to 2 over 3…4.
SpeedRamp example() { return SpeedRamp{0, 1, 3, 4, 0.5, 2}; }

TEST(SpeedRampSpeed, FollowsTheEasesAndHoldsAtTheirEdges) {
    const SpeedRamp r = example();
    struct Case {
        double at;
        double expected;
    };
    // Halfway through an ease the speed is the geometric mean of its ends: between 0.5 and 1 that
    // is sqrt(0.5 * 1) = 0.707, not 0.75. Outside the eases, at -5 and 9, the end speeds carry on.
    const Case cases[] = {
        {-5, 0.5}, {0, 0.5}, {0.5, std::sqrt(0.5)}, {1, 1}, {2, 1}, {3, 1}, {3.5, std::sqrt(2.0)}, {4, 2}, {9, 2},
    };
    for (const auto& c : cases) EXPECT_NEAR(r.speed(c.at, 1), c.expected, 1e-12) << "at " << c.at;
    // Exactly at the edges the named speed, not a blend.
    EXPECT_EQ(r.speed(0, 1), 0.5);
    EXPECT_EQ(r.speed(1, 1), 1);
    EXPECT_EQ(r.speed(3, 1), 1);
    EXPECT_EQ(r.speed(4, 1), 2);
}

TEST(SpeedRampSpan, MatchesTheWorkedExample) {
    const SpeedRamp r = example();
    // Time is source length over speed, so a second eased from 0.5 to 1 takes between 1 and 2 s.
    // The whole ramp takes 1.4557735 + 2 + 0.7278867 s; easing from 1 to 2 needs half the time of
    // easing from 0.5 to 1.
    EXPECT_NEAR(r.span(0, 1, 1), 1.4557735, 1e-7);
    EXPECT_NEAR(r.span(0, 4, 1), 4.1836602, 1e-7);
    // Constant stretches are exact, without Simpson's rule.
    EXPECT_EQ(r.span(1, 3, 1), 2);
    EXPECT_EQ(r.span(4, 6, 1), 1);
    EXPECT_EQ(r.span(-2, 0, 1), 4);
    EXPECT_EQ(r.span(2.5, 2.5, 1), 0);
    // A backward span is exactly the negative of the forward one, so its sign can tell source
    // which way to go.
    EXPECT_EQ(r.span(0, 4, 1), -r.span(4, 0, 1));
    EXPECT_EQ(r.span(-1, 2.5, 1), -r.span(2.5, -1, 1));
}

TEST(SpeedRampSpan, ConstantRampTakesTheConstantPath) {
    const SpeedRamp r{1, 2, 5, 7, 1.5, 1.5};
    EXPECT_NEAR(r.span(0, 10, 1.5), 10 / 1.5, 1e-12);
    EXPECT_NEAR(r.source(0, 4, 1.5), 6, 1e-12);
}

TEST(SpeedRampSpan, ZeroWidthEasesAreJumps) {
    // With no width to ease over, the speed is 0.5 before 1, 2 from 1 to 3 with both edges
    // included, and 4 beyond.
    const SpeedRamp r{1, 1, 3, 3, 0.5, 4};
    EXPECT_EQ(r.speed(0.999, 2), 0.5);
    EXPECT_EQ(r.speed(1, 2), 2);
    EXPECT_EQ(r.speed(3, 2), 2);
    EXPECT_EQ(r.speed(3.001, 2), 4);
    // Each side of a jump keeps its own speed: no piece mixes in the other.
    EXPECT_NEAR(r.span(0, 4, 2), 1 / 0.5 + 2 / 2.0 + 1 / 4.0, 1e-12);
    EXPECT_EQ(r.span(0, 1, 2), 2);
    // The speed at 3 itself is 2, but the stretch 3…7 lies behind the jump and counts wholly at 4:
    // 4 / 4 = 1.
    EXPECT_EQ(r.span(3, 7, 2), 1);
    EXPECT_NEAR(r.source(0, 3.25, 2), 4, 1e-12);
    EXPECT_NEAR(r.source(4, -3.25, 2), 0, 1e-12);
}

TEST(SpeedRampSource, InvertsSpanAndExtrapolates) {
    const SpeedRamp r = example();
    // The ramp up to source 4 uses 4.1836602 of the 10 s; the other 5.8163398 s run at speed 2,
    // ending near 15.63.
    EXPECT_NEAR(r.source(0, 10, 1), 4 + (10 - 4.1836602) * 2, 1e-6);
    EXPECT_NEAR(r.source(0, r.span(0, 4, 1), 1), 4, 1e-12);
    EXPECT_NEAR(r.source(0, r.span(0, 0.5, 1), 1), 0.5, 1e-11);
    // Below 1e-12 of timeline time nothing moves.
    EXPECT_EQ(r.source(2.25, 5e-13, 1), 2.25);
    EXPECT_EQ(r.source(2.25, -5e-13, 1), 2.25);
    // Backwards before inFrom at the start speed, forwards past outTo at the end speed.
    EXPECT_NEAR(r.source(0, -3, 1), -1.5, 1e-12);
    // Runs back from 2 to 0 in exactly the time of that span, then 1 s more at 0.5, which ends at
    // -0.5.
    EXPECT_NEAR(r.source(2, -(r.span(0, 2, 1) + 1), 1), -0.5, 1e-9);
    EXPECT_NEAR(r.source(5, 1, 1), 7, 1e-12);
}

TEST(SpeedRampMirrored, SwapsEndsAndRestoresWhenDoneTwice) {
    const SpeedRamp r = example();
    // Each position p becomes 10 - p and their order flips, so the ease out over 3…4 turns into
    // the ease in over 6…7, starting at speed 2.
    const SpeedRamp m = r.mirrored(10);
    EXPECT_EQ(m, (SpeedRamp{6, 7, 9, 10, 2, 0.5}));
    EXPECT_EQ(m.mirrored(10), r);
    // Played reversed, the same stretch of media takes the same time.
    EXPECT_NEAR(m.span(6, 10, 1), r.span(0, 4, 1), 1e-9);
}

// Ordered ramps as the retiming rules store them, including very narrow
// and zero-width eases.
TEST(SpeedRampProperty, SourceOfSpanReturnsToTheTarget) {
    std::mt19937_64 rng(20240613);
    std::uniform_real_distribution<double> position(-20, 60);
    // Drawing the logarithm gives slow speeds a fair share; an even draw from 0.05…100 would fall
    // below 1 only about once in a hundred.
    std::uniform_real_distribution<double> logSpeed(std::log(0.05), std::log(100.0));
    std::uniform_int_distribution<int> narrow(0, 3);
    double worst = 0;
    for (int i = 0; i < 400; ++i) {
        std::array<double, 4> p{position(rng), position(rng), position(rng), position(rng)};
        std::sort(p.begin(), p.end());
        // About a quarter of the ramps get an ease in of 1e-9 s and, drawn separately, a quarter
        // an ease out of no width. This follows the sort, which would otherwise see unrelated
        // edges.
        if (narrow(rng) == 0) p[1] = p[0] + 1e-9;
        if (narrow(rng) == 0) p[3] = p[2];
        const SpeedRamp r{p[0], p[1], p[2], p[3], std::exp(logSpeed(rng)), std::exp(logSpeed(rng))};
        const double mid = std::exp(logSpeed(rng));
        const double a = position(rng);
        const double b = position(rng);
        const double d = r.span(a, b, mid);
        const double back = r.source(a, d, mid);
        const double error = std::abs(back - b);
        worst = std::max(worst, error);
        // The allowance grows with the distance: from -20 to 60 it is 8.1e-8. When b lies before
        // a, d is negative and the way back is tested too.
        ASSERT_LE(error, 1e-9 * (1 + std::abs(b - a))) << "ramp " << i << " from " << a << " to " << b;
    }
    // A stream keeps the exponent of a tiny error, where std::to_string would print 0.000000.
    std::ostringstream text;
    text << worst;
    RecordProperty("worstError", text.str());
}

Clip rampedClip(ClipKind kind) {
    // Covers 10…14, slightly less than the 4.1836602 s the ramp needs to reach source 4. The
    // clip's speed of 1 serves as the ramp's middle speed.
    Clip c{.kind = kind, .start = 10, .duration = 4, .sourceStart = 0, .speed = 1};
    c.ramp = example();
    return c;
}

TEST(ClipRamp, OnlyClipsThatPlayTheirSourceAreRamped) {
    struct Case {
        ClipKind kind;
        bool freeze;
        bool expected;
    };
    const Case cases[] = {
        {ClipKind::video, false, true}, {ClipKind::audio, false, true}, {ClipKind::image, false, false},
        {ClipKind::solid, false, false}, {ClipKind::text, false, false}, {ClipKind::video, true, false},
    };
    for (const auto& c : cases) {
        Clip clip = rampedClip(c.kind);
        if (c.freeze) clip.freeze = true;
        EXPECT_EQ(clip.isRamped(), c.expected) << static_cast<int>(c.kind) << " freeze " << c.freeze;
    }
    Clip plain = rampedClip(ClipKind::video);
    plain.ramp.reset();
    EXPECT_FALSE(plain.isRamped());
}

TEST(ClipRamp, TimeGettersGoThroughTheRamp) {
    const Clip c = rampedClip(ClipKind::video);
    // This time lies past the clip's end at 14; sourceTime follows the ramp on without stopping
    // there.
    EXPECT_NEAR(c.sourceTime(10 + 4.1836602), 4, 1e-6);
    EXPECT_NEAR(c.sourceLength(), c.sourceTime(14), 1e-15);
    EXPECT_NEAR(c.timelineSpan(0, 4), 4.1836602, 1e-7);
    EXPECT_NEAR(c.speedAtSource(0.5), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(c.speedRange(), (Clip::SpeedRange{0.5, 2}));

    Clip ramp3 = c;
    ramp3.ramp->endSpeed = 3;
    EXPECT_EQ(ramp3.speedRange(), (Clip::SpeedRange{0.5, 3}));
}

TEST(ClipRamp, UnrampedGettersUseTheConstantSpeed) {
    Clip c{.kind = ClipKind::video, .start = 2, .duration = 3, .sourceStart = 5, .speed = 2};
    EXPECT_EQ(c.sourceLength(), 6);
    // One second into the clip at double speed: 5 + (3 - 2) * 2 = 7.
    EXPECT_EQ(c.sourceTime(3), 7);
    EXPECT_EQ(c.timelineSpan(5, 9), 2);
    EXPECT_EQ(c.speedAtSource(100), 2);
    EXPECT_EQ(c.speedRange(), (Clip::SpeedRange{2, 2}));

    // A freeze frame with a stored ramp keeps the constant arithmetic.
    Clip freeze = rampedClip(ClipKind::video);
    freeze.freeze = true;
    freeze.speed = 1.5;
    EXPECT_EQ(freeze.sourceLength(), 4 * 1.5);
}

TEST(SourceClockTest, FreezeFramesHoldAndRampsAreCopied) {
    Clip freeze = rampedClip(ClipKind::video);
    freeze.freeze = true;
    freeze.sourceStart = 3;
    // The clip still stores its ramp, but the clock drops it and takes speed 0, so every time maps
    // to the source start.
    const SourceClock held(freeze);
    EXPECT_EQ(held.speed, 0);
    EXPECT_FALSE(held.ramp);
    EXPECT_EQ(held.sourceTime(10), 3);
    EXPECT_EQ(held.sourceTime(500), 3);

    // The kind is not consulted: an image's stored ramp is carried as stored.
    const SourceClock image(rampedClip(ClipKind::image));
    ASSERT_TRUE(image.ramp);
    EXPECT_NEAR(image.sourceTime(10 + 4.1836602), 4, 1e-6);

    Clip plain{.kind = ClipKind::video, .start = 1, .duration = 2, .sourceStart = 4, .speed = 2};
    EXPECT_EQ(SourceClock(plain).sourceTime(2.5), 7);
}

TEST(SourceClockTest, EqualityAndHashSeparateAbsentAndPresentRamps) {
    const SourceClock a(1, 2, 1, std::nullopt);
    // This ramp plays at 1 everywhere, just like having none, yet the clocks must differ: what is
    // stored is compared, not how it plays.
    const SourceClock b(1, 2, 1, SpeedRamp{0, 0, 0, 0, 1, 1});
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
    EXPECT_EQ(a, SourceClock(1, 2, 1, std::nullopt));
    EXPECT_EQ(hashOf(b), hashOf(SourceClock(1, 2, 1, SpeedRamp{0, 0, 0, 0, 1, 1})));
}

}  // namespace
}  // namespace qf
