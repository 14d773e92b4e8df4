/*
 * Keeps a table from symbol name to a small function that builds that icon's paths on a 16 × 16
 * grid, and paints the result into any box. paintRowIcon looks the name up, runs the function on
 * an empty Drawing, maps the grid onto the largest centred square of the box, then strokes one
 * path and fills the other in a single colour. A name that is not in the table goes to the shared
 * Glyph painter instead. Paths are built again on each paint; what lasts between calls is the
 * table itself. RowIconView is the widget form, which picks a centred square and hands it to the
 * same painter.
 */
#include "ui/inspector/row_icons.h"

#include <cmath>
#include <functional>
#include <map>

#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"

namespace qf::inspector {

namespace {

// One drawing on the 16 × 16 grid: strokes in `stroke`, filled parts in `fill`.
struct Drawing {
    // Outlined with one pen and no brush, so all lines of an icon share a width; a part that needs
    // another thickness has to be a filled shape.
    QPainterPath stroke;
    // Filled without a pen and painted after the strokes, so its shapes keep the exact sizes
    // given.
    QPainterPath fill;
};
using Draw = std::function<void(Drawing&)>;

// Adds two barbs that run back from the tip, each 0.6 rad (about 34°) off the reversed direction.
// The angle is where the arrow points, in painter coordinates with y growing downward, so 0 is
// right and 90 is down. A tip at (8, 13.5) with 90 and size 3.2 gets barbs ending near (6.2, 10.9)
// and (9.8, 10.9).
void arrowHead(QPainterPath& p, QPointF tip, double angleDeg, double size = 3.2) {
    const double a = angleDeg * M_PI / 180;
    for (double side : {-1.0, 1.0}) {
        const double b = a + M_PI + side * 0.6;
        p.moveTo(tip);
        p.lineTo(tip + QPointF(std::cos(b) * size, std::sin(b) * size));
    }
}

// The head's angle comes from the shaft's own direction, so the two cannot disagree. The path's
// current point is left at the end of a barb, so whatever is drawn next has to begin with its own
// moveTo.
void arrow(QPainterPath& p, QPointF from, QPointF to) {
    p.moveTo(from);
    p.lineTo(to);
    arrowHead(p, to, std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / M_PI);
}

// Qt measures arc angles counterclockwise from three o'clock, the opposite sense to arrowHead. A
// start of 90 therefore sweeps over the left half and 180 over the bottom half. The lines from the
// centre to both arc ends lie on the diameter, which gives the straight edge.
QPainterPath halfDisc(QPointF c, double r, double startDeg) {
    QPainterPath h;
    h.moveTo(c);
    h.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), startDeg, 180);
    h.closeSubpath();
    return h;
}

