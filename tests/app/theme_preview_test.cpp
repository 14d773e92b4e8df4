// The theme tiles: the miniature window drawn from a palette, the auto tile's
// light and dark halves, and the ring of the chosen tile, checked pixel by
// pixel against the palettes.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "app/theme_preview.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

// Paints theme tiles into images and compares single pixels with the colours of the matching
// Palette. This helper draws a bare picture through ThemePreview::paintTheme, over magenta so that
// an unpainted spot stands out. The last test renders whole ThemeChoice widgets instead, because
// the ring belongs to the tile and not to the picture. Sample points are fractions of the picture
// or fixed pixels of the default 200 by 100 image, so they depend on the proportions of the drawn
// layout.
QImage drawn(AppTheme theme, QSize size = {200, 100}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    ThemePreview::paintTheme(p, QRectF(QPointF(0, 0), size), theme);
    return image;
}

// Adds up the differences of red, green and blue and accepts a total of 6, so slight rounding
// passes: 2 + 2 + 2 is accepted, 3 + 2 + 2 is not. Alpha is not compared.
void expectColour(const QImage& image, QPoint at, const QColor& want, const char* what) {
    const QColor got = image.pixelColor(at);
    EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) + std::abs(got.blue() - want.blue()), 6)
        << what << " at " << at.x() << "," << at.y() << ": got " << got.name().toStdString() << ", want "
        << want.name().toStdString();
}

TEST(ThemePreview, EachPictureIsDrawnFromItsPalette) {
    for (AppTheme theme : {AppTheme::dark, AppTheme::amber}) {
        const Palette& c = Palette::of(theme);
        // The second size doubles only the width, which shows that horizontal positions scale with
        // the picture and not with its height.
        for (QSize size : {QSize(200, 100), QSize(400, 100)}) {
            const QImage image = drawn(theme, size);
            const double w = size.width();
            const double h = size.height();
            // Turns fractions into a pixel, dropping any remainder: (0.25, 0.14) is (50, 14) at
            // 200 by 100 and (100, 14) at 400 by 100.
            auto at = [&](double x, double y) { return QPoint(int(x * w), int(y * h)); };
            expectColour(image, at(0.5, 0.05), colorOf(c.panel), "top bar");
            expectColour(image, at(0.25, 0.14), colorOf(c.bg), "window background");
            expectColour(image, at(0.1, 0.5), colorOf(c.panel), "library panel");
            // The viewer is black in every theme, so it is not looked up in the palette.
            expectColour(image, at(0.5, 0.3), Qt::black, "viewer");
            expectColour(image, at(0.9, 0.4), colorOf(c.panel), "inspector panel");
            expectColour(image, at(0.95, 0.7), colorOf(c.lane), "first lane");
            expectColour(image, at(0.1, 0.7), colorOf(c.video), "first clip");
            expectColour(image, at(0.3, 0.82), colorOf(c.audio), "second clip's sound");
            expectColour(image, at(0.5, 0.94), colorOf(c.audio), "music clip");
            // The playhead is sampled at x = 72 for the narrow picture and x = 144 for the wide
            // one.
            expectColour(image, QPoint(int(0.36 * w), int(0.6 * h)), colorOf(c.accent), "playhead");
        }
    }
}

TEST(ThemePreview, TheAutoTileIsLightOnTheLeftAndDarkOnTheRight) {
    // At 200 wide the halves meet at x = 100, so the points at 10 and 50 must be light and those
    // at 150, 180 and 190 dark.
    const QImage image = drawn(AppTheme::auto_);
    const Palette& light = Palette::of(AppTheme::light);
    const Palette& dark = Palette::of(AppTheme::dark);
    expectColour(image, {10, 5}, colorOf(light.panel), "left top bar");
    expectColour(image, {50, 14}, colorOf(light.bg), "left background");
    expectColour(image, {150, 14}, colorOf(dark.bg), "right background");
    expectColour(image, {190, 70}, colorOf(dark.lane), "right lane");
    expectColour(image, {180, 5}, colorOf(dark.text), "top bar button, right half");
    // The origin is not zero on purpose: the half must start at 10 + 100 / 2 = 60 and keep the top
    // and height.
    EXPECT_EQ(ThemePreview::rightHalf(QRectF(10, 20, 100, 50)), QRectF(60, 20, 50, 50));
}

TEST(ThemePreview, OnlyTheChosenTileCarriesTheAccentRing) {
    // The ring and the panel colour come from the current theme, which is global state. Dark
    // differs from both tiles' own themes, so a ring drawn in a tile's own palette would not pass
    // unnoticed if the accents differ.
    Theme::setCurrent(AppTheme::dark);
    ThemeChoice chosen(AppTheme::grey, true, [] {});
    ThemeChoice other(AppTheme::light, false, [] {});
    // The tiles are never shown, so no layout sizes them. pictureRect() and the rendered image
    // need a definite size first.
    for (ThemeChoice* tile : {&chosen, &other}) tile->resize(100, tile->sizeHint().height());
    auto render = [](ThemeChoice& tile) {
        QImage image(tile.size(), QImage::Format_ARGB32);
        image.fill(Theme::panel());
        // DrawChildren without DrawWindowBackground keeps Qt from painting the widget's
        // background, so the panel fill stays visible wherever the tile draws nothing.
        tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage a = render(chosen);
    const QImage b = render(other);
    // Half way down the picture, x = 1 lies on the straight left side of the ring, away from the
    // corners. Both tiles have the same size, so one value serves both.
    const int middle = int(chosen.pictureRect().center().y());
    expectColour(a, {1, middle}, Theme::accent(), "ring of the chosen tile");
    expectColour(b, {1, middle}, Theme::panel(), "no ring on another tile");
    // Inside the margin the picture is its own theme's.
    expectColour(a, QPoint(int(chosen.pictureRect().left() + 0.5 * chosen.pictureRect().width()),
                           int(chosen.pictureRect().top() + 0.3 * chosen.pictureRect().height())),
                 Qt::black, "grey tile's viewer");
    // Uses the same fractions as the window background check above, now measured inside
    // pictureRect(), to show that the tile's picture keeps the light palette while the current
    // theme is dark.
    expectColour(b, QPoint(int(other.pictureRect().left() + 0.25 * other.pictureRect().width()),
                           int(other.pictureRect().top() + 0.14 * other.pictureRect().height())),
                 colorOf(Palette::of(AppTheme::light).bg), "light tile's background");
}

}  // namespace
}  // namespace qf::test
