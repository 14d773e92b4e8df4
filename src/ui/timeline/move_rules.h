#pragma once

// The arithmetic of moving clips on the timeline, free of widgets: where the
// dragged clips land in time (snapped to edges or on the frame grid, never
// before 0) and across tracks (the grabbed kind's clips shift together,
// linked partners follow onto the matching track when it is free, also of
// the other moved clips), and the autoscroll speed near the canvas's edges.
// The canvas gives the pointer's time and lane; tests give plain values.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/clip.h"
#include "platform/core/uuid.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf {
struct Project;
}

namespace qf::timeline {

struct MoveRequest {
    Clip grabbed;                 // the clip pressed
    double startTime = 0;         // the time under the press
    std::vector<Clip> originals;  // the clips moved, as they were, in project order
    double pointerTime = 0;       // the time under the pointer now
    Lane lane;                    // the lane under the pointer now
    bool duplicating = false;     // copies are dragged; the clips stay
    double playhead = 0;
    int trackDelta = 0;           // the track shift of the previous update
    // Snaps edges to targets (the canvas's snap at the move's threshold).
    std::function<std::optional<Snap>(const std::vector<double>&, const std::vector<double>&)> snap;
};

struct MovePlan {
    std::map<Uuid, Clip> overrides;  // the moved clips by id
    std::optional<double> snapLine;  // the target snapped to
    int trackDelta = 0;              // track positions the grabbed kind's clips shift
};

// The move's result for one pointer position, computed afresh from the originals.
MovePlan planMove(const Project& project, const MoveRequest& request);

// Points of horizontal scroll per autoscroll tick for a pointer at x on a
// canvas `width` wide: up to 34 into the 26-point zone at either edge (none
// to the left when the view is at the start), 0 elsewhere.
double autoscrollSpeed(double x, double width, double scrollX);

}  // namespace qf::timeline
