/*
 * A square icon widget of fixed size that stores its symbol and press function, with a helper that
 * opens a menu at the pointer.
 */
#include "magic/popover/menu_icon.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace qf {

MenuIcon::MenuIcon(QString symbol, QString tooltip, std::function<void()> press, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), press_(std::move(press)) {
    setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    setToolTip(tooltip);
}

QSize MenuIcon::sizeHint() const { return {static_cast<int>(kSide), static_cast<int>(kSide)}; }

// Linear between the two constants: level 0 gives kFillRest, 0.5 the midpoint, 1 kFillHover.
// Nothing is clamped, so the caller keeps the level within 0 to 1.
double MenuIcon::fillOpacity(double hoverLevel) { return kFillRest + (kFillHover - kFillRest) * hoverLevel; }

void MenuIcon::paintEvent(QPaintEvent*) {}

void MenuIcon::mouseReleaseEvent(QMouseEvent*) {}

namespace MenuAnchor {

QPoint popUpPoint(const QWidget*, QPoint pointer) { return pointer; }

void popUp(QMenu* menu, const QWidget*) {
    // popup returns at once, unlike exec, so the menu has to outlive this call.
    if (menu) menu->popup(QCursor::pos());
}

}  // namespace MenuAnchor
}  // namespace qf
