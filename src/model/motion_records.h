#pragma once

// How a clip's timing and framing change over its length: the eased speed
// ramp and the animated zoom and pan moves of a clip transform.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

// An eased change of speed. Times are source seconds; the middle speed is the
// owning clip's own `speed`, so it is not stored here.
struct SpeedRamp {
    double inFrom = 0;      // ease-in begins; the start speed holds before it
    double inTo = 0;        // ease-in ends; the clip's speed holds from here
    double outFrom = 0;     // ease-out begins
    double outTo = 0;       // ease-out ends; the end speed holds from here
    double startSpeed = 1;
    double endSpeed = 1;

    friend bool operator==(const SpeedRamp&, const SpeedRamp&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static SpeedRamp decode(const json::ObjectReader& r);

    // Edit rules (defined in the edit_*.cpp files).
    // speed ramps and source time (speeds must be positive; `mid` is the clip's speed)
    double speed(double at, double mid) const;
    // Timeline seconds to play from source time `from` to `to`; negative backwards.
    double span(double from, double to, double mid) const;
    // Source time reached after playing `after` timeline seconds from `from`.
    double source(double from, double after, double mid) const;
    // The ramp of the same clip played reversed over a source of `length`.
    SpeedRamp mirrored(double length) const;
};

// An animated zoom towards the clip transform's scale. Times p1…p4 are
// clip-local seconds.
struct ZoomMove {
    // Stored as "in", "inOut" and "out", not by case name.
    enum class Mode { zoomIn, inOut, zoomOut };

    Mode mode = Mode::zoomIn;
    std::optional<double> from = std::nullopt;  // start scale; absent means 1
    double p1 = 0;               // rise begins
    double p2 = 0;               // rise ends
    double p3 = 0;               // fall begins
    double p4 = 0;               // fall ends
    bool smooth = false;         // smoothstep instead of a straight line

    friend bool operator==(const ZoomMove&, const ZoomMove&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ZoomMove decode(const json::ObjectReader& r);

    // Edit rules (defined in the edit_*.cpp files).
    // animated zoom and pan (times are clip-local seconds)
    // Progress from 0 (start value) to 1 (target) at a clip-local time.
    double amount(double at) const;
    // The default move of a mode for a clip of `length`.
    static ZoomMove starter(Mode mode, double length);
    // Keeps the times inside 0…length and in order.
    void fit(double length);
    // A copy with the times stretched from one clip length to another.
    ZoomMove scaled(double from, double to) const;
    // The clip-local time at which the zoom is fully in, at least 1 ms inside.
    double zoomedTime(double length) const;
};

// An animated pan on one axis towards the transform's x or y offset; the same
// shape as a zoom move, but its start offset is always given.
struct AxisMove {
    ZoomMove::Mode mode = ZoomMove::Mode::zoomIn;
    double from = 0;  // start offset
    double p1 = 0;
    double p2 = 0;
    double p3 = 0;
    double p4 = 0;
    bool smooth = false;

    friend bool operator==(const AxisMove&, const AxisMove&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static AxisMove decode(const json::ObjectReader& r);

    // Edit rules (defined in the edit_*.cpp files).
    // animated zoom and pan (times are clip-local seconds)
    // Progress towards the target offset; `from` plays no part in the curve.
    double amount(double at) const;
    void fit(double length);
    AxisMove scaled(double from, double to) const;
    // The clip-local time at which the pan has reached its target.
    double targetTime(double length) const;
};

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<ZoomMove::Mode> {
    static constexpr std::array<std::pair<ZoomMove::Mode, std::string_view>, 3> names{
        {{ZoomMove::Mode::zoomIn, "in"}, {ZoomMove::Mode::inOut, "inOut"}, {ZoomMove::Mode::zoomOut, "out"}}};
};

}  // namespace qf::json
