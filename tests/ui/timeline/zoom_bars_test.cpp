// The zoom scroll bar's and row-scale bar's arithmetic: the hit rule, the
// thumbs, the playhead mirror, end drags held to the bar and to the zoom and
// row-height limits, and the row height chosen for a thumb length.

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "ui/timeline/zoom_bars.h"

namespace qf::test {
namespace {

using namespace qf::bars;

TEST(BarMaths, BarPartSplitsAThumbIntoEndsAndMiddle) {
    struct Case {
        double at, start, length;
        std::optional<int> part;
    };
    const Case cases[] = {
        // A 30-point thumb at 100: 10-point end zones, 2 points of reach.
        {97.9, 100, 30, std::nullopt},
        {98, 100, 30, kLeadingEnd},
        {99, 100, 30, kLeadingEnd},  // 1 point before the thumb is its leading end, not a jump
        {109.9, 100, 30, kLeadingEnd},
        {110, 100, 30, kMiddle},
        {120, 100, 30, kMiddle},
        {120.1, 100, 30, kTrailingEnd},
        {132, 100, 30, kTrailingEnd},
        {132.1, 100, 30, std::nullopt},
        // From 42 points on the end zones stay at 14.
        {113.9, 100, 60, kLeadingEnd},
        {114, 100, 60, kMiddle},
        {146, 100, 60, kMiddle},
        {146.1, 100, 60, kTrailingEnd},
        {113.9, 100, 42, kLeadingEnd},
        {128.1, 100, 42, kTrailingEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barPart(c.at, c.start, c.length), c.part) << "at " << c.at << " on " << c.length;
}

TEST(BarMaths, ZoomThumbFollowsTheVisibleShareOfTheWorld) {
    // An empty project: a 30-second world; 900 points at 80 pps show 37.5 %.
    EXPECT_DOUBLE_EQ(zoomWorld(0), 30);
    EXPECT_DOUBLE_EQ(zoomWorld(100), 140);
    Thumb t = zoomThumb(1000, zoomWorld(0), 900, 80, 0);
    EXPECT_DOUBLE_EQ(t.length, 375);
    EXPECT_DOUBLE_EQ(t.start, 0);
    // Scrolled by 400 points: 5 s of 30 along the bar.
    t = zoomThumb(1200, 30, 900, 80, 400);
    EXPECT_DOUBLE_EQ(t.start, 1200.0 * 5 / 30);
    // The whole world visible: the thumb fills the bar.
    t = zoomThumb(600, 30, 900, 10, 0);
    EXPECT_EQ(t, (Thumb{0, 600}));
    // Zoomed far in: never shorter than 28 points, and held inside the bar.
    t = zoomThumb(600, 1000, 900, 2400, 1e9);
    EXPECT_DOUBLE_EQ(t.length, kMinThumb);
    EXPECT_DOUBLE_EQ(t.start, 600 - kMinThumb);
    // A bar of no width counts as one point.
    t = zoomThumb(0, 30, 900, 80, 0);
    EXPECT_DOUBLE_EQ(t.length, kMinThumb);
}

TEST(BarMaths, MirrorKeepsAPlayheadInTheOtherHalfInPlace) {
    struct Case {
        int part;
        double fraction;
        double mirror;
    };
    const Case cases[] = {
        {kTrailingEnd, 0.25, 1.0 / 3}, {kTrailingEnd, 0, 0},      {kTrailingEnd, 0.5, 1},
        {kTrailingEnd, 0.75, 1},       {kTrailingEnd, -0.1, 1},   {kLeadingEnd, 0.75, 1.0 / 3},
        {kLeadingEnd, 1, 0},           {kLeadingEnd, 0.25, 1},    {kLeadingEnd, 1.2, 1},
        {kMiddle, 0.25, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(zoomMirror(c.part, c.fraction), c.mirror, 1e-12) << c.part << " at " << c.fraction;
    EXPECT_DOUBLE_EQ(playheadFraction(36.25, 40, 1200, 1000), 0.25);
    EXPECT_DOUBLE_EQ(playheadFraction(1, 40, 0, 0), 40);  // a zero-wide view counts as one point
}

// A 1000-point bar over a 100-second world, a 1000-point view at 40 pps
// scrolled to 30 s: the thumb spans 300 … 550.
struct ZoomCase {
    static constexpr double W = 1000, world = 100, view = 1000, pps = 40, scrollX = 1200;
    static double start(const ZoomChange& c) { return W * c.scrollX / c.pps / world; }
    static double end(const ZoomChange& c) { return start(c) + W * view / c.pps / world; }
};

TEST(BarMaths, ZoomEndDragWithThePlayheadAtAQuarterKeepsItThere) {
    using Z = ZoomCase;
    const double playhead = 36.25;  // a quarter across the view
    const double mirror = zoomMirror(kTrailingEnd, playheadFraction(playhead, Z::pps, Z::scrollX, Z::view));
    const ZoomChange c = zoomEndDrag(kTrailingEnd, 30, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, mirror);
    EXPECT_NEAR(Z::start(c), 290, 1e-9);  // the left edge moved 10 points the other way
    EXPECT_NEAR(Z::end(c), 580, 1e-9);
    EXPECT_NEAR(playheadFraction(playhead, c.pps, c.scrollX, Z::view), 0.25, 1e-12);

    // With the playhead at three quarters both edges move by 30: zoom about the centre.
    const double late = (Z::scrollX + 750) / Z::pps;
    const double same = zoomMirror(kTrailingEnd, playheadFraction(late, Z::pps, Z::scrollX, Z::view));
    const ZoomChange d = zoomEndDrag(kTrailingEnd, 30, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, same);
    EXPECT_NEAR(Z::start(d), 270, 1e-9);
    EXPECT_NEAR(Z::end(d), 580, 1e-9);

    // The leading end, playhead at three quarters: the right edge mirrors.
    const double lead = zoomMirror(kLeadingEnd, 0.75);
    const ZoomChange e = zoomEndDrag(kLeadingEnd, -30, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, lead);
    EXPECT_NEAR(Z::start(e), 270, 1e-9);
    EXPECT_NEAR(Z::end(e), 560, 1e-9);
    EXPECT_NEAR(playheadFraction(late, e.pps, e.scrollX, Z::view), 0.75, 1e-12);
}

TEST(BarMaths, ZoomEndDragStopsAtTheBarsEndsAndAtTheHighestZoom) {
    using Z = ZoomCase;
    // Pushed far past the right end: the end stops at the bar's end.
    ZoomChange c = zoomEndDrag(kTrailingEnd, 5000, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, 1);
    EXPECT_NEAR(Z::end(c), Z::W, 1e-9);
    EXPECT_NEAR(Z::start(c), 0, 1e-9);  // 450 outward moved the left edge by 450 too, held at 0
    // Pulled past the leading end: stops at 0.
    c = zoomEndDrag(kLeadingEnd, -5000, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, 0.5);
    EXPECT_NEAR(Z::start(c), 0, 1e-9);
    EXPECT_NEAR(Z::end(c), 700, 1e-9);
    // Pulled inward so far the zoom would pass 2400 pps: it stops at that zoom.
    c = zoomEndDrag(kTrailingEnd, -5000, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, 1);
    EXPECT_NEAR(c.pps, kMaxPPS, 0.1);
    EXPECT_GT(c.pps, 0);
    c = zoomEndDrag(kLeadingEnd, 5000, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, 1);
    EXPECT_NEAR(c.pps, kMaxPPS, 0.1);
    // No movement changes nothing.
    c = zoomEndDrag(kTrailingEnd, 0, Z::W, Z::world, Z::view, Z::pps, Z::scrollX, 1);
    EXPECT_NEAR(c.pps, Z::pps, 1e-9);
    EXPECT_NEAR(c.scrollX, Z::scrollX, 1e-6);
    // A middle drag scrolls by the bar's share of the world.
    EXPECT_DOUBLE_EQ(zoomMiddleDrag(50, Z::W, Z::world, Z::pps, Z::scrollX), Z::scrollX + 5 * Z::pps);
    // The jump centres the thumb on the press.
    EXPECT_DOUBLE_EQ(zoomJumpScrollX(Z::W, Z::world, 700, 250, Z::pps), 57.5 * Z::pps);
}

TEST(BarMaths, AllowedMovementBisectsToTheLimit) {
    EXPECT_DOUBLE_EQ(allowedMovement(12, [](double) { return true; }), 12);
    EXPECT_NEAR(allowedMovement(100, [](double m) { return m <= 37; }), 37, 1e-9);
    EXPECT_NEAR(allowedMovement(-100, [](double m) { return m >= -5; }), -5, 1e-9);
    EXPECT_DOUBLE_EQ(allowedMovement(10, [](double) { return false; }), 0);
}

TEST(BarMaths, RowTrackMapsTheRowsWorldBelowTheRuler) {
    // A 326-point bar: a 300-point track; 274 visible of a 548-point world.
    const RowTrack t = RowTrack::of(326, 300, 548, 200);
    EXPECT_DOUBLE_EQ(t.track, 300);
    EXPECT_DOUBLE_EQ(t.visible, 274);
    EXPECT_DOUBLE_EQ(t.exactLength(), 150);
    // Scrolled to the world's top (rowsAbove − world / 2 = −74): start 0.
    EXPECT_DOUBLE_EQ(t.exactStart(-74), 0);
    EXPECT_EQ(t.thumb(-74), (Thumb{0, 150}));
    EXPECT_DOUBLE_EQ(t.thumb(-74 + 548).start, 150);  // held to the track's end
    EXPECT_DOUBLE_EQ(t.thumb(-500).start, 0);
    // A centring jump, and back: the press at the thumb's middle.
    const double y = t.jumpScrollY(200, 150);
    EXPECT_DOUBLE_EQ(t.exactStart(y) + 75, 200);
    // A short view still counts 40 points of rows; a short bar one point of track.
    const RowTrack small = RowTrack::of(10, 30, 100, 0);
    EXPECT_DOUBLE_EQ(small.visible, kMinVisibleRows);
    EXPECT_DOUBLE_EQ(small.track, 1);
    EXPECT_DOUBLE_EQ(small.thumb(0).length, kMinThumb);
}

TEST(BarMaths, RowEndDragMovesBothEdgesAndHoldsTheLengths) {
    // Thumb 100 … 200 on a 300-point track; lengths 40 … 280 allowed.
    Thumb t = rowEndDrag(kTrailingEnd, 20, 300, 100, 100, 40, 280);
    EXPECT_EQ(t, (Thumb{80, 140}));
    t = rowEndDrag(kTrailingEnd, -20, 300, 100, 100, 40, 280);  // bottom end up: shorter
    EXPECT_EQ(t, (Thumb{120, 60}));
    t = rowEndDrag(kLeadingEnd, -20, 300, 100, 100, 40, 280);  // top end up: longer
    EXPECT_EQ(t, (Thumb{80, 140}));
    // Outward movement is held to the room left (100 below the bottom end),
    // then to the longest length: 90 each way.
    t = rowEndDrag(kTrailingEnd, 500, 300, 100, 100, 40, 280);
    EXPECT_NEAR(t.start, 10, 1e-3);
    EXPECT_NEAR(t.start + t.length, 290, 1e-3);
    EXPECT_LE(t.length, 280 + kLengthTolerance);
    // Within the longest length, the room decides: the track's end.
    t = rowEndDrag(kTrailingEnd, 500, 300, 100, 100, 40, 1000);
    EXPECT_EQ(t, (Thumb{0, 300}));
    // Inward, held at the shortest length.
    t = rowEndDrag(kTrailingEnd, -500, 300, 100, 100, 40, 280);
    EXPECT_NEAR(t.length, 40, 1e-3);
    EXPECT_GE(t.length, 40 - kLengthTolerance);
}

TEST(BarMaths, RowHeightIsTheWholeHeightWithTheNearestThumb) {
    // A window that shrinks with the row height: length = 300 × 20 / h.
    const auto window = [](double h) { return 20 / h; };
    EXPECT_EQ(rowHeightForLength(300.0 * 20 / 62, 300, window, 50), 62);
    EXPECT_EQ(rowHeightForLength(300.0 * 20 / 62.4, 300, window, 50), 62);
    EXPECT_EQ(rowHeightForLength(300.0 * 20 / 62.6, 300, window, 50), 63);
    EXPECT_EQ(rowHeightForLength(1e9, 300, window, 50), kMinRowHeight);
    EXPECT_EQ(rowHeightForLength(0, 300, window, 50), kMaxRowHeight);
    // A tie goes to the lowest height; nothing comparable keeps the current one.
    EXPECT_EQ(rowHeightForLength(5, 300, [](double) { return 0.5; }, 70), kMinRowHeight);
    EXPECT_EQ(rowHeightForLength(5, 300, [](double) { return std::nan(""); }, 70), 70);
}

TEST(BarMaths, ThumbLooksLightTheEndPointedAt) {
    EXPECT_DOUBLE_EQ(RangeThumb::fillOpacity(std::nullopt, false), 0.2);
    EXPECT_DOUBLE_EQ(RangeThumb::fillOpacity(kMiddle, false), 0.3);
    EXPECT_DOUBLE_EQ(RangeThumb::fillOpacity(std::nullopt, true), 0.3);
    EXPECT_DOUBLE_EQ(RangeThumb::gripOpacity(kLeadingEnd, kLeadingEnd), 1);
    EXPECT_DOUBLE_EQ(RangeThumb::gripOpacity(kLeadingEnd, kTrailingEnd), 0.6);
    EXPECT_DOUBLE_EQ(RangeThumb::gripOpacity(kMiddle, kLeadingEnd), 0.6);
}

}  // namespace
}  // namespace qf::test
