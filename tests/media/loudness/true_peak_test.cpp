#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "media/loudness/true_peak_detector.h"

namespace qf {
namespace {

TEST(TruePeakDetector, InterpolationRowsHaveUnitGainAndPeakNearTheirFraction) {
    const auto& rows = TruePeakDetector::phases();
    for (const auto& row : rows) EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-6);
    // Fraction 0.25 leans on the centre sample (tap 7), 0.75 on the next one (tap 8).
    EXPECT_GT(rows[0][7], rows[0][8]);
    EXPECT_LT(rows[2][7], rows[2][8]);
    EXPECT_FLOAT_EQ(rows[1][7], rows[1][8]);  // half-way is symmetric
    EXPECT_EQ(&rows, &TruePeakDetector::phases());
}

TEST(TruePeakDetector, SilenceIsZeroAndAnImpulseShowsExactlyEightCallsLate) {
    TruePeakDetector d;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(d.push(0, 0), 0.0f);
    const float v = -0.7f;
    std::vector<float> out;
    out.push_back(d.push(0, v));
    for (int i = 0; i < 20; ++i) out.push_back(d.push(0, 0));
    EXPECT_FLOAT_EQ(out[8], std::fabs(v));
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        if (i != 8) {
            EXPECT_LT(out[static_cast<std::size_t>(i)], std::fabs(v)) << "call " << i;
        }
    }
    EXPECT_GT(out[7], 0.0f);  // the point just before the impulse already rises
}

TEST(TruePeakDetector, FindsTheInterSamplePeakOfAQuarterRateSine) {
    // A sine at fs/4 sampled 45° off its crests: every sample is ±0.707 of
    // the amplitude, the true peak is the amplitude itself.
    TruePeakDetector d;
    float peak = 0;
    for (int n = 0; n < 400; ++n) {
        const float s = static_cast<float>(std::sin(std::numbers::pi / 2 * n + std::numbers::pi / 4));
        const float tp = d.push(s, 0);
        if (n > 40) peak = std::max(peak, tp);
    }
    EXPECT_NEAR(peak, 1.0, 0.02);
    EXPECT_GT(peak, 0.95f);
}

TEST(TruePeakDetector, TwoDetectorsOnOneStreamAgree) {
    TruePeakDetector a, b;
    for (int n = 0; n < 2000; ++n) {
        const float l = static_cast<float>(std::sin(n * 0.37)), r = static_cast<float>(std::cos(n * 1.91) * 0.5);
        ASSERT_EQ(a.push(l, r), b.push(l, r));
    }
}

}  // namespace
}  // namespace qf
