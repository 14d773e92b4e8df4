// The canvas's pointer outside a running drag: hover and cursors, skimming,
// what a press starts, scrubbing, wheel and pinch, the per-frame placing of
// the playhead and skim overlays, and the keyboard focus.

#include <cmath>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "model/project.h"
#include "render/composition/caption_layout.h"
#include "ui/timeline/pointer_rules.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_helpers.h"

namespace qf {

using timeline::kRulerHeight;

namespace {

constexpr double kPlayheadGrab = 6;   // points either side of the playhead that grab it on the ruler
// Both snap distances are handed to snap as they stand, the first for the blade and the second for
// scrubbing.
constexpr double kBladeSnapPixels = 6;
constexpr double kScrubSnapPixels = 6;
constexpr double kCaptionLaneHeight = 30;

QCursor cursorFor(timeline::Zone zone) {
    switch (zone) {
        case timeline::Zone::left:
        case timeline::Zone::right:
        case timeline::Zone::transitionEdge: return Qt::SizeHorCursor;
        case timeline::Zone::fadeIn:
        case timeline::Zone::fadeOut: return Qt::PointingHandCursor;
        case timeline::Zone::gain: return Qt::SizeVerCursor;
        case timeline::Zone::body: break;
    }
    return Qt::ArrowCursor;
}

// Two bitmap cursors share one shape value, so for them the pixmap's cache key decides. Built-in
// shapes are told apart by shape alone.
bool sameCursor(const QCursor& a, const QCursor& b) {
    if (a.shape() != b.shape()) return false;
    return a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

// A spin box is tested as well as the line edit, since the focus sits on the spin box itself and
// not on the field inside it.
bool isTextEditor(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

}  // namespace

// ---- hover ----------------------------------------------------------------------------------

std::optional<TimelineCanvas::CutHover> TimelineCanvas::bladeAt(const QPointF& p) const {
    const auto h = hit(p);
    if (!h) return std::nullopt;
    const Project& project = model_.project();
    const double fps = project.fps;
    double t = time(p.x());
    std::vector<double> targets = project.snapTargets({h->clip.id});
    // The playhead is added by hand so that the blade can catch on it as well as on the project's
    // own targets.
    targets.push_back(model_.transport().playhead());
    // A snapped time keeps the target's exact value. Otherwise the time goes to the nearest frame:
    // at 30 fps, 1.52 s is frame 45.6, which rounds to 46 and gives about 1.533 s.
    if (const auto s = snap({t}, targets, kBladeSnapPixels))
        t += s->delta;
    else
        t = std::round(t * fps) / fps;
    // bladeCut has the last word on where the clip can be cut. When it gives nothing there is no
    // hover either, and a press at this point splits nothing.
    const auto cut = timeline::bladeCut(t, h->clip.start, h->clip.duration, fps);
    if (!cut) return std::nullopt;
    return CutHover{h->clip.id, *cut};
}

// Works out the hover, the cut and the cursor for this point from scratch, then compares them with
// the stored ones, so that a move within the same zone causes no repaint. Over the ruler all three
// stay at their defaults, which clears whatever was lit below it.
void TimelineCanvas::updateHover(const QPointF& p) {
    std::optional<Hover> newHover;
    std::optional<CutHover> newCut;
    QCursor newCursor = Qt::ArrowCursor;
    if (p.y() >= kRulerHeight) {
        // With the cut tool the cut cursor shows everywhere below the ruler, but a clip lights up
        // only where a cut is possible, and then as a whole (Zone::body), whatever part of it lies
        // under the pointer.
        if (model_.state().tool() == Tool::cut) {
            newCursor = Cursors::cut();
            newCut = bladeAt(p);
            if (newCut) newHover = Hover{newCut->id, Zone::body};
        } else if (const auto h = hit(p)) {
            newHover = Hover{h->clip.id, h->zone};
            newCursor = cursorFor(h->zone);
        }
    }
    // The presence test comes first: the fields are compared only once both optionals are known to
    // hold a value. The test for the cut below relies on the same order.
    const bool hoverChanged = newHover.has_value() != hover.has_value() ||
                              (newHover && (newHover->id != hover->id || newHover->zone != hover->zone));
    const bool cutChanged = newCut.has_value() != cutHover.has_value() ||
                            (newCut && (newCut->id != cutHover->id || newCut->time != cutHover->time));
    hover = newHover;
    cutHover = newCut;
    if (hoverChanged || cutChanged) markNeedsDisplay();
    if (!sameCursor(cursor(), newCursor)) setCursor(newCursor);
}

void TimelineCanvas::endSkim() {
    if (model_.transport().skimTime()) model_.transport().skim(std::nullopt);  // the viewer returns to the playhead
}

// Puts the canvas back to a state with no pointer over it, cursor included. mouseMoveEvent uses
// this while the canvas is locked and the pointer is still on it, which is why the cursor has to
// be reset here but not in leaveEvent.
void TimelineCanvas::clearHover() {
    endSkim();
    updateSkimLine();
    if (hover || cutHover) {
        hover.reset();
        cutHover.reset();
        markNeedsDisplay();
    }
    setCursor(Qt::ArrowCursor);
}

void TimelineCanvas::leaveEvent(QEvent* event) {
    endSkim();
    updateSkimLine();
    if (hover || cutHover) {
        hover.reset();
        cutHover.reset();
        markNeedsDisplay();
    }
    QWidget::leaveEvent(event);
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // A drag goes on only while the left button is reported down. A drag whose release was lost
    // falls through to the hover code below and is ended by the next press.
    if (drag.kind != Drag::Kind::none && event->buttons().testFlag(Qt::LeftButton)) {
        // Kept up to date on each move because the press handlers end a stale drag at this point.
        lastDragPoint = p;
        dragModifiers_ = event->modifiers();
        handleDrag(p);
        // Only these kinds scroll the view when the pointer nears or passes an edge; the others,
        // such as gain and fade, leave the scroll position alone.
        switch (drag.kind) {
            case Drag::Kind::move:
            case Drag::Kind::trim:
            case Drag::Kind::marquee:
            case Drag::Kind::captionMarquee:
            case Drag::Kind::scrub: updateAutoscroll(p); break;
            default: break;
        }
        return;
    }
    // With another button held the hover stays as it was and nothing is skimmed.
    if (event->buttons() != Qt::NoButton) return;
    if (magicLocked()) {
        clearHover();
        return;
    }
    updateHover(p);
    // Skimming gives way to playback, so moving over the canvas does not pull the viewer off the
    // running playhead.
    if (model_.state().skimming() && !model_.transport().isPlaying()) {
        model_.transport().skim(time(p.x()));
        updateSkimLine();
    }
}

// ---- press -----------------------------------------------------------------------------------

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts gestures; the right one asks for the menu.
    if (event->button() != Qt::LeftButton) {
        // QWidget's handler ignores the event, which lets it travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    // A gesture still running lost its release (a window took the pointer
    // meanwhile): it ends where it was last seen before the new press.
    if (drag.kind != Drag::Kind::none) endDrag(lastDragPoint, event->modifiers());
    press(event->position(), event->modifiers(), 1);
}

// Qt sends this in place of the second press, so the first click of the pair has already gone
// through press with a count of 1 and been released. Whatever a double click does therefore comes
// on top of the single click's effect.
void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (drag.kind != Drag::Kind::none) endDrag(lastDragPoint, event->modifiers());
    press(event->position(), event->modifiers(), 2);
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Runs whether or not the press began a drag: a blade cut or a shift-click on a clip, for
    // instance, starts none.
    endDrag(event->position(), event->modifiers());
}

// The first area that claims the point wins, in this order: ruler, caption lane, cut tool, clip,
// empty space. Moving a test changes what a press does where areas meet; the caption lane, for
// example, comes before the cut tool so that captions can be picked while cutting.
void TimelineCanvas::press(const QPointF& p, Qt::KeyboardModifiers modifiers, int clickCount) {
    model_.state().clearMediaPicks();
    endSkim();
    setFocus(Qt::MouseFocusReason);
    lastDragPoint = p;
    dragModifiers_ = modifiers;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);

