#include "ui/timeline/handle_drag_rules.h"

#include <algorithm>
#include <cmath>

#include "render/composition/caption_layout.h"

namespace qf::timeline {

namespace {

double onFrame(double t, double fps) { return std::round(t * fps) / fps; }

// The gain line's place: linear from +12 dB (0.1) to 0 dB (0.3), and from
// 0 dB to −60 dB (0.92).
constexpr double kTopNorm = 0.1;
constexpr double kZeroNorm = 0.3;
constexpr double kBottomNorm = 0.92;
constexpr double kMaxGain = 12;
constexpr double kMinGain = -60;
constexpr double kSilentFrom = -59.5;

}  // namespace

Clip fadeDragged(const Clip& clip, bool fadeIn, double t, double fps) {
    Clip c = clip;
    if (fadeIn)
        c.fadeIn = std::min(c.duration - c.fadeOut, std::max(0.0, onFrame(t - c.start, fps)));
    else
        c.fadeOut = std::min(c.duration - c.fadeIn, std::max(0.0, onFrame(c.start + c.duration - t, fps)));
    return c;
}

double gainDragged(double startNorm, double startY, double height, double y) {
    double n = startNorm + (y - startY) / height;
    n = std::clamp(n, kTopNorm, kBottomNorm);
    double g = n <= kZeroNorm ? (kZeroNorm - n) / (kZeroNorm - kTopNorm) * kMaxGain
                              : (n - kZeroNorm) / -(kBottomNorm - kZeroNorm) * -kMinGain;
    g = std::round(g * 10) / 10;
    if (g <= kSilentFrom) g = kMinGain;
    return g;
}

double transitionDragged(double pointerTime, double cut, double outward, bool dip, double fps) {
    const double k = dip ? 2 : 1;
    const double length = std::round(fps * k * std::max(0.0, outward * (pointerTime - cut))) / fps;
    return std::clamp(length, kShortestTransition, kLongestTransition);
}

QRectF bandRect(const QPointF& origin, const QPointF& pointer, const ViewGeometry& view) {
    const QPointF c(pointer.x() + view.scrollX, pointer.y() + view.scrollY);
    const QRectF content(std::min(origin.x(), c.x()), std::min(origin.y(), c.y()), std::abs(origin.x() - c.x()),
                         std::abs(origin.y() - c.y()));
    return content.translated(-view.scrollX, -view.scrollY);
}

std::set<Uuid> bandClips(const QRectF& band, const Project& project, const TimelineLayout& layout,
                         const ViewGeometry& view) {
    std::set<Uuid> hits;
    for (const Clip& c : project.clips) {
        if (auto track = project.track(c.trackID); track && track->locked) continue;
        const auto rect = clipRect(c, layout, view);
        if (rect && rect->intersects(band)) hits.insert(c.id);
    }
    return hits;
}

std::set<std::string> bandCaptions(const QRectF& band, const std::vector<CaptionBlock>& blocks,
                                   const TimelineLayout& layout, const ViewGeometry& view) {
    std::set<std::string> hits;
    if (!layout.captionY) return hits;
    for (const CaptionBlock& b : blocks) {
        const QRectF rect(view.x(b.start), view.viewY(*layout.captionY), std::max(2.0, (b.end - b.start) * view.pps),
                          kCaptionBlockHeight);
        if (rect.intersects(band)) hits.insert(b.id());
    }
    return hits;
}

double markerDragged(const Project& project, const Uuid& marker, double pointerTime, double playhead,
                     const Snapper& snap) {
    double t = std::max(0.0, pointerTime);
    // Every target but the marker's own entry: the targets list 0 and then
    // the markers in stored order. Leaving out whatever lies where the
    // marker now is would also leave out the edge it has just snapped to,
    // so the next step of the pointer would let go of that edge and the one
    // after take it again: the marker would shake between the two.
    std::vector<double> targets = project.snapTargets({});
    if (project.markers) {
        const auto& markers = *project.markers;
        for (std::size_t i = 0; i < markers.size(); ++i)
            if (markers[i].id == marker) {
                if (1 + i < targets.size()) targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(1 + i));
                break;
            }
    }
    targets.push_back(playhead);
    if (snap)
        if (auto s = snap({t}, targets)) t += s->delta;
    return onFrame(t, project.fps);
}

double rangeEdgeDragged(const Project& project, bool isIn, double pointerTime, double playhead, const Snapper& snap) {
    double t = std::max(0.0, pointerTime);
    // Every target but the dragged bracket itself, which the drag has
    // already moved: held to where it now is, it would stay put until the
    // pointer got a whole snapping reach away and then jump. The targets
    // list 0, the markers, then the in point and the out point when set.
    std::vector<double> targets = project.snapTargets({});
    const std::size_t markers = project.markers ? project.markers->size() : 0;
    if ((isIn && project.inPoint) || (!isIn && project.outPoint)) {
        const std::size_t own = 1 + markers + (!isIn && project.inPoint ? 1 : 0);
        if (own < targets.size()) targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(own));
    }
    targets.push_back(playhead);
    if (snap)
        if (auto s = snap({t}, targets)) t += s->delta;
    return onFrame(t, project.fps);
}

void setRangeEdge(Project& project, bool isIn, double t) {
    if (isIn) {
        project.inPoint = t;
        if (project.outPoint && *project.outPoint <= t) project.outPoint.reset();
    } else {
        project.outPoint = t;
        if (project.inPoint && t <= *project.inPoint) project.inPoint.reset();
    }
}

}  // namespace qf::timeline
