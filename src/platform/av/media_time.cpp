#include "platform/av/media_time.h"

#include <cmath>

namespace qf::av {

std::int64_t toTicks(double seconds, std::int64_t timescale) {
    if (std::isnan(seconds)) return 0;
    const double x = seconds * static_cast<double>(timescale);
    double v = std::round(x);
    // A time that is exactly half a tick in decimal (a 23.976 fps frame start,
    // 2502.5 ticks a frame) often comes out a hair below the half in binary;
    // it still rounds away from zero, or it would land before the time it
    // stands for (and a seek there show the frame before).
    const double half = std::trunc(x) + std::copysign(0.5, x);
    if (std::isfinite(x) && std::fabs(x - half) <= 1e-6 + std::fabs(x) * 1e-15) v = std::trunc(x) + std::copysign(1.0, x);
    if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

double fromTicks(std::int64_t ticks, std::int64_t timescale) {
    return static_cast<double>(ticks) / static_cast<double>(timescale);
}

int compareTime(const StreamTime& at, double fallbackSeconds, double seconds) {
    if (std::isnan(seconds)) return 0;
    if (!at.isKnown()) return fallbackSeconds < seconds ? -1 : fallbackSeconds > seconds ? 1 : 0;
    // In stream units: ticks against seconds × den / num, in extended
    // precision so that large timestamps keep their units.
    long double units = static_cast<long double>(seconds) * at.den / at.num;
    const long double whole = std::round(units);
    if (std::fabs(units - whole) <= 1e-6L) units = whole;
    const long double ticks = static_cast<long double>(at.ticks);
    // A clock in whole milliseconds (Matroska, WebM, FLV, some MP4 writers)
    // holds each frame's time rounded to the nearest: at 30, 59.94 or 60 fps
    // a frame is stamped up to half a millisecond after it starts. Asked for
    // from its true start, such a frame counts as starting there, or every
    // third frame would show its predecessor instead.
    if (at.num == 1 && at.den == 1000 && ticks > units && ticks - units <= 0.5L) return 0;
    return ticks < units ? -1 : ticks > units ? 1 : 0;
}

double quantized(double seconds, std::int64_t timescale) {
    if (!std::isfinite(seconds)) return seconds;
    return fromTicks(toTicks(seconds, timescale), timescale);
}

}  // namespace qf::av
