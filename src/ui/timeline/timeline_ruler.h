#pragma once

// The ruler across the top 26 points of the canvas (ticks that follow the
// zoom, marker flags with their names, the in/out range and brackets) and
// the two readouts over the canvas: the drag bubble and the time pill beside
// the playhead or the scrub position. Painted last by the canvas's draw
// pass, in this order.

class QPainter;

namespace qf {

class TimelineCanvas;
struct Project;

void drawRuler(QPainter& p, const TimelineCanvas& canvas, const Project& project);
void drawBubble(QPainter& p, const TimelineCanvas& canvas);
void drawTimeReadout(QPainter& p, const TimelineCanvas& canvas, const Project& project);

}  // namespace qf