    // The ruler: the playhead, a marker, a bracket of the range, else scrubbing.
    if (p.y() < kRulerHeight) {
        // The playhead is tested before markers and range brackets, so it can be grabbed even when
        // it stands on one of them. With the playhead at x = 200, a press from 194 to 206 takes
        // it, and scrub then brings it to the pointer.
        if (std::abs(p.x() - x(model_.transport().playhead())) <= kPlayheadGrab) {
            drag = Drag::scrub();
            scrub(p);
        } else if (const auto marker = markerHit(p)) {
            drag = Drag::marker(*marker, p.x());
        } else if (const auto isIn = rangeEdgeHit(p)) {
            // The optional holds a bool naming the edge. The condition above asks only whether an
            // edge was hit, so an edge reported as false still gets here.
            drag = Drag::rangeEdge(*isIn);
        } else {
            drag = Drag::scrub();
            scrub(p);
        }
        return;
    }

    // The caption lane, with either tool.
    if (const auto captionY = layout_.captionY) {
        const double v = geometry().contentY(p.y());
        // The lane includes its top and excludes its bottom: with captionY at 40 it takes content
        // heights from 40 up to, but not including, 70.
        if (*captionY <= v && v < *captionY + kCaptionLaneHeight) {
            pressCaptionLane(p, shift, clickCount);
            return;
        }
    }

