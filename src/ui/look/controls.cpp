/*
 * Draws the interface's icons and provides the small custom-painted widgets that use them. Icon
 * shapes are written as paths on a 16 × 16 grid, mapped to a target rectangle, and stroked or
 * filled by Glyph::paint, which IconButton calls too. HoverArea keeps an eased level between 0 and
 * 1 that IconButton and PillButton read while painting, so a change of hover shows as a gradual
 * change of colour. Colours come mostly from Theme at paint time, so a repaint is enough to pick
 * up another look. Clicks act on release inside the widget, while Splitter reports positions
 * during the drag.
 */
#include "ui/look/controls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QTransform>

namespace qf {

namespace {

// Starts a new subpath, so several calls can add separate strokes to one path. The list needs at
// least one point, because the first is read without a test. The shape stays open unless the
// caller closes it.
void polyline(QPainterPath& p, std::initializer_list<QPointF> points) {
    auto it = points.begin();
    p.moveTo(*it);
    for (++it; it != points.end(); ++it) p.lineTo(*it);
}

// A quadratic curve goes halfway towards its control point, so the controls at y 1 and y 15 put
// the lids at 4.5 and 11.5: 8 / 4 + 1 / 2 + 8 / 4 = 4.5. The 4 × 4 pupil is centred on (8, 8)
// between them.
void eye(QPainterPath& p) {
    p.moveTo(1.5, 8);
    p.quadTo(8, 1, 14.5, 8);
    p.quadTo(8, 15, 1.5, 8);
    p.addEllipse(QRectF(6, 6, 4, 4));
}

// The drawing of each icon on its 16 × 16 grid, y downwards.
QPainterPath gridPath(const std::string& name) {
    // A name without a branch leaves this path empty and draws nothing. A new icon also has to be
    // listed in LineIcon::names(), because Glyph::paint looks there before it asks for a path.
    QPainterPath p;
    if (name == "cursorarrow") {
        polyline(p, {{3, 2}, {13, 8.2}, {8.6, 9.1}, {11.1, 13.5}, {9.5, 14.4}, {7, 10}, {3.6, 12}});
        // Joins the last point back to the tip, which a stroked outline needs; polyline leaves it
        // open.
        p.closeSubpath();
    } else if (name == "scissors") {
        p.addEllipse(QRectF(1.7, 9.7, 4.6, 4.6));
        p.addEllipse(QRectF(9.7, 9.7, 4.6, 4.6));
        polyline(p, {{5.6, 10.4}, {13, 2}});
        polyline(p, {{10.4, 10.4}, {3, 2}});
    } else if (name == "square.and.arrow.down") {
        polyline(p, {{8, 1.5}, {8, 10}});
        polyline(p, {{5, 7}, {8, 10}, {11, 7}});
        p.moveTo(3, 9.5);
        p.lineTo(3, 12.5);
        p.quadTo(3, 14, 4.5, 14);
        p.lineTo(11.5, 14);
        p.quadTo(13, 14, 13, 12.5);
        p.lineTo(13, 9.5);
    } else if (name == "eye") {
        eye(p);
    } else if (name == "eye.slash") {
        eye(p);
        polyline(p, {{2.5, 13.5}, {13.5, 2.5}});
    } else if (name == "lock") {
        p.addRoundedRect(QRectF(3, 7, 10, 7.5), 1.5, 1.5);
        p.moveTo(5.2, 7);
        // The shackle's legs stand at 5.2 and 10.8, which is 8 ∓ 2.8, the ends of the half circle.
        // Moving one without the radius would make arcTo add a connecting line.
        p.lineTo(5.2, 5);
        // From the left over the top to the right of the centre (8, 5).
        p.arcTo(QRectF(8 - 2.8, 5 - 2.8, 5.6, 5.6), 180, -180);
        p.lineTo(10.8, 7);
    } else if (name == "repeat") {
        p.moveTo(2, 7);
        p.lineTo(2, 6);
        p.quadTo(2, 3.5, 4.5, 3.5);
        p.lineTo(13, 3.5);
        polyline(p, {{11, 1.5}, {13, 3.5}, {11, 5.5}});
        p.moveTo(14, 9);
        p.lineTo(14, 10);
        p.quadTo(14, 12.5, 11.5, 12.5);
        p.lineTo(3, 12.5);
        polyline(p, {{5, 14.5}, {3, 12.5}, {5, 10.5}});
    } else if (name == "arrow.left.and.right") {
        polyline(p, {{1.5, 8}, {14.5, 8}});
        polyline(p, {{4.5, 5}, {1.5, 8}, {4.5, 11}});
        polyline(p, {{11.5, 5}, {14.5, 8}, {11.5, 11}});
    } else if (name == "arrow.up.left.and.arrow.down.right") {
        polyline(p, {{2, 6}, {2, 2}, {6, 2}});
        polyline(p, {{2, 2}, {6.5, 6.5}});
        polyline(p, {{14, 10}, {14, 14}, {10, 14}});
        polyline(p, {{14, 14}, {9.5, 9.5}});
    } else if (name == "arrow.down.right.and.arrow.up.left") {
        polyline(p, {{6.5, 2.5}, {6.5, 6.5}, {2.5, 6.5}});
        polyline(p, {{2, 2}, {6.5, 6.5}});
        polyline(p, {{9.5, 13.5}, {9.5, 9.5}, {13.5, 9.5}});
        polyline(p, {{14, 14}, {9.5, 9.5}});
    } else if (name == "trash") {
        polyline(p, {{2.5, 4.5}, {13.5, 4.5}});
        polyline(p, {{6, 4.5}, {6, 3}, {10, 3}, {10, 4.5}});
        polyline(p, {{4, 4.5}, {4.7, 13.5}, {11.3, 13.5}, {12, 4.5}});
    }
    return p;
}

// A four-pointed sparkle: its points joined by curves pulled to the centre.
void star(QPainterPath& p, QPointF c, double r) {
    // With the centre as control point, the middle of a curve between two tips lies a quarter of r
    // from the centre on both axes. For r = 5.2 that is 1.3, which gives the narrow waist.
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c, QPointF(c.x() + r, c.y()));
    p.quadTo(c, QPointF(c.x(), c.y() + r));
    p.quadTo(c, QPointF(c.x() - r, c.y()));
    p.quadTo(c, QPointF(c.x(), c.y() - r));
    p.closeSubpath();
}

// Gives the icon as two grid paths, one to be stroked and one to be filled, since some symbols mix
// lines with solid parts. An unknown name returns both empty. As with gridPath, a new branch also
// needs its name in SymbolIcon::names().
SymbolIcon::Paths symbolGrid(const std::string& name) {
    SymbolIcon::Paths s;
    // p is a reference to s.stroke, so what is added to p below is part of the result; solid
    // shapes go to s.fill by name.
    QPainterPath& p = s.stroke;
    if (name == "xmark") {
        polyline(p, {{4, 4}, {12, 12}});
        polyline(p, {{12, 4}, {4, 12}});
    } else if (name == "plus") {
        polyline(p, {{8, 2.5}, {8, 13.5}});
        polyline(p, {{2.5, 8}, {13.5, 8}});
    } else if (name == "chevron.down") {
        polyline(p, {{3.5, 5.8}, {8, 10.3}, {12.5, 5.8}});
    } else if (name == "camera.filters") {
        // Three overlapping lenses, as colour filters are drawn.
        p.addEllipse(QPointF(8, 5.6), 3.9, 3.9);
        p.addEllipse(QPointF(5.4, 10.2), 3.9, 3.9);
        p.addEllipse(QPointF(10.6, 10.2), 3.9, 3.9);
    } else if (name == "square.and.arrow.up") {
        polyline(p, {{8, 10}, {8, 1.5}});
        polyline(p, {{5, 4.5}, {8, 1.5}, {11, 4.5}});
        // The box's outline begins at x 5.5 and ends at x 10.5, leaving the top open for the
        // arrow's shaft at x 8.
        p.moveTo(5.5, 6.5);
        p.lineTo(4.5, 6.5);
        p.quadTo(3, 6.5, 3, 8);
        p.lineTo(3, 12.5);
        p.quadTo(3, 14, 4.5, 14);
        p.lineTo(11.5, 14);
        p.quadTo(13, 14, 13, 12.5);
        p.lineTo(13, 8);
        p.quadTo(13, 6.5, 11.5, 6.5);
        p.lineTo(10.5, 6.5);
    } else if (name == "wand.and.sparkles") {
        polyline(p, {{2.5, 13.5}, {10, 6}});
        star(s.fill, {11.2, 3.6}, 2.6);
        star(s.fill, {13.4, 9.4}, 1.7);
        star(s.fill, {5.6, 2.8}, 1.6);
    } else if (name == "sparkles") {
        star(s.fill, {6.5, 9.5}, 5.2);
        star(s.fill, {12.3, 3.6}, 2.6);
        star(s.fill, {12.8, 12.6}, 1.7);
    } else if (name == "stop.fill") {
        s.fill.addRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
    } else if (name == "exclamationmark.triangle.fill") {
        // A filled triangle with the mark cut out of it.
        QPainterPath triangle;
        // The first point is repeated because addPolygon does not close the shape itself.
        triangle.addPolygon(QPolygonF({{8, 1.5}, {15.2, 14.2}, {0.8, 14.2}, {8, 1.5}}));
        QPainterPath mark;
        mark.addRoundedRect(QRectF(7.15, 5.4, 1.7, 5.2), 0.85, 0.85);
        mark.addEllipse(QPointF(8, 12.2), 1.0, 1.0);
        // Subtracting leaves a real hole, so whatever is behind the icon shows through the mark
        // and no background colour has to be known here.
        s.fill = triangle.subtracted(mark);
    } else if (name == "checkmark.circle.fill") {
        QPainterPath circle;
        circle.addEllipse(QPointF(8, 8), 7, 7);
        QPainterPath tick;
        polyline(tick, {{4.8, 8.3}, {7.1, 10.6}, {11.3, 5.6}});
        QPainterPathStroker stroker;
        stroker.setWidth(1.7);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        s.fill = circle.subtracted(stroker.createStroke(tick));
    } else if (name == "play.fill") {
        s.fill.addPolygon(QPolygonF({{4, 2}, {14, 8}, {4, 14}, {4, 2}}));
    } else if (name == "pause.fill") {
        s.fill.addRoundedRect(QRectF(3.5, 2.5, 3.4, 11), 1, 1);
        s.fill.addRoundedRect(QRectF(9.1, 2.5, 3.4, 11), 1, 1);
    } else if (name == "backward.frame.fill" || name == "forward.frame.fill") {
        // A triangle against a bar: one frame in that direction.
        QPainterPath f;
        f.addPolygon(QPolygonF({{12.5, 3}, {4.5, 8}, {12.5, 13}, {12.5, 3}}));
        f.addRoundedRect(QRectF(2.2, 3, 1.8, 10), 0.7, 0.7);
        // Mirrors the shape across the grid, x becoming 16 - x. The bar from 2.2 to 4 moves to 12
        // to 13.8, and the triangle's tip from 4.5 to 11.5, so one drawing serves both directions.
        if (name == "forward.frame.fill") f = QTransform(-1, 0, 0, 1, 16, 0).map(f);
        s.fill = f;
    } else if (name == "backward.end.fill" || name == "forward.end.fill") {
        // Two triangles against a bar: to the next edit in that direction.
        QPainterPath f;
        f.addPolygon(QPolygonF({{9, 3.5}, {3.6, 8}, {9, 12.5}, {9, 3.5}}));
        f.addPolygon(QPolygonF({{14.6, 3.5}, {9.2, 8}, {14.6, 12.5}, {14.6, 3.5}}));
        f.addRoundedRect(QRectF(1.4, 3.5, 1.7, 9), 0.7, 0.7);
        // The same mirror as for the single frame: the bar from 1.4 to 3.1 ends up at 12.9 to
        // 14.6.
        if (name == "forward.end.fill") f = QTransform(-1, 0, 0, 1, 16, 0).map(f);
        s.fill = f;
    } else if (name == "chevron.right") {
        polyline(p, {{5.8, 3.5}, {10.3, 8}, {5.8, 12.5}});
    } else if (name == "desktopcomputer") {
        // A screen on a short stand: any computer, no maker's mark.
        p.addRoundedRect(QRectF(1.5, 2, 13, 9), 1.5, 1.5);
        polyline(p, {{8, 11}, {8, 13.5}});
        polyline(p, {{5, 14}, {11, 14}});
    } else if (name == "asterisk") {
        polyline(p, {{8, 2.3}, {8, 13.7}});
        polyline(p, {{3.06, 5.15}, {12.94, 10.85}});
        polyline(p, {{3.06, 10.85}, {12.94, 5.15}});
    } else if (name == "circle.dashed") {
        // Eight dashes round a circle.
        const QRectF ring(2, 2, 12, 12);
        for (int i = 0; i < 8; ++i) {
            // Moving to the arc's start first keeps arcTo from drawing a line from the previous
            // dash. A dash covers 29 of its 45 degrees: the first runs from 8 to 37, the second
            // starts at 53, so the gaps are 16.
            p.arcMoveTo(ring, i * 45 + 8);
            p.arcTo(ring, i * 45 + 8, 29);
        }
    } else if (name == "gauge.with.dots.needle.33percent") {
        // A dial with its marks and the needle a third of the way round.
        p.addEllipse(QPointF(8, 8), 6.6, 6.6);
        // Angles run anticlockwise from the right, as in Qt's arcs. The sine is subtracted because
        // y grows downwards, so 90 degrees gives (8, 8 - r), straight up.
        const auto at = [](double degrees, double r) {
            const double a = degrees * M_PI / 180;
            return QPointF(8 + r * std::cos(a), 8 - r * std::sin(a));
        };
        // Seven marks 40 degrees apart, from 210 at the lower left over the top to -30 at the
        // lower right, a dial of 240 degrees. The needle at 131 has gone 79 of them, about a
        // third.
        for (double d : {210.0, 170.0, 130.0, 90.0, 50.0, 10.0, -30.0}) s.fill.addEllipse(at(d, 4.4), 0.65, 0.65);
        polyline(p, {{8, 8}, at(131, 4.2)});
        s.fill.addEllipse(QPointF(8, 8), 1.2, 1.2);
    } else if (name == "lightbulb") {
        p.moveTo(6, 11);
        p.lineTo(6, 10);
        p.cubicTo(3.2, 8.6, 3.2, 1.5, 8, 1.5);
        p.cubicTo(12.8, 1.5, 12.8, 8.6, 10, 10);
        p.lineTo(10, 11);
        polyline(p, {{6, 11}, {10, 11}});
        polyline(p, {{6.3, 13.2}, {9.7, 13.2}});
    } else if (name == "clock.arrow.circlepath") {
        // A clock face whose rim turns back on itself: what was sent before.
        p.arcMoveTo(QRectF(2, 2, 12, 12), 200);
        // A negative sweep runs clockwise. Starting at 200 degrees and going 310 round ends at
        // -110, that is 250, which leaves the rim open by 50 degrees at the lower left.
        p.arcTo(QRectF(2, 2, 12, 12), 200, -310);
        polyline(p, {{0.8, 5.4}, {2.4, 8.2}, {4.9, 6.4}});
        polyline(p, {{8, 4.8}, {8, 8}, {10.3, 9.6}});
    } else if (name == "wand.and.stars") {
        polyline(p, {{2.5, 13.5}, {10, 6}});
        star(s.fill, {11.6, 3.4}, 2.4);
        star(s.fill, {13.6, 9.6}, 1.5);
        star(s.fill, {6, 2.6}, 1.4);
    } else if (name == "star") {
        QPolygonF points;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, beginning straight up. Even ones lie on the outer
            // radius 6.6 and odd ones on the inner 2.9, so i = 0 gives the top tip at (8, 2).
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 2.9 : 6.6;
            points << QPointF(8 + r * std::cos(a), 8.6 + r * std::sin(a));
        }
        // This outline is stroked, so without the repeated first point its last edge would be
        // missing.
        points << points.front();
        p.addPolygon(points);
    } else if (name == "iphone") {
        p.addRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.8, 1.8);
        polyline(p, {{7, 3.4}, {9, 3.4}});
    } else if (name == "timer") {
        p.addEllipse(QPointF(8, 9), 5.6, 5.6);
        polyline(p, {{8, 1.5}, {8, 3.4}});
        polyline(p, {{8, 9}, {10.4, 6.6}});
    } else if (name == "metronome") {
        p.addPolygon(QPolygonF({{5.2, 2}, {10.8, 2}, {13.5, 14}, {2.5, 14}, {5.2, 2}}));
        polyline(p, {{8, 11.5}, {11.8, 4}});
    } else if (name == "tortoise") {
        p.moveTo(2.5, 11);
        // The control points at y 5 lift the shell only to y 6.5, because the curve covers three
        // quarters of the way from 11 to 5.
        p.cubicTo(2.5, 5, 11.5, 5, 11.5, 11);
        p.closeSubpath();
        p.addEllipse(QPointF(13.3, 9.6), 1.4, 1.4);
        polyline(p, {{4.3, 11}, {4.3, 13}});
        polyline(p, {{9.7, 11}, {9.7, 13}});
    } else if (name == "slider.horizontal.3") {
        polyline(p, {{1.5, 4}, {14.5, 4}});
        polyline(p, {{1.5, 8}, {14.5, 8}});
        polyline(p, {{1.5, 12}, {14.5, 12}});
        s.fill.addEllipse(QPointF(10, 4), 1.8, 1.8);
        s.fill.addEllipse(QPointF(5, 8), 1.8, 1.8);
        s.fill.addEllipse(QPointF(11.5, 12), 1.8, 1.8);
    }
    return s;
}

