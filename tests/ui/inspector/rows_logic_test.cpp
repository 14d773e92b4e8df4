// The arithmetic of the inspector's rows and controls, without a display:
// the colour rows' labels and the Look menu's file entries, the levels
// histogram's bitmap, bins, lines and cache, the fade curves, fades on whole
// frames, the voice-isolation progress, and the speed-ramp graph's maths.

#include <cmath>

#include <QImage>
#include <gtest/gtest.h>

#include "ui/inspector/color_rows.h"
#include "ui/inspector/curve_menu.h"
#include "ui/inspector/enhance_status.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/levels_histogram.h"
#include "ui/inspector/speed_ramp_graph.h"
#include "ui/inspector/pan_graph.h"
#include "ui/inspector/zoom_graph.h"

namespace qf::test {
namespace {

using namespace inspector;

// An empty optional stands for a clip with no input profile set.
Clip withInput(std::optional<std::string> input) {
    Clip c{.kind = ClipKind::video};
    c.inputColor = std::move(input);
    return c;
}

TEST(ColorRowsLogic, InputLabelsAndLogExposure) {
    // Each entry of inputs becomes one clip of the selection, and the label is what the field
    // shows for them together.
    struct Case {
        std::vector<std::optional<std::string>> inputs;
        QString label;
    };
    // Clips that agree show their profile's name. A clip without a profile next to two with one
    // already makes the selection mixed.
    const std::vector<Case> cases{
        {{std::nullopt}, "Default (as recorded)"},
        {{"sonySLog3"}, "Sony S-Log3"},
        {{"fujiFLog2", "fujiFLog2"}, "Fujifilm F-Log2"},
        {{std::nullopt, "canonLog3", "canonLog3"}, "Mixed"},
        {{"someOtherCamera"}, "Default (as recorded)"},  // unknown profile reads as none
    };
    for (const Case& c : cases) {
        std::vector<Clip> clips;
        for (const auto& in : c.inputs) clips.push_back(withInput(in));
        EXPECT_EQ(inputFieldLabel(clips), c.label);
    }
    // An unknown stored profile still counts as an input: the Log exposure row edits it.
    EXPECT_EQ(clipsWithInput({withInput(std::nullopt), withInput("someOtherCamera")}).size(), 1u);

    // Values are rounded to a tenth before they are stored, and one that rounds to 0 is stored as
    // none, so 0.04 leaves nothing behind.
    EXPECT_EQ(storedLogExposure(-1.26), std::optional<double>(-1.3));
    EXPECT_EQ(storedLogExposure(0.04), std::nullopt);
    EXPECT_EQ(storedLogExposure(1.25), std::optional<double>(1.3));  // halves away from zero
    EXPECT_EQ(exposureText(0), "+0.0");
    // −0.04 rounds to negative zero, which must not be printed as "-0.0".
    EXPECT_EQ(exposureText(-0.04), "+0.0");
    EXPECT_EQ(exposureText(-1.26), "-1.3");
    EXPECT_EQ(exposureText(0.5), "+0.5");
}

TEST(ColorRowsLogic, LookLabelsAndMessages) {
    EXPECT_EQ(lookFieldLabel(std::nullopt).text, "None");
    const auto mono = lookFieldLabel(std::string("Mono"));
    EXPECT_EQ(mono.text, "Mono");
    // A built-in look's name is not verbatim, while a title taken from a file name is, as the next
    // case shows.
    EXPECT_FALSE(mono.verbatim);
    const auto file = lookFieldLabel(std::string("/home/me/luts/Film Stock.cube"));
    EXPECT_EQ(file.text, "Film Stock");
    EXPECT_TRUE(file.verbatim);
    // Only the last suffix is cut off, so a dot inside the name survives.
    EXPECT_EQ(lookFileTitle("/x/Kodak.2383.cube"), "Kodak.2383");
    EXPECT_EQ(unreadableCubeMessage("/tmp/Bad.cube"),
              QString::fromUtf8("\u201CBad.cube\u201D isn't a 3D .cube LUT this app can read."));
}

// Writes a menu as one string per entry so that whole menus can be compared: a dash for a
// separator, brackets for a heading, a tick for a checked entry and braces for its children, which
// go through the same function. Whether an entry is enabled does not show.
QStringList shape(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) {
        QString s = e.separator ? "—" : e.heading ? "[" + e.title + "]" : e.title;
        if (e.checked) s = "✓" + s;
        if (!e.children.empty()) s += "{" + shape(e.children).join(",") + "}";
        out << s;
    }
    return out;
}

TEST(ColorRowsLogic, LookFileEntries) {
    LookFiles none;
    EXPECT_EQ(shape(lookFileEntries(none)), (QStringList{"—", "Load .cube…", "Add LUT Folder…"}));

    std::string picked, removed;
    // The first folder also holds the current file, so that file appears under Recent and again
    // inside the folder. The load and addFolder callbacks stay empty because their entries are
    // never run here.
    LookFiles files{.current = std::string("/a/luts/Teal.cube"),
                    .recent = {"/a/luts/Teal.cube", "/b/Warm.cube"},
                    .folders = {{"/a/luts", {"/a/luts/Cold.cube", "/a/luts/Teal.cube"}}, {"/c/luts", {}}},
                    .pick = [&](const std::string& p) { picked = p; },
                    .load = {},
                    .addFolder = {},
                    .removeFolder = [&](const std::string& p) { removed = p; }};
    const auto entries = lookFileEntries(files);
    // The current file is ticked wherever it shows; a folder with no files keeps its remove command.
    EXPECT_EQ(shape(entries),
              (QStringList{"[Recent]", "✓Teal", "Warm", "[LUT folders]",
                           "luts{Cold,✓Teal,—,Remove This Folder from the Menu}",
                           "luts{—,Remove This Folder from the Menu}", "—", "Load .cube…", "Add LUT Folder…"}));
    // "Cold" exists only inside a folder's submenu, so the search has to go down into children.
    // The callback gets the full path, not the title.
    findEntry(entries, "Cold")->action();
    EXPECT_EQ(picked, "/a/luts/Cold.cube");
    // Index 5 is the second of two folders that are both titled "luts"; only the path passed to
    // the callback tells them apart. The remove command is the last child.
    entries[5].children.back().action();
    EXPECT_EQ(removed, "/c/luts");
}

TEST(LevelsHistogramLogic, BitmapIsBoundedAndBinsCount) {
    // The bitmap is 96 wide and keeps the picture's proportions: 96 × 1080 / 1920 = 54. A very
    // flat picture still gets one row.
    EXPECT_EQ(histogramRows(1920, 1080), 54);
    EXPECT_EQ(histogramRows(100, 1), 1);
    // A one-pixel-wide strip would ask for a bitmap millions of rows tall.
    EXPECT_EQ(histogramRows(1, 1'000'000), kHistogramMaxRows);
    // A width of 0 has no proportions to keep and gets the largest height instead of a division by
    // zero.
    EXPECT_EQ(histogramRows(0, 50), kHistogramMaxRows);

    QImage grey(200, 100, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const auto bins = histogramBins(grey);
    ASSERT_EQ(bins.size(), 64u);
    EXPECT_EQ(bins[32], 96.0 * 48);  // 128 × 0.25 = bin 32, every pixel of a 96 × 48 bitmap
    // A picture smaller than the bitmap is scaled up to 96 × 96, so the total depends on
    // proportions, not on the picture's size.
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(histogramBins(white)[63], 96.0 * 96);  // 255 × 0.25 stays in the last bin
    EXPECT_TRUE(histogramBins(QImage()).empty());

    // In proportion this would need 96 × 20000 = 1,920,000 rows; the count below shows that the
    // cap also holds when a real image is binned.
    QImage strip(1, 20000, QImage::Format_RGB32);
    strip.fill(Qt::black);
    EXPECT_EQ(histogramBins(strip)[0], 96.0 * kHistogramMaxRows);
}

TEST(LevelsHistogramLogic, LinesFramesAndCache) {
    // Black, white, midtone at 0, 255 and 127.5 on a 255 pt wide strip.
    EXPECT_EQ(lineNear(3, 255, 0, 255, 127.5), std::optional<int>(0));
    // On this strip one level is one point. 250 is 5 from white and 130 is 2.5 from the midtone,
    // both near enough to grab, while 60 is 60 from black and 67.5 from the midtone.
    EXPECT_EQ(lineNear(250, 255, 0, 255, 127.5), std::optional<int>(1));
    EXPECT_EQ(lineNear(130, 255, 0, 255, 127.5), std::optional<int>(2));
    EXPECT_EQ(lineNear(60, 255, 0, 255, 127.5), std::nullopt);
    EXPECT_EQ(lineNear(100, 255, 100, 100, 100), std::optional<int>(0));  // a tie takes black

    const Uuid asset = Uuid::random();
    // The clip covers 10 to 14 on the timeline and plays its source from 2 at double speed.
    Clip video{.kind = ClipKind::video, .assetID = asset, .start = 10, .duration = 4, .sourceStart = 2, .speed = 2};
    EXPECT_DOUBLE_EQ(histogramFrame(video, 11).time, 4);  // 2 + 1 × 2
    // The middle is 12 on the timeline, so 2 + 2 × 2 = 6 in the source.
    EXPECT_DOUBLE_EQ(histogramFrame(video, 30).time, 6);  // outside: the middle of the clip
    // The key joins the asset and the source time in milliseconds, so clips showing the same frame
    // of one asset share an entry.
    EXPECT_EQ(histogramFrame(video, 11).key, asset.toString() + "@4000");
    Clip photo{.kind = ClipKind::image, .assetID = asset, .start = 10, .duration = 4};
    // A still looks the same at every moment, so its key ignores the time.
    EXPECT_EQ(histogramFrame(photo, 11).key, asset.toString() + "@0");
    // Without an asset the part before the @ is empty. 5 lies outside the 2-second clip, so its
    // middle, 1 s, is used.
    EXPECT_EQ(histogramFrame(Clip{.kind = ClipKind::video, .duration = 2}, 5).key, "@1000");

    Histograms store;
    // 65 entries may stay; only a further one empties the store.
    for (int i = 0; i < 65; ++i) store.set("k" + std::to_string(i), {1});
    EXPECT_EQ(store.made().size(), 65u);
    store.set("k65", {2});  // the 66th drops everything first
    EXPECT_EQ(store.made().size(), 1u);
}

TEST(CurveMenuLogic, ShapesNamesAndMirror) {
    EXPECT_EQ(curveName(FadeCurve::easeIn), "Exponential");
    EXPECT_EQ(curveName(FadeCurve::smooth), "S-Curve");
    for (double u : {0.0, 0.2, 0.7, 1.0}) {
        // With false the curve runs backwards: easeIn at u = 0.2 is (1 − 0.2)³ = 0.512, falling
        // from 1 to 0. With true it rises from 0 to 1.
        EXPECT_NEAR(curveHeight(FadeCurve::easeIn, u, false), std::pow(1 - u, 3), 1e-12);
        EXPECT_NEAR(curveHeight(FadeCurve::easeOut, u, true), 1 - std::pow(1 - u, 3), 1e-12);
        EXPECT_NEAR(curveHeight(FadeCurve::smooth, u, true), u * u * (3 - 2 * u), 1e-12);
    }
    const QPolygonF pts = curvePoints(FadeCurve::linear, true, QSizeF(20, 12));
    // 20 steps need 21 points. They keep 1 point clear of each edge, and y grows downwards, so a
    // rising line starts at 11 and ends at 1.
    ASSERT_EQ(pts.size(), 21);
    EXPECT_EQ(pts.front(), QPointF(1, 11));
    EXPECT_EQ(pts.back(), QPointF(19, 1));
    const QImage glyph = curveGlyph(FadeCurve::linear, true, std::nullopt);
    EXPECT_EQ(glyph.size(), QSize(22, 13));
}

TEST(FadeAndTransitionLogic, FramesAndNames) {
    // 0.51 s is 15.3 frames and rounds to 15, or 0.5 s; 0.52 s is 15.6 frames and rounds to 16.
    EXPECT_DOUBLE_EQ(fadeOnFrames(0.51, 30, 10), 0.5);
    EXPECT_DOUBLE_EQ(fadeOnFrames(0.52, 30, 10), 16.0 / 30);
    EXPECT_DOUBLE_EQ(fadeOnFrames(2.5, 30, 2), 2);  // what the other fade leaves
    // A negative limit means no room at all and gives 0, not a negative fade.
    EXPECT_DOUBLE_EQ(fadeOnFrames(1, 30, -1), 0);
    EXPECT_EQ(transitionName(TransitionKind::dipToBlack), "Dip to Black");
}

TEST(TransformRowsLogic, ReachSignAndTurns) {
    ClipTransform t;
    EXPECT_DOUBLE_EQ(transformReach(t).reach, 1);
    EXPECT_DOUBLE_EQ(transformReach(t).sign, 1);
    t.scale = 1.001;  // not zoomed in yet
    EXPECT_DOUBLE_EQ(transformReach(t).sign, 1);
    // At twice the size the picture overhangs the frame by (2 − 1) / 2 = 0.5 on each side, which
    // becomes the reach.
    t.scale = 2;
    t.x = 0.75;  // beyond the overhang: shown held to it, read the other way round
    const TransformReach zoomed = transformReach(t);
    EXPECT_DOUBLE_EQ(zoomed.reach, 0.5);
    EXPECT_DOUBLE_EQ(zoomed.sign, -1);
    // The offset is held to the reach, 0.75 to 0.5, but keeps its own sign; the flip is carried
    // separately in sign.
    EXPECT_DOUBLE_EQ(zoomed.shownX, 0.5);

    ClipTransform r;
    // Turns wrap within 0 to 3, so one turn left from none is three turns right.
    turnBy(r, -1);
    EXPECT_EQ(r.quarterTurns, std::optional<int>(3));
    turnBy(r, 1);
    // 3 + 1 wraps to 0, which is stored as none, so a full circle compares equal to an untouched
    // transform.
    EXPECT_EQ(r.quarterTurns, std::nullopt);
    EXPECT_TRUE(r == ClipTransform{});
    // The first clip has no transform at all and counts as 0°, which is why it differs from the
    // second.
    Clip a{.kind = ClipKind::video}, b{.kind = ClipKind::image};
    b.transform = ClipTransform{};
    b.transform->quarterTurns = 1;
    EXPECT_EQ(rotationText({a, b}), "Mixed");
    EXPECT_EQ(rotationText({b}), QString::fromUtf8("90°"));
    EXPECT_EQ(rotationText({a}), QString::fromUtf8("0°"));
}

TEST(EnhanceStatusLogic, MeanOfTheRunningRenders) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    EXPECT_EQ(enhancePercent({{a, 0.30}, {b, 0.55}}, {a, b}), std::optional<int>(43));
    // 0.25 and 0.50 are exact in binary, so this mean is a true half: 37.5 rounds up to 38.
    EXPECT_EQ(enhancePercent({{a, 0.25}, {b, 0.50}}, {a, b}), std::optional<int>(38));
    // A clip without a running render is left out of the mean; counting it as 0 would give about
    // 13.
    EXPECT_EQ(enhancePercent({{a, 0.25}}, {a, b}), std::optional<int>(25));
    // Progress of a clip outside the given list is ignored, and with nothing left there is no
    // figure, rather than 0.
    EXPECT_EQ(enhancePercent({{c, 0.5}}, {a, b}), std::nullopt);
}

TEST(SpeedRampGraphLogic, AxisAndPointer) {
    const double h = 76, w = 200;
    // The axis is logarithmic between 0.1× and 10× with 6 points clear at both ends, so 1× falls
    // exactly in the middle, at y = 38. Speeds beyond the range are held to the edges.
    EXPECT_DOUBLE_EQ(rampSpeedY(1, h), 6 + (h - 12) / 2);
    EXPECT_DOUBLE_EQ(rampSpeedY(10, h), 6);
    EXPECT_DOUBLE_EQ(rampSpeedY(50, h), 6);
    EXPECT_DOUBLE_EQ(rampSpeedY(0.05, h), h - 6);
    // Half a point below the 1× line would otherwise read as about 0.96×.
    EXPECT_EQ(rampDragSpeed(rampSpeedY(1, h) + 0.5, h), 1.0);  // snaps to exactly 100 %
    EXPECT_NEAR(rampDragSpeed(6, h), 10, 1e-9);
    EXPECT_EQ(rampDragSpeed(h, h), 0.1);
    // The fraction is plain x / w, as 50 / 200 = 0.25 shows, yet 5 pixels from an edge counts as
    // the edge. The outer handles are drawn there, and grabbing one must not shift it.
    EXPECT_EQ(rampDragFraction(5, w), 0);
    EXPECT_EQ(rampDragFraction(w - 5, w), 1);
    EXPECT_DOUBLE_EQ(rampDragFraction(50, w), 0.25);
    EXPECT_EQ(rampPercent(1.5), "150%");
    EXPECT_EQ(rampLengthText(3.26), "3.3s");
    EXPECT_EQ(rampLengthText(42.4), "42s");
    EXPECT_EQ(rampLengthText(75), "1:15");
}

TEST(SpeedRampGraphLogic, HandlesHitsAndDrags) {
    const double w = 200, h = 76;
    Clip clip{.kind = ClipKind::video, .duration = 4, .speed = 2};
    const RampShape flat = rampShapeOf(clip);
    // A clip without any ramp reads as in-and-out, so that both outer handles are on offer.
    EXPECT_EQ(rampModeOf(flat), RampMode::inOut);
    const auto points = rampPoints(flat, w, h);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].second.x(), 5);
    EXPECT_EQ(points[1].second.x(), w - 5);

    // Pulling the left handle to the middle makes an in-ramp from 1× to the clip's 2×.
    const RampShape pulled = rampDragged(RampPart::inEnd, DragAxis::horizontal, flat, 0.5, 1);
    EXPECT_DOUBLE_EQ(pulled.p1, 0);
    EXPECT_DOUBLE_EQ(pulled.p2, 0.5);
    EXPECT_DOUBLE_EQ(pulled.start, 1);
    EXPECT_EQ(rampModeOf(pulled), RampMode::rampIn);
    EXPECT_EQ(rampDragPosition(RampPart::inEnd, DragAxis::horizontal, pulled), std::optional<double>(0.5));
    // This handle moves in time on a horizontal drag; the vertical one changes a speed and has no
    // position to report.
    EXPECT_EQ(rampDragPosition(RampPart::inEnd, DragAxis::vertical, pulled), std::nullopt);
    // Dragged back onto its start, the ramp goes away.
    const RampShape gone = rampDragged(RampPart::inEnd, DragAxis::horizontal, pulled, 0.0005, 1);
    EXPECT_FALSE(hasInRamp(gone));
    // The start speed falls back to the middle speed, so no leftover 1× start remains in the
    // shape.
    EXPECT_DOUBLE_EQ(gone.start, gone.mid);

    // Two middle handles closer than 10 px: the side of their midpoint decides.
    RampShape close{.mid = 1, .p1 = 0.1, .p2 = 0.5, .p3 = 0.52, .p4 = 0.9, .start = 0.5, .end = 0.5};
    const double y = rampSpeedY(1, h);
    EXPECT_EQ(rampHit({100, y}, close, w, h), std::optional(RampPart::inEnd));
    EXPECT_EQ(rampHit({103, y}, close, w, h), std::optional(RampPart::outStart));
    // x = 10 lies before the ramp begins at 20, on the flat stretch at the start speed.
    EXPECT_EQ(rampHit({w * 0.05, rampSpeedY(0.5, h)}, close, w, h), std::optional(RampPart::startLine));
    EXPECT_EQ(rampHit({150, 0}, close, w, h), std::nullopt);
}