    if (model_.state().tool() == Tool::cut) {
        // The cut is worked out again for the pressed point, as the stored one dates from the last
        // move. It is dropped after the split because the clip it names has changed, and the next
        // move finds a new one.
        updateHover(p);
        if (const auto blade = cutHover) {
            model_.split(blade->id, blade->time);
            cutHover.reset();
            markNeedsDisplay();
        }
        // Returns even when nothing was cut, so the cut tool never selects clips or starts a
        // marquee.
        return;
    }

    if (const auto h = hit(p)) {
        pressClip(*h, p, shift, clickCount);
        return;
    }

    // Empty space: a rubber band.
    if (!shift) {
        model_.state().setSelection({});
        model_.releaseCaptions();
    }
    // The origin is stored in content coordinates, so it stays on the same content while the view
    // scrolls under the drag. A press at (100, 80) with a scroll of (300, 20) is kept as (400,
    // 100).
    const timeline::ViewGeometry g = geometry();
    drag = Drag::marquee(QPointF(p.x() + g.scrollX, p.y() + g.scrollY), model_.state().selection(),
                         shift ? model_.state().captionSelection() : std::set<std::string>{});
}

// Needs layout_.captionY to hold a value, which press checks before calling. Clicking a block
// selects it, shift toggles it, and a double click opens it for editing; all but the double click
// also leave a caption marquee ready to drag.
void TimelineCanvas::pressCaptionLane(const QPointF& p, bool shift, int clickCount) {
    drag = Drag{};
    const timeline::ViewGeometry g = geometry();
    const QPointF origin(p.x() + g.scrollX, p.y() + g.scrollY);
    const std::vector<CaptionBlock> blocks = model_.captionBlocks();
    const double top = g.viewY(*layout_.captionY);
    // Goes from the last block to the first, so where two overlap the one later in the list is
    // picked.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const CaptionBlock& block = *it;
        // Short blocks stay easy to hit: 0.01 s at 50 points per second is 0.5 wide, is raised to
        // 2, and becomes 6 with the 2 added at each side.
        const QRectF r = QRectF(x(block.start), top, std::max((block.end - block.start) * g.pps, 2.0),
                                kCaptionLaneHeight)
                             .adjusted(-2, 0, 2, 0);
        if (!r.contains(p)) continue;
        const std::string id = block.id();
        if (shift) {
            std::set<std::string> picked = model_.state().captionSelection();
            if (picked.contains(id))
                picked.erase(id);
            else
                picked.insert(id);
            model_.selectCaptions(std::move(picked));
        } else {
            model_.selectCaptions({id});
        }
        if (clickCount == 2) {
            // The block's words open for editing.
            model_.selectCaptions({id});
            // The middle of the block puts the playhead inside it: a block from 2 s to 3 s seeks
            // to 2.5 s.
            model_.transport().seek((block.start + block.end) / 2);
            model_.state().setCaptionEditRequest(id);
        } else {
            // The selection is read after the toggle above, so the marquee starts from the set
            // that includes this click.
            drag = Drag::captionMarquee(origin, shift ? model_.state().captionSelection() : std::set<std::string>{});
        }
        markNeedsDisplay();
        return;
    }
    if (!shift) model_.selectCaptions({});
    drag = Drag::captionMarquee(origin, model_.state().captionSelection());
}

