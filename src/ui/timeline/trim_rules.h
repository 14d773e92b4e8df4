#pragma once

// The arithmetic of dragging a clip edge, free of widgets: the ordinary trim
// (held by the neighbours and the media), the sticky trim (the clips touching
// the edge follow it, and a collision stops it at the largest amount that
// fits), and which source frame the viewer shows at the trimmed edge. The
// canvas calls these with its snapping of the moment; tests call them with
// plain projects.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/clip.h"
#include "model/project.h"
#include "platform/core/uuid.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf::timeline {

// How near, in points, a trimmed edge snaps.
inline constexpr double kTrimSnapPixels = 8;
// Halvings that find the largest sticky trim that still fits.
inline constexpr int kStickyHalvings = 24;

// Snaps edges to targets the way the canvas does at this moment (threshold,
// the snapping switch and Ctrl); none when nothing is near or snapping is off.
using Snapper = std::function<std::optional<Snap>(const std::vector<double>& edges,
                                                  const std::vector<double>& targets)>;

// One update of an edge drag.
struct TrimRequest {
    Clip grabbed;                 // the clip whose edge was pressed
    bool left = false;            // its left edge
    double startTime = 0;         // timeline time under the press
    std::vector<Clip> originals;  // every clip trimmed, as it was at the press
    double pointerTime = 0;       // timeline time under the pointer now
    double playhead = 0;
    bool sticky = false;          // the Sticky Edges switch
};

struct TrimOutcome {
    std::map<Uuid, Clip> changes;    // the trimmed (and carried) clips by id
    std::optional<double> snapLine;  // the target snapped to; none when limited or blocked
    std::map<Uuid, bool> blockers;   // edges stopping a sticky trim: id → its right edge
    bool sticky = false;             // the update ran as a sticky trim
};

// Whether any of the clips starts at time 0 or touches, within half a frame,
// the end of a clip of its track that is not one of them.
bool attachedOnLeft(const std::vector<Clip>& clips, const Project& project);

// A copy of the clip with one edge moved by `amount` seconds: the left edge
// consumes or restores source (the start moves), the right edge changes the
// length; fades and zoom and pan moves are kept inside the new length.
Clip trimmedEdge(const Clip& clip, bool left, double amount);
// As trimmedEdge, but a left edge keeps the clip's start, so its end moves
// by −amount (the clips after it follow).
Clip rippleTrimmedEdge(const Clip& clip, bool left, double amount);

// One update of an edge drag: ordinary, or sticky when the switch is on and
// the edge is the right one or attached on its left.
TrimOutcome trimUpdate(const Project& project, const TrimRequest& request, const Snapper& snap);

// What the viewer shows while an edge is trimmed: a source frame of a movie.
struct TrimFrame {
    Uuid assetID;
    double time = 0;   // source seconds
    std::string note;  // "In" for the left edge, "Out" for the right
    Clip clip;         // the clip whose frame it is (its trimmed version)
};
// The frame at the trimmed edge: of the grabbed clip when it is a video
// clip, else of the first video clip of `overrides` linked to it; none for
// audio without picture, images, solids, titles and missing media.
std::optional<TrimFrame> trimFrame(const Project& project, const std::map<Uuid, Clip>& overrides,
                                   const Clip& grabbed, bool left);

}  // namespace qf::timeline