// A stroke lies half on each side of its path, so pulling the path in by lw / 2 keeps the whole
// line inside size. For 17 × 13 and lw 1.3 the path is 15.7 × 11.7, starting at 0.65.
QRectF insetFrame(const QSizeF& size, double lw) { return QRectF(lw / 2, lw / 2, size.width() - lw, size.height() - lw); }

}  // namespace

// ---- pure geometry ------------------------------------------------------------------

namespace LineIcon {

// Both tells Glyph::paint that a name belongs to this set and must agree with the branches of
// gridPath. The set is built on the first call and lives as long as the program, so the reference
// stays valid.
const std::set<std::string>& names() {
    static const std::set<std::string> n{"cursorarrow",
                                         "scissors",
                                         "square.and.arrow.down",
                                         "eye",
                                         "eye.slash",
                                         "lock",
                                         "repeat",
                                         "arrow.left.and.right",
                                         "arrow.up.left.and.arrow.down.right",
                                         "arrow.down.right.and.arrow.up.left",
                                         "trash"};
    return n;
}

QPainterPath path(const std::string& name, const QRectF& rect) {
    // The translation is composed in before the scale, so it counts in grid
    // units; for a rectangle at the origin this is a plain scale.
    QTransform t;
    // QTransform applies the call written last first. A rectangle at x 10 and 32 wide takes grid x
    // 8 to (8 + 10) × 2 = 36. Glyph::paint therefore passes a rectangle at the origin and moves
    // the painter instead.
    t.scale(rect.width() / 16, rect.height() / 16);
    t.translate(rect.x(), rect.y());
    return t.map(gridPath(name));
}

}  // namespace LineIcon

