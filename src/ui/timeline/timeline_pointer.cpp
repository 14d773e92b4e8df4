// The canvas's pointer outside a running drag: hover and cursors, skimming,
// what a press starts, scrubbing, wheel and pinch, the per-frame placing of
// the playhead and skim overlays.

#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/timeline/timeline_canvas.h"

namespace qf {

void TimelineCanvas::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }
void TimelineCanvas::leaveEvent(QEvent* event) { QWidget::leaveEvent(event); }
void TimelineCanvas::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }
bool TimelineCanvas::event(QEvent* event) { return QWidget::event(event); }

void TimelineCanvas::scrub(const QPointF&) {}

}  // namespace qf
