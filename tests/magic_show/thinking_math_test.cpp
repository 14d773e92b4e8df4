// The thinking overlay's arithmetic without a display: the dim's hole, the
// corner brackets, the hint's fade and pulse, the field's easing, the scan
// limits and sweep, the ghosts' keys, drawing and landing, and the dot field.

#include <cmath>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "magic/show/thinking_math.h"

namespace qf::show::thinking {
namespace {

// The hole is a second shape inside the first, and the odd-even fill leaves out what two shapes
// cover. For this button it runs from 997 to 1093 across and from 7 to 41 down. It is 34 points
// high, so a radius of 17 makes its ends half circles. That is why (997.5, 7.5) is inside the
// hole's bounds and still dimmed, while (1094, 24) is dimmed for lying a point past its right
// edge.
TEST(ThinkingMath, TheDimHasARoundedHoleRoundTheButtonOnly) {
    const QRectF button(1000, 10, 90, 28);
    const QPainterPath path = dimPath({1280, 800}, button);
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(path.contains(QPointF(500, 400)));
    EXPECT_FALSE(path.contains(QPointF(1045, 24))) << "the button shows through";
    EXPECT_FALSE(path.contains(QPointF(998, 24))) << "the hole is 3 points wider than the button";
    EXPECT_TRUE(path.contains(QPointF(997.5, 7.5))) << "the hole's corners are round (radius 17)";
    EXPECT_TRUE(path.contains(QPointF(1094, 24)));
    EXPECT_TRUE(dimPath({1280, 800}, std::nullopt).contains(QPointF(1045, 24)));
}

TEST(ThinkingMath, TheDimGoesUnderTheFieldOnlyWhereTheFieldHidesItExactly) {
    // The dim's alpha is what the painter lays down for it.
    for (const double dim : {1.0, 0.5, 0.2}) {
        // The expected value comes from a real painter and not from a formula, because the shade
        // has to match the painter's own rounding of opacity times colour alpha. A value off by
        // one would show as a seam between the two ways of dimming.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setOpacity(dim);
        p.fillRect(QRectF(0, 0, 4, 4), QColor::fromRgbF(0, 0, 0, 0.45f));
        p.end();
        EXPECT_EQ(dimShadeAlpha(dim), qAlpha(image.pixel(1, 1))) << dim;
    }
    // Each case changes one thing about a field that can take the dim beneath it. An opacity of
    // 0.999 comes to 254.7 of 255 and counts as opaque, while 0.99 comes to 252.5 and lets the dim
    // show. At a scale of 1.5 a left edge of 361 lands on pixel 541.5. The near button starts at
    // 922, so its hole begins at 919 and cuts into the viewer, which ends at 920.
    const QRectF viewer(360, 60, 560, 360);
    const std::optional<QRectF> farButton = QRectF(1100, 10, 90, 28);
    struct Case {
        const char* what;
        QRectF viewer;
        double scale, opacity;
        std::optional<QRectF> button;
        bool under;
    } cases[] = {
        {"an opaque field on whole points", viewer, 2, 1, farButton, true},
        {"no button", viewer, 1, 1, std::nullopt, true},
        {"a field the painter draws opaque", viewer, 2, 0.999, farButton, true},
        {"a field fading in", viewer, 2, 0.99, farButton, false},
        {"a viewer on half points", viewer.translated(0.5, 0), 2, 1, farButton, false},
        {"a viewer off the pixels at 1.5", QRectF(361, 60, 560, 360), 1.5, 1, farButton, false},
        {"the button's hole next to the viewer", viewer, 2, 1, QRectF(922, 100, 90, 28), false},
        {"no viewer", QRectF(), 2, 1, farButton, false},
    };
    // The result is the shade's alpha, and 0 says that the dim can't go under the field and has to
    // be drawn over it or around it in the ordinary way.
    for (const Case& c : cases)
        EXPECT_EQ(dimUnderField(c.viewer, c.scale, c.opacity, 1, c.button), c.under ? dimShadeAlpha(1) : 0) << c.what;
}

// The brackets lie 1.5 points outside the rectangle, so its left edge at 100 gives 98.5 and its
// bottom at 62 gives 63.5. The arm is the smaller of the length asked for and a third of the short
// side: 12 / 3 = 4 here, which keeps two arms on one side from meeting.
TEST(ThinkingMath, BracketsAreFourOpenCornersOutsideTheRectangle) {
    const QPainterPath p = brackets(QRectF(100, 50, 600, 12), 6);
    // Arms are a third of the short side here: 4 points.
    ASSERT_EQ(p.elementCount(), 12);
    // Three points to a corner, clockwise from the top left: the end of one arm, the corner
    // itself, the end of the other arm. The test depends on this order.
    const QPointF expected[] = {{98.5, 52.5}, {98.5, 48.5},  {102.5, 48.5}, {697.5, 48.5},
                                {701.5, 48.5}, {701.5, 52.5}, {701.5, 59.5}, {701.5, 63.5},
                                {697.5, 63.5}, {102.5, 63.5}, {98.5, 63.5},  {98.5, 59.5}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(QPointF(p.elementAt(i)), expected[i]) << i;
        // A move at every third element is what keeps the corners apart. A line in its place would
        // join two brackets along the side of the rectangle.
        EXPECT_EQ(p.elementAt(i).isMoveTo(), i % 3 == 0) << i;
    }
    const QPainterPath wide = brackets(QRectF(0, 0, 600, 360), 6);
    EXPECT_EQ(QPointF(wide.elementAt(0)), QPointF(-1.5, 4.5)) << "the length caps the arm";
}

// The arguments are the window size, the time, the time of the last held-back input and the
// overlay's fade. An input at -10 is long past, so those calls show the hint without a pulse. The
// frame's top is 800 - 26 - 11 = 763, or 754 - 26 - 11 = 717 when the tabs take the bottom edge.
TEST(ThinkingMath, TheHintFadesInLateAndPulsesAtOnceOnAHeldBackInput) {
    const QSizeF root(1280, 800);
    const Hint h = hint(root, 0.3, -10, 1);
    EXPECT_EQ(h.frame, QRectF(570, 763, 140, 22)) << "centred, its centre 26 points above the bottom";
    // With the page tabs along the bottom it keeps off them: 26 points above their top.
    const QRectF tabs(0, 754, 1280, 46);
    EXPECT_EQ(hint(root, 0.3, -10, 1, tabs).frame, QRectF(570, 754 - 37, 140, 22));
    EXPECT_FALSE(hint(root, 0.3, -10, 1, tabs).frame.intersects(tabs));
    EXPECT_EQ(hint(root, 0.3, -10, 1, QRectF()).frame, h.frame) << "no tabs shown";
    EXPECT_DOUBLE_EQ(h.opacity, 0);
    EXPECT_DOUBLE_EQ(hint(root, 0.8, -10, 1).opacity, 0.5);
    EXPECT_DOUBLE_EQ(hint(root, 1.2, -10, 1).opacity, 1);
    EXPECT_DOUBLE_EQ(hint(root, 1.2, -10, 0.25).opacity, 0.25) << "the fade applies";

    // Held back at 0.2 s, before the hint's own fade-in.
    const Hint pulse = hint(root, 0.2 + 0.225, 0.2, 1);
    // The pulse lasts 0.45 s and this is its middle. It lends the hint an opacity that falls from
    // 1, so the hint can be seen although its own fade-in has not begun. The text's alpha falls
    // over the same time from 1 to 0.75, which gives 0.875 here.
    EXPECT_DOUBLE_EQ(pulse.opacity, 0.5);
    EXPECT_NEAR(pulse.scale, 1.04, 1e-12) << "half way: 1 + 0.08 × 0.5 × sin(π/2)";
    EXPECT_DOUBLE_EQ(pulse.textAlpha, 0.875);
    const Hint after = hint(root, 0.2 + 0.45, 0.2, 1);
    EXPECT_NEAR(after.scale, 1, 1e-12);
    EXPECT_DOUBLE_EQ(after.textAlpha, 0.75);
}

// The pill never covers a ghost clip: it rises above the ghosts in its way,
// and stays put beside ghosts it doesn't meet.
TEST(ThinkingMath, TheHintRisesClearOfTheGhostClips) {
    const QSizeF root(1280, 800);
    const QRectF tabs(0, 754, 1280, 46);
    const QRectF home(570, 717, 140, 22);
    struct Case {
        const char* name;
        std::vector<QRectF> ghosts;
        QRectF frame;
    };
    // One move can bring the pill onto another ghost, so clearing the first is not enough. In the
    // two-row case it goes from 717 to 678 to clear the ghost at 706, meets the one that spans 640
    // to 690, and ends at 612. The ghost at x 100 to 300 shares the pill's height but not its
    // width, so nothing moves.
    const std::vector<Case> cases = {
        {"no ghosts", {}, home},
        {"a ghost elsewhere", {QRectF(100, 700, 200, 40)}, home},
        {"a music ghost under it", {QRectF(300, 706, 900, 40)}, QRectF(570, 706 - 6 - 22, 140, 22)},
        {"a row of ghosts over another",
         {QRectF(300, 706, 900, 40), QRectF(600, 640, 80, 50)},
         QRectF(570, 640 - 6 - 22, 140, 22)},
        {"an empty rectangle", {QRectF(600, 720, 0, 0)}, home},
    };
    for (const Case& c : cases) {
        const QRectF frame = hint(root, 1.2, -10, 1, tabs, c.ghosts).frame;
        EXPECT_EQ(frame, c.frame) << c.name;
        for (const QRectF& g : c.ghosts)
            if (!g.isEmpty()) {
                EXPECT_FALSE(frame.intersects(g)) << c.name;
            }
    }
}

// A step is held between 1/240 and 1/30 s, so a repeated timestamp still moves things on and a
// stall doesn't make them jump. The closing fade takes 0.6 s, so 0.3 s after its start it is at
// one half; with no start time it stays at 1. The dim is half up at 0.175 s and is multiplied by
// that fade.
TEST(ThinkingMath, TheFrameClockFadesAndFieldEasing) {
    EXPECT_DOUBLE_EQ(clampedStep(0), 1.0 / 240);
    EXPECT_DOUBLE_EQ(clampedStep(0.5), 1.0 / 30) << "a stalled frame";
    EXPECT_DOUBLE_EQ(clampedStep(0.01), 0.01);
    EXPECT_DOUBLE_EQ(fade(5, std::nullopt), 1);
    EXPECT_DOUBLE_EQ(fade(5.3, 5.0), 0.5);
    EXPECT_DOUBLE_EQ(fade(6, 5.0), 0);
    EXPECT_DOUBLE_EQ(dimOpacity(0.175, 1), 0.5);
    EXPECT_DOUBLE_EQ(dimOpacity(2, 0.5), 0.5);
    EXPECT_NEAR(easedField(0, true, 0.1), 0.12, 1e-12) << "rising at 1.2 a second";
    EXPECT_NEAR(easedField(1, false, 0.1), 0.7, 1e-12) << "falling at 3";
    EXPECT_DOUBLE_EQ(easedField(0.5, true, 1), 1) << "never past the target";
}

// The result is the part of the rectangle inside the area, not the rectangle itself. The share
// compares that part with the whole: 10 of 20 points is 0.5, too little for 0.6. Even with a share
// of 0 the part must have a usable size, so a strip 5 points wide is refused while one of 10 is
// kept.
TEST(ThinkingMath, MostlyInTheArea) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        QRectF a;
        double share;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {{10, 10, 20, 20}, 0.6, QRectF(10, 10, 20, 20)},
        {{90, 10, 20, 20}, 0.6, std::nullopt},            // half outside
        {{90, 10, 20, 20}, 0, QRectF(90, 10, 10, 20)},    // any share will do
        {{95, 10, 20, 20}, 0, std::nullopt},              // 5 points wide inside
        {{200, 10, 20, 20}, 0, std::nullopt},             // outside
        {{10, 10, 0, 20}, 0, std::nullopt},               // no area
    };
    for (const Case& c : cases) EXPECT_EQ(mostlyIn(c.a, area, c.share), c.expected) << c.a.x() << " " << c.share;
}