namespace SymbolIcon {

// Must agree with the branches of symbolGrid: a name missing here is not drawn from the grid, and
// one without a branch there draws nothing.
const std::set<std::string>& names() {
    static const std::set<std::string> n{"xmark",          "plus",           "chevron.down",
                                         "camera.filters", "square.and.arrow.up", "wand.and.sparkles",
                                         "sparkles",       "stop.fill",      "exclamationmark.triangle.fill",
                                         "checkmark.circle.fill",
                                         // The transport's.
                                         "play.fill", "pause.fill", "backward.frame.fill", "forward.frame.fill",
                                         "backward.end.fill", "forward.end.fill", "chevron.right",
                                         // The Magic popover's.
                                         "desktopcomputer", "lightbulb", "clock.arrow.circlepath", "wand.and.stars", "star",
                                         "iphone", "timer", "metronome", "tortoise", "slider.horizontal.3", "asterisk",
                                         "circle.dashed", "gauge.with.dots.needle.33percent"};
    return n;
}

Paths paths(const std::string& name, const QRectF& rect) {
    QTransform t;
    // Translating before scaling in the code means points are scaled first, so the offset counts
    // in target units. For a rectangle at (10, 20) sized 32 × 32, grid point (8, 8) lands on (26,
    // 36).
    t.translate(rect.x(), rect.y());
    t.scale(rect.width() / 16, rect.height() / 16);
    Paths grid = symbolGrid(name);
    return {t.map(grid.stroke), t.map(grid.fill)};
}

double strokeWidth(double side, QFont::Weight weight) {
    // The grid's 1.3-point line at 16 points, heavier for bolder weights, so
    // small icons keep a visible line.
    const double heavier = weight >= QFont::Bold ? 1.5 : weight >= QFont::DemiBold ? 1.3 : 1.1;
    // Never thinner than one unit. At side 16 a bold icon gets 1.3 × 1.5 = 1.95; at side 8 a
    // regular one would get 0.715 and is raised to 1.
    return std::max(1.0, 1.3 * heavier * side / 16);
}

}  // namespace SymbolIcon

