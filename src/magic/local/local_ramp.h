#pragma once

// A speed-ramp ask carried out: each shot speeding up into the cut to the
// next and easing back after it, or a slow-motion (or fast) moment inside a
// shot.

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalRamp {
    static LocalPointed::Outcome plan(const Ask& ask, const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