// Starts the gesture that belongs to the zone under the pointer. Body, trim and transition presses
// make sure the clip is selected first; fades and gain leave the selection as it is.
void TimelineCanvas::pressClip(const Hit& h, const QPointF& p, bool shift, int clickCount) {
    const Project& project = model_.project();
    const Clip& clip = h.clip;
    const std::set<Uuid> partners = project.unlocked(project.linked({clip.id}));
    // A clip that is already selected keeps the whole selection, so pressing one of several picked
    // clips does not drop the others.
    const auto selectPartners = [&] {
        if (!model_.state().selection().contains(clip.id)) model_.state().setSelection(partners);
    };
    switch (h.zone) {
        case Zone::body:
            if (shift) {
                std::set<Uuid> picked = model_.state().selection();
                // The pressed clip alone decides the direction: its linked, unlocked partners are
                // all added or all removed with it, so a linked group does not end up half toggled
                // by its own state. No drag starts.
                if (picked.contains(clip.id))
                    for (const Uuid& id : partners) picked.erase(id);
                else
                    picked.insert(partners.begin(), partners.end());
                model_.state().setSelection(std::move(picked));
                return;
            }
            selectPartners();
            drag = Drag::pendingMove(clip, p, time(p.x()));
            return;
        case Zone::left:
        case Zone::right: {
            selectPartners();
            // A trim covers the selection and the pressed clip's partners, widened to everything
            // linked to them, with locked clips taken out last so that a link cannot bring them
            // back in.
            std::set<Uuid> wanted = model_.state().selection();
            wanted.insert(partners.begin(), partners.end());
            const std::set<Uuid> ids = project.unlocked(project.linked(wanted));
            std::vector<Clip> originals;
            for (const Clip& c : project.clips)
                if (ids.contains(c.id)) originals.push_back(c);
            // Taken before the drag changes anything, so it holds the clips as they were at the
            // press.
            clipsAtStart_ = project.clips.toVector();
            drag = Drag::trim(clip, h.zone == Zone::left, time(p.x()), std::move(originals));
            return;
        }
        case Zone::fadeIn:
        case Zone::fadeOut: drag = Drag::fade(clip.id, h.zone == Zone::fadeIn); return;
        case Zone::gain:
            if (clickCount == 2) {
                const Uuid id = clip.id;
                // A double click resets the gain to 0 dB. The clip is looked up by id in the
                // project being changed, since h holds the clip as it was found by the hit test.
                model_.mutate([&id](Project& p) {
                    std::vector<Clip> clips = p.clips.toVector();
                    for (Clip& c : clips)
                        if (c.id == id) {
                            c.gainDB = 0;
                            break;
                        }
                    p.clips = clips;
                });
                return;
            }
            drag = Drag::gain(clip.id, p.y(), timeline::gainNorm(clip.gainDB), h.rect.height());
            return;
        case Zone::transitionEdge: {
            selectPartners();
            // Live changes are committed before the project is copied for the drag below, so the
            // order of the two matters.
            model_.history().commitLive();
            const bool dip = clip.transitionIn && clip.transitionIn->kind == TransitionKind::dipToBlack;
            // The side comes from where the press fell relative to the clip's start: with the
            // start at x = 300, a press at 296 gives -1 and one at 300 or beyond gives 1.
            drag = Drag::transitionEdge(clip.id, clip.start, p.x() < x(clip.start) ? -1 : 1, dip,
                                        std::make_shared<const Project>(model_.project()));
            return;
        }
    }
}

// ---- scrubbing --------------------------------------------------------------------------------

