// The gesture record, the dispatcher of drag events, the move gesture, the
// autoscroll near the canvas's edges and the commit at the release.

#include <utility>

#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

using Drag = TimelineCanvas::Drag;

Drag Drag::pendingMove(const Clip& grabbed, const QPointF& point, double time) {
    Drag d;
    d.kind = Kind::pendingMove;
    d.grabbed = grabbed;
    d.point = point;
    d.time = time;
    return d;
}

Drag Drag::move(const Clip& grabbed, double time, std::vector<Clip> originals) {
    Drag d;
    d.kind = Kind::move;
    d.grabbed = grabbed;
    d.time = time;
    d.originals = std::move(originals);
    return d;
}

Drag Drag::trim(const Clip& grabbed, bool left, double time, std::vector<Clip> originals) {
    Drag d;
    d.kind = Kind::trim;
    d.grabbed = grabbed;
    d.left = left;
    d.time = time;
    d.originals = std::move(originals);
    return d;
}

Drag Drag::fade(const Uuid& id, bool fadeIn) {
    Drag d;
    d.kind = Kind::fade;
    d.id = id;
    d.fadeIn = fadeIn;
    return d;
}

Drag Drag::gain(const Uuid& id, double startY, double startNorm, double height) {
    Drag d;
    d.kind = Kind::gain;
    d.id = id;
    d.startY = startY;
    d.startNorm = startNorm;
    d.height = height;
    return d;
}

Drag Drag::marquee(const QPointF& origin, std::set<Uuid> base, std::set<std::string> captionBase) {
    Drag d;
    d.kind = Kind::marquee;
    d.origin = origin;
    d.base = std::move(base);
    d.captionBase = std::move(captionBase);
    return d;
}

Drag Drag::captionMarquee(const QPointF& origin, std::set<std::string> base) {
    Drag d;
    d.kind = Kind::captionMarquee;
    d.origin = origin;
    d.captionBase = std::move(base);
    return d;
}

Drag Drag::marker(const Uuid& id, double startX) {
    Drag d;
    d.kind = Kind::marker;
    d.id = id;
    d.startX = startX;
    return d;
}

Drag Drag::rangeEdge(bool isIn) {
    Drag d;
    d.kind = Kind::rangeEdge;
    d.isIn = isIn;
    return d;
}

Drag Drag::transitionEdge(const Uuid& into, double cut, double outward, bool dip,
                          std::shared_ptr<const Project> base) {
    Drag d;
    d.kind = Kind::transitionEdge;
    d.into = into;
    d.cut = cut;
    d.outward = outward;
    d.dip = dip;
    d.baseProject = std::move(base);
    return d;
}

Drag Drag::scrub() {
    Drag d;
    d.kind = Kind::scrub;
    return d;
}

void TimelineCanvas::handleDrag(const QPointF& p) {
    switch (drag.kind) {
        case Drag::Kind::pendingMove:
        case Drag::Kind::move: updateMove(drag.grabbed, drag.time, drag.originals, p); break;
        case Drag::Kind::trim: updateTrim(drag.grabbed, drag.left, drag.time, drag.originals, p); break;
        case Drag::Kind::fade: dragFade(p); break;
        case Drag::Kind::gain: dragGain(p); break;
        case Drag::Kind::marquee: dragMarquee(p); break;
        case Drag::Kind::captionMarquee: dragCaptionMarquee(p); break;
        case Drag::Kind::marker: dragMarker(p); break;
        case Drag::Kind::rangeEdge: dragRangeEdge(p); break;
        case Drag::Kind::transitionEdge: dragTransitionEdge(p); break;
        case Drag::Kind::scrub: scrub(p); break;
        case Drag::Kind::none: break;
    }
}

void TimelineCanvas::updateMove(const Clip&, double, const std::vector<Clip>&, const QPointF&) {}

void TimelineCanvas::updateAutoscroll(const QPointF&) {}

}  // namespace qf
