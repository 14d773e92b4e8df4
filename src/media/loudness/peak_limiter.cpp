/*
 * Finds the gain each incoming peak needs, takes the lowest of the last 241 frames, averages the
 * last 240 of those minima and applies the result to sound delayed by 248 frames. A drop is thus
 * spread over 240 frames and complete when the loud frame leaves the delay line. All state moves
 * on by one frame per call, so a limiter serves one continuous stream.
 */
#include "media/loudness/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace qf {

PeakLimiter::PeakLimiter(double ceilingDB)
    : ceiling(static_cast<float>(std::pow(10.0, ceilingDB / 20))), release(std::exp(-1.0 / 3840)) {
    window.reserve(kAhead + 2);
    held.fill(1.0);
}

std::pair<float, float> PeakLimiter::step(float l, float r) {
    const float tp = detector.push(l, r);
    const float needed = tp > ceiling ? ceiling / tp : 1.0f;

    // Entries that can never be the minimum again go; the live entries keep
    // increasing gains, so the front one is the minimum.
    while (static_cast<int>(window.size()) > windowStart && needed <= window.back().gain) window.pop_back();
    window.push_back({frame, needed});
    // With `ahead` at 240, frame 1000 drops entries up to 759 and keeps 760 to 1000. The entry
    // just pushed survives, so the loop below stops before the end.
    const int oldest = frame - ahead - 1;
    if (window[static_cast<std::size_t>(windowStart)].at <= oldest) {
        while (window[static_cast<std::size_t>(windowStart)].at <= oldest) ++windowStart;
    }
    if (windowStart > kCompactAfter) {
        window.erase(window.begin(), window.begin() + windowStart);
        windowStart = 0;
    }
    ++frame;

    const double minimum = window[static_cast<std::size_t>(windowStart)].gain;
    heldSum += minimum - held[static_cast<std::size_t>(heldHead)];
    held[static_cast<std::size_t>(heldHead)] = minimum;
    if (++heldHead == kAhead) heldHead = 0;
    const double target = std::min(heldSum / kAhead, 1.0);
    if (target < gain)
        gain = target;
    else
        gain = target - (target - gain) * release;

    const float dl = delayL[static_cast<std::size_t>(delayHead)];
    const float dr = delayR[static_cast<std::size_t>(delayHead)];
    delayL[static_cast<std::size_t>(delayHead)] = l;
    delayR[static_cast<std::size_t>(delayHead)] = r;
    if (++delayHead == kLatency) delayHead = 0;

    const float g = static_cast<float>(gain);
    auto clamp = [this](float v) { return std::clamp(v, -ceiling, ceiling); };
    return {clamp(dl * g), clamp(dr * g)};
}

}  // namespace qf
