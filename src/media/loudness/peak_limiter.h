#pragma once

// A look-ahead true-peak limiter for 48 kHz stereo sound. It delays the sound
// by 248 frames (240 of look-ahead plus the detector's 8), watches the true
// peaks coming in and lowers the gain smoothly before a peak reaches the
// output, so the output never exceeds the ceiling.
//
// The first 248 outputs are the delay line's initial silence: a caller that
// keeps the sound in time drops them, a caller that must not lose the end
// feeds 248 frames of silence after its last frame (kLatency).

#include <array>
#include <utility>
#include <vector>

#include "media/loudness/true_peak_detector.h"

namespace qf {

struct PeakLimiter {
    static constexpr int kAhead = 240;  // 5 ms
    static constexpr int kLatency = kAhead + TruePeakDetector::kLatency;
    // Dead entries of the minimum list are dropped in one go once this many
    // have collected, which keeps each step at amortised constant cost.
    static constexpr int kCompactAfter = 512;

    struct Needed {
        int at = 0;
        float gain = 1;
    };

    float ceiling;
    int ahead = kAhead;
    double release;  // per-frame factor of the 3,840-frame (80 ms) release
    TruePeakDetector detector;
    std::array<float, kLatency> delayL{};
    std::array<float, kLatency> delayR{};
    int delayHead = 0;
    std::vector<Needed> window;  // sliding minimum of the needed gains
    int windowStart = 0;
    int frame = 0;
    std::array<double, kAhead> held;  // the last 240 window minima
    int heldHead = 0;
    double heldSum = kAhead;
    double gain = 1;

    // A limiter for a ceiling in dBTP.
    explicit PeakLimiter(double ceilingDB);

    // One frame in, the frame of 248 calls earlier out, under the ceiling.
    std::pair<float, float> step(float l, float r);
};

}  // namespace qf
