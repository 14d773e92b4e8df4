/*
 * Paints the export sheet's fields and symbols and runs its pop-up menu field. The colour
 * functions read the theme palette at each call, apart from the two fixed status colours, so a
 * repaint picks up a new look. SheetMenu paints itself through paintSheetField and
 * paintExportSymbol, and a release inside it goes to openMenu, which builds a fresh menu through
 * the content callback. Symbols come from a small table of vector drawings first and from the
 * library when the table has no such name.
 */
#include "ui/export/sheet_controls.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "ui/library/library_symbols.h"

namespace qf {

namespace SheetStyle {
QColor background() { return colorOf(Theme::palette().sheet); }
QColor field() { return colorOf(Theme::palette().sheetField); }
QColor fieldStroke() { return colorOf(Theme::palette().sheetFieldStroke); }
QColor label() { return colorOf(Theme::palette().sheetLabel); }
}  // namespace SheetStyle

QColor failureRed() { return QColor(255, 122, 107); }
QColor successGreen() { return QColor(61, 220, 151); }

QColor hoverWash() { return Theme::ink(Theme::palette().hoverAlpha); }

void paintSheetField(QPainter& p, const QRectF& rect, double hoverLevel, bool focused) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 8, 8);
    p.fillPath(shape, mixColor(Theme::field(), hoverWash(), hoverLevel));
    // A one-unit pen is centred on its path, so the outline is inset by half a unit to stay inside
    // rect. Its radius shrinks by the same half, 8 to 7.5, which keeps the corners parallel to the
    // fill.
    const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath line;
    line.addRoundedRect(edge, 7.5, 7.5);
    QColor stroke = Theme::ink(0.05);
    if (focused) {
        stroke = Theme::text();
        stroke.setAlphaF(0.85f);
    }
    p.strokePath(line, QPen(stroke, 1));
    p.restore();
}

namespace {

struct Drawing {
    QPainterPath stroke;
    QPainterPath fill;
};

// Our drawings on a 16 × 16 grid.
Drawing drawing(const QString& name) {
    // A name that matches no branch leaves both paths empty, and paintExportSymbol reads that as
    // "not ours". A new drawing must therefore put something in at least one of them.
    Drawing d;
    QPainterPath& s = d.stroke;
    QPainterPath& f = d.fill;
    // Each call starts a new subpath, so segments that share an end point are not joined; the
    // round caps set in paintExportSymbol close the corner.
    const auto line = [&](double x1, double y1, double x2, double y2) {
        s.moveTo(x1, y1);
        s.lineTo(x2, y2);
    };
    if (name == "chevron.right") {
        line(6, 3, 11, 8);
        line(11, 8, 6, 13);
    } else if (name == "display") {
        s.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.5, 1.5);
        line(8, 11.5, 8, 13.5);
        line(5, 13.5, 11, 13.5);
    } else if (name == "doc") {
        s.moveTo(3.5, 1.5);
        s.lineTo(9.5, 1.5);
        s.lineTo(12.5, 4.5);
        s.lineTo(12.5, 14.5);
        s.lineTo(3.5, 14.5);
        s.closeSubpath();
        line(9.5, 1.5, 9.5, 4.5);
        line(9.5, 4.5, 12.5, 4.5);
    } else if (name == "clock") {
        s.addEllipse(QPointF(8, 8), 6.5, 6.5);
        line(8, 4.5, 8, 8);
        line(8, 8, 10.5, 9.5);
    } else if (name == "xmark.circle") {
        s.addEllipse(QPointF(8, 8), 6.5, 6.5);
        line(5.7, 5.7, 10.3, 10.3);
        line(10.3, 5.7, 5.7, 10.3);
    } else if (name == "play.fill") {
        f.moveTo(4, 2);
        f.lineTo(14, 8);
        f.lineTo(4, 14);
        f.closeSubpath();
    } else if (name == "pause.fill") {
        f.addRoundedRect(QRectF(3.5, 2, 3.2, 12), 0.8, 0.8);
        f.addRoundedRect(QRectF(9.3, 2, 3.2, 12), 0.8, 0.8);
    } else if (name == "slider.horizontal.3") {
        line(1.5, 4, 14.5, 4);
        line(1.5, 8, 14.5, 8);
        line(1.5, 12, 14.5, 12);
        f.addEllipse(QPointF(5, 4), 1.8, 1.8);
        f.addEllipse(QPointF(11, 8), 1.8, 1.8);
        f.addEllipse(QPointF(7, 12), 1.8, 1.8);
    } else if (name == "chevron.left.forwardslash.chevron.right") {
        line(5, 4.5, 1.5, 8);
        line(1.5, 8, 5, 11.5);
        line(11, 4.5, 14.5, 8);
        line(14.5, 8, 11, 11.5);
        line(9.5, 3, 6.5, 13);
    }
    return d;
}

}  // namespace

void paintExportSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color, QFont::Weight weight) {
    const Drawing d = drawing(name);
    if (d.stroke.isEmpty() && d.fill.isEmpty()) {
        library::paintSymbol(p, name, box, color, weight);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing stays square in an oblong box: the shorter side sets the scale and the rest is
    // split evenly. A box of 20 by 12 gives side 12, moved 4 in from the left.
    const double side = std::min(box.width(), box.height());
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 16, side / 16);
    // The pen is scaled along with the path, so its width is first converted to grid units. At
    // side 8 a wanted width of 1 becomes 2 here, and the scale of 0.5 brings it back to 1. The
    // lower bound of 1 avoids dividing by zero for an empty box.
    const double width = SymbolIcon::strokeWidth(side, weight) * 16 / std::max(side, 1.0);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(d.stroke);
    p.fillPath(d.fill, color);
    p.restore();
}

// ---- SheetMenu -------------------------------------------------------------------------------

SheetMenu::SheetMenu(QString label, QString symbol, double height, std::function<void(QMenu&)> content, QWidget* parent)
    : HoverArea(parent), label_(std::move(label)), symbol_(std::move(symbol)), content_(std::move(content)) {
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

// Leaving out the symbol removes the one shown, since its default is an empty string.
void SheetMenu::setLabel(const QString& label, const QString& symbol) {
    if (label == label_ && symbol == symbol_) return;
    label_ = label;
    symbol_ = symbol;
    update();
}

QMenu* SheetMenu::openMenu() {
    // An open menu is closed before its successor is made, so one field never shows two.
    if (menu_) menu_->close();
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, and the QPointer menu_ then turns null, so menu() does
    // not return a dead menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (content_) content_(*menu);
    menu_ = menu;
    // popup returns at once instead of waiting for a choice, which lets openMenu hand back the
    // menu while it is open.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
    return menu;
}

void SheetMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) openMenu();
}

void SheetMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintSheetField(p, r, hoverLevel(), false);
    constexpr double kSide = 11;
    constexpr double kGap = 8;
    double x = kSide;
    const double mid = r.height() / 2;
    if (!symbol_.isEmpty()) {
        constexpr double kSymbol = 13;
        paintExportSymbol(p, symbol_, QRectF(x, mid - kSymbol / 2, kSymbol, kSymbol), Theme::accent(), QFont::Medium);
        x += kSymbol + kGap;
    }
    constexpr double kChevron = 8.5;
    const double chevronX = r.width() - kSide - kChevron;
    QColor chevron = Theme::text();
    chevron.setAlphaF(0.85f);
    paintExportSymbol(p, "chevron.down", QRectF(chevronX, mid - kChevron / 2, kChevron, kChevron), chevron, QFont::Bold);
    const QFont font = pointFont(11.5, QFont::Medium);
    p.setFont(font);
    p.setPen(Theme::text());
    // In a field 200 wide the chevron starts at 200 - 11 - 8.5 = 180.5. With a symbol the text
    // starts at 11 + 13 + 8 = 32 and gets 180.5 - 4 - 32 = 144.5. In a very narrow field the width
    // stops at 0 instead of going negative.
    const QRectF text(x, 0, std::max(0.0, chevronX - 4 - x), r.height());
    // label_ holds the untranslated text, which is the lookup key here; label() returns that key
    // and not what is painted.
    const QString label = QCoreApplication::translate("ExportSheet", label_.toUtf8().constData());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(label, Qt::ElideRight, text.width()));
}

}  // namespace qf
