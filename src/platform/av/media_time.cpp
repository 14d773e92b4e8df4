#include "platform/av/media_time.h"

#include <cmath>

namespace qf::av {

std::int64_t toTicks(double seconds, std::int64_t timescale) {
    if (std::isnan(seconds)) return 0;
    double v = std::round(seconds * static_cast<double>(timescale));
    if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

double fromTicks(std::int64_t ticks, std::int64_t timescale) {
    return static_cast<double>(ticks) / static_cast<double>(timescale);
}

double quantized(double seconds, std::int64_t timescale) {
    if (!std::isfinite(seconds)) return seconds;
    return fromTicks(toTicks(seconds, timescale), timescale);
}

}  // namespace qf::av
