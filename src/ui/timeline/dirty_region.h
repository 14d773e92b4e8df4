#pragma once

// What an edit changes on the timeline's screen: from the project drawn last
// and the project now (with their time indexes and clip selections), the
// rectangles whose pixels may differ when the same view draws them, so the
// canvas draws and repaints those alone. A split changes one spot, a move the
// old and new places of the moved clips, a ripple delete everything after the
// cut on the rows it closed. Pure arithmetic, tested without a display.

#include <optional>
#include <set>
#include <vector>

#include <QRect>
#include <QSize>

#include "editor/timeline_layout.h"
#include "model/project.h"
#include "platform/core/uuid.h"
#include "ui/timeline/clip_time_index.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf::timeline {

// The mark a picture transition puts on a sound linked to the picture: its
// time span, and whether the picture is selected (it is drawn stronger).
struct SoundMark {
    double start = 0;
    double end = 0;
    bool strong = false;
    friend bool operator==(const SoundMark&, const SoundMark&) = default;
};
// The crossfade mark the draw puts on `sound`, if any.
std::optional<SoundMark> soundMark(const ClipTimeIndex& index, const Clip& sound, const std::set<Uuid>& selection);

// One side of a change: a project as drawn, its index and its clip selection.
struct DrawnCut {
    const Project& project;
    const ClipTimeIndex& index;
    const std::set<Uuid>& selection;
};

// Clips narrower than this (points) are drawn as row runs and skipped where
// they add nothing, which ties a clip's pixels to its neighbours': with one
// in view the whole view is drawn anew.
inline constexpr double kNarrowestForRegion = 4;
// How far sideways a clip's drawing reaches past its rectangle (the
// outline's half width, the fade handles' radius), and a transition mark's.
// Up and down a clip stays inside its row's band.
inline constexpr double kClipReach = 8;
inline constexpr double kMarkReach = 3;
// More clips than this near the view and drawing them all costs no more than
// finding which changed.
inline constexpr std::size_t kMostForRegion = 2000;

// The rectangles (view coordinates, inside `size`, under the ruler) whose
// pixels may differ between `before` and `after` drawn with `layout` and
// `view`; empty when nothing shown changed; none when the whole view is to be
// drawn anew (a change beyond the clips and the selection, a caption lane
// or an empty timeline, narrow or many clips).
std::optional<std::vector<QRect>> changedRegion(const DrawnCut& before, const DrawnCut& after,
                                                const TimelineLayout& layout, const ViewGeometry& view, QSize size);

}  // namespace qf::timeline
