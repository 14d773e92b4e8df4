#pragma once

// Speed ramps: each shot speeding up into the cut to the next and easing back
// after it, or a slow-motion (or fast) moment inside a shot.

#include <string>

#include "magic/local/local_pointed.h"

namespace qf {

struct LocalRamp {
    static bool asks(const std::string& request);
    // About the cuts rather than a moment inside a shot.
    static bool atCuts(const std::string& request);
    static LocalPointed::Outcome plan(const std::string& request, const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
