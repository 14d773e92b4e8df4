/*
 * Keeps the last 16 frames in a ring and weighs them with three fixed sinc rows to find peaks
 * between samples. The rows are built on first use and shared by all detectors. The ring belongs
 * to one detector, which therefore follows one stream.
 */
#include "media/loudness/true_peak_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf {

namespace {

TruePeakDetector::Phases makePhases() {
    TruePeakDetector::Phases rows{};
    const double fractions[3] = {0.25, 0.5, 0.75};
    for (int p = 0; p < 3; ++p) {
        double taps[TruePeakDetector::kTaps];
        double sum = 0;
        for (int j = 0; j < TruePeakDetector::kTaps; ++j) {
            const int i = j - 7;
            // Each fraction lies between whole numbers, so x is not zero and the division below is
            // defined.
            const double x = (fractions[p] - i) * std::numbers::pi;
            // A sinc under a raised cosine that reaches zero 8.5 samples out.
            taps[j] = (std::sin(x) / x) * (0.5 + 0.5 * std::cos(x / 8.5));
            sum += taps[j];
        }
        for (int j = 0; j < TruePeakDetector::kTaps; ++j) rows[p][j] = static_cast<float>(taps[j] / sum);
    }
    return rows;
}

}  // namespace

const TruePeakDetector::Phases& TruePeakDetector::phases() {
    static const Phases rows = makePhases();
    return rows;
}

float TruePeakDetector::push(float l, float r) {
    constexpr int kMask = kTaps - 1;
    const int h = head;
    left[h] = l;
    right[h] = r;
    head = (h + 1) & kMask;
    // The mask wraps because 16 is a power of two. With h = 3 the centre is slot 11, written 8
    // calls ago.
    const int centre = (h + kLatency) & kMask;
    float peak = std::max(std::fabs(left[centre]), std::fabs(right[centre]));
    for (const auto& row : phases()) {
        float vl = 0, vr = 0;
        // Oldest sample first, so tap j meets the sample j − 7 frames after the centre.
        for (int j = 0; j < kTaps; ++j) {
            const int slot = (h + 1 + j) & kMask;
            vl += row[j] * left[slot];
            vr += row[j] * right[slot];
        }
        peak = std::max({peak, std::fabs(vl), std::fabs(vr)});
    }
    return peak;
}

}  // namespace qf
