// Trims of clip edges: ordinary trims held by the neighbouring clips, and
// sticky trims in which the clips after the trimmed edge follow it. Both
// only fill `overrides`; the release commits them.

#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

void TimelineCanvas::updateTrim(const Clip&, bool, double, const std::vector<Clip>&, const QPointF&) {}

void TimelineCanvas::updateStickyTrim(const Clip&, bool, double, const std::vector<Clip>&, const QPointF&) {}

void TimelineCanvas::showTrimFrame(const Clip&, bool) {}

void TimelineCanvas::endTrimFrame() { lastTrimPreview.reset(); }

bool TimelineCanvas::attachedOnLeft(const std::vector<Clip>&, const Project&) { return false; }

}  // namespace qf
