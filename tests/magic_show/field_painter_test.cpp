// The dot field painted ahead by a worker: which finished field may stand in
// for a frame's, and what a frame shows (its own field when none near
// enough is ready, else one the worker painted for a time close by).

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "magic/show/field_painter.h"

namespace qf::show::thinking {
namespace {

TEST(FieldPainter, AFinishedFieldServesAFrameOfItsSizeScaleAndTintCloseInTime) {
    const FieldRequest asked{QSize(200, 120), 2, 0xff3366cc, 5.0};
    struct Case {
        const char* what;
        FieldRequest painted;
        bool serves;
    } cases[] = {
        {"the same", asked, true},
        {"a frame early", {QSize(200, 120), 2, 0xff3366cc, 5.0 - 1.0 / 60}, true},
        {"as late as allowed", {QSize(200, 120), 2, 0xff3366cc, 5.0 + FieldPainter::kSlack}, true},
        {"too old", {QSize(200, 120), 2, 0xff3366cc, 5.0 - 2 * FieldPainter::kSlack}, false},
        {"another size", {QSize(201, 120), 2, 0xff3366cc, 5.0}, false},
        {"another scale", {QSize(200, 120), 1, 0xff3366cc, 5.0}, false},
        {"another tint", {QSize(200, 120), 2, 0xff3366cd, 5.0}, false},
        {"over the dim", {QSize(200, 120), 2, 0xff3366cc, 5.0, 115}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldServes(c.painted, asked, FieldPainter::kSlack), c.serves) << c.what;
}

QImage fieldAt(const FieldRequest& r) {
    QImage image;
    DotSprites sprites;
    paintField(image, r, sprites);
    return image;
}

TEST(FieldPainter, AFieldWithAShadeIsTheFieldOverBlackOfThatAlpha) {
    for (const FieldRequest plain : {FieldRequest{QSize(240, 160), 2, 0xff80c0ff, 1.5},
                                     FieldRequest{QSize(16, 16), 2, 0xff80c0ff, 1.5}}) {
        FieldRequest shaded = plain;
        shaded.shade = 115;
        QImage expected = fieldAt(plain);
        {
            QPainter p(&expected);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            p.fillRect(expected.rect(), QColor(0, 0, 0, 115));
        }
        const QImage got = fieldAt(shaded);
        ASSERT_EQ(got.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 1) << plain.pixels.width();
    }
}

TEST(FieldPainter, AFrameShowsItsOwnFieldOrOneTheWorkerPaintedCloseBy) {
    FieldPainter painter;
    EXPECT_TRUE(painter.shown().isNull());
    const double frame = 1.0 / 60;
    FieldRequest r{QSize(240, 160), 2, 0xff80c0ff, 1.0};
    painter.advance(r, frame);
    EXPECT_EQ(painter.paintedHere(), 1) << "nothing painted yet: the first frame paints its own";
    EXPECT_EQ(painter.shown(), fieldAt(r));
    EXPECT_EQ(painter.shown().devicePixelRatio(), 2);

    // The next frames: the worker's field for the frame's time when it is
    // done, else one shown before, for an earlier frame's time.
    std::vector<QImage> earlier{fieldAt(r)};
    for (int i = 1; i <= 5; ++i) {
        r.time += frame;
        earlier.push_back(fieldAt(r));
        painter.advance(r, frame);
        EXPECT_NE(std::find(earlier.begin(), earlier.end(), painter.shown()), earlier.end()) << "frame " << i;
    }

    // A new tint: no finished field serves, so the frame paints its own.
    const int before = painter.paintedHere();
    r.tint = 0xffff8040;
    painter.advance(r, frame);
    EXPECT_EQ(painter.paintedHere(), before + 1);
    EXPECT_EQ(painter.shown(), fieldAt(r));

    // Too small a viewer shows a clear picture.
    const FieldRequest tiny{QSize(16, 16), 2, 0xff80c0ff, 2.0};
    painter.advance(tiny, frame);
    EXPECT_EQ(painter.shown().pixel(3, 3), qRgba(0, 0, 0, 0));
}

}  // namespace
}  // namespace qf::show::thinking
