// The small drags' arithmetic without a widget: fades in whole frames within
// the clip, the gain line's two linear halves, transition lengths, the
// rubber band and what it covers, marker and bracket times, and the in/out
// pair that never crosses.

#include <gtest/gtest.h>

#include "model/project.h"
#include "render/composition/caption_layout.h"
#include "ui/timeline/handle_drag_rules.h"

namespace qf::timeline {
namespace {

constexpr double kPPS = 80;

Snapper snapping(double pixels) {
    return [pixels](const std::vector<double>& edges, const std::vector<double>& targets) {
        return snap(edges, targets, pixels, kPPS);
    };
}

TEST(HandleDragRules, FadesAreWholeFramesInsideTheClip) {
    const Clip c{.kind = ClipKind::solid, .start = 2, .duration = 4, .fadeIn = 0.5, .fadeOut = 1};
    struct Case {
        bool fadeIn;
        double t;
        double want;
    } cases[] = {
        {true, 3.013, 1.0},     // on the frame grid at 30 fps
        {true, 1.0, 0.0},       // never negative
        {true, 9.0, 3.0},       // leaves the fade-out its second
        {false, 4.5, 1.5},
        {false, 7.0, 0.0},
        {false, 0.0, 3.5},      // leaves the fade-in its half second
    };
    for (const Case& k : cases) {
        const Clip got = fadeDragged(c, k.fadeIn, k.t, 30);
        EXPECT_NEAR(k.fadeIn ? got.fadeIn : got.fadeOut, k.want, 1e-9) << k.fadeIn << " " << k.t;
        EXPECT_EQ(k.fadeIn ? got.fadeOut : got.fadeIn, k.fadeIn ? 1.0 : 0.5);
    }
}

TEST(HandleDragRules, GainFollowsTheLineAndRoundsToTenths) {
    // A 62-point clip pressed on its 0 dB line (0.3 of its height).
    const double h = 62, y0 = 100 + 0.3 * 62;
    struct Case {
        double norm;
        double want;
    } cases[] = {
        {0.1, 12.0}, {0.0, 12.0}, {0.3, 0.0}, {0.2, 6.0}, {0.61, -30.0},
        {0.92, -60.0}, {1.0, -60.0},
        {0.3 + 0.62 * 59.5 / 60, -60.0},  // −59.5 counts as silence
        {0.3 + 0.62 * 59.4 / 60, -59.4},
        {0.3 + 0.62 * 1.26 / 60, -1.3},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(gainDragged(0.3, y0, h, 100 + k.norm * h), k.want, 1e-9) << k.norm;
    // Pressed on a +6 dB line (0.2) and not moved: still +6 dB.
    EXPECT_NEAR(gainDragged(0.2, 50, h, 50), 6, 1e-9);
}

TEST(HandleDragRules, TransitionLengths) {
    // At 30 fps, 0.3 s outward from the cut at 10 s.
    EXPECT_NEAR(transitionDragged(10.3, 10, 1, false, 30), 0.3, 1e-9);
    EXPECT_NEAR(transitionDragged(9.7, 10, -1, false, 30), 0.3, 1e-9);
    EXPECT_NEAR(transitionDragged(10.3, 10, 1, true, 30), 0.6, 1e-9);
    EXPECT_NEAR(transitionDragged(9.5, 10, 1, false, 30), 0.1, 1e-9);  // inward: the shortest
    EXPECT_NEAR(transitionDragged(30, 10, 1, false, 30), 5.0, 1e-9);
    EXPECT_NEAR(transitionDragged(10.318, 10, 1, false, 30), 10.0 / 30, 1e-9);
}

TEST(HandleDragRules, BandCoversClipsOfUnlockedTracksAndCaptionBlocks) {
    Project p;
    p.captions = CaptionTrack{};
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    p.videoTracks.at(1).locked = true;
    const Clip a{.trackID = v1, .kind = ClipKind::solid, .start = 1, .duration = 2};
    const Clip b{.trackID = v1, .kind = ClipKind::solid, .start = 5, .duration = 1};
    const Clip onLocked{.trackID = v2, .kind = ClipKind::solid, .start = 1, .duration = 2};
    const Clip ghost{.trackID = Uuid::random(), .kind = ClipKind::solid, .start = 1, .duration = 2};
    p.clips = std::vector<Clip>{a, b, onLocked, ghost};
    const TimelineLayout layout(p, 62);
    const ViewGeometry view{kPPS, 40, 10};

    // The band from content (100, 80) to the pointer at view (200, 300).
    const QRectF band = bandRect(QPointF(100, 80), QPointF(200, 300), view);
    EXPECT_EQ(band, QRectF(60, 70, 140, 230));
    EXPECT_EQ(bandRect(QPointF(300, 300), QPointF(200, 100), view), QRectF(200, 100, 60, 190));

    // a spans x 40…200; b x 360…440; V2 is locked, the ghost has no row.
    EXPECT_EQ(bandClips(band, p, layout, view), std::set<Uuid>{a.id});
    EXPECT_EQ(bandClips(QRectF(0, 0, 2000, 2000), p, layout, view), (std::set<Uuid>{a.id, b.id}));

    CaptionBlock early;
    early.clipID = a.id;
    early.start = 1;
    early.end = 2;
    CaptionBlock late;  // 2 points wide at the least
    late.clipID = b.id;
    late.start = 5;
    late.end = 5.01;
    CaptionBlock::Word word;
    word.start = 5;
    word.end = 5.01;
    word.text = "hi";
    word.source = 1.5;
    late.words = {word};
    // The caption lane lies at view y 26 − 10 = 16 … 46.
    EXPECT_EQ(bandCaptions(QRectF(0, 20, 100, 5), {early, late}, layout, view), std::set<std::string>{early.id()});
    EXPECT_EQ(bandCaptions(QRectF(361, 40, 1, 1), {early, late}, layout, view), std::set<std::string>{late.id()});
    EXPECT_TRUE(bandCaptions(QRectF(0, 50, 1000, 5), {early, late}, layout, view).empty());
    p.captions.reset();
    EXPECT_TRUE(bandCaptions(QRectF(0, 0, 2000, 2000), {early, late}, TimelineLayout(p, 62), view).empty());
}

TEST(HandleDragRules, MarkerAndBracketTimes) {
    Project p;
    const Clip a{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 1, .duration = 2};
    p.clips = std::vector<Clip>{a};
    const Marker m{.time = 5, .name = "M"};
    const Marker other{.time = 7, .name = "N"};
    p.markers = std::vector<Marker>{m, other};
    const Snapper snap = snapping(kHandleSnapPixels);  // 0.075 s at 80 pps

    EXPECT_NEAR(markerDragged(p, m.id, 3.05, 0, snap), 3, 1e-9);      // a clip's end
    EXPECT_NEAR(markerDragged(p, m.id, 6.95, 0, snap), 7, 1e-9);      // another marker
    EXPECT_NEAR(markerDragged(p, m.id, 4.3, 4.33, snap), 4.33333333333333, 1e-9);  // the playhead, on a frame
    EXPECT_NEAR(markerDragged(p, m.id, 5.04, 0, snap), 5.033333333333333, 1e-9);   // never its own place
    EXPECT_NEAR(markerDragged(p, m.id, -2, 9, snap), 0, 1e-9);
    EXPECT_NEAR(markerDragged(p, m.id, 3.04, 0, nullptr), 3.0333333333333, 1e-9);  // snapping off
    // Once on an edge (or another marker), the next steps of the pointer keep it there.
    Project on = p;
    on.markers = std::vector<Marker>{Marker{.id = m.id, .time = 3, .name = "M"}, other};
    EXPECT_NEAR(markerDragged(on, m.id, 3.05, 0, snap), 3, 1e-9);
    EXPECT_NEAR(markerDragged(on, m.id, 2.96, 0, snap), 3, 1e-9);
    on.markers = std::vector<Marker>{Marker{.id = m.id, .time = 7, .name = "M"}, other};
    EXPECT_NEAR(markerDragged(on, m.id, 7.05, 0, snap), 7, 1e-9);

    p.inPoint = 2;
    EXPECT_NEAR(rangeEdgeDragged(p, false, 2.05, 0, snap), 2, 1e-9);  // the out bracket onto the in point
    EXPECT_NEAR(rangeEdgeDragged(p, false, 4.013, 0, snap), 4, 1e-9);
    EXPECT_NEAR(rangeEdgeDragged(p, false, -1, 0, snap), 0, 1e-9);
    // The dragged bracket is no target of its own: a step of the pointer moves it.
    EXPECT_NEAR(rangeEdgeDragged(p, true, 2.06, 0, snap), 62.0 / 30, 1e-9);
    p.outPoint = 6;
    EXPECT_NEAR(rangeEdgeDragged(p, false, 5.96, 0, snap), 179.0 / 30, 1e-9);
    EXPECT_NEAR(rangeEdgeDragged(p, true, 5.96, 0, snap), 6, 1e-9);  // the in bracket onto the out point
    EXPECT_NEAR(rangeEdgeDragged(p, false, 7.04, 0, snap), 7, 1e-9);  // a marker still holds it
}

TEST(HandleDragRules, RangeEdgesNeverCross) {
    struct Case {
        std::optional<double> in, out;
        bool isIn;
        double t;
        std::optional<double> wantIn, wantOut;
    } cases[] = {
        {2, 6, true, 3, 3, 6},
        {2, 6, true, 7, 7, std::nullopt},  // the in point as dragged, the crossed out point dropped
        {2, 6, true, 6, 6, std::nullopt},
        {2, 6, false, 1, std::nullopt, 1},
        {2, 6, false, 2, std::nullopt, 2},
        {2, 6, false, 9, 2, 9},
        {std::nullopt, 6, true, 8, 8, std::nullopt},
        {std::nullopt, std::nullopt, false, 4, std::nullopt, 4},
    };
    for (const Case& k : cases) {
        Project p;
        p.inPoint = k.in;
        p.outPoint = k.out;
        setRangeEdge(p, k.isIn, k.t);
        EXPECT_EQ(p.inPoint, k.wantIn) << k.isIn << " " << k.t;
        EXPECT_EQ(p.outPoint, k.wantOut) << k.isIn << " " << k.t;
    }
}

}  // namespace
}  // namespace qf::timeline
