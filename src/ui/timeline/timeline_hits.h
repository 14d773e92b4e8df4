#pragma once

// What lies under a point of the timeline: a clip and the part of it
// (body, an edge, a fade handle, the gain line), a transition's edge, a
// marker's flag and name on the ruler, or a bracket of the in/out range.
// Pure functions of the project, the layout of the last draw and the view.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "model/clip.h"
#include "platform/core/uuid.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf {
struct Project;
}

namespace qf::timeline {

// The part of a clip under the pointer.
enum class Zone { body, left, right, fadeIn, fadeOut, gain, transitionEdge };

struct Hit {
    Clip clip;     // a copy of the project's clip
    Zone zone = Zone::body;
    QRectF rect;   // the clip's rectangle, or the transition mark's
};

// One hatched transition mark: on the incoming clip's row, and on the rows
// of the sound its transition ramps in.
struct TransitionMark {
    Clip into;
    QRectF rect;
    double cut = 0;    // the incoming clip's start
    bool dip = false;  // a dip to black
};

// Edge zones, fade handles and the gain line, as the hit test measures them.
inline constexpr double kFadeHandleReach = 7;
inline constexpr double kFadeHandleBand = 17;
inline constexpr double kGainReach = 3.5;
inline constexpr double kTransitionEdgeReach = 4;
inline constexpr double kTransitionCutClearance = 6;
inline constexpr double kRangeEdgeReach = 5;

// The y of an audio clip's gain line in its rectangle: +12 dB at 0.1 of the
// height, 0 dB at 0.3, −60 dB at 0.92 (not rounded).
double gainLineY(double gainDB, const QRectF& rect);
// The width of each edge zone of a clip rectangle that wide.
double edgeZoneWidth(double rectWidth);

// The marks of every transition into a clip on an unlocked track, grouped
// by the incoming clip in project order.
std::vector<TransitionMark> transitionMarks(const Project& project, const TimelineLayout& layout,
                                            const ViewGeometry& view);
// A grabbable transition edge under the point.
std::optional<Hit> transitionEdgeHit(const QPointF& point, const Project& project, const TimelineLayout& layout,
                                     const ViewGeometry& view);
// The clip and zone under a point (none on the ruler or on empty space).
std::optional<Hit> hitAt(const QPointF& point, const Project& project, const TimelineLayout& layout,
                         const ViewGeometry& view);
// The marker whose flag or name lies under x; the latest marker wins.
// `nameWidth` measures a marker name as the ruler sets it.
std::optional<Uuid> markerHit(const QPointF& point, const Project& project, const ViewGeometry& view,
                              const std::function<double(const std::string&)>& nameWidth);
// True for the in point, false for the out point, none for neither.
std::optional<bool> rangeEdgeHit(const QPointF& point, const Project& project, const ViewGeometry& view);

}  // namespace qf::timeline