QPainterPath textFrameIconPath(const QSizeF& size, double lw) {
    QPainterPath p;
    p.addRoundedRect(insetFrame(size, lw), 2.2, 2.2);
    // The letter is laid out on a 17 × 13 grid stretched to size, while the frame's corner radius
    // and lw stay fixed. Its stem at 8.5 is the middle of the bar from 5 to 12.
    const double u = size.width() / 17;
    const double v = size.height() / 13;
    p.moveTo(5 * u, 4 * v);
    p.lineTo(12 * u, 4 * v);
    p.moveTo(8.5 * u, 4 * v);
    p.lineTo(8.5 * u, 9.5 * v);
    return p;
}

QPainterPath solidIconFrame(const QSizeF& size, double lw) {
    QPainterPath p;
    p.addRoundedRect(insetFrame(size, lw), 2.2, 2.2);
    return p;
}

QPainterPath solidIconFill(const QSizeF& size, double lw) {
    QPainterPath p;
    // Measured from the middle of the frame's line, so with lw 1.3 the block starts at 0.65 + 2.4
    // = 3.05. The line's inner edge is at 1.3, which leaves a visible gap of 1.75 between them.
    const double in = lw + 1.1;
    p.addRoundedRect(insetFrame(size, lw).adjusted(in, in, -in, -in), 1, 1);
    return p;
}

