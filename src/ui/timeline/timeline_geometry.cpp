/*
 * Maps clips, lanes, fade handles and snapping from the zoom and scroll passed in; nothing is kept
 * between calls, so a result holds only for that layout and view. Clip rectangles come out in view
 * coordinates, while lane lookup first turns the view height back into a content height.
 */
#include "ui/timeline/timeline_geometry.h"

#include <algorithm>
#include <cmath>

namespace qf::timeline {

std::optional<QRectF> clipRect(const Clip& clip, const TimelineLayout& layout, const ViewGeometry& view) {
    const auto band = layout.band(clip.trackID);
    if (!band) return std::nullopt;
    return QRectF(view.x(clip.start), view.viewY(band->first), std::max(clip.duration * view.pps, 1.0), band->second);
}

Lane laneAt(double viewY, const TimelineLayout& layout, const ViewGeometry& view) {
    const double v = view.contentY(viewY);
    if (v < layout.videoZoneY + TimelineLayout::kZone) return Lane::newVideo();
    if (v >= layout.audioZoneY) return Lane::newAudio();
    for (const auto& row : layout.rows)
        if (row.y <= v && v < row.y + row.height + 1) return Lane{Lane::Kind::track, row.track, row.index};
    return Lane::none();
}

double fadeHandleX(const Clip& clip, const QRectF& rect, bool fadeIn, double pps) {
    double x = fadeIn ? rect.left() + clip.fadeIn * pps : rect.right() - clip.fadeOut * pps;
    // On a rectangle under 12 points wide the bounds cross and the right one wins: from 0 to 10, x
    // is raised to 6, then lowered to 4.
    x = std::max(x, rect.left() + 6);
    return std::min(x, rect.right() - 6);
}

std::optional<Snap> snap(const std::vector<double>& edges, const std::vector<double>& targets, double pixels,
                         double pps) {
    // Edges and targets are in seconds, so zooming in narrows the reach: 8 points at 80 points per
    // second is 0.1 s.
    const double threshold = pixels / pps;
    std::optional<Snap> best;
    double bestDistance = 0;
    for (double e : edges)
        for (double t : targets) {
            const double d = std::abs(t - e);
            if (d > threshold) continue;
            if (!best || d < bestDistance) {
                best = Snap{t - e, t};
                bestDistance = d;
            }
        }
    return best;
}

}  // namespace qf::timeline
