/*
 * Builds small line drawings as painter paths on a 16 × 16 grid and paints them at the size a
 * panel asks for, with a few font and text helpers beside them. A name goes to drawing(), which
 * returns a stroke path and a fill path; paintSymbol() scales the grid to the box and draws both
 * in one colour. Two empty paths mean the name has no drawing here, and paintSymbol() then hands
 * it to Glyph. Nothing is cached: the paths are built anew on each call.
 */
#include "ui/library/library_symbols.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"

namespace qf::library {

namespace {

// The stroke part is drawn with a pen, the fill part as a solid area. A name that matches no
// branch leaves both empty, so a new drawing must add to at least one of them to count as known.
struct Drawing {
    QPainterPath stroke;
    QPainterPath fill;
};

// Each drawing on a 16 × 16 grid.
Drawing drawing(const QString& name) {
    Drawing d;
    QPainterPath& s = d.stroke;
    QPainterPath& f = d.fill;
    const auto bubble = [&] {
        s.addRoundedRect(QRectF(1.5, 2, 13, 9.5), 3, 3);
        s.moveTo(4.5, 11.5);
        s.lineTo(3.5, 14.5);
        s.lineTo(7.5, 11.5);
    };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        s.moveTo(x1, y1);
        s.lineTo(x2, y2);
    };
    if (name == "magnifyingglass") {
        s.addEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
        line(10.2, 10.2, 14.2, 14.2);
    } else if (name == "text.bubble") {
        bubble();
        line(4.5, 5.2, 11.5, 5.2);
        line(4.5, 8.2, 9.5, 8.2);
    } else if (name == "xmark.circle.fill") {
        QPainterPath circle;
        circle.addEllipse(QPointF(8, 8), 7, 7);
        QPainterPath cross;
        // The bar is made around the origin, and the transform turns it before moving it to the
        // centre (8, 8), since the last call on a QTransform applies first. The two united bars
        // are then cut out of the disc, so the background shows through the cross.
        const auto bar = [&](double angle) {
            QPainterPath b;
            b.addRoundedRect(QRectF(-3.6, -0.75, 7.2, 1.5), 0.75, 0.75);
            QTransform t;
            t.translate(8, 8);
            t.rotate(angle);
            cross = cross.united(t.map(b));
        };
        bar(45);
        bar(-45);
        f = circle.subtracted(cross);
    } else if (name == "film") {
        s.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
        line(4.5, 2.5, 4.5, 13.5);
        line(11.5, 2.5, 11.5, 13.5);
        line(4.5, 8, 11.5, 8);
    } else if (name == "waveform") {
        // Bar heights in grid units, centred on y = 8 and 1.5 apart from x = 2 to x = 14. For i =
        // 4 the height 11 gives a line at x = 8 from y = 2.5 to y = 13.5.
        const double heights[] = {2, 5, 9, 6, 11, 7, 4, 8, 3};
        for (int i = 0; i < 9; ++i) {
            const double x = 2 + i * 1.5;
            line(x, 8 - heights[i] / 2, x, 8 + heights[i] / 2);
        }
    } else if (name == "photo") {
        s.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
        s.moveTo(2, 12.5);
        s.lineTo(6, 8);
        s.lineTo(9, 11);
        s.lineTo(11, 9);
        s.lineTo(14, 12.5);
        f.addEllipse(QPointF(10.5, 5.8), 1.3, 1.3);
    } else if (name == "folder") {
        s.moveTo(1.5, 4);
        s.lineTo(1.5, 13);
        s.lineTo(14.5, 13);
        s.lineTo(14.5, 5.5);
        s.lineTo(7.5, 5.5);
        s.lineTo(6, 3.5);
        s.lineTo(2, 3.5);
        s.closeSubpath();
        line(1.5, 7, 14.5, 7);
    } else if (name == "chevron.left") {
        s.moveTo(10, 3);
        s.lineTo(5, 8);
        s.lineTo(10, 13);
    } else if (name == "arrow.down.to.line") {
        line(8, 2, 8, 11);
        s.moveTo(4, 7);
        s.lineTo(8, 11);
        s.lineTo(12, 7);
        line(3, 14, 13, 14);
    } else if (name == "captions.bubble") {
        bubble();
        line(4.5, 8.2, 7, 8.2);
        line(8.5, 8.2, 11.5, 8.2);
        line(4.5, 5.2, 9.5, 5.2);
    } else if (name == "paintbrush") {
        line(14, 2, 7.5, 9.5);
        f.moveTo(7, 9);
        f.cubicTo(4, 9, 5, 12, 2, 14);
        f.cubicTo(6, 14.5, 9, 13, 8.6, 10.4);
        f.closeSubpath();
    }
    return d;
}

}  // namespace

bool drawsSymbol(const QString& name) {
    const Drawing d = drawing(name);
    return !d.stroke.isEmpty() || !d.fill.isEmpty();
}

void paintSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color, QFont::Weight weight) {
    const Drawing d = drawing(name);
    if (d.stroke.isEmpty() && d.fill.isEmpty()) {
        Glyph::paint(p, name, box, color, weight);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 16, side / 16);
    // The painter is already scaled by side / 16, so the pen width is divided by that factor to
    // come out as strokeWidth() gave it. With side 32 the scale is 2, and a width of 1.5 becomes
    // 0.75 here. The max keeps an empty box from dividing by zero.
    const double width = SymbolIcon::strokeWidth(side, weight) * 16 / std::max(side, 1.0);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(d.stroke);
    p.fillPath(d.fill, color);
    p.restore();
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QFont figureFont(double points) {
    QFont f = pointFont(points, QFont::Medium);
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    return f;
}

QFont spacedFont(double points, double spacing, QFont::Weight weight) {
    QFont f = pointFont(points, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QString elidedLine(const QString& text, const QFont& font, double width, Qt::TextElideMode mode) {
    // The measured advance counts the spacing after the last letter too. With spacing 1.6 and a
    // width of 40, the text may measure up to 41.6 before it is shortened; negative or percentage
    // spacing adds nothing.
    const double trailing =
        font.letterSpacingType() == QFont::AbsoluteSpacing ? std::max(0.0, font.letterSpacing()) : 0.0;
    return QFontMetricsF(font).elidedText(text, mode, width + trailing);
}

void paintWarning(QPainter& p, const QPointF& center, double size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Size 12 gives a triangle 12 wide and 10.8 high, centred on the point given, before the pen's
    // own width is added.
    const double h = size * 0.9;
    QPainterPath triangle;
    triangle.moveTo(center.x(), center.y() - h / 2);
    triangle.lineTo(center.x() + size / 2, center.y() + h / 2);
    triangle.lineTo(center.x() - size / 2, center.y() + h / 2);
    triangle.closeSubpath();
    // The system yellow.
    p.setPen(QPen(QColor(255, 204, 0), size * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    const double w = size * 0.1;
    p.drawRoundedRect(QRectF(center.x() - w / 2, center.y() - h * 0.18, w, h * 0.38), w / 2, w / 2);
    p.drawEllipse(QPointF(center.x(), center.y() + h * 0.33), w * 0.6, w * 0.6);
    p.restore();
}

}  // namespace qf::library