void TimelineCanvas::scrub(const QPointF& p) {
    double t = std::max(time(p.x()), 0.0);
    // Keeps the snapped target for as long as the pointer stays caught on it, and clears it on the
    // first scrub that catches nothing. Times left of zero have already been raised to 0.
    if (const auto s = snap({t}, model_.project().snapTargets({}), kScrubSnapPixels)) {
        t = s->target;
        lastScrubSnap = s->target;
    } else {
        lastScrubSnap.reset();
    }
    model_.transport().scrub(t);
    model_.transport().scrubSound();
    // Read back from the transport rather than copied from t, so the readout shows where the
    // playhead really stands.
    scrubReadout = model_.transport().playhead();
    markNeedsDisplay();
}

// ---- wheel and pinch ----------------------------------------------------------------------------

void TimelineCanvas::wheelEvent(QWheelEvent* event) {
    scrollBy(event);
    event->accept();
}

void TimelineCanvas::scrollBy(QWheelEvent* event) {
    timeline::WheelStep step;
    const bool zoom = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    // Touchpads report pixels. Other wheels report eighths of a degree, 120 to a usual notch, so
    // an angle delta of -240 becomes -2 steps. The last field tells the helpers which unit they
    // were given.
    if (!event->pixelDelta().isNull()) {
        step = {double(event->pixelDelta().x()), double(event->pixelDelta().y()), true};
    } else {
        step = {event->angleDelta().x() / 120.0, event->angleDelta().y() / 120.0, false};
    }
    step.rows = event->modifiers().testFlag(Qt::ShiftModifier);
    const TimelineViewState& v = model_.view();
    if (zoom) {
        // Alt turns a wheel's steps sideways on some systems: either axis zooms.
        if (step.dy == 0) step.dy = step.dx;
        model_.view().setZoom(v.pps() * timeline::wheelZoomFactor(step));
        return;
    }
    // Only one axis moves per event, and any vertical part wins. The move is subtracted: with
    // scrollX at 300 and a horizontal move of 40, the view goes to 260.
    const timeline::ScrollMove move = timeline::wheelScroll(step);
    if (move.v == 0)
        model_.view().setView(std::nullopt, v.scrollX() - move.h, std::nullopt, std::nullopt);
    else
        model_.view().setView(std::nullopt, std::nullopt, v.scrollY() - move.v, std::nullopt);
}

// The value is a relative change: 0.1 at 50 points per second zooms to 55, and a negative one
// zooms out.
void TimelineCanvas::magnify(double magnification) { model_.view().setZoom(model_.view().pps() * (1 + magnification)); }

bool TimelineCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

// ---- per frame ---------------------------------------------------------------------------------

void TimelineCanvas::tick() {
    const double playhead = model_.transport().playhead();
    // The canvas is repainted for the time only when that time is shown and has changed, so a
    // resting playhead costs no repaint per frame.
    if (model_.state().showPlayheadTime() && lastShownTime != playhead) {
        lastShownTime = playhead;
        markNeedsDisplay();
    }
    const TimelineViewState& v = model_.view();
    // The view is paged before the overlays are placed, so that they land by the new scroll
    // position and not a frame late.
    if (const auto paged = timeline::pagedScrollX(playhead, v.pps(), x(playhead), width(), model_.transport().isPlaying()))
        model_.view().setView(std::nullopt, *paged, std::nullopt, std::nullopt);
    placeOverlays();
}

// ---- focus ---------------------------------------------------------------------------------------

void TimelineCanvas::takeFocus(bool evenFromText) {
    // Asks the window for its focus child, not the application, so this also works while the
    // window is not the active one.
    QWidget* holder = window() ? window()->focusWidget() : nullptr;
    if (holder == this) return;
    if (!evenFromText && holder && isTextEditor(holder)) return;
    setFocus(Qt::OtherFocusReason);
}

void TimelineCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once set, a later show leaves the focus where it is.
    if (focusQueued_) return;
    focusQueued_ = true;
    takeFocus(false);
    // The window's own fields may take the focus as they appear; the timeline
    // takes it back, at last even from a text field.
    QPointer<TimelineCanvas> self(this);
    // A zero delay runs when control is back in the event loop, after the work now in progress.
    QTimer::singleShot(0, this, [self] {
        if (self) self->takeFocus(false);
    });
    QTimer::singleShot(400, this, [self] {
        if (self) self->takeFocus(true);
    });
}

}  // namespace qf
