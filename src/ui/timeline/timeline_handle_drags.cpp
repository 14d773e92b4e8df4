// The small drags of the timeline (fade handles, the gain line, the rubber
// band over clips and caption blocks, markers, the in/out brackets and
// transition edges) and the edit actions the canvas answers.

#include "ui/timeline/timeline_canvas.h"

namespace qf {

void TimelineCanvas::dragFade(const QPointF&) {}
void TimelineCanvas::dragGain(const QPointF&) {}
void TimelineCanvas::dragMarquee(const QPointF&) {}
void TimelineCanvas::dragCaptionMarquee(const QPointF&) {}
void TimelineCanvas::dragMarker(const QPointF&) {}
void TimelineCanvas::dragRangeEdge(const QPointF&) {}
void TimelineCanvas::dragTransitionEdge(const QPointF&) {}

void TimelineCanvas::selectAll() {}
void TimelineCanvas::copy() {}
void TimelineCanvas::cut() {}
void TimelineCanvas::paste() {}
void TimelineCanvas::deleteSelection() {}
bool TimelineCanvas::canPerform(EditAction) const { return false; }

}  // namespace qf
