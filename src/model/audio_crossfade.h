#pragma once

// The gain envelope a picture transition puts on the sound linked to each
// picture. Derived from the project whenever needed; never stored.

#include <optional>

#include "platform/core/hashing.h"

namespace qf {

struct AudioCrossfade {
    // A rise from 0 to full (or a fall from full to 0) over start…end.
    struct Ramp {
        double start = 0;  // timeline seconds
        double end = 0;
        bool equalPower = false;  // quarter sine (dissolve, wipe); else a straight line (dip)
        friend bool operator==(const Ramp&, const Ramp&) = default;
        void hashInto(Hasher& h) const { h.add(start).add(end).add(equalPower); }
    };

    double head = 0;  // seconds the sound starts early, from its unused media
    double tail = 0;  // seconds the sound plays on past its end
    std::optional<Ramp> rampIn;
    std::optional<Ramp> rampOut;

    bool isNone() const { return !rampIn && !rampOut; }
    // The gain (0…1) at a timeline time.
    double gain(double at) const;

    friend bool operator==(const AudioCrossfade&, const AudioCrossfade&) = default;
    void hashInto(Hasher& h) const { h.add(head).add(tail).add(rampIn).add(rampOut); }
};

}  // namespace qf

template <>
struct std::hash<qf::AudioCrossfade> {
    std::size_t operator()(const qf::AudioCrossfade& c) const noexcept { return qf::hashOf(c); }
};
