/*
 * Turns a fade curve into heights, small drawings and a menu, and shows the current curve on a
 * button. Both drawings take their points from curveHeight, so a change to a formula reaches the
 * button and the menu together. A click builds a fresh menu through the static menu method, and a
 * choice goes straight to the caller's callback. The button's own selection stays as it was
 * constructed.
 */
#include "ui/inspector/curve_menu.h"

#include <algorithm>

#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf::inspector {

const std::vector<FadeCurve>& fadeCurves() {
    static const std::vector<FadeCurve> curves{FadeCurve::linear, FadeCurve::easeIn, FadeCurve::easeOut,
                                               FadeCurve::smooth};
    return curves;
}

QString curveName(FadeCurve curve) {
    switch (curve) {
        case FadeCurve::linear: return "Linear";
        case FadeCurve::easeIn: return "Exponential";
        case FadeCurve::easeOut: return "Logarithmic";
        case FadeCurve::smooth: return "S-Curve";
    }
    return "Linear";
}

double curveHeight(FadeCurve curve, double u, bool rising) {
    // A falling curve reads the rising one from the other end: at u = 0.25 it takes t = 0.75, so
    // easeIn gives about 0.42 there. The clamp after the mirroring keeps t, and so the height,
    // within 0 to 1.
    const double t = std::clamp(rising ? u : 1 - u, 0.0, 1.0);
    switch (curve) {
        case FadeCurve::linear: return t;
        case FadeCurve::easeIn: return t * t * t;
        case FadeCurve::easeOut: return 1 - (1 - t) * (1 - t) * (1 - t);
        case FadeCurve::smooth: return t * t * (3 - 2 * t);
    }
    return t;
}

QPolygonF curvePoints(FadeCurve curve, bool rising, const QSizeF& box) {
    QPolygonF points;
    for (int i = 0; i <= 20; ++i) {
        const double u = i / 20.0;
        // In the button's 20 × 12 box x runs from 1 to 19, and y from 11 at height 0 up to 1 at
        // height 1.
        points << QPointF((box.width() - 2) * u + 1, (box.height() - 2) * (1 - curveHeight(curve, u, rising)) + 1);
    }
    return points;
}

QImage curveGlyph(FadeCurve curve, bool rising, std::optional<QColor> color, double scale) {
    const double w = 22, h = 13;
    // At scale 2 the image holds 44 × 26 pixels; the ratio set next lets the painting below stay
    // in the 22 × 13 units of w and h.
    QImage image(int(w * scale), int(h * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i <= 24; ++i) {
        const double u = i / 24.0;
        // Drawn with y up: the curve climbs towards the top of the picture.
        const QPointF pt(u * (w - 3) + 1.5, h - (curveHeight(curve, u, rising) * (h - 3) + 1.5));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(QPen(color.value_or(Qt::black), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

CurveMenu::CurveMenu(FadeCurve selection, bool rising, bool active, std::function<void(FadeCurve)> onPick,
                     QWidget* parent)
    : QAbstractButton(parent), selection_(selection), rising_(rising), active_(active), onPick_(std::move(onPick)) {
    setObjectName(rising ? "fadeInCurve" : "fadeOutCurve");
    setFixedSize(48, 26);
    setToolTip(curveName(selection));
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &CurveMenu::popUp);
}

std::pair<QMenu*, QAction*> CurveMenu::menu(FadeCurve selection, bool rising, std::function<void(FadeCurve)> onPick,
                                            QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Stays null when the selection is not among the offered curves.
    QAction* ticked = nullptr;
    const QColor label = menu->palette().color(QPalette::WindowText);
    for (FadeCurve curve : fadeCurves()) {
        // The names stay English in every language, after the picture of the curve.
        QAction* a = menu->addAction(QIcon(QPixmap::fromImage(curveGlyph(curve, rising, label, 2))),
                                     "   " + curveName(curve));
        a->setCheckable(true);
        a->setChecked(curve == selection);
        if (curve == selection) ticked = a;
        // The menu is the connection's context and the callback is captured by copy, so an entry
        // does not refer back to the button that opened it.
        QObject::connect(a, &QAction::triggered, menu, [onPick, curve] {
            if (onPick) onPick(curve);
        });
    }
    return {menu, ticked};
}

void CurveMenu::pick(FadeCurve curve) {
    if (onPick_) onPick_(curve);
}

void CurveMenu::popUp() {
    auto [popup, ticked] = CurveMenu::menu(selection_, rising_, onPick_, this);
    // Each click makes a new menu parented to the button; without this attribute the closed ones
    // would pile up until the button goes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The ticked item opens under the pointer, not below the button.
    popup->popup(QCursor::pos(), ticked);
}

void CurveMenu::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void CurveMenu::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void CurveMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hovering_ ? Theme::ink(Theme::palette().hoverAlpha) : Theme::field());
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    // The curve and a chevron, 5 pt apart, centred.
    const double total = 20 + 5 + 7;
    const double left = (width() - total) / 2;
    // The curve is drawn in its own box coordinates, the chevron after it in the widget's. At 48 ×
    // 26, left is 8, so the curve's box starts at (8, 7) and the chevron at x 33.
    p.save();
    p.translate(left, (height() - 12) / 2.0);
    p.setPen(QPen(active_ ? Theme::accent() : Theme::textDim(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curvePoints(selection_, rising_, QSizeF(20, 12)));
    p.restore();
    Glyph::paint(p, "chevron.down", QRectF(left + 25, height() / 2.0 - 3.5, 7, 7), Theme::textDim(), QFont::Bold);
}

}  // namespace qf::inspector
