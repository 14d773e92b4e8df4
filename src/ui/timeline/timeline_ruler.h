#pragma once

// The ruler across the top 26 points of the canvas (ticks that follow the
// zoom, marker flags with their names, the in/out range and brackets) and
// the two readouts over the canvas: the drag bubble and the time pill beside
// the playhead or the scrub position. Painted last by the canvas's draw
// pass, in this order.

#include <optional>
#include <vector>

#include "model/marker.h"
#include "model/project.h"
#include "ui/look/theme.h"
#include "ui/timeline/ruler_marks.h"

class QPainter;

namespace qf {

class TimelineCanvas;

// Everything the ruler and an idle canvas's time readout are drawn from: two
// alike draw the same pixels in the ruler's band.
struct RulerShown {
    timeline::RulerView view;
    AppTheme theme = AppTheme::dark;
    double fps = 0;
    std::vector<Marker> markers;
    std::optional<double> inPoint, outPoint;
    std::optional<Project::TimeSpan> range;
    std::optional<double> readout;
    friend bool operator==(const RulerShown&, const RulerShown&) = default;
};
RulerShown rulerShown(const TimelineCanvas& canvas, const Project& project);

void drawRuler(QPainter& p, const TimelineCanvas& canvas, const Project& project);
void drawBubble(QPainter& p, const TimelineCanvas& canvas);
void drawTimeReadout(QPainter& p, const TimelineCanvas& canvas, const Project& project);

}  // namespace qf
