#pragma once

// The one text form of times and gains throughout the interface.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

// The user's choice of how times are shown: timecode with frames, or
// minutes:seconds.hundredths. Kept in the user default "timeStyle", which the
// interface reads; here it is only a value.
class TimeStyle {
public:
    enum Value : std::uint8_t { timecode, simple };

    constexpr TimeStyle(Value value = timecode) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Every style, in the order offered.
    static constexpr std::array<Value, 2> allCases{timecode, simple};

    // "timecode" or "simple", as stored in the user default.
    std::string_view storedValue() const;
    static std::optional<TimeStyle> fromStoredValue(std::string_view text);

    void hashInto(Hasher& h) const { h.add(std::string(storedValue())); }

private:
    Value value_;
};

namespace Timecode {

// HH:MM:SS:FF, frames counted at the true rate and grouped by the nominal one.
std::string full(double seconds, double fps);
// M:SS.hh, or H:MM:SS.hh from one hour on.
std::string simple(double seconds);
// M:SS, or H:MM:SS from one hour on; whole seconds, for durations.
std::string shortForm(double seconds);
// Seconds for a typed time, or none when the text is not a time. Timecode is
// always read; the simple style also reads its own form first.
std::optional<double> parse(std::string_view text, double fps, TimeStyle style);

}  // namespace Timecode

// A gain in decibels: "+3.0 dB", "−6.0 dB", "0.0 dB", "−∞ dB".
std::string formatDB(double gain);

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<TimeStyle::Value> {
    static constexpr std::array<std::pair<TimeStyle::Value, std::string_view>, 2> names{
        {{TimeStyle::timecode, "timecode"}, {TimeStyle::simple, "simple"}}};
};

}  // namespace qf::json