// Keys cut times to hundredths and don't round them: 1.239 gives 123 as 1.234 does, where rounding
// would give 124. Two placings that differ by less than a hundredth can therefore still get
// different keys, as 1.239 and 1.241 do.
TEST(ThinkingMath, GhostKeysScansAndDrawing) {
    const Uuid track = Uuid::random();
    const Clip a{.trackID = track, .start = 1.234, .duration = 2.009};
    const Clip b{.trackID = track, .start = 1.239, .duration = 2.001};
    const Clip c{.trackID = track, .start = 1.241, .duration = 2.001};
    EXPECT_EQ(ghostKey(a), ghostKey(b)) << "agreeing to the hundredth";
    EXPECT_NE(ghostKey(a), ghostKey(c));
    EXPECT_EQ(ghostKey(a), QString::fromStdString(track.toString()) + "|123|200");

    // The limit is half the number of targets, rounded down and at most 5.
    for (auto [targets, limit] : {std::pair{0, 0}, {1, 0}, {2, 1}, {7, 3}, {10, 5}, {40, 5}})
        EXPECT_EQ(scanLimit(targets), limit) << targets;
    EXPECT_DOUBLE_EQ(sweepSeconds(110, 1), 0.8);
    EXPECT_DOUBLE_EQ(sweepSeconds(1000, 1.5), 2.4);

    const QRectF r(100, 100, 200, 40);
    // A scan that starts at 1 and sweeps for 2 s is half way at 2. The box then covers the left
    // 100 points and the bar, 1.5 wide, is centred on its edge at 200.
    const ScanLook mid = scanLook(r, 1, 2, 2, 1);
    EXPECT_EQ(mid.box, QRectF(100, 100, 100, 40));
    EXPECT_EQ(mid.bar, QRectF(199.25, 100, 1.5, 40));
    EXPECT_DOUBLE_EQ(mid.boxOpacity, 1);
    EXPECT_DOUBLE_EQ(mid.bracketsOpacity, 1);
    // After the sweep ends at 3 the box fades over 0.3 s, so a third is left at 3.2. The brackets
    // begin the same fade at 3.25 and are gone at 3.55, which is also when the scan is over and
    // can be dropped.
    const ScanLook tail = scanLook(r, 1, 2, 3.2, 1);
    EXPECT_NEAR(tail.boxOpacity, 1.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(tail.bracketsOpacity, 1) << "the brackets stay 0.25 s longer";
    const ScanLook late = scanLook(r, 1, 2, 3.4, 1);
    EXPECT_DOUBLE_EQ(late.boxOpacity, 0);
    EXPECT_NEAR(late.bracketsOpacity, 0.5, 1e-12);
    EXPECT_FALSE(scanOver(1, 2, 3.55));
    EXPECT_TRUE(scanOver(1, 2, 3.56));

    // Drawing a ghost takes 0.7 s from its birth. With no ghost yet the whole time is reported,
    // not zero, so a caller that waits for the drawing doesn't go on too early.
    EXPECT_DOUBLE_EQ(secondsUntilDrawn(std::nullopt, 4), 0.7);
    EXPECT_DOUBLE_EQ(secondsUntilDrawn(3.3, 4), 0);
    EXPECT_NEAR(secondsUntilDrawn(3.5, 4), 0.2, 1e-12);

    // 0.56 s of the 0.7 gives 0.8, and the fill is (0.8 - 0.6) / 0.4 = 0.5. The dash phase follows
    // the clock and not the ghost's age, so ghosts born at different times march in step.
    const GhostLook drawing = ghostLook(1, std::nullopt, false, 1.56, 1);
    EXPECT_NEAR(drawing.progress, 0.8, 1e-12);
    EXPECT_NEAR(drawing.fillOpacity, 0.5, 1e-12) << "the fill comes up over the last 40 %";
    EXPECT_DOUBLE_EQ(drawing.dashPhase, -24 * 1.56);
    EXPECT_DOUBLE_EQ(ghostLook(1, std::nullopt, true, 5, 0).shapeOpacity, 1) << "handed over: held until landed";
    EXPECT_NEAR(ghostLook(1, 5.0, true, 5.15, 0).shapeOpacity, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(ghostLook(1, std::nullopt, false, 5, 0.4).shapeOpacity, 0.4) << "not handed over: the fade";

    // A live clip may be about 0.02 s off its ghost and still land it, but it has to be on the
    // same track.
    Clip live = a;
    live.start += 0.019;
    EXPECT_TRUE(landsOn(a, live));
    live.start += 0.002;
    EXPECT_FALSE(landsOn(a, live));
    live = a;
    live.trackID = Uuid::random();
    EXPECT_FALSE(landsOn(a, live));
}

TEST(ThinkingMath, DashesOfAGhostsOutline) {
    // A 40 × 10 rectangle walked clockwise from its top-left corner.
    const QPolygonF box{{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 0}};
    // Keeps just the two ends of each dash, so a bend in between is lost here and has to be
    // checked by the point count.
    const auto spans = [](const std::vector<QPolygonF>& ds) {
        std::vector<std::pair<QPointF, QPointF>> out;
        for (const QPolygonF& d : ds) out.emplace_back(d.first(), d.last());
        return out;
    };
    using Span = std::vector<std::pair<QPointF, QPointF>>;
    // The pattern repeats every 13 points along the 100-point outline. The fourth dash starts at
    // 39, one point before the corner, and ends at 46, which is 6 points down the right side.
    EXPECT_EQ(spans(dashes(box, 100, 1, 0)),
              (Span{{{0, 0}, {7, 0}}, {{13, 0}, {20, 0}}, {{26, 0}, {33, 0}}, {{39, 0}, {40, 6}},
                    {{38, 10}, {31, 10}}, {{25, 10}, {18, 10}}, {{12, 10}, {5, 10}}, {{0, 9}, {0, 2}}}))
        << "7 on, 6 off, round the corner as one dash";
    EXPECT_EQ(dashes(box, 100, 1, 0)[3].size(), 3) << "the corner dash bends";
    EXPECT_EQ(spans(dashes(box, 100, 0.2, 0)), (Span{{{0, 0}, {7, 0}}, {{13, 0}, {20, 0}}}))
        << "only the first fifth drawn";
    // A progress of 0.15 ends the outline at 15. The phase of 3 shortens the first dash to 4
    // points, and the next one, from 10 to 17, is cut at 15.
    EXPECT_EQ(spans(dashes(box, 100, 0.15, 3)), (Span{{{0, 0}, {4, 0}}, {{10, 0}, {15, 0}}}))
        << "the pattern moved on by 3 points";
    EXPECT_TRUE(dashes(box, 100, 0, 0).empty());

    // A straight horizontal or vertical dash becomes a rectangle centred on the line, whichever
    // way its points run. Slanted and bent dashes give nothing and need another way of drawing.
    EXPECT_EQ(straightBar(QPolygonF{{10, 5}, {2, 5}}, 1.5), QRectF(2, 4.25, 8, 1.5));
    EXPECT_EQ(straightBar(QPolygonF{{3, 1}, {3, 9}}, 1), QRectF(2.5, 1, 1, 8));
    EXPECT_FALSE(straightBar(QPolygonF{{0, 0}, {3, 4}}, 1));
    EXPECT_FALSE(straightBar(QPolygonF{{0, 0}, {3, 0}, {3, 3}}, 1));
}

// The size is in points. The image gets size times scale pixels and carries the ratio, so the
// drawing code can tell points from pixels. The sprites are new for each picture, so no picture
// depends on an earlier one.
QImage fieldImage(QSize size, const QColor& tint, double time = 1.5, double scale = 1) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    DotSprites sprites;
    drawDotField(image, time, tint, sprites);
    return image;
}

TEST(ThinkingMath, TheDotField) {
    for (QSize size : {QSize(10, 200), QSize(200, 10), QSize(5, 5)}) {
        const QImage image = fieldImage(size, Qt::white);
        bool blank = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) blank = blank && image.pixel(x, y) == 0;
        EXPECT_TRUE(blank) << size.width() << "×" << size.height() << " drew something";
    }
    EXPECT_NE(fieldImage({11, 11}, Qt::white).pixel(0, 0), 0u) << "the backdrop over 10 points";
    EXPECT_TRUE(fieldImage({10, 200}, Qt::white, 0, 2).pixel(5, 5) == 0) << "points, not pixels, decide";

    // The spacing is the shorter side divided by 55, but at least 6. A 100 × 1100 field stays at
    // 6, since the longer side would have given 20.
    EXPECT_DOUBLE_EQ(dotSpacing(300, 200), 6) << "a small field keeps 6 points";
    EXPECT_DOUBLE_EQ(dotSpacing(560, 360), 360.0 / 55);
    EXPECT_DOUBLE_EQ(dotSpacing(100, 1100), 6);

    QColor seeThrough = QColor::fromRgbF(0.8f, 0.4f, 0.2f, 0.1f);
    EXPECT_EQ(fieldImage({120, 80}, seeThrough), fieldImage({120, 80}, QColor::fromRgbF(0.8f, 0.4f, 0.2f)))
        << "the tint's alpha changed the dots";
    // An invalid colour stays black, while a valid black is lifted to about 0.55 so that its dots
    // can be seen on a dark backdrop.
    EXPECT_EQ(dotBase(QColor()), QColor(0, 0, 0)) << "no colour draws from black";
    const QColor base = dotBase(QColor::fromRgbF(0, 0, 0));
    EXPECT_NEAR(base.redF(), 0.55, 0.01);
    // Alpha runs from 0.05 at a wave value of 0 to 0.05 + 0.6 × 0.65 = 0.44 at the top value. Red
    // gains half the wave value and blue 0.3 of it, which tells the channels apart if they are
    // swapped.
    const QColor dim = dotColor(QColor(0, 0, 0), 0);
    EXPECT_NEAR(dim.alphaF(), 0.05, 0.01);
    const QColor bright = dotColor(QColor(0, 0, 0), 0.65);
    EXPECT_NEAR(bright.alphaF(), 0.44, 0.01);
    EXPECT_NEAR(bright.redF(), 0.325, 0.01);
    EXPECT_NEAR(bright.blueF(), 0.195, 0.01);
    for (double x : {0.0, 37.0, 300.0})
        for (double time : {0.0, 2.0, 9.5}) {
            const double e = dotWave(x, 50, 560, 360, time);
            EXPECT_GE(e, 0);
            EXPECT_LE(e, 0.65);
        }
    EXPECT_NE(fieldImage({120, 80}, Qt::white, 0), fieldImage({120, 80}, Qt::white, 1)) << "the waves drift";

    // A bright dot is bigger and whiter than a dim one: the dots are stamped
    // where the grid puts them, at the picture's pixel scale.
    const QImage big = fieldImage({300, 200}, Qt::white, 0.7, 2);
    // Dot centres start half a spacing in from the edges, here at 3, 9, 15 and so on. Points are
    // doubled to reach pixels. The starting values 0 and 1 make the comparison fail if no bright
    // or no dim dot is found.
    const double s = dotSpacing(300, 200);
    double brightest = 0, dimmest = 1;
    for (double y = s / 2; y < 200; y += s)
        for (double x = s / 2; x < 300; x += s) {
            const QColor c = big.pixelColor(int(x * 2), int(y * 2));
            const double e = dotWave(x, y, 300, 200, 0.7);
            if (e > 0.5) brightest = std::max(brightest, double(c.valueF()));
            if (e < 0.02) dimmest = std::min(dimmest, double(c.valueF()));
        }
    EXPECT_GT(brightest, dimmest + 0.2);
    // Each dot has the size its wave value gives it: the brightest pixel of a
    // stamped dot matches a dot drawn alone at that value.
    for (const auto& [x, y] : {std::pair{s / 2, s / 2}, std::pair{s * 10.5, s * 7.5}, std::pair{s * 30.5, s * 20.5}}) {
        // The dot's radius in points is 0.35 plus 0.16 of the spacing times the wave value,
        // doubled for pixels. It is laid over a backdrop of alpha 56, so a lone dot of alpha 100
        // would be expected as 56 + 78 = 134. The margin of 12 allows for edge smoothing that
        // differs with the dot's place on the pixels.
        const double e = dotWave(x, y, 300, 200, 0.7);
        QImage alone(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        QPainter p(&alone);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor(dotBase(Qt::white), e));
        const double rho = (s * e * 0.16 + 0.35) * 2;
        p.drawEllipse(QPointF(20, 20), rho, rho);
        p.end();
        EXPECT_NEAR(qAlpha(big.pixel(int(x * 2), int(y * 2))), 56 + qAlpha(alone.pixel(20, 20)) * (255 - 56) / 255, 12)
            << x << "," << y << " e " << e;
    }
    // Halfway between the centres at 3 and 9. The largest dot has a radius of 0.35 + 6 × 0.65 ×
    // 0.16, under 1 point, so none can reach this pixel.
    const QColor between = big.pixelColor(int(s * 2), int(s / 2 * 2));
    EXPECT_EQ(between.alpha(), 56) << "only the backdrop between dots";
}

}  // namespace
}  // namespace qf::show::thinking