TEST(SpeedRampGraphLogic, ModesAndTypedStart) {
    const RampShape in{.mid = 2, .p1 = 0.2, .p2 = 0.8, .p3 = 1, .p4 = 1, .start = 1, .end = 2};
    // Picking the mode the shape already has returns nothing, so there is no change to apply.
    EXPECT_EQ(rampPicked(RampMode::rampIn, in), std::nullopt);
    const auto both = rampPicked(RampMode::inOut, in);
    ASSERT_TRUE(both);
    // The in-ramp shrinks to three quarters, 0.2 to 0.15 and 0.8 to 0.6, to make room for an
    // out-ramp inside the remaining 0.4.
    EXPECT_NEAR(both->p1, 0.15, 1e-12);
    EXPECT_NEAR(both->p2, 0.6, 1e-12);
    EXPECT_NEAR(both->p3, 0.76, 1e-12);
    EXPECT_NEAR(both->p4, 0.88, 1e-12);
    // The end speed was equal to the middle speed, 2, which would be no ramp; it becomes 1.
    EXPECT_DOUBLE_EQ(both->end, 1);
    // Back to "In": the out-ramp goes.
    const auto back = rampPicked(RampMode::rampIn, *both);
    ASSERT_TRUE(back);
    EXPECT_FALSE(hasOutRamp(*back));

    const RampShape flat{.mid = 1, .p1 = 0, .p2 = 0, .p3 = 1, .p4 = 1, .start = 1, .end = 1};
    for (const char* typed : {"250", " 250 % "}) {
        const auto s = rampFromTyped(typed, flat);
        ASSERT_TRUE(s) << typed;
        EXPECT_DOUBLE_EQ(s->start, 2.5);
        // A flat shape has no in-ramp to carry a different start speed, so one over the first
        // quarter is added.
        EXPECT_DOUBLE_EQ(s->p2, 0.25);
    }
    EXPECT_EQ(rampFromTyped("fast", flat), std::nullopt);
    // 5000 % would be 50×; it is held to the graph's top speed of 10×.
    EXPECT_DOUBLE_EQ(rampFromTyped("5000", flat)->start, 10);
}

