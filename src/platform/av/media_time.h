#pragma once

#include <cstdint>
#include <limits>

namespace qf::av {

// Media times are seconds in double precision. Where a time is handed to the
// media layer as a rational time it is quantised to this timescale, with
// halves rounded away from zero.
inline constexpr std::int64_t kTimescale = 60000;

std::int64_t toTicks(double seconds, std::int64_t timescale = kTimescale);
double fromTicks(std::int64_t ticks, std::int64_t timescale = kTimescale);
// The seconds a quantised time stands for: fromTicks(toTicks(s)).
double quantized(double seconds, std::int64_t timescale = kTimescale);

// A span of media time. An infinite duration reads to the end.
struct TimeRange {
    double start = 0;
    double duration = 0;

    static TimeRange from(double start, double end) { return {start, end - start}; }
    static TimeRange toEnd(double start) { return {start, std::numeric_limits<double>::infinity()}; }
    double end() const { return start + duration; }
    bool isEmpty() const { return !(duration > 0); }
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

}  // namespace qf::av
