/*
 * Paints a round icon button whose colours follow the hover level, runs its callback on a
 * left-button release inside the circle, and opens menus below an anchor widget. MenuAnchor::popUp
 * takes the place from popUpPoint and falls back to the mouse pointer when the anchor can't give
 * one.
 */
#include "prompt/popover/menu_icon.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "ui/look/theme.h"

namespace qf {

MenuIcon::MenuIcon(QString symbol, QString tooltip, std::function<void()> press, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), press_(std::move(press)) {
    setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    setToolTip(tooltip);
    setCursor(Qt::ArrowCursor);
}

QSize MenuIcon::sizeHint() const { return {static_cast<int>(kSide), static_cast<int>(kSide)}; }

// Linear between the two constants: a level of 0.5 gives 0.07 + 0.05 × 0.5 = 0.095.
double MenuIcon::fillOpacity(double hoverLevel) { return kFillRest + (kFillHover - kFillRest) * hoverLevel; }

void MenuIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kSide, kSide);
    QPainterPath round;
    round.addEllipse(circle);
    p.fillPath(round, Theme::ink(fillOpacity(hoverLevel())));
    const QColor color = mixColor(Theme::chip(), Theme::text(), hoverLevel());
    const QRectF box(circle.center().x() - kSymbolSize / 2, circle.center().y() - kSymbolSize / 2, kSymbolSize,
                     kSymbolSize);
    Glyph::paint(p, symbol_, box, color, QFont::DemiBold);
}

void MenuIcon::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The circle is the button, not its square's corners.
    const QPointF c(kSide / 2, kSide / 2);
    const QPointF d = event->position() - c;
    // Squared distance against the squared radius, 24 × 24 / 4 = 144. A release at (1, 1) is 121 +
    // 121 = 242 away and does nothing.
    if (d.x() * d.x() + d.y() * d.y() > kSide * kSide / 4) return;
    if (press_) press_();
}

namespace MenuAnchor {

QPoint popUpPoint(const QWidget* anchor, QPoint pointer) {
    if (anchor == nullptr || !anchor->isVisible() || anchor->window() == nullptr ||
        anchor->window()->windowHandle() == nullptr)
        return pointer;
    return anchor->mapToGlobal(QPoint(0, anchor->height() + kDrop));
}

void popUp(QMenu* menu, const QWidget* anchor) {
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // deleteLater, not delete: QMenu still has work to do after aboutToHide, including triggering
    // the chosen action.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { menu->deleteLater(); });
    menu->popup(popUpPoint(anchor, QCursor::pos()));
}

}  // namespace MenuAnchor
}  // namespace qf
