#pragma once

// What the ideas and history buttons share: the circular icon face both
// buttons show, and the rule that opens a menu under its button.

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QString>

#include "ui/look/controls.h"

class QMenu;

namespace qf {

// A 24-point circle with a small symbol in it; the circle darkens and the
// symbol brightens under the pointer. A click inside the circle presses it.
class MenuIcon : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kSide = 24;
    static constexpr double kSymbolSize = 11;
    static constexpr double kFillRest = 0.07;
    static constexpr double kFillHover = 0.12;

    MenuIcon(QString symbol, QString tooltip, std::function<void()> press, QWidget* parent = nullptr);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

    // The circle's fill opacity at a hover level (0 rest, 1 hovered).
    static double fillOpacity(double hoverLevel);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString symbol_;
    std::function<void()> press_;
};

namespace MenuAnchor {
// A menu's top-left corner lands 12 points below its button's lower-left corner.
inline constexpr int kDrop = 12;
// Where the menu opens: under `anchor` while it is on screen in a window,
// else at `pointer` (global coordinates both).
QPoint popUpPoint(const QWidget* anchor, QPoint pointer);
// Shows `menu` there; the menu deletes itself once it closes.
void popUp(QMenu* menu, const QWidget* anchor);
}  // namespace MenuAnchor

}  // namespace qf
