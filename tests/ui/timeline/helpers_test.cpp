// The zoom and row-scale bars' grip arithmetic, and the blade cursor.

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "ui/timeline/timeline_helpers.h"

namespace qf {
namespace {

TEST(GripDrag, GrowsShrinksAndStopsAtTheBarAndTheLengths) {
    struct Case {
        int part;
        double start, end, move, mirror;
        double wantStart, wantEnd;
    };
    const Case cases[] = {
        {2, 100, 200, 30, 1, 70, 230},    // end grip outward, both ends move
        {1, 100, 200, -30, 1, 70, 230},   // start grip outward
        {2, 0, 200, 30, 1, 0, 230},       // the start cannot go below 0
        {1, 150, 400, -30, 1, 120, 400},  // the end cannot pass the bar
        {1, 0, 200, -30, 1, 0, 200},      // no room on the dragged side
        {2, 150, 400, 30, 1, 150, 400},
        {1, 0, 200, 30, 1, 30, 170},      // shrinking works at the edge
        {2, 100, 200, 500, 1, 0, 400},    // growth limited to the room, start clamped
        {2, 100, 200, -500, 1, 140, 160}, // bisection stops at the minimum length
        {2, 0, 200, -60, 0, 0, 140},      // mirror 0 keeps the other end still
        {2, 100, 200, -30, 1.0 / 3, 110, 170},
    };
    for (const Case& c : cases) {
        const auto [s, e] = gripDrag(c.part, c.start, c.end, c.move, 400, 20, 400, c.mirror);
        EXPECT_NEAR(s, c.wantStart, 1e-3) << c.part << " " << c.start << "…" << c.end << " " << c.move;
        EXPECT_NEAR(e, c.wantEnd, 1e-3) << c.part << " " << c.start << "…" << c.end << " " << c.move;
    }
    // With mirror 1/3 the point 125 stays a quarter of the way along the thumb.
    const auto [s, e] = gripDrag(2, 100, 200, -30, 400, 20, 400, 1.0 / 3);
    EXPECT_NEAR((125 - s) / (e - s), 0.25, 1e-9);
}

TEST(BladeCursor, IsMadeOnceWithItsHotSpotInTheMiddle) {
    const QCursor& cut = Cursors::cut();
    EXPECT_EQ(&cut, &Cursors::cut());
    EXPECT_EQ(cut.hotSpot(), QPoint(12, 12));
    const QImage image = cut.pixmap().toImage();
    ASSERT_FALSE(image.isNull());
    // Something white is drawn near the middle.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200 && qGray(image.pixel(x, y)) > 200) ++white;
    EXPECT_GT(white, 10);
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(image.scaled(96, 96).save(dir + "/timeline_blade_cursor.png"));
}

}  // namespace
}  // namespace qf