// The automatic look leaves the switch and takes the value of light or dark, whichever the system
// is showing at the time of the call.
double pillOutlineOpacity(AppTheme theme) {
    switch (theme) {
        case AppTheme::grey:
        case AppTheme::amber: return 0.09;
        case AppTheme::light: return 0.11;
        case AppTheme::dark: return 0.085;
        case AppTheme::auto_: break;
    }
    return AppThemes::systemIsDark() ? 0.085 : 0.11;
}

QFont pointFont(double points, QFont::Weight weight) {
    QFont f;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    // Qt turns a point size into pixels by dpi / 72, and this undoes it, so points come out as
    // logical pixels whatever the screen's dpi. At 96 dpi, 11.5 becomes 8.625 points, drawn 11.5
    // high. The primary screen's dpi is used, or 96 when there is no screen.
    f.setPointSizeF(points * 72.0 / dpi);
    f.setWeight(weight);
    return f;
}

QColor pillSelectionColor() { return QColor(229, 115, 92); }

QColor hairlineSolidColor() {
    const AppTheme t = Theme::current();
    const bool dark = t == AppTheme::dark || (t == AppTheme::auto_ && AppThemes::systemIsDark());
    // The dark look uses a fixed grey and skips the mixing below.
    if (dark) return QColor(31, 31, 31);
    const Palette& p = Theme::palette();
    // The result is opaque but looks like the ink laid over the panel with opacity f. A
    // strokeAlpha of 0.1 gives f = 0.072, so 92.8 % of the colour is panel.
    const double f = p.strokeAlpha * 0.72;
    const QColor a = colorOf(p.panel);
    const QColor b = colorOf(p.ink);
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - f) + b.redF() * f),
                            static_cast<float>(a.greenF() * (1 - f) + b.greenF() * f),
                            static_cast<float>(a.blueF() * (1 - f) + b.blueF() * f));
}

// ---- HoverArea --------------------------------------------------------------------------

bool clickedInside(const QWidget& widget, const QMouseEvent& event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // Testing the position lets the user cancel a click by dragging off before letting go.
    return event.button() == Qt::LeftButton && widget.rect().contains(event.position().toPoint());
}

HoverArea::HoverArea(QWidget* parent, double easeSeconds) : QWidget(parent), easeSeconds_(easeSeconds) {
    setAttribute(Qt::WA_Hover);
    // Created as a child, so it is deleted with the widget, and reused for both directions.
    ease_ = new QVariantAnimation(this);
    ease_->setEasingCurve(QEasingCurve::OutQuad);
    connect(ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The level is stored before the hook runs, so an override that calls hoverLevel() sees
        // the new step.
        level_ = value.toDouble();
        hoverLevelChanged();
    });
}

void HoverArea::easeTo(double target) {
    // Stopped before the comparison below; otherwise a run towards the other end would carry on
    // when the level already equals the target. Stopping leaves level_ at the last step it
    // reached.
    ease_->stop();
    if (level_ == target) return;
    // A reversal mid-way starts from where the look is now.
    ease_->setStartValue(level_);
    ease_->setEndValue(target);
    // A reversal takes the full time however short the way: leaving at level 0.4 eases from 0.4 to
    // 0 over the same easeSeconds_ as a run from 1.
    ease_->setDuration(static_cast<int>(std::lround(easeSeconds_ * 1000)));
    ease_->start();
}

void HoverArea::enterEvent(QEnterEvent*) {
    // Set before hoverChanged(), so an override that reads the flag sees the new state; leaveEvent
    // keeps the same order.
    hovering_ = true;
    hoverChanged();
    easeTo(1);
    update();
}

void HoverArea::leaveEvent(QEvent*) {
    hovering_ = false;
    hoverChanged();
    easeTo(0);
    update();
}

