#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "media/loudness/peak_limiter.h"

namespace qf {
namespace {

float dbToLinear(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }

TEST(PeakLimiter, StartsAsSpecifiedAndDelaysBy248Frames) {
    PeakLimiter limiter(-1.5);
    EXPECT_FLOAT_EQ(limiter.ceiling, dbToLinear(-1.5));
    EXPECT_EQ(limiter.ahead, 240);
    EXPECT_NEAR(limiter.release, 0.9997396172, 1e-10);
    EXPECT_EQ(PeakLimiter::kLatency, 248);

    // Quiet sound passes unchanged, 248 frames late, after 248 frames of silence.
    std::vector<std::pair<float, float>> in, out;
    for (int n = 0; n < 2000; ++n)
        in.push_back({0.2f * static_cast<float>(std::sin(n * 0.05)), 0.1f * static_cast<float>(std::cos(n * 0.03))});
    for (const auto& [l, r] : in) out.push_back(limiter.step(l, r));
    for (int n = 0; n < 248; ++n) ASSERT_EQ(out[static_cast<std::size_t>(n)], std::make_pair(0.0f, 0.0f)) << n;
    for (std::size_t n = 248; n < out.size(); ++n) ASSERT_EQ(out[n], in[n - 248]) << n;
}

TEST(PeakLimiter, AClickLeavesAtTheCeilingWithTheGainFallingBeforeAndRecoveringSlowly) {
    PeakLimiter limiter(-3.0);
    const float ceiling = limiter.ceiling;
    constexpr int kClick = 1000;
    std::vector<float> out;
    std::vector<float> in;
    for (int n = 0; n < 24000; ++n) {
        const float tone = 0.01f;  // a steady level, so output / input is the gain
        const float x = n == kClick ? 1.0f : tone;
        in.push_back(x);
        out.push_back(limiter.step(x, x).first);
    }
    // Frame n leaves the delay line at call n + 248.
    const int leaves = kClick + 248;
    EXPECT_NEAR(out[leaves], ceiling, 1e-6);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, ceiling);

    auto gainAt = [&](int call) { return out[static_cast<std::size_t>(call)] / in[static_cast<std::size_t>(call - 248)]; };
    // Untouched until the detector reports a point next to the click above the ceiling.
    EXPECT_FLOAT_EQ(gainAt(leaves - 245), 1.0f);
    EXPECT_LT(gainAt(leaves - 200), 1.0f);
    // Falling all the way to the click, lowest exactly as it leaves.
    for (int c = leaves - 200; c < leaves; ++c) EXPECT_GE(gainAt(c), gainAt(c + 1)) << c;
    EXPECT_NEAR(gainAt(leaves), ceiling, 1e-5);
    // Then back towards 1 slowly: after another 240 + 3840 frames about 1 − 1/e of the way.
    const float later = gainAt(leaves + 240 + 3840);
    EXPECT_GT(later, ceiling + (1 - ceiling) * 0.5f);
    EXPECT_LT(later, 0.999f);
    EXPECT_NEAR(gainAt(23999), 1.0f, 0.002f);
}

TEST(PeakLimiter, LoudSteadySoundSettlesAtCeilingOverTruePeak) {
    PeakLimiter limiter(-1.0);
    const float ceiling = limiter.ceiling;
    float lastPeak = 0;
    for (int n = 0; n < 48000; ++n) {
        const float s = 0.9f * static_cast<float>(std::sin(2 * std::numbers::pi * 997 * n / 48000.0));
        const auto [l, r] = limiter.step(s, s);
        if (n > 24000) lastPeak = std::max(lastPeak, std::fabs(l));
        ASSERT_LE(std::fabs(l), ceiling);
        ASSERT_EQ(l, r);
    }
    // 0.9 is above the −1 dB ceiling (0.891): the settled gain is ceiling / 0.9.
    EXPECT_NEAR(limiter.gain, ceiling / 0.9, 0.002);
    EXPECT_NEAR(lastPeak, ceiling, 0.003);
}

TEST(PeakLimiter, ASampleAtExactlyTheCeilingAloneNeedsNoReduction) {
    PeakLimiter limiter(-6.0);
    const float c = limiter.ceiling;
    std::vector<float> in(1000, 0.0f), out;
    in[300] = c;
    for (float x : in) out.push_back(limiter.step(x, -x).first);
    // Interpolated points around a lone sample stay below it.
    EXPECT_EQ(limiter.gain, 1.0);
    EXPECT_EQ(out[548], c);
}

TEST(PeakLimiter, LongRunsStayUnderTheCeilingAndKeepTheMinimumListSmall) {
    // Noise-like sound with bursts: exercises the compaction of the minimum list.
    PeakLimiter limiter(-1.5);
    std::uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    };
    float peak = 0;
    for (int n = 0; n < 200000; ++n) {
        const float level = (n / 4000) % 2 ? 1.6f : 0.3f;
        const auto [l, r] = limiter.step(noise() * level, noise() * level);
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    EXPECT_LE(peak, limiter.ceiling);
    EXPECT_GT(peak, limiter.ceiling * 0.6f);  // reduced, not crushed
    EXPECT_LE(limiter.windowStart, PeakLimiter::kCompactAfter);
    EXPECT_LE(limiter.window.size(), static_cast<std::size_t>(PeakLimiter::kCompactAfter + 242));
}

}  // namespace
}  // namespace qf
