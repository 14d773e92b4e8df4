#pragma once

// A title ask carried out: the title clip with its text, at the place the
// ask names, on a free upper video track (a new one when none is free).

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalTitle {
    // Where a title goes: a typed time, the start, the end or the playhead.
    static LocalPointed::Outcome plan(const Ask& ask, double playhead, const Project& project);
};

}  // namespace qf
