#pragma once

// The theme tiles of the General page: a miniature editor window drawn from
// a palette's colours (rectangles, capsules and circles sized as fractions of
// the tile, so it looks the same at any size), the auto tile split into the
// light picture on its left half and the dark one on its right, and the tile
// itself with its ring and name.

#include <functional>

#include <QPainter>
#include <QRectF>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace ThemePreview {
// Draws the miniature window of `palette` filling `rect`; it does not clip.
void paint(QPainter& p, const QRectF& rect, const Palette& palette);
// The picture of a theme: auto is the light picture with the dark one over
// its right half, whatever the desktop's mode.
void paintTheme(QPainter& p, const QRectF& rect, AppTheme theme);
// The right half of a rectangle, over its full height.
QRectF rightHalf(const QRectF& rect);
}  // namespace ThemePreview

// One clickable tile: the picture, 56 pt high and as wide as the tile,
// clipped to rounded corners inside a 3 pt margin whose outer 2 pt carry the
// ring (the accent on the chosen tile, a faint ink while hovered), and the
// theme's name under it.
class ThemeChoice : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kPictureHeight = 56;
    static constexpr double kMargin = 3;

    ThemeChoice(AppTheme theme, bool selected, std::function<void()> pick, QWidget* parent = nullptr);
    AppTheme theme() const { return theme_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The picture's rectangle within the tile.
    QRectF pictureRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppTheme theme_;
    bool selected_;
    std::function<void()> pick_;
};

}  // namespace qf
