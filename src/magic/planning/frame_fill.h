#pragma once

// Filling a changed frame shape: after a move to a vertical or square frame,
// each picture is scaled up until it covers the frame, so no shot sits in a
// thin band between black bars, and moved so that its subject, where one was
// found, sits as near the middle as the picture still covering the frame
// allows.

#include <map>
#include <set>
#include <utility>

#include "model/fill_scale.h"
#include "model/project.h"

namespace qf {

// Where each library item's subject sits: fractions of its picture's width
// and height from the top-left corner, the picture upright.
using SubjectSpots = std::map<Uuid, std::pair<double, double>>;


// The offset (x across, y down, as fractions of the frame, as a clip's
// transform keeps them) that brings `spot` of a w × h picture shown at
// `scale` in a frame of fw × fh as near the frame's middle as it goes while
// the picture still covers the frame; (0, 0) when a size is unknown.
std::pair<double, double> fillOffset(int w, int h, int fw, int fh, double scale, std::pair<double, double> spot);

// Scales every unlocked video and image clip with a known picture size up to
// cover the project's frame, centred on its item's spot in `subjects` (a
// clip turned on its side is centred); a clip already zoomed in that far
// keeps its own transform. `only`, when not empty, limits it to those clips.
// Returns how many clips changed.
int fillFrame(Project& project, const std::set<Uuid>& only = {}, const SubjectSpots& subjects = {});

}  // namespace qf
