/*
 * Paints a clip's mask outline with its handles and turns pointer drags on them into live edits in
 * the model's history. A press picks a handle, and the first move past the threshold keeps a copy
 * of the mask. Moves recompute the mask from that copy and the total translation, and the release
 * commits the edit. Painting, hit testing and dragging all ask placement() afresh, so they agree
 * on where the handles are.
 */
#include "editor/document_history.h"
#include "ui/viewer/mask_handles.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/transport.h"
#include "ui/look/theme.h"

namespace qf::viewer {

MaskHandles::MaskHandles(QWidget* parent) : QWidget(parent), snap_(Theme::snap()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaskHandles::setTarget(EditorModel* model, const Clip& clip, const ClipMask& mask) {
    model_ = model;
    clip_ = clip;
    mask_ = mask;
    update();
}

// Worked out on each call from the clip, the mask, the playhead and the widget's size, so there is
// no cached geometry to refresh. Without a model the playhead counts as 0.
MaskPlacement MaskHandles::placement() const {
    const double playhead = model_ ? model_->transport().playhead() : 0;
    return MaskPlacement::of(clip_, mask_, playhead, width(), height());
}

// The returned edit holds the clip's id and the change, not this widget, so it can still run after
// the widget has a new target. It looks the clip up in the project it is given and calls at() only
// once the clip is known to have a mask.
EditorModel::Edit MaskHandles::set(std::function<void(ClipMask&)> change) const {
    const Uuid id = clip_.id;
    return [id, change = std::move(change)](Project& p) {
        const auto& list = p.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != id) continue;
            if (!list[i].mask) return;
            Clip& c = p.clips.at(i);
            ClipMask m = *c.mask;
            change(m);
            c.mask = m;
            return;
        }
    };
}

void MaskHandles::resize(QPointF translation, int dx, int dy) {
    if (!start_ || !model_) return;
    const MaskPlacement at = placement();
    const ClipMask next = resizedMask(*start_, translation.x(), translation.y(), dx, dy, at.scale, at.w, at.h);
    model_->history().live(false, set([next, dx, dy](ClipMask& m) {
        // Writes just the dragged axis: with dx = 1 and dy = 0 the width changes and the height
        // stays as the project has it.
        if (dx != 0) m.width = next.width;
        if (dy != 0) m.height = next.height;
    }));
}

void MaskHandles::move(QPointF translation) {
    if (!start_ || !model_) return;
    const MaskPlacement at = placement();
    const ClipMask next = movedMask(*start_, translation.x(), translation.y(), at.scale, at.w, at.h);
    model_->history().live(false, set([next](ClipMask& m) {
        m.x = next.x;
        m.y = next.y;
    }));
}

void MaskHandles::dragEnded() {
    start_.reset();
    if (model_) model_->history().commitLive();
}

std::optional<int> MaskHandles::handleAt(QPointF at) const {
    const auto handles = placement().handles();
    // Where hit areas overlap (a small mask), the handle drawn last wins: the
    // ring, then the top, bottom, left and right edges.
    for (int i = static_cast<int>(handles.size()) - 1; i >= 0; --i) {
        const QPointF c = handles[static_cast<std::size_t>(i)].at;
        if (std::fabs(at.x() - c.x()) <= kHandleHit / 2 && std::fabs(at.y() - c.y()) <= kHandleHit / 2) return i;
    }
    return std::nullopt;
}

void MaskHandles::dragged(QPointF translation) {
    if (!pressed_) return;
    // The translation counts from the press, so the base must stay fixed even if setTarget
    // replaces mask_ during the drag. Starting from an updated mask_ would count movement twice:
    // offsets of 10 and then 15 would end at 25 instead of 15.
    if (!start_) start_ = mask_;
    const auto handle = placement().handles()[static_cast<std::size_t>(*pressed_)];
    if (handle.ring) {
        move(translation);
    } else {
        resize(translation, handle.dx, handle.dy);
    }
}

void MaskHandles::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? handleAt(event->position()) : std::nullopt;
    if (!pressed_) {
        event->ignore();  // the picture below takes it
        return;
    }
    pressAt_ = event->position();
    dragging_ = false;
    event->accept();
}

void MaskHandles::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        event->ignore();
        return;
    }
    const QPointF t = event->position() - pressAt_;
    // A shift of (0.6, 0.6) is 0.85 long and starts nothing; (0.8, 0.8) is 1.13 long and does.
    // Once a drag runs the length no longer matters, so the mask can be brought back to where it
    // began.
    if (!dragging_ && std::hypot(t.x(), t.y()) < kDragMinDistance) return;
    dragging_ = true;
    dragged(t);
}

void MaskHandles::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) {
        event->ignore();
        return;
    }
    if (dragging_) dragEnded();
    pressed_.reset();
    dragging_ = false;
}

void MaskHandles::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MaskPlacement at = placement();
    const bool square = at.square();
    const auto corners = at.outline();
    QPainterPath outline;
    outline.moveTo(corners[0]);
    for (int i = 1; i < 4; ++i) outline.lineTo(corners[static_cast<std::size_t>(i)]);
    outline.closeSubpath();
    if (square) {
        p.setPen(QPen(snap_, 1.5));
    } else {
        QPen dashed(QColor(255, 255, 255, static_cast<int>(std::lround(0.9 * 255))), 1);
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    // The handles, each with a soft black shadow of radius 2 and no offset.
    const QColor shadow(0, 0, 0, 128);
    // Two enlarged passes in black at alpha 44 (128 × 0.35, cut to a whole number) come first and
    // add up where they overlap. The invalid colour of the last pass tells the callback to use the
    // handle's own colour.
    auto withShadow = [&](const std::function<void(const QColor&, double)>& draw) {
        for (double spread : {2.0, 1.0}) draw(QColor(0, 0, 0, static_cast<int>(shadow.alpha() * 0.35)), spread);
        draw(QColor(), 0);
    };
    for (const auto& h : at.handles()) {
        if (h.ring) {
            withShadow([&](const QColor& c, double spread) {
                // The 2-point pen straddles its path, so a path 11 - 2 = 9 wide gives a ring 11
                // across.
                const double side = kRingSide - 2 + spread * 2;
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(c.isValid() ? c : QColor(Qt::white), 2));
                p.drawEllipse(QRectF(h.at.x() - side / 2, h.at.y() - side / 2, side, side));
            });
            continue;
        }
        const QColor fill = square ? snap_ : QColor(Qt::white);
        withShadow([&](const QColor& c, double spread) {
            const double side = kEdgeSide + spread * 2;
            p.setPen(Qt::NoPen);
            p.setBrush(c.isValid() ? c : fill);
            p.drawRoundedRect(QRectF(h.at.x() - side / 2, h.at.y() - side / 2, side, side), 2 + spread, 2 + spread);
        });
    }
}

}  // namespace qf::viewer
