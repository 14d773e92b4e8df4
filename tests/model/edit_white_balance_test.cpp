/*
 * Pins the white balance arithmetic: the white a kelvin and tint setting stands for, the 3×3
 * matrix that corrects light of that white, the application of the matrix to one colour, and the
 * search for the setting that turns a picked colour grey. The last test joins the parts, feeding a
 * found setting back through the matrix to the colour it came from. Exact comparisons mark values
 * that must pass through untouched or be clamped; the others allow a stated rounding error.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/white_balance.h"

namespace qf {
namespace {

using namespace WhiteBalance;

TEST(WhiteBalanceWhite, ReferenceSettingIsD65) {
    const Color w = white(6500, 0);
    const double sum = w[0] + w[1] + w[2];
    // Dividing by the sum of the components gives the chromaticity, here 0.3127 and 0.3290 for
    // D65. The white itself is scaled so that its middle component is exactly 1.
    EXPECT_NEAR(w[0] / sum, 0.3127, 1e-9);
    EXPECT_NEAR(w[1] / sum, 0.3290, 1e-9);
    EXPECT_EQ(w[1], 1);
}

TEST(WhiteBalanceMatrix, ReferenceIsIdentityWithinTableRounding) {
    const Matrix m = matrix(6500, 0);
    // The matrix is stored row by row, so indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], i % 4 == 0 ? 1.0 : 0.0, 4e-7) << i;
    const Color grey = applyKeepingWhite(m, {0.2, 0.5, 0.7});
    EXPECT_NEAR(grey[0], 0.2, 1e-6);
    EXPECT_NEAR(grey[1], 0.5, 1e-6);
    EXPECT_NEAR(grey[2], 0.7, 1e-6);
}

TEST(WhiteBalanceMatrix, WarmLightGivesTheKnownCorrection) {
    const Matrix m = matrix(3200, 0);
    const Matrix expected = {0.80573, -0.349494, -0.087558, 0.016161, 1.118948, -0.036871,
                             0.042825, 0.161108, 2.841716};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 5e-7) << i;
    // For a grey input each output is 0.5 times the row sum to the power 1/2.2. The first row sums
    // to 0.368678, which gives 0.5 × 0.6354 = 0.3177.
    const Color grey = applyKeepingWhite(m, {0.5, 0.5, 0.5});
    EXPECT_NEAR(grey[0], 0.3177, 5e-5);
    EXPECT_NEAR(grey[1], 0.5218, 5e-5);
    EXPECT_NEAR(grey[2], 0.8295, 5e-5);
}

TEST(WhiteBalanceMatrix, KelvinIsClampedToTheLocus) {
    // Settings outside 1700 to 25000 K give exactly the matrix of the nearer end, with the tint
    // still applied. A not-a-number kelvin lands on the low end.
    EXPECT_EQ(matrix(1000, 10), matrix(1700, 10));
    EXPECT_EQ(matrix(90000, -10), matrix(25000, -10));
    EXPECT_EQ(matrix(std::numeric_limits<double>::quiet_NaN(), 0), matrix(1700, 0));
}

// The correction without sparing whites, worked out by hand.
Color corrected(const Matrix& m, const Color& c) {
    Color lin{}, out{};
    for (int i = 0; i < 3; ++i) lin[i] = std::pow(c[i], 2.2);
    // Negative sums are cut to 0 before the root, because a fractional power of a negative number
    // is not a number. The matrix for 3200 K has negative entries, so a strong green can bring red
    // below zero.
    for (int i = 0; i < 3; ++i)
        out[i] = std::pow(std::max(0.0, m[i * 3] * lin[0] + m[i * 3 + 1] * lin[1] + m[i * 3 + 2] * lin[2]), 1 / 2.2);
    return out;
}

TEST(WhiteBalanceApply, SparesNearWhiteColours) {
    const Matrix m = matrix(3200, 0);
    EXPECT_EQ(applyKeepingWhite(m, {1, 1, 1}), (Color{1, 1, 1}));
    // The smallest channel decides, and at 0.99 the colour already comes back unchanged.
    EXPECT_EQ(applyKeepingWhite(m, {0.995, 0.99, 1}), (Color{0.995, 0.99, 1}));

    // Smallest channel 0.9 or less: the full correction.
    for (const Color& c : {Color{0.9, 0.95, 0.97}, Color{0.3, 0.6, 0.2}}) {
        const Color out = applyKeepingWhite(m, c);
        const Color full = corrected(m, c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], full[i], 1e-12);
    }

    // Smallest channel 0.95: blended back with weight smoothstep(0.5556) ≈ 0.583.
    const Color in{0.95, 0.95, 0.95};
    const Color full = corrected(m, in);
    const double k = (0.95 - 0.9) / 0.09;
    const double w = k * k * (3 - 2 * k);
    EXPECT_NEAR(w, 0.583, 5e-4);
    const Color out = applyKeepingWhite(m, in);
    // The weight belongs to the original colour: at 0.583 a little more than half of the way back
    // from the full correction is taken.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], full[i] + (in[i] - full[i]) * w, 1e-12);

    // A negative channel counts as 0 in linear light, like 0 itself.
    EXPECT_EQ(applyKeepingWhite(m, {-0.3, 0.5, 0.5}), applyKeepingWhite(m, {0, 0.5, 0.5}));
    // A not-a-number channel counts as 0 and leaves a finite corrected colour.
    const Color nan = applyKeepingWhite(m, {std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5});
    // Not-a-number never equals itself, so this comparison would also fail if one leaked into the
    // result.
    EXPECT_EQ(nan, applyKeepingWhite(m, {0, 0.5, 0.5}));
}

TEST(WhiteBalanceSetting, FindsTheNeutralisingSetting) {
    struct Case {
        Color picked;
        std::optional<Setting> expected;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, Setting{6500, 0}},
        {{0.6, 0.5, 0.35}, Setting{3860, 5}},
        {{0.4, 0.5, 0.6}, Setting{13340, 16}},
        {{0.01, 0.5, 0.5}, std::nullopt},   // too dark a channel
        {{0.99, 0.5, 0.5}, std::nullopt},   // clipped
        {{0.07, 0.07, 0.07}, std::nullopt}, // nearly black
        {{0.9, 0.05, 0.05}, std::nullopt},  // no setting makes saturated red neutral
    };
    for (const auto& c : cases) {
        const auto got = setting(c.picked);
        // Two empty optionals compare equal, so this line covers the refused picks as well as the
        // found settings.
        EXPECT_EQ(got, c.expected) << c.picked[0] << "," << c.picked[1] << "," << c.picked[2];
        if (got) {
            // A found setting moves in steps of 10 K and whole tints and stays within 2000 to
            // 15000 K, a narrower range than the matrix accepts.
            EXPECT_EQ(std::fmod(got->kelvin, 10), 0);
            EXPECT_GE(got->kelvin, 2000);
            EXPECT_LE(got->kelvin, 15000);
            EXPECT_EQ(got->tint, std::round(got->tint));
        }
    }
}

TEST(WhiteBalanceSetting, CorrectionOfThePickMakesItNeutral) {
    const Color warm{0.6, 0.5, 0.35};
    const auto s = setting(warm);
    ASSERT_TRUE(s);
    const Color out = applyKeepingWhite(matrix(s->kelvin, s->tint), warm);
    const double mean = (out[0] + out[1] + out[2]) / 3;
    // The rounded setting can't neutralise the pick exactly, so each channel may be off by 2% of
    // the mean. The pick's smallest channel is 0.35, far below 0.9, so no blending with the
    // original disturbs the check.
    for (double c : out) EXPECT_NEAR(c, mean, 0.02 * mean);
}

}  // namespace
}  // namespace qf