// Returns off at t = 0 and on at t = 1, and values outside that range are clamped. Opacity is
// mixed like the colours, so going from alpha 0.4 to 1 gives 0.7 halfway.
QColor mixColor(const QColor& off, const QColor& on, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()), mix(off.blueF(), on.blueF()),
                            mix(off.alphaF(), on.alphaF()));
}

// ---- Glyph ------------------------------------------------------------------------------

Glyph::Glyph(QString symbol, double size, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)), size_(size) {
    // The box is a fifth larger than the nominal size and rounded up to whole pixels: size 12
    // gives 14.4, so 15. IconButton uses the same factor for its glyph.
    const int side = static_cast<int>(std::ceil(size_ * 1.2));
    setFixedSize(side, side);
}

void Glyph::paint(QPainter& p, const QString& symbol, const QRectF& box, const QColor& color, QFont::Weight weight) {
    // The branches below change the pen, the brush and the origin; saving here and restoring at
    // the end leaves the caller's painter as it was. A return in between would break that.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const std::string name = symbol.toStdString();
    // The line icons keep a width of 1.3 at any size, because their path is scaled and not the
    // painter. The weight argument matters to the SymbolIcon branch alone.
    QPen pen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    if (LineIcon::names().count(name)) {
        const double side = std::min(box.width(), box.height());
        // The largest centred square, so a box that is not square does not distort the icon.
        const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.translate(square.topLeft());
        p.drawPath(LineIcon::path(name, QRectF(QPointF(0, 0), square.size())));
    } else if (name == "solid" || name == "textformat") {
        const double w = box.width();
        // Height follows from the width and not from the box: 23 wide gives 17.2. The shape is
        // then centred on the box's middle, so it can reach past a box that is flatter than that.
        const double h = box.width() * 0.86 / 1.15;
        const QSizeF size(w, h);
        p.translate(box.x(), box.center().y() - h / 2);
        if (name == "solid") {
            p.setPen(QPen(color, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(solidIconFrame(size, 1.3));
            p.fillPath(solidIconFill(size, 1.3), color);
        } else {
            QPen framePen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            p.setPen(framePen);
            p.drawPath(textFrameIconPath(size, 1.3));
        }
    } else if (SymbolIcon::names().count(name)) {
        const double side = std::min(box.width(), box.height());
        const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        const SymbolIcon::Paths paths = SymbolIcon::paths(name, square);
        QPen line(color, SymbolIcon::strokeWidth(side, weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawPath(paths.stroke);
        p.fillPath(paths.fill, color);
    } else {
        // For names in neither set. A theme icon brings its own colours, so color and weight have
        // no effect here, and a name the theme lacks paints nothing.
        QIcon::fromTheme(symbol).paint(&p, box.toRect());
    }
    p.restore();
}

void Glyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Takes the colour from the widget's palette, so a parent recolours the glyph by setting
    // WindowText.
    paint(p, symbol_, rect(), palette().color(QPalette::WindowText));
}

// ---- IconButton ----------------------------------------------------------------------------

IconButton::IconButton(QString symbol, bool active, double size, QString help, double nudge,
                       std::function<void()> action, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), active_(active), size_(size), nudge_(nudge),
      action_(std::move(action)) {
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    // help is a source string, looked up in the translations here; one without a translation is
    // shown as it was passed.
    setToolTip(tr(help.toUtf8().constData()));
}

void IconButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the background and the symbol fade together when the button is
    // disabled.
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    // Switched on wins over hover.
    const QColor fill = active_ ? Theme::ink(0.1) : Theme::ink(Theme::palette().hoverAlpha * hoverLevel());
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(bg, fill);
    // The glyph's size is 0.46 of the button, times the 1.2 that Glyph uses for its box. A button
    // of 26 gets a box of about 14.35, starting 5.82 from the left; a positive nudge_ moves it
    // down.
    const double g = size_ * 0.46 * 1.2;
    const QRectF box((size_ - g) / 2, (size_ - g) / 2 + nudge_, g, g);
    Glyph::paint(p, symbol_, box, active_ ? Theme::text() : mixColor(Theme::textDim(), Theme::text(), hoverLevel()));
}

void IconButton::mouseReleaseEvent(QMouseEvent* event) {
    // Calling action_ is the last step, so nothing here reads the button after the callback has
    // run. An empty action_ is allowed and makes the click do nothing.
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- PillButton ----------------------------------------------------------------------------

namespace {

// Every component moved by `amount` (the look's brightness change under the pointer).
QColor brightened(const QColor& c, double amount) {
    QColor out = c;
    // Clamped because setRgbF accepts only 0 to 1: a component of 0.04 lowered by 0.06 becomes 0.
    // Alpha is left alone.
    out.setRgbF(std::clamp(c.redF() + static_cast<float>(amount), 0.0f, 1.0f),
                std::clamp(c.greenF() + static_cast<float>(amount), 0.0f, 1.0f),
                std::clamp(c.blueF() + static_cast<float>(amount), 0.0f, 1.0f), c.alphaF());
    return out;
}

}  // namespace

PillButton::PillButton(QString title, bool prominent, bool large, std::optional<QKeySequence> shortcut,
                       std::function<void()> action, QWidget* parent)
    : HoverArea(parent), title_(std::move(title)), prominent_(prominent), large_(large), action_(std::move(action)) {
    // The width is measured from the translated title. paintEvent looks it up with the same
    // context and font, and the two must stay alike or the text will not fit the fixed size.
    const QString shown = QCoreApplication::translate("PillButton", title_.toUtf8().constData());
    const double pad = large_ ? kLargePadding : kPadding;
    const double w = QFontMetricsF(titleFont()).horizontalAdvance(shown) + 2 * pad;
    setFixedSize(static_cast<int>(std::ceil(w)), static_cast<int>(kHeight));
    if (shortcut && !shortcut->isEmpty()) {
        auto* keys = new QShortcut(*shortcut, this);
        // The shortcut goes through press() and not straight to action_, so it obeys the same
        // conditions as the mouse.
        connect(keys, &QShortcut::activated, this, [this] { press(); });
    }
}

QFont PillButton::titleFont() { return pointFont(11.5, QFont::DemiBold); }

QColor PillButton::fill() const {
    // The prominent style wins when both flags are set, though large_ still sets the padding. It
    // darkens by up to 0.06 under the pointer, while the plain style goes from ink at 0.08 to
    // 0.14.
    if (prominent_) return brightened(Theme::text(), -0.06 * hoverLevel());
    if (large_) return mixColor(Theme::button(), Theme::buttonHover(), hoverLevel());
    return Theme::ink(0.08 + 0.06 * hoverLevel());
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, fill());
    if (!prominent_) {
        QPainterPath inner;
        // Half a unit in, so the line of width 1 falls wholly inside the capsule and is not cut
        // off at the widget's edge.
        const QRectF edge = r.adjusted(0.5, 0.5, -0.5, -0.5);
        inner.addRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        p.strokePath(inner, QPen(Theme::ink(0.05), 1));
    }
    p.setFont(titleFont());
    const QColor ink = prominent_ ? brightened(Theme::onText(), -0.06 * hoverLevel()) : Theme::text();
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, QCoreApplication::translate("PillButton", title_.toUtf8().constData()));
}

void PillButton::press() {
    // Needed for the shortcut as well as the click: an activation does nothing while the button is
    // disabled or hidden, or when there is no action.
    if (isEnabled() && isVisible() && action_) action_();
}

void PillButton::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) press();
}

