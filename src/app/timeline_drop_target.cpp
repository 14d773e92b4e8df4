/*
 * Passes drags given in window coordinates on to the timeline canvas in its own; with no canvas,
 * or one since destroyed, drops are refused and the frame is empty.
 */
#include "app/timeline_drop_target.h"

#include "ui/timeline/timeline_canvas.h"

namespace qf {

void CanvasDropTarget::setCanvas(TimelineCanvas* canvas) { canvas_ = canvas; }

QRectF CanvasDropTarget::frameInWindow() const {
    if (!canvas_ || !canvas_->isVisible()) return {};
    return QRectF(canvas_->mapTo(canvas_->window(), QPointF(0, 0)), QSizeF(canvas_->size()));
}

// Needs a live canvas: updateDrop and performDrop test canvas_ before calling this.
QPointF CanvasDropTarget::inCanvas(QPointF at) const { return canvas_->mapFrom(canvas_->window(), at); }

bool CanvasDropTarget::updateDrop(const QMimeData& data, QPointF at) {
    return canvas_ && canvas_->updateDrop(data, inCanvas(at));
}

void CanvasDropTarget::clearDrop() {
    if (canvas_) canvas_->clearDrop();
}

bool CanvasDropTarget::performDrop(const QMimeData& data, QPointF at) {
    return canvas_ && canvas_->performDrop(data, inCanvas(at));
}

}  // namespace qf
