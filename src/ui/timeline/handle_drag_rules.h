#pragma once

// The arithmetic of the timeline's small drags, free of widgets: fade
// lengths, the gain line, transition lengths, the rubber band and what it
// covers, and the times a marker or an in/out bracket is dragged to. The
// canvas applies the results as live edits; tests call these with plain
// numbers and projects.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "editor/timeline_layout.h"
#include "model/clip.h"
#include "model/project.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/trim_rules.h"

namespace qf {
struct CaptionBlock;
}

namespace qf::timeline {

// How near, in points, a dragged marker or bracket snaps.
inline constexpr double kHandleSnapPixels = 6;
// Transition lengths a drag can give, in seconds.
inline constexpr double kShortestTransition = 0.1;
inline constexpr double kLongestTransition = 5.0;
// Height of a caption block's rectangle in the caption lane.
inline constexpr double kCaptionBlockHeight = 30;

// The clip with the fade dragged to timeline time `t`: whole frames, never
// negative, the two fades together never longer than the clip.
Clip fadeDragged(const Clip& clip, bool fadeIn, double t, double fps);

// The gain at a point of a gain-line drag: +12 dB at a tenth of the clip's
// height, 0 dB at 0.3, −60 dB at 0.92 and below; tenths of a dB, and −60
// from −59.5 down.
double gainDragged(double startNorm, double startY, double height, double y);

// The length of a transition whose edge is dragged to `pointerTime`:
// `outward` −1 for the edge left of the cut, +1 for the right; a dip to
// black lies across the cut, so counts twice. Whole frames, 0.1…5 s.
double transitionDragged(double pointerTime, double cut, double outward, bool dip, double fps);

// The rubber band in view coordinates, from its origin in content
// coordinates to the pointer in view coordinates.
QRectF bandRect(const QPointF& origin, const QPointF& pointer, const ViewGeometry& view);
// Ids of the clips on unlocked tracks whose rectangles meet the band.
std::set<Uuid> bandClips(const QRectF& band, const Project& project, const TimelineLayout& layout,
                         const ViewGeometry& view);
// Ids of the caption blocks the band meets in the caption lane (none without
// the lane).
std::set<std::string> bandCaptions(const QRectF& band, const std::vector<CaptionBlock>& blocks,
                                   const TimelineLayout& layout, const ViewGeometry& view);

// The time a marker dragged to `pointerTime` lands on: not before 0,
// snapped to the project's targets and the playhead but never to the marker
// itself, then on the frame grid.
double markerDragged(const Project& project, const Uuid& marker, double pointerTime, double playhead,
                     const Snapper& snap);
// The time the in bracket (`isIn`) or the out bracket dragged to
// `pointerTime` lands on: not before 0, snapped to the project's targets and
// the playhead but never to the bracket itself, on the frame grid.
double rangeEdgeDragged(const Project& project, bool isIn, double pointerTime, double playhead, const Snapper& snap);
// Puts the in point (or the out point) at `t`; the other point is dropped
// when they would cross or meet, as Set In and Set Out do, so the project
// never holds an in point at or after its out point.
void setRangeEdge(Project& project, bool isIn, double t);

}  // namespace qf::timeline