// ---- Hairline ---------------------------------------------------------------------------------

Hairline::Hairline(bool vertical, bool solid, QWidget* parent) : QWidget(parent), vertical_(vertical), solid_(solid) {
    if (vertical_) {
        setFixedWidth(1);
    } else {
        setFixedHeight(1);
    }
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The solid form is opaque and looks the same over any background; the other is translucent
    // and takes on what lies beneath.
    p.fillRect(rect(), solid_ ? hairlineSolidColor() : Theme::ink(Theme::palette().strokeAlpha));
}

// ---- Splitter ----------------------------------------------------------------------------------

Splitter::Splitter(bool vertical, std::function<void(double)> onDrag, QWidget* parent)
    : QWidget(parent), vertical_(vertical), onDrag_(std::move(onDrag)) {
    // The widget is kGrip thick to be easy to catch, while paintEvent draws a line of one unit in
    // its middle.
    if (vertical_) {
        setFixedWidth(kGrip);
    } else {
        setFixedHeight(kGrip);
    }
    // vertical_ describes the line, which moves sideways, hence the horizontal split cursor.
    setCursor(vertical_ ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void Splitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor line = Theme::ink(dragging_ ? 0.45 : Theme::palette().strokeAlpha);
    if (vertical_) {
        p.fillRect(QRect(kGrip / 2, 0, 1, height()), line);
    } else {
        p.fillRect(QRect(0, kGrip / 2, width(), 1), line);
    }
}

void Splitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    // Kept in window coordinates, because the splitter itself may move while it is dragged and
    // local positions would shift with it.
    pressAt_ = mapTo(window(), event->position());
}

void Splitter::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF at = mapTo(window(), event->position());
    // A drag begins after one point of travel.
    if (!dragging_ && std::hypot(at.x() - pressAt_.x(), at.y() - pressAt_.y()) < 1) return;
    // Once set, the distance test above no longer applies, so dragging back to the starting point
    // is still reported.
    dragging_ = true;
    update();
    // Passes the pointer's position in the window, x for a vertical line and y for a horizontal
    // one, not the distance moved. The callback has to work out the new size from that.
    if (onDrag_) onDrag_(vertical_ ? at.x() : at.y());
}

void Splitter::mouseReleaseEvent(QMouseEvent*) {
    // Both flags are cleared, so the next press has to pass the one-point threshold again; the
    // repaint brings the line back to its resting strength.
    pressed_ = false;
    dragging_ = false;
    update();
}

// ---- PillSegments ---------------------------------------------------------------------------------

namespace {
// Shared by sizeHint and buttonRects, which must agree for the buttons to fill the track at its
// natural size.
constexpr double kTrackPad = 3;
constexpr double kGap = 2;
constexpr double kLabelPadX = 12;
constexpr double kLabelPadY = 6;

QFont pillFont(bool selected) {
    QFont f;
    f.setPixelSize(12);
    f.setWeight(selected ? QFont::Bold : QFont::Medium);
    return f;
}
}  // namespace