// Built on the first call and kept until the program ends, so the returned reference and iterators
// into it stay valid. Keys must be unique: a repeated one would leave just one of its entries,
// with no error.
const std::map<QString, Draw>& drawings() {
    static const std::map<QString, Draw> all{
        {"aqi.medium", [](Drawing& d) {
             // Three waves at y 4.5, 8 and 11.5. Control points above and then below the line bend
             // each curve into an S, and the second curve leaves at nearly the slope the first
             // arrives with, so the join shows no kink.
             for (int i = 0; i < 3; ++i) {
                 const double y = 4.5 + i * 3.5;
                 d.stroke.moveTo(2.5, y);
                 d.stroke.cubicTo(5, y - 1.6, 7, y + 1.6, 9.5, y);
                 d.stroke.cubicTo(11, y - 1, 12.5, y + 1, 13.5, y);
             }
         }},
        {"arrow.down", [](Drawing& d) { arrow(d.stroke, {8, 2.5}, {8, 13.5}); }},
        {"arrow.down.right", [](Drawing& d) { arrow(d.stroke, {3.5, 3.5}, {12.5, 12.5}); }},
        {"arrow.up.right", [](Drawing& d) { arrow(d.stroke, {3.5, 12.5}, {12.5, 3.5}); }},
        {"arrow.up.and.down", [](Drawing& d) {
             // Both arrows start at the centre and run outward, which gives one shaft from 2.5 to
             // 13.5 with a head at each end.
             arrow(d.stroke, {8, 8}, {8, 2.5});
             arrow(d.stroke, {8, 8}, {8, 13.5});
         }},
        {"arrow.right.to.line", [](Drawing& d) {
             // The tip stops 3 units short of the bar, so that head and bar stay apart at small
             // sizes.
             arrow(d.stroke, {2, 8}, {10.5, 8});
             d.stroke.moveTo(13.5, 3);
             d.stroke.lineTo(13.5, 13);
         }},
        {"arrow.right.to.line.compact", [](Drawing& d) {
             arrow(d.stroke, {3.5, 8}, {10, 8});
             d.stroke.moveTo(12.5, 4.5);
             d.stroke.lineTo(12.5, 11.5);
         }},
        {"circle.lefthalf.filled", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 8), 5.8, 5.8);
             d.fill = halfDisc({8, 8}, 5.8, 90);
         }},
        {"circle.bottomhalf.filled", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 8), 5.8, 5.8);
             d.fill = halfDisc({8, 8}, 5.8, 180);
         }},
        {"circle.dotted", [](Drawing& d) {
             // Twelve filled dots at 30° steps on a circle of radius 5.8; a dotted pen would not
             // do, as the pen is shared by all icons.
             for (int i = 0; i < 12; ++i) {
                 const double a = i * M_PI / 6;
                 d.fill.addEllipse(QPointF(8 + 5.8 * std::cos(a), 8 + 5.8 * std::sin(a)), 0.75, 0.75);
             }
         }},
        {"clock.arrow.circlepath", [](Drawing& d) {
             // A negative sweep runs clockwise: from 150° through the top, right and bottom to
             // -150°, which leaves a 60° gap on the left. arcMoveTo starts the arc without a line
             // leading to it.
             d.stroke.arcMoveTo(QRectF(2, 2, 12, 12), 150);
             d.stroke.arcTo(QRectF(2, 2, 12, 12), 150, -300);
             arrowHead(d.stroke, QPointF(2.8, 5.2), 250, 2.6);
             d.stroke.moveTo(8, 5);
             d.stroke.lineTo(8, 8);
             d.stroke.lineTo(10.2, 9.5);
         }},
        {"lineweight", [](Drawing& d) {
             // Bars of 0.8, 1.5 and 2.4 units are filled rectangles because a stroke has the same
             // width throughout the drawing.
             d.fill.addRect(QRectF(2.5, 3.4, 11, 0.8));
             d.fill.addRect(QRectF(2.5, 7, 11, 1.5));
             d.fill.addRect(QRectF(2.5, 11, 11, 2.4));
         }},
        {"paintbrush", [](Drawing& d) {
             d.stroke.moveTo(13.5, 2.5);
             d.stroke.lineTo(7.5, 9);
             QPainterPath tip;
             tip.moveTo(7.8, 8.2);
             tip.cubicTo(4.5, 7.5, 3.5, 10.5, 2.5, 13.5);
             tip.cubicTo(6, 13, 8.5, 12, 8.3, 9.2);
             tip.closeSubpath();
             d.fill = tip;
         }},
        {"paintpalette", [](Drawing& d) {
             // The last curve returns to the starting point (8, 2.5), which closes the outline
             // without closeSubpath.
             d.stroke.moveTo(8, 2.5);
             d.stroke.cubicTo(3.5, 2.5, 2, 6, 2, 8.5);
             d.stroke.cubicTo(2, 11.5, 4.5, 13.5, 7.5, 13.5);
             d.stroke.cubicTo(9.5, 13.5, 9, 11.5, 10, 10.8);
             d.stroke.cubicTo(11.5, 10, 14, 11.5, 14, 8);
             d.stroke.cubicTo(14, 4.8, 11.5, 2.5, 8, 2.5);
             for (QPointF dot : {QPointF(5, 7.5), QPointF(7, 5), QPointF(10.3, 5.5), QPointF(5.5, 10.5)})
                 d.fill.addEllipse(dot, 1, 1);
         }},
        {"rectangle.inset.filled", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(1.5, 3, 13, 10), 2, 2);
             d.fill.addRoundedRect(QRectF(4, 5.5, 8, 5), 1, 1);
         }},
        {"rectangle.lefthalf.inset.filled", [](Drawing& d) {
             // The inner block ends at 3.8 + 4.2 = 8, the middle of the grid.
             d.stroke.addRoundedRect(QRectF(1.5, 3, 13, 10), 2, 2);
             d.fill.addRoundedRect(QRectF(3.8, 5.3, 4.2, 5.4), 0.8, 0.8);
         }},
        {"shadow", [](Drawing& d) {
             d.fill.addRoundedRect(QRectF(5.5, 5.5, 9, 9), 1.8, 1.8);
             d.stroke.addRoundedRect(QRectF(1.5, 1.5, 9, 9), 1.8, 1.8);
         }},
        {"slider.horizontal.3", [](Drawing& d) {
             // The knobs' x positions, one for each line from top to bottom; the loop's count has
             // to match the array.
             const double knobs[] = {10, 5, 9};
             for (int i = 0; i < 3; ++i) {
                 const double y = 3.5 + i * 4.5;
                 d.stroke.moveTo(2, y);
                 d.stroke.lineTo(14, y);
                 d.fill.addEllipse(QPointF(knobs[i], y), 1.7, 1.7);
             }
         }},
        {"speaker.wave.2", [](Drawing& d) {
             QPainterPath body;
             body.moveTo(1.5, 6);
             body.lineTo(4, 6);
             body.lineTo(7.5, 3);
             body.lineTo(7.5, 13);
             body.lineTo(4, 10);
             body.lineTo(1.5, 10);
             body.closeSubpath();
             d.fill = body;
             // Two arcs around (8.5, 8), from 50° above the horizontal to 50° below it, so both
             // open evenly to the right.
             for (double r : {2.6, 5.0}) {
                 d.stroke.arcMoveTo(QRectF(8.5 - r, 8 - r, 2 * r, 2 * r), 50);
                 d.stroke.arcTo(QRectF(8.5 - r, 8 - r, 2 * r, 2 * r), 50, -100);
             }
         }},
        {"square.dashed", [](Drawing& d) {
             // Sides go top, right, bottom, left, with dashes 2.2 long every 4 units: 2.5–4.7,
             // 6.5–8.7 and 10.5–12.7. Dashes on the top and left sides therefore meet in the
             // corner at (2.5, 2.5), while the corner at (13.5, 13.5) stays open by 0.8 on both
             // its sides.
             for (int side = 0; side < 4; ++side)
                 for (int k = 0; k < 3; ++k) {
                     const double a = 2.5 + k * 4, b = a + 2.2;
                     const QPointF p0 = side == 0 ? QPointF(a, 2.5) : side == 1 ? QPointF(13.5, a) : side == 2 ? QPointF(b, 13.5) : QPointF(2.5, b);
                     const QPointF p1 = side == 0 ? QPointF(b, 2.5) : side == 1 ? QPointF(13.5, b) : side == 2 ? QPointF(a, 13.5) : QPointF(2.5, a);
                     d.stroke.moveTo(p0);
                     d.stroke.lineTo(p1);
                 }
         }},
        {"sun.max", [](Drawing& d) {
             // Rays run from radius 4.7 to 6.5, clear of the disc's edge at 2.8.
             d.stroke.addEllipse(QPointF(8, 8), 2.8, 2.8);
             for (int i = 0; i < 8; ++i) {
                 const double a = i * M_PI / 4;
                 d.stroke.moveTo(8 + 4.7 * std::cos(a), 8 + 4.7 * std::sin(a));
                 d.stroke.lineTo(8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a));
             }
         }},
        {"textformat.size", [](Drawing& d) {
             d.stroke.moveTo(1.5, 13);
             d.stroke.lineTo(5.5, 3);
             d.stroke.lineTo(9.5, 13);
             d.stroke.moveTo(3, 9.5);
             d.stroke.lineTo(8, 9.5);
             d.stroke.moveTo(10, 13);
             d.stroke.lineTo(12.25, 7.5);
             d.stroke.lineTo(14.5, 13);
         }},
        {"timer", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 9), 5.5, 5.5);
             d.stroke.moveTo(6.5, 1.8);
             d.stroke.lineTo(9.5, 1.8);
             d.stroke.moveTo(8, 9);
             d.stroke.lineTo(10.2, 6.5);
         }},
        {"waveform", [](Drawing& d) {
             // Full bar lengths, halved on either side of y = 8; the longest, 11, reaches from 2.5
             // to 13.5. The loop relies on there being six.
             const double heights[] = {3, 7, 11, 6, 9, 4};
             for (int i = 0; i < 6; ++i) {
                 const double x = 2.5 + i * 2.2;
                 d.stroke.moveTo(x, 8 - heights[i] / 2);
                 d.stroke.lineTo(x, 8 + heights[i] / 2);
             }
         }},
        {"swatchpalette", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(1.5, 2, 5, 12), 1.5, 1.5);
             d.stroke.addRoundedRect(QRectF(5.5, 6, 9, 8), 1.5, 1.5);
             d.fill.addEllipse(QPointF(4, 11), 1, 1);
         }},
        {"drop.halffull", [](Drawing& d) {
             QPainterPath drop;
             // The first control point equals the start and the last one equals the end, so the
             // sides leave (8, 1.8) in straight but different directions and form a sharp tip.
             drop.moveTo(8, 1.8);
             drop.cubicTo(8, 1.8, 3, 7.5, 3, 10);
             drop.cubicTo(3, 12.8, 5.3, 14.5, 8, 14.5);
             drop.cubicTo(10.7, 14.5, 13, 12.8, 13, 10);
             drop.cubicTo(13, 7.5, 8, 1.8, 8, 1.8);
             d.stroke = drop;
             QPainterPath lower;
             lower.addRect(QRectF(0, 9.5, 16, 7));
             // Cuts the drop with a rectangle that starts at y = 9.5, so the filled part follows
             // the outline's curve exactly.
             d.fill = drop.intersected(lower);
         }},
        {"camera.aperture", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 8), 6, 6);
             // Each blade line joins radius 2.6 at angle a to the rim 0.9 rad (about 52°) further
             // on, which gives the slant. The first goes from (10.6, 8) to about (11.7, 12.7).
             for (int i = 0; i < 6; ++i) {
                 const double a = i * M_PI / 3;
                 d.stroke.moveTo(8 + 2.6 * std::cos(a), 8 + 2.6 * std::sin(a));
                 d.stroke.lineTo(8 + 6 * std::cos(a + 0.9), 8 + 6 * std::sin(a + 0.9));
             }
         }},
        {"plusminus.circle", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 8), 6.2, 6.2);
             d.stroke.moveTo(5, 6.3);
             d.stroke.lineTo(9, 6.3);
             d.stroke.moveTo(7, 4.3);
             d.stroke.lineTo(7, 8.3);
             d.stroke.moveTo(7.5, 10.8);
             d.stroke.lineTo(11, 10.8);
         }},
        {"highlighter", [](Drawing& d) {
             d.stroke.moveTo(6, 11);
             d.stroke.lineTo(12.5, 4.5);
             d.stroke.lineTo(14, 6);
             d.stroke.lineTo(7.5, 12.5);
             d.stroke.closeSubpath();
             d.fill.addRect(QRectF(2, 13.2, 12, 1.3));
         }},
        {"a.square", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(2, 2, 12, 12), 2.5, 2.5);
             // The bowl's right edge, 7.6 + 2.2 = 9.8, is the x of the stem, so the two touch.
             d.stroke.addEllipse(QPointF(7.6, 9), 2.2, 2.2);
             d.stroke.moveTo(9.8, 6.5);
             d.stroke.lineTo(9.8, 11.2);
         }},
        {"hand.tap", [](Drawing& d) {
             d.stroke.moveTo(6.5, 13.5);
             d.stroke.lineTo(4.5, 9.5);
             d.stroke.moveTo(6.5, 10);
             d.stroke.lineTo(6.5, 4);
             d.stroke.cubicTo(6.5, 2.8, 8.5, 2.8, 8.5, 4);
             d.stroke.lineTo(8.5, 8.2);
             d.stroke.lineTo(12, 9);
             d.stroke.cubicTo(13, 9.3, 13, 10.5, 12.6, 11.5);
             d.stroke.lineTo(11.5, 13.5);
         }},
        {"rotate.left", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(6.5, 6.5, 7.5, 7.5), 1.2, 1.2);
             d.stroke.moveTo(9.5, 3.5);
             // The last control point lies straight above the end, so the curve arrives heading
             // down and the head's angle of 90 continues it.
             d.stroke.cubicTo(6, 3.5, 3, 5, 3, 8.5);
             arrowHead(d.stroke, QPointF(3, 8.8), 90, 2.4);
         }},
        {"rotate.right", [](Drawing& d) {
             // The mirror image of rotate.left about x = 8. The head keeps its angle of 90, since
             // mirroring left to right leaves down unchanged.
             d.stroke.addRoundedRect(QRectF(2, 6.5, 7.5, 7.5), 1.2, 1.2);
             d.stroke.moveTo(6.5, 3.5);
             d.stroke.cubicTo(10, 3.5, 13, 5, 13, 8.5);
             arrowHead(d.stroke, QPointF(13, 8.8), 90, 2.4);
         }},
        {"bold", [](Drawing& d) {
             d.stroke.moveTo(4.5, 2.5);
             d.stroke.lineTo(4.5, 13.5);
             d.stroke.lineTo(9.5, 13.5);
             d.stroke.cubicTo(13, 13.5, 13, 8, 9.5, 8);
             d.stroke.lineTo(4.5, 8);
             d.stroke.moveTo(9, 8);
             d.stroke.cubicTo(12, 8, 12, 2.5, 9, 2.5);
             d.stroke.lineTo(4.5, 2.5);
         }},
        {"wand.and.stars", [](Drawing& d) {
             d.stroke.moveTo(2.5, 13.5);
             d.stroke.lineTo(10, 6);
             for (QPointF star : {QPointF(12, 3), QPointF(13.5, 8.5), QPointF(7, 2.5)}) {
                 d.stroke.moveTo(star.x() - 1.4, star.y());
                 d.stroke.lineTo(star.x() + 1.4, star.y());
                 d.stroke.moveTo(star.x(), star.y() - 1.4);
                 d.stroke.lineTo(star.x(), star.y() + 1.4);
             }
         }},
        // The colour page's own marks.
        {"magnifyingglass", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
             // The handle starts just outside the lens, whose rim crosses the diagonal near
             // (10.05, 10.05).
             d.stroke.moveTo(10.2, 10.2);
             d.stroke.lineTo(14, 14);
         }},
        {"drop", [](Drawing& d) {
             // The same outline as in drop.halffull, written out a second time; a change to one
             // must be made in the other for the pair to match.
             d.stroke.moveTo(8, 1.8);
             d.stroke.cubicTo(8, 1.8, 3, 7.5, 3, 10);
             d.stroke.cubicTo(3, 12.8, 5.3, 14.5, 8, 14.5);
             d.stroke.cubicTo(10.7, 14.5, 13, 12.8, 13, 10);
             d.stroke.cubicTo(13, 7.5, 8, 1.8, 8, 1.8);
         }},
        {"thermometer.medium", [](Drawing& d) {
             d.stroke.moveTo(6.5, 10);
             d.stroke.lineTo(6.5, 3);
             // The arc begins at (6.5, 3), where the line before it ended, and goes clockwise over
             // the top to (9.5, 3), so no extra joining line appears.
             d.stroke.arcTo(QRectF(6.5, 1.5, 3, 3), 180, -180);
             d.stroke.lineTo(9.5, 10);
             d.stroke.addEllipse(QPointF(8, 12), 2.8, 2.8);
             d.fill.addEllipse(QPointF(8, 12), 1.5, 1.5);
             d.fill.addRect(QRectF(7.4, 6, 1.2, 5));
         }},
        {"circle.lefthalf.striped.horizontal", [](Drawing& d) {
             d.stroke.addEllipse(QPointF(8, 8), 5.8, 5.8);
             for (double y : {4.5, 7.0, 9.5, 12.0}) {
                 // Half the circle's width at this height, so a stripe runs from the rim to the
                 // middle: at y = 4.5 it is about 4.62, giving 3.38 to 8. The max keeps the root
                 // valid if a y beyond the circle is added.
                 const double half = std::sqrt(std::max(0.0, 5.8 * 5.8 - (y - 8) * (y - 8)));
                 d.stroke.moveTo(8 - half, y);
                 d.stroke.lineTo(8, y);
             }
         }},
        {"doc.on.doc", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(5.5, 4.5, 8, 10), 1.5, 1.5);
             // Just the left and top edges of the rear sheet are drawn. Strokes hide nothing
             // beneath them, so a full outline would show through the front sheet.
             d.stroke.moveTo(3, 11.5);
             d.stroke.lineTo(3, 3);
             d.stroke.quadTo(3, 1.8, 4.2, 1.8);
             d.stroke.lineTo(10.5, 1.8);
         }},
        {"doc.on.clipboard", [](Drawing& d) {
             d.stroke.addRoundedRect(QRectF(2.5, 3, 11, 12), 1.5, 1.5);
             d.fill.addRoundedRect(QRectF(5.5, 1.5, 5, 3), 1, 1);
             d.stroke.moveTo(5.5, 8);
             d.stroke.lineTo(10.5, 8);
             d.stroke.moveTo(5.5, 11);
             d.stroke.lineTo(9, 11);
         }},
        {"arrow.counterclockwise", [](Drawing& d) {
             d.stroke.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 150);
             d.stroke.arcTo(QRectF(2.5, 2.5, 11, 11), 150, -300);
             // The start of the arc at 150°, near (3.24, 5.25). The sine is negated because arc
             // angles count upward while y grows downward.
             const QPointF tip = QRectF(2.5, 2.5, 11, 11).center() +
                                 QPointF(5.5 * std::cos(150 * M_PI / 180), -5.5 * std::sin(150 * M_PI / 180));
             arrowHead(d.stroke, tip, -115);
         }},
        {"eyedropper", [](Drawing& d) {
             d.stroke.moveTo(2.5, 13.5);
             d.stroke.lineTo(3.5, 10.5);
             d.stroke.lineTo(9.5, 4.5);
             d.stroke.moveTo(3.5, 10.5);
             d.stroke.lineTo(5.5, 12.5);
             d.stroke.lineTo(11.5, 6.5);
             d.stroke.moveTo(2.5, 13.5);
             d.stroke.lineTo(5.5, 12.5);
             d.fill.moveTo(8.5, 3.5);
             d.fill.lineTo(10.5, 1.8);
             d.fill.quadTo(12, 0.8, 13.6, 2.4);
             d.fill.quadTo(15.2, 4, 14.2, 5.5);
             d.fill.lineTo(12.5, 7.5);
             d.fill.closeSubpath();
         }},
        // The fade marks: an arrow running into a bar, and a bar with the arrow leaving it.
        {"fade.in", [](Drawing& d) {
             // Arrow and bar are 2 units apart here and in fade.out, and both arrows are 8 long,
             // so the two marks look like a pair.
             arrow(d.stroke, {1.5, 8}, {9.5, 8});
             d.fill.addRoundedRect(QRectF(11.5, 2.5, 2, 11), 1, 1);
         }},
        {"fade.out", [](Drawing& d) {
             d.fill.addRoundedRect(QRectF(2.5, 2.5, 2, 11), 1, 1);
             arrow(d.stroke, {6.5, 8}, {14.5, 8});
         }},
    };
    return all;
}

}  // namespace

