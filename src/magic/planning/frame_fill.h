#pragma once

// Filling a changed frame shape: after a move to a vertical or square frame,
// each picture is scaled up until it covers the frame, so no shot sits in a
// thin band between black bars.

#include <set>

#include "model/project.h"

namespace qf {

// The scale at which a picture of w × h covers a frame of fw × fh, where a
// scale of 1 fits it inside; 1 when it already covers it or a size is unknown.
double fillScale(int w, int h, int fw, int fh);

// Scales every unlocked video and image clip with a known picture size up to
// cover the project's frame, centred; a clip already zoomed in that far
// keeps its own transform. `only`, when not empty, limits it to those clips.
// Returns how many clips changed.
int fillFrame(Project& project, const std::set<Uuid>& only = {});

}  // namespace qf
