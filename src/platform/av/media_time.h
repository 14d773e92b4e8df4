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

// A presentation time exactly as the stream gives it: `ticks` units of
// num/den seconds. A zero `num` means the exact time is unknown (a frame not
// read from a file); its seconds are then all there is.
struct StreamTime {
    std::int64_t ticks = 0;
    int num = 0;
    int den = 1;
    bool isKnown() const { return num > 0 && den > 0; }
    friend bool operator==(const StreamTime&, const StreamTime&) = default;
};

// Where the exact time `at` lies against a time in seconds: negative before
// it, zero at it, positive after it. The seconds are read in the stream's own
// units; a value within a millionth of a unit of a whole unit counts as that
// unit (so a caller's k × 1001 / 24000 in double precision is exactly frame
// k's start), and nothing is rounded to a coarser timescale. On a millisecond
// clock a time up to half a millisecond before `at` counts as at it: such a
// clock holds true times rounded to the nearest. With no exact time,
// `fallbackSeconds` is compared as it is.
int compareTime(const StreamTime& at, double fallbackSeconds, double seconds);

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
