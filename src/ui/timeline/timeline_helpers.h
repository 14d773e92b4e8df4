#pragma once

// Small pieces the timeline canvas and the timeline panel share: the blade
// cursor of the Cut tool, the drag arithmetic of the zoom and row-scale bars,
// and the faint light along the top edge of the timeline toolbar.

#include <utility>

#include <QCursor>
#include <QRectF>

class QPainter;

namespace qf {

namespace Cursors {
// White scissors with a dark shadow on a 24 × 24 image, the hot spot in its
// middle; made on first use and kept.
const QCursor& cut();
}  // namespace Cursors

// Drags one grip of a bar's thumb. `start` and `end` are the thumb's ends in
// points from the bar's left edge (0…`bar`); `part` 2 is the end (right)
// grip, anything else the start grip; `move` is the pointer's movement (to
// the right positive). The thumb's length stays within `minLength` …
// `maxLength`; the opposite end moves `mirror` points outward for each point
// the dragged end moves outward, held to the bar. Returns the new ends.
std::pair<double, double> gripDrag(int part, double start, double end, double move, double bar, double minLength,
                                   double maxLength, double mirror);

// A 1-point line of the look's ink at 0.045 along the top of `rect`.
void paintPanelTopLight(QPainter& p, const QRectF& rect);

}  // namespace qf
