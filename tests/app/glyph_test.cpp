// Every icon the interface names draws something of our own: no button shows
// an empty gap where the desktop's icon set lacks a symbol.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/look/controls.h"

namespace qf {
namespace {

int inkedPixels(const QString& symbol, QFont::Weight weight = QFont::Medium) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        Glyph::paint(p, symbol, QRectF(2, 2, 20, 20), Qt::white, weight);
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 64;
    return inked;
}

TEST(GlyphTest, EveryNamedIconDrawsAndUnknownLineIconsDrawNothing) {
    std::set<std::string> all = LineIcon::names();
    all.insert(SymbolIcon::names().begin(), SymbolIcon::names().end());
    all.insert("solid");
    all.insert("textformat");
    // The page bar's, the tab strip's and the Magic button's icons among them.
    for (const char* used : {"scissors", "camera.filters", "square.and.arrow.up", "xmark", "plus", "chevron.down",
                             "wand.and.sparkles", "sparkles", "stop.fill"})
        EXPECT_TRUE(all.count(used)) << used;
    for (const std::string& name : all) EXPECT_GT(inkedPixels(QString::fromStdString(name)), 12) << name;
    EXPECT_TRUE(LineIcon::path("no.such.icon", QRectF(0, 0, 16, 16)).isEmpty());
    EXPECT_TRUE(SymbolIcon::paths("scissors", QRectF(0, 0, 16, 16)).stroke.isEmpty()) << "line icons stay line icons";
    // A bolder weight draws a heavier line.
    EXPECT_GT(inkedPixels("xmark", QFont::Bold), inkedPixels("xmark", QFont::Normal));
}

TEST(GlyphTest, SymbolDrawingsFillTheirBoxOnTheSixteenPointGrid) {
    const QRectF box(10, 20, 32, 32);
    for (const std::string& name : SymbolIcon::names()) {
        const auto paths = SymbolIcon::paths(name, box);
        QRectF bounds = paths.stroke.boundingRect().united(paths.fill.boundingRect());
        if (paths.stroke.isEmpty()) bounds = paths.fill.boundingRect();
        if (paths.fill.isEmpty()) bounds = paths.stroke.boundingRect();
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(bounds)) << name;
        EXPECT_GE(std::max(bounds.width(), bounds.height()), box.width() * 0.5) << name;
    }
}

}  // namespace
}  // namespace qf
