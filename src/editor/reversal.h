#pragma once

// The change the Reverse command makes, shared with every other way of
// reversing clips so they all mirror source ranges the same way.

#include <set>

#include "model/project.h"

namespace qf {

// Mirrors each clip of `ids` that plays a file within that file (its source
// range and ramp measured from the other end) and sets it playing backwards,
// or forwards again when `backwards` is false. Freeze frames, clips played
// from a separately reversed copy and clips whose library item is gone are
// left alone. Applying it twice restores the source ranges.
void reverseClips(Project& p, const std::set<Uuid>& ids, bool backwards);

}  // namespace qf
