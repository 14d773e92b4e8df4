// The gesture record, the dispatcher of drag events, the move gesture, the
// autoscroll near the canvas's edges and the commit at the release.

#include <algorithm>
#include <cmath>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "model/project.h"
#include "ui/timeline/move_rules.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

using Drag = TimelineCanvas::Drag;

// Each of these makers sets the kind and the fields it is given and leaves the rest at their
// defaults, so test the kind before reading a field. The press point is kept here to measure how
// far the pointer has travelled.
Drag Drag::pendingMove(const Clip& grabbed, const QPointF& point, double time) {
    Drag d;
    d.kind = Kind::pendingMove;
    d.grabbed = grabbed;
    d.point = point;
    d.time = time;
    return d;
}

// The originals are the dragged clips as they stood when the move began. Every pointer move is
// planned afresh from them, so errors do not pile up, and commitMove() compares them with the
// project at the release.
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

// The starting set goes into captionBase, as it does for the marquee over clips; base stays empty.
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

// Shares ownership of a read-only project, so that state stays alive and unchanged for as long as
// the gesture holds it.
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

namespace {

// Travel, in points on either axis, before a press on a clip becomes a move.
constexpr double kMoveSlop = 3;
constexpr double kMoveSnapPixels = 8;

// Dragged clips are copied while Alt is held, or Shift (window managers
// often take Alt-drags for themselves). Shift at the press itself still
// toggles the selection and starts no drag.
bool copyHeld(Qt::KeyboardModifiers m) { return m.testFlag(Qt::AltModifier) || m.testFlag(Qt::ShiftModifier); }

// Control and Meta count too, though copyHeld() looks only at Alt and Shift; for them the move is
// simply planned again.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Meta;
}

// These tokens stand in a clip's trackID for a track that does not exist yet; commitMove() turns
// them into real ones through materializeTokens().
bool isPlaceholder(const Uuid& track) { return track == TrackToken::newVideo || track == TrackToken::newAudio; }

}  // namespace

