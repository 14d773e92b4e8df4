#pragma once

// One clip's mapping from timeline time to source time, compact enough for
// render layers and scrub sources to carry and compare.

#include <optional>

#include "model/motion_records.h"
#include "platform/core/hashing.h"

namespace qf {

struct Clip;

struct SourceClock {
    double start = 0;        // timeline time of the clip's start
    double sourceStart = 0;  // source time shown at `start`
    double speed = 1;        // middle or constant speed; 0 for a freeze frame
    std::optional<SpeedRamp> ramp;  // absent for a freeze frame

    SourceClock() = default;
    SourceClock(double start, double sourceStart, double speed, std::optional<SpeedRamp> ramp)
        : start(start), sourceStart(sourceStart), speed(speed), ramp(ramp) {}
    // A freeze frame holds its first frame: speed 0, no ramp. Otherwise the
    // clip's speed and ramp as stored, whatever its kind.
    explicit SourceClock(const Clip& clip);

    // The source time shown at timeline time `at`.
    double sourceTime(double at) const;

    friend bool operator==(const SourceClock&, const SourceClock&) = default;
    void hashInto(Hasher& h) const { h.add(start).add(sourceStart).add(speed).add(ramp); }
};

}  // namespace qf

template <>
struct std::hash<qf::SourceClock> {
    std::size_t operator()(const qf::SourceClock& c) const noexcept { return qf::hashOf(c); }
};
