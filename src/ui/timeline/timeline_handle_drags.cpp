// The small drags of the timeline (fade handles, the gain line, the rubber
// band over clips and caption blocks, markers, the in/out brackets and
// transition edges) and the edit actions the canvas answers.
//
// Fades, gain, markers, brackets and transition edges are live edits without
// the automatic commit: every update shows at once and the release commits
// the whole drag as one undo step. The bands only change the selection.

#include <cmath>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "model/project.h"
#include "model/time_text.h"
#include "render/composition/caption_layout.h"
#include "ui/timeline/handle_drag_rules.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

namespace {

// Readouts sit this far above the pointer (the gain's also to its right).
constexpr double kBubbleRise = 22;
constexpr double kGainBubbleShift = 12;
// A marker press moving less than this is a click.
constexpr double kMarkerClickTravel = 3;

// "1.25s", whatever the locale.
QString secondsText(double seconds) { return QString::number(seconds, 'f', 2) + "s"; }

// The first clip with the id, changed in place.
template <class Change>
bool changeClip(Project& p, const Uuid& id, Change&& change) {
    for (std::size_t i = 0; i < p.clips.size(); ++i)
        if (p.clips[i].id == id) {
            change(p.clips.at(i));
            return true;
        }
    return false;
}

}  // namespace

void TimelineCanvas::dragFade(const QPointF& p) {
    const double t = time(p.x());
    const Uuid id = drag.id;
    const bool fadeIn = drag.fadeIn;
    // Only this clip changes, not its link partners.
    model_.history().live(false, [&](Project& q) {
        changeClip(q, id, [&](Clip& c) { c = timeline::fadeDragged(c, fadeIn, t, q.fps); });
    });
    const auto clip = model_.project().clip(id);
    if (!clip) return;
    bubble = Bubble{secondsText(fadeIn ? clip->fadeIn : clip->fadeOut), QPointF(p.x(), p.y() - kBubbleRise)};
    markNeedsDisplay();
}

void TimelineCanvas::dragGain(const QPointF& p) {
    const double g = timeline::gainDragged(drag.startNorm, drag.startY, drag.height, p.y());
    const Uuid id = drag.id;
    model_.history().live(false, [&](Project& q) { changeClip(q, id, [g](Clip& c) { c.gainDB = g; }); });
    bubble = Bubble{QString::fromStdString(formatDB(g)), QPointF(p.x() + kGainBubbleShift, p.y() - kBubbleRise)};
    markNeedsDisplay();
}

void TimelineCanvas::dragMarquee(const QPointF& p) {
    const timeline::ViewGeometry view = geometry();
    const QRectF band = timeline::bandRect(drag.origin, p, view);
    marquee = band;
    const Project& project = model_.project();

    std::set<Uuid> hits = drag.base;
    hits.merge(timeline::bandClips(band, project, layout(), view));
    const std::set<Uuid> sel = project.unlocked(project.linked(hits));

    std::set<std::string> capSel;
    if (layout().captionY) {
        const std::set<std::string> captionHits = timeline::bandCaptions(band, model_.captionBlocks(), layout(), view);
        if (!captionHits.empty()) {
            capSel = captionHits;
            capSel.insert(drag.captionBase.begin(), drag.captionBase.end());
        }
    }

    // A band over caption blocks alone selects captions; one that meets
    // clips selects the clips with their partners.
    if (sel == drag.base && !capSel.empty()) {
        if (model_.state().captionSelection() != capSel) model_.selectCaptions(capSel);
    } else {
        if (!model_.state().captionSelection().empty() && sel != drag.base) model_.releaseCaptions();
        if (model_.state().selection() != sel) model_.state().setSelection(sel);
    }
    markNeedsDisplay();
}

void TimelineCanvas::dragCaptionMarquee(const QPointF& p) {
    const timeline::ViewGeometry view = geometry();
    const QRectF band = timeline::bandRect(drag.origin, p, view);
    marquee = band;
    std::set<std::string> ids = drag.captionBase;
    ids.merge(timeline::bandCaptions(band, model_.captionBlocks(), layout(), view));
    if (model_.state().captionSelection() != ids) model_.selectCaptions(ids);
    markNeedsDisplay();
}

void TimelineCanvas::dragMarker(const QPointF& p) {
    if (!drag.moved) {
        if (std::abs(p.x() - drag.startX) < kMarkerClickTravel) return;
        drag.moved = true;
    }
    const Uuid id = drag.id;
    const double t = timeline::markerDragged(
        model_.project(), id, time(p.x()), model_.transport().playhead(),
        [this](const std::vector<double>& edges, const std::vector<double>& targets) {
            return snap(edges, targets, timeline::kHandleSnapPixels);
        });
    model_.updateMarker(id, [t](Marker& m) { m.time = t; });
    scrubReadout = t;
    markNeedsDisplay();
}

void TimelineCanvas::dragRangeEdge(const QPointF& p) {
    const bool isIn = drag.isIn;
    const double t = timeline::rangeEdgeDragged(
        model_.project(), isIn, time(p.x()), model_.transport().playhead(),
        [this](const std::vector<double>& edges, const std::vector<double>& targets) {
            return snap(edges, targets, timeline::kHandleSnapPixels);
        });
    // The point the bracket crosses is dropped, so the project never holds
    // an in point at or after its out point.
    model_.history().live(false, [&](Project& q) { timeline::setRangeEdge(q, isIn, t); });
    scrubReadout = t;
    markNeedsDisplay();
}

void TimelineCanvas::dragTransitionEdge(const QPointF& p) {
    if (!drag.baseProject) return;
    // A step that landed during the drag (an agent's edit, an undo) committed
    // or replaced this drag's live change; starting again from the press
    // would throw that step away, so the drag ends where it is.
    if (!model_.history().livePending() && !(model_.project() == *drag.baseProject)) {
        drag = Drag{};
        bubble.reset();
        markNeedsDisplay();
        return;
    }
    const double length =
        timeline::transitionDragged(time(p.x()), drag.cut, drag.outward, drag.dip, drag.baseProject->fps);
    const Uuid into = drag.into;
    const Project& base = *drag.baseProject;
    // Every update starts again from the project at the press, so touching
    // clips shortened for a longer transition come back when it shrinks.
    model_.history().live(false, [&](Project& q) {
        q = base;
        changeClip(q, into, [length](Clip& c) {
            if (c.transitionIn) c.transitionIn->duration = length;
        });
        q.makeRoomForTransitions(q.unlocked({into}));
    });
    bubble = Bubble{secondsText(length), QPointF(p.x(), p.y() - kBubbleRise)};
    setCursor(Qt::SizeHorCursor);
    markNeedsDisplay();
}

// ---- edit actions ----------------------------------------------------------------------

void TimelineCanvas::selectAll() { model_.state().selectAll(); }

void TimelineCanvas::copy() { model_.copySelection(); }

void TimelineCanvas::cut() {
    model_.copySelection();
    model_.deleteSelection(false);
}

void TimelineCanvas::paste() { model_.paste(); }

void TimelineCanvas::deleteSelection() { model_.deleteSelection(false); }

bool TimelineCanvas::canPerform(EditAction action) const {
    switch (action) {
        case EditAction::copy:
        case EditAction::cut: return !model_.state().selection().empty();
        case EditAction::paste: return !EditorModel::clipboard().clips.empty();
        case EditAction::selectAll:
        case EditAction::deleteSelection: return true;
    }
    return true;
}

}  // namespace qf