// Also called by the autoscroll timer and by modifier keys with the last known point, so it must
// give a right result when the pointer itself has not moved.
void TimelineCanvas::handleDrag(const QPointF& p) {
    switch (drag.kind) {
        case Drag::Kind::pendingMove: {
            // Travel of exactly 3 on both axes is still a click; 4 on either one starts the move.
            // The slop is not subtracted afterwards: the move is measured from the time of the
            // press, so the clip catches up with the pointer.
            if (std::abs(p.x() - drag.point.x()) <= kMoveSlop && std::abs(p.y() - drag.point.y()) <= kMoveSlop) break;
            const Project& project = model_.project();
            // Links are added before locked clips are taken out, so a linked clip on a locked
            // track stays behind. The loop below keeps the project's order.
            const std::set<Uuid> ids = project.unlocked(project.linked(model_.state().selection()));
            std::vector<Clip> originals;
            for (const Clip& c : project.clips)
                if (ids.contains(c.id)) originals.push_back(c);
            // updateMove() feeds the last track shift back into the planner, so one left from an
            // earlier drag must not leak into this one.
            moveTrackDelta = 0;
            // Holds all clips, not just the dragged ones, because a plan may also change others
            // and gestureStillApplies() needs their earlier state.
            clipsAtStart_ = project.clips.toVector();
            // The new record is complete before it replaces the old one, so the arguments still
            // read the pending press. The local vector is emptied by the move; use drag.originals
            // from here on.
            drag = Drag::move(drag.grabbed, drag.time, std::move(originals));
            setCursor(Qt::ClosedHandCursor);
            updateMove(drag.grabbed, drag.time, drag.originals, p);
            break;
        }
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

void TimelineCanvas::updateMove(const Clip& grabbed, double startTime, const std::vector<Clip>& originals,
                                const QPointF& p) {
    // Stored in a member because the release needs to know whether the current plan was made for
    // copies.
    duplicating = copyHeld(dragModifiers_);
    setCursor(duplicating ? Qt::DragCopyCursor : Qt::ClosedHandCursor);
    timeline::MoveRequest request;
    request.grabbed = grabbed;
    request.startTime = startTime;
    request.originals = originals;
    // Worked out from the present scroll position, so a resting pointer reaches a new time when
    // the view scrolls beneath it.
    request.pointerTime = time(p.x());
    request.lane = lane(p.y());
    request.duplicating = duplicating;
    request.playhead = model_.transport().playhead();
    request.trackDelta = moveTrackDelta;
    request.snap = [this](const std::vector<double>& edges, const std::vector<double>& targets) {
        return snap(edges, targets, kMoveSnapPixels);
    };
    timeline::MovePlan plan = timeline::planMove(model_.project(), request);
    snapLine = plan.snapLine;
    moveTrackDelta = plan.trackDelta;
    // Only a preview: the project is not touched until commitMove().
    overrides = std::move(plan.overrides);
    markNeedsDisplay();
}

void TimelineCanvas::updateAutoscroll(const QPointF& p) {
    const double velocity = timeline::autoscrollSpeed(p.x(), width(), model_.view().scrollX());
    if (velocity == 0) {
        delete autoscrollTimer_;
        autoscrollTimer_ = nullptr;
        autoscrollVelocity = 0;
        return;
    }
    autoscrollVelocity = velocity;
    // A running timer reads the member on each tick, so a new speed needs no restart; a second
    // timer would scroll twice as fast.
    if (autoscrollTimer_) return;
    // A child of the canvas: it goes with it, and fires only while it lives.
    autoscrollTimer_ = new QTimer(this);
    autoscrollTimer_->setTimerType(Qt::PreciseTimer);
    // Integer division gives 16 ms. The velocity is a distance per tick, so a value of 10 scrolls
    // about 625 a second.
    autoscrollTimer_->setInterval(1000 / 60);
    connect(autoscrollTimer_, &QTimer::timeout, this, [this] {
        const TimelineViewState& v = model_.view();
        model_.view().setView(std::nullopt, v.scrollX() + autoscrollVelocity, v.scrollY(), std::nullopt);
        // Runs after the scroll, so the gesture is worked out again for the time now under the
        // pointer.
        handleDrag(lastDragPoint);
    });
    autoscrollTimer_->start();
}

// Says whether the project still matches what the gesture was computed from: the originals are
// unchanged, so is every other clip the plan alters, and each target track exists and is unlocked.
bool TimelineCanvas::gestureStillApplies(const std::vector<Clip>& originals,
                                         const std::map<Uuid, Clip>& changes) const {
    const Project& project = model_.project();
    for (const Clip& o : originals) {
        const auto now = project.clip(o.id);
        if (!now || !(*now == o)) return false;
    }
    for (const auto& [id, c] : changes) {
        const auto then = std::find_if(clipsAtStart_.begin(), clipsAtStart_.end(),
                                       [&](const Clip& s) { return s.id == id; });
        const auto now = project.clip(id);
        // A clip that was not there at the start has no earlier state to compare, so only its
        // track is checked.
        if (then != clipsAtStart_.end() && (!now || !(*now == *then))) return false;
        // A token names no track yet; looking it up would fail and drop a valid move onto a new
        // track.
        if (isPlaceholder(c.trackID)) continue;
        const auto track = project.track(c.trackID);
        if (!track || track->locked) return false;
    }
    return true;
}

void TimelineCanvas::commitMove(const Drag& d) {
    // Taken out before any early return, so a dropped gesture leaves no preview behind. The
    // clear() is needed because a moved-from map has no guaranteed content.
    std::map<Uuid, Clip> changes = std::move(overrides);
    overrides.clear();
    // Trims are committed here too, and they never copy.
    const bool copies = d.kind == Drag::Kind::move && duplicating;
    duplicating = false;
    if (changes.empty()) return;
    // Something else changed these clips (or their tracks) while the pointer
    // moved: an agent's edit, an undo. The gesture was computed from what
    // they were, so it is dropped rather than laid over the newer state.
    if (!gestureStillApplies(d.originals, changes)) return;
    if (copies) {
        // In the originals' order, so each link group is renewed together.
        std::vector<Clip> dragged;
        for (const Clip& o : d.originals)
            if (auto it = changes.find(o.id); it != changes.end()) dragged.push_back(it->second);
        double minStart = dragged.front().start;
        for (const Clip& c : dragged) minStart = std::min(minStart, c.start);
        std::vector<Clip> shifted = dragged;
        // Starts become offsets from the earliest clip: clips at 12 and 15 turn into 0 and 3, and
        // are then placed at 12 with their spacing kept.
        for (Clip& c : shifted) c.start -= minStart;
        std::vector<Clip> placed = model_.placed(std::move(shifted), minStart);
        // The tracks chosen by the drag are put back by index, so placed() has to return the clips
        // in the order they were given.
        for (std::size_t i = 0; i < placed.size(); ++i) placed[i].trackID = dragged[i].trackID;
        model_.insert(std::move(placed));
        return;
    }
    std::set<Uuid> keeping;
    for (const auto& [id, c] : changes) keeping.insert(id);
    // The order matters: clips are written first, tokens then become real tracks, and overlaps
    // come last because they can only be judged once each clip has its final track. One mutate()
    // call covers it all.
    model_.mutate([&](Project& p) {
        std::vector<Clip> clips = p.clips.toVector();
        for (const auto& [id, c] : changes)
            for (Clip& existing : clips)
                if (existing.id == id) {
                    existing = c;
                    break;
                }
        p.clips = clips;
        p.materializeTokens();
        p.resolveOverlaps(keeping);
    });
}

// A copy key pressed or let go while the pointer rests changes the move at once.
void TimelineCanvas::keyPressEvent(QKeyEvent* event) {
    if (drag.kind == Drag::Kind::move && isModifierKey(event->key())) {
        // For a key event Qt reports the modifiers as they are after it, so a key just pressed
        // counts and one just released does not.
        dragModifiers_ = event->modifiers();
        handleDrag(lastDragPoint);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimelineCanvas::keyReleaseEvent(QKeyEvent* event) {
    if (drag.kind == Drag::Kind::move && isModifierKey(event->key())) {
        dragModifiers_ = event->modifiers();
        handleDrag(lastDragPoint);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TimelineCanvas::endDrag(const QPointF& at, Qt::KeyboardModifiers modifiers) {
    // Stopped first, so no later tick can replay a gesture that has ended.
    delete autoscrollTimer_;
    autoscrollTimer_ = nullptr;
    autoscrollVelocity = 0;
    // A copy key pressed or let go since the last pointer move counts.
    dragModifiers_ = modifiers;
    // Replans only if the copy state differs from the one the preview was made with, so what is
    // committed matches the keys held at the release.
    if (drag.kind == Drag::Kind::move && copyHeld(modifiers) != duplicating)
        updateMove(drag.grabbed, drag.time, drag.originals, lastDragPoint);
    // The record is taken out and reset before the commit, so code that runs in response to the
    // model's change finds no gesture in progress.
    const Drag d = std::move(drag);
    drag = Drag{};
    if (d.kind == Drag::Kind::trim) endTrimFrame();
    switch (d.kind) {
        case Drag::Kind::move:
        case Drag::Kind::trim: commitMove(d); break;
        case Drag::Kind::marker:
            scrubReadout.reset();
            if (d.moved)
                model_.history().commitLive();
            else
                model_.state().setEditingMarker(d.id);  // a click opens the marker's panel
            break;
        case Drag::Kind::rangeEdge:
            scrubReadout.reset();
            model_.history().commitLive();
            break;
        case Drag::Kind::fade:
        case Drag::Kind::gain:
        // These gestures finish through the history's live edit, whereas moves and trims lay their
        // overrides over the project in commitMove().
        case Drag::Kind::transitionEdge: model_.history().commitLive(); break;
        case Drag::Kind::pendingMove:
        case Drag::Kind::marquee:
        case Drag::Kind::captionMarquee:
        case Drag::Kind::none:
        case Drag::Kind::scrub: break;
    }
    // Cleared only after the switch, as commitMove() still reads the overrides, the copy flag and
    // the clips at the start.
    overrides.clear();
    clipsAtStart_.clear();
    duplicating = false;
    snapLine.reset();
    trimBlockers.clear();
    marquee.reset();
    bubble.reset();
    scrubReadout.reset();
    lastScrubSnap.reset();
    markNeedsDisplay();
    updateHover(at);
}

}  // namespace qf
