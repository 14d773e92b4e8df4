#pragma once

// Estimates the inter-sample peak of 48 kHz stereo sound: the sample that
// entered 8 frames ago and three points interpolated between it and the
// next one (4× oversampling with a 16-tap windowed sinc).

#include <array>

namespace qf {

struct TruePeakDetector {
    // Frames between a sample entering and its peak being reported.
    static constexpr int kLatency = 8;
    static constexpr int kTaps = 16;

    std::array<float, kTaps> left{};
    std::array<float, kTaps> right{};
    int head = 0;

    // Records one frame and returns the largest magnitude, over both
    // channels, of the frame recorded 8 calls ago and of the three points
    // between it and its successor.
    float push(float l, float r);

    // The interpolation rows for the fractions 0.25, 0.5 and 0.75, built
    // once per process; each row sums to 1.
    using Phases = std::array<std::array<float, kTaps>, 3>;
    static const Phases& phases();
};

}  // namespace qf