PillSegments::PillSegments(std::vector<Option> options, QString selection, bool fill, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), fill_(fill) {
    // With fill_ the control may grow sideways and buttonRects shares out the extra width;
    // otherwise it keeps the width from sizeHint.
    setSizePolicy(fill_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillSegments::setSelection(const QString& value) {
    // Does not emit picked, so code can set the value without triggering its own handler. A value
    // that matches no option leaves nothing highlighted.
    selection_ = value;
    update();
}

std::vector<double> PillSegments::naturalWidths() const {
    std::vector<double> w;
    for (const auto& o : options_) {
        // The bold width, so a button keeps its size when selected.
        QFontMetricsF m(pillFont(true));
        w.push_back(m.horizontalAdvance(o.title) + 2 * kLabelPadX);
    }
    return w;
}

QSize PillSegments::sizeHint() const {
    double w = 2 * kTrackPad;
    for (double x : naturalWidths()) w += x;
    // The test keeps size() - 1 from wrapping round to a huge unsigned number when there are no
    // options. Three buttons of 64, 74 and 84 need 222 + 4 for gaps + 6 for the track's padding =
    // 232.
    if (!options_.empty()) w += kGap * static_cast<double>(options_.size() - 1);
    const double h = QFontMetricsF(pillFont(true)).height() + 2 * kLabelPadY + 2 * kTrackPad;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

// Returns one rectangle per option, in the order of options_. Painting and clicking both use it
// and match by index, so what is drawn is what can be hit.
std::vector<QRectF> PillSegments::buttonRects() const {
    std::vector<QRectF> rects;
    auto widths = naturalWidths();
    if (options_.empty()) return rects;
    const double gaps = kGap * static_cast<double>(options_.size() - 1);
    if (fill_) {
        // An equal share is the least a button gets. At width 208 with two options the room is 200
        // and the share 100; natural widths 60 and 140 become 100 and 140, then are scaled by 200
        // / 240 to about 83 and 117.
        const double share = (width() - 2 * kTrackPad - gaps) / static_cast<double>(options_.size());
        for (auto& w : widths) w = std::max(w, share);
        // Labels wider than their share still keep the buttons inside the track.
        double total = 0;
        for (double w : widths) total += w;
        const double room = width() - 2 * kTrackPad - gaps;
        // Without any room the widths are left alone, since a factor of zero or less would give
        // empty or reversed rectangles.
        if (total > room && room > 0)
            for (auto& w : widths) w *= room / total;
    }
    const double h = height() - 2 * kTrackPad;
    double x = kTrackPad;
    for (double w : widths) {
        rects.emplace_back(x, kTrackPad, w, h);
        x += w + kGap;
    }
    return rects;
}

void PillSegments::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto rects = buttonRects();
    // The track ends just after the last button, not at the widget's edge, so it hugs the buttons
    // when the widget is wider. With no options it is an empty track 6 wide.
    const double right = rects.empty() ? 2 * kTrackPad : rects.back().right() + kTrackPad;
    // The half-unit offset centres the outline of width 1 on whole pixels, which keeps its
    // straight edges sharp.
    const QRectF track(0.5, 0.5, right - 1, height() - 1);
    const double r = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, r, r);
    p.fillPath(trackPath, Theme::field());
    p.setPen(QPen(Theme::ink(pillOutlineOpacity(Theme::current())), 1));
    p.drawPath(trackPath);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const bool selected = options_[i].value == selection_;
        const QRectF b = rects[i];
        if (selected) {
            QPainterPath cap;
            cap.addRoundedRect(b, b.height() / 2, b.height() / 2);
            p.fillPath(cap, pillSelectionColor());
        }
        p.setFont(pillFont(selected));
        p.setPen(selected ? QColor(Qt::white) : Theme::textDim());
        p.drawText(b, Qt::AlignCenter | Qt::TextSingleLine, options_[i].title);
    }
}

void PillSegments::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto rects = buttonRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Tests against the same capsule the selection is painted with, so the gaps and the
        // cut-off corners do not count as a hit.
        QPainterPath cap;
        cap.addRoundedRect(rects[i], rects[i].height() / 2, rects[i].height() / 2);
        if (!cap.contains(event->position())) continue;
        // The selection is stored before the signal goes out, so a receiver already finds the new
        // state. Clicking the selected option emits picked again.
        selection_ = options_[i].value;
        update();
        emit picked(selection_);
        return;
    }
}

// ---- one-line label ---------------------------------------------------------------------

QString oneLineText(const QString& text, const QFont& font, double width) {
    QString line = text;
    // Line breaks become spaces first, so the text is shortened as one line and words on separate
    // lines do not run together.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A negative width, as a label squeezed below its margins could give, is treated as zero.
    return QFontMetricsF(font).elidedText(line, Qt::ElideRight, std::max(0.0, width));
}

// Takes a function and not a colour, and paintEvent calls it on each paint, so the label follows a
// change of look at its next repaint. It is called without a test and must not be null.
OneLineLabel::OneLineLabel(QColor (*color)(), QWidget* parent) : QLabel(parent), color_(color) {
    // Text that looks like markup is shown literally.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString OneLineLabel::shownText() const {
    // The same rectangle paintEvent draws into, so the shortened text fits inside the margins.
    const QRect area = contentsRect();
    return oneLineText(text(), font(), area.width());
}

QSize OneLineLabel::minimumSizeHint() const {
    // Any width will do: what does not fit ends in "…".
    return {0, QLabel::minimumSizeHint().height()};
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_());
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

void restyle(QWidget* widget, const QString& sheet) {
    // Setting a style sheet makes Qt work out the widget's style again even if the text is the
    // same, so an unchanged sheet is skipped. This makes repeated calls cheap.
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace qf
