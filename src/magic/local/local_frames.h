#pragma once

// A frame held and clips played backwards: a freeze of the first or last
// frame of the clips an ask names (or of the edit's first or last shot),
// the clips after it moving on by the hold, and the clips named set to play
// in reverse.

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalFrames {
    static LocalPointed::Outcome freeze(const Ask& ask, const MagicPointers& pointers, const Project& project);
    static LocalPointed::Outcome reverse(const Ask& ask, const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