// False means that the table lacks the symbol, not that nothing would be painted: paintRowIcon
// still passes such a name to Glyph.
bool hasRowIcon(const QString& symbol) { return drawings().contains(symbol); }

void paintRowIcon(QPainter& p, const QString& symbol, const QRectF& box, const QColor& color) {
    const auto it = drawings().find(symbol);
    // The fallback gets the box as it came, and the painter has not been changed yet.
    if (it == drawings().end()) {
        Glyph::paint(p, symbol, box, color);
        return;
    }
    // Starts empty on each call, as the functions add to the paths and would otherwise pile up
    // shapes.
    Drawing d;
    it->second(d);
    const double side = std::min(box.width(), box.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scale so that it counts in the caller's units. A box of 18 × 14 at
    // the origin gives side 14, a shift of (2, 0) and a scale of 0.875.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 16, side / 16);
    // The width is divided by the scale that will multiply it, so lines come out about 1.1 units
    // wide in the caller's coordinates at any side of 1 or more. For side 14 it is 1.263 on the
    // grid, times 0.875. The max avoids dividing by zero for an empty box.
    p.setPen(QPen(color, 1.3 * 16 / std::max(side, 1.0) * 0.85, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath would otherwise fill the outlines with whatever brush the caller had set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(d.stroke);
    p.fillPath(d.fill, color);
    p.restore();
}

// The size applies to the drawing alone; the widget's own size is not set here. Mouse events pass
// through to what lies beneath, so an icon does not block clicks on its row.
RowIconView::RowIconView(const QString& symbol, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A 14 unit icon in a 20 × 24 widget lands at (3, 5). If the widget is smaller than the icon,
    // the box extends past its edges and the drawing is cut off.
    const QRectF box(QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2), QSizeF(size_, size_));
    paintRowIcon(p, symbol_, box, color_);
}

}  // namespace qf::inspector
