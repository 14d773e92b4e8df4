#pragma once

// A zoom ask carried out: an animated zoom (in, out, in and back out) on the
// clips it names, the selection or the shot under the playhead, or the zoom
// taken off.

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalZoom {
    static LocalPointed::Outcome plan(const Ask& ask, const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