TEST(ZoomGraphLogic, AxisSnapFramesAndTypedStart) {
    ZoomMove move = ZoomMove::starter(ZoomMove::Mode::zoomIn, 6);
    EXPECT_DOUBLE_EQ(zoomAxis(move, 2.0).top, 3);
    // The top moves on to the next larger value before the scale reaches it: 2.95 no longer fits
    // under 3.
    EXPECT_DOUBLE_EQ(zoomAxis(move, 2.95).top, 5);
    EXPECT_DOUBLE_EQ(zoomAxis(move, 5.0).top, 10);
    EXPECT_DOUBLE_EQ(zoomAxis(move, 2.0).lo, 1);
    // Below 1 the bottom follows the scale with some room beneath it: 0.5 × 0.85 = 0.425.
    EXPECT_NEAR(zoomAxis(move, 0.5).lo, 0.425, 1e-12);
    EXPECT_DOUBLE_EQ(zoomAxis(move, 2.0, 5).top, 5);  // a widened axis never narrows again

    const ZoomAxis axis{1, 3};
    const double h = 76;
    EXPECT_EQ(zoomScaleFromY(zoomScaleY(1.03, axis, h), axis, h), 1.0);  // snaps within 0.04
    EXPECT_NEAR(zoomScaleFromY(zoomScaleY(2.0, axis, h), axis, h), 2.0, 0.011);
    EXPECT_DOUBLE_EQ(zoomScaleFromY(0, axis, h), 3);

    // Dragged times fall on frames; p1 stays a frame before p2.
    EXPECT_DOUBLE_EQ(zoomDragTime(100.3, 200, 6, 30), std::round(100.3 / 200 * 6 * 30) / 30);
    // 197 would be 5.91 s, but so close to the right edge it counts as the end of the clip.
    EXPECT_DOUBLE_EQ(zoomDragTime(197, 200, 6, 30), 6);
    move.p1 = 0;
    move.p2 = 2;
    // The drag asks for 3 s while p2 is at 2, so p1 stops at 2 − 1/30. The target scale comes back
    // unchanged because only a time was dragged.
    const auto [held, s1] = zoomDragged(ZoomPart::p1, DragAxis::horizontal, move, 2, 3, 1, 6, 30);
    EXPECT_NEAR(held.p1, 2 - 1.0 / 30, 1e-12);
    EXPECT_DOUBLE_EQ(s1, 2);
    // A start scale dragged onto 1 is stored as none.
    const auto [unscaled, s2] = zoomDragged(ZoomPart::startLine, DragAxis::vertical, move, 2, 0, 1.0, 6, 30);
    EXPECT_FALSE(unscaled.from);
    // The main line's scale is not part of the move, so the new target is returned next to it.
    const auto [retarget, s3] = zoomDragged(ZoomPart::line, DragAxis::vertical, move, 2, 0, 1.5, 6, 30);
    EXPECT_DOUBLE_EQ(s3, 1.5);
    (void)retarget;

    EXPECT_FALSE(zoomFromTyped("100", move));  // no change: no step
    EXPECT_EQ(zoomFromTyped("1000 %", move)->from, std::optional<double>(10));
    EXPECT_FALSE(zoomFromTyped("big", move));
    EXPECT_EQ(zoomFromText(move), "100%");
    // The main line's time is p2, still 2 here because the drags above returned changed copies and
    // left the move alone.
    EXPECT_EQ(zoomPartTime(ZoomPart::line, move, 6), 2);
}

