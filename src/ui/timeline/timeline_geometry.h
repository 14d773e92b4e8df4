#pragma once

// The timeline's arithmetic, free of widgets: time ↔ x, content y ↔ view y,
// clip rectangles, the lane at a height, fade-handle positions and snapping.
// The canvas calls these with the view state it reads at that moment; tests
// call them with plain numbers.

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "editor/timeline_layout.h"
#include "model/clip.h"
#include "model/track.h"

namespace qf::timeline {

// The ruler across the top of the canvas; content starts under it.
inline constexpr double kRulerHeight = 26;

// Zoom and scroll of one moment: everything that maps the cut to the view.
struct ViewGeometry {
    double pps = 80;      // points per second, positive
    double scrollX = 0;   // points from time 0 to the left edge
    double scrollY = 0;   // content points scrolled off the top

    double x(double time) const { return time * pps - scrollX; }
    double time(double atX) const { return (atX + scrollX) / pps; }
    // A layout y (content coordinates) in the view, and back.
    double viewY(double contentY) const { return contentY + kRulerHeight - scrollY; }
    double contentY(double viewY) const { return viewY - kRulerHeight + scrollY; }
};

// The clip's rectangle in view coordinates: its track's band (a row, or the
// drop band of a placeholder track), at least 1 point wide; none when its
// track has no band in the layout.
std::optional<QRectF> clipRect(const Clip& clip, const TimelineLayout& layout, const ViewGeometry& view);

// What lies at a view height.
struct Lane {
    enum class Kind { track, newVideo, newAudio, none };
    Kind kind = Kind::none;
    std::optional<Track> track;  // for `track`
    int index = 0;               // the track's place in its own list

    static Lane newVideo() { return {Kind::newVideo, std::nullopt, 0}; }
    static Lane newAudio() { return {Kind::newAudio, std::nullopt, 0}; }
    static Lane none() { return {}; }
};
// Everything above the top video row (the ruler and caption lane included)
// is the new-video zone; from the audio zone down the new-audio zone; the
// 1-point gap under a row belongs to the row; the divider is none.
Lane laneAt(double viewY, const TimelineLayout& layout, const ViewGeometry& view);

// The x of a fade handle: the fade's length in from its edge, held 6 points
// inside the clip's rectangle (the left bound applied first).
double fadeHandleX(const Clip& clip, const QRectF& rect, bool fadeIn, double pps);

// Snapping is on while the setting differs from the Command key being held.
inline bool snapActive(bool setting, bool commandHeld) { return setting != commandHeld; }

struct Snap {
    double delta = 0;   // add to every edge to put the snapped edge on the target
    double target = 0;
};
// The nearest edge-to-target pair within `pixels` on screen: edges in order
// outside, targets inside; a later pair wins only when strictly nearer.
std::optional<Snap> snap(const std::vector<double>& edges, const std::vector<double>& targets, double pixels,
                         double pps);

}  // namespace qf::timeline