TEST(PanGraphLogic, PixelsSignAndTypedStart) {
    const PanAxis tiny{.reach = 0.02, .dimension = 1920, .sign = 1};
    // A reach of 0.02 would leave almost no axis, so the range never drops below 0.05.
    EXPECT_DOUBLE_EQ(tiny.range(), 0.05);
    const double h = 76;
    // Dragged offsets fall on whole pixels of the frame.
    for (double y : {10.0, 23.7, 40.2, 61.9}) {
        const double px = panOffset(y, PanAxis{.reach = 1, .dimension = 1920, .sign = 1}, h) * 1920;
        EXPECT_NEAR(px, std::round(px), 1e-9) << y;
    }
    const PanAxis zoomed{.reach = 0.5, .dimension = 1920, .sign = -1};
    EXPECT_GT(panY(0.1, zoomed, h), panY(0, zoomed, h));  // drawn below the zero line
    // The shown number is in pixels and turned by the sign: 0.1 × 1920 × −1 = −192.
    EXPECT_EQ(panText(0.1, zoomed), "-192");
    AxisMove move;
    move.mode = ZoomMove::Mode::zoomIn;
    move.p2 = 2;
    const auto typed = panFromTyped("192", move, zoomed);
    ASSERT_TRUE(typed);
    // Typing reverses the same conversion, 192 / 1920 × −1 = −0.1, so the text read back matches
    // what was typed.
    EXPECT_DOUBLE_EQ(typed->from, -0.1);
    EXPECT_EQ(panText(typed->from, zoomed), "192");
    // Typed offsets are kept to a tenth of a pixel, finer than the whole pixels a drag gives.
    const auto tenths = panFromTyped("100.26", move, PanAxis{.reach = 0.5, .dimension = 1920, .sign = 1});
    EXPECT_DOUBLE_EQ(tenths->from, 100.3 / 1920);
    EXPECT_FALSE(panFromTyped("left", move, zoomed));
    // Dragged back to 0, the start offset stays (it is never removed).
    const auto [kept, target] = panDragged(ZoomPart::startLine, DragAxis::vertical, *typed, 0.2, 0, 0.0, 4, 30);
    EXPECT_DOUBLE_EQ(kept.from, 0);
    EXPECT_DOUBLE_EQ(target, 0.2);
}

}  // namespace
}  // namespace qf::test
