// The viewer's arithmetic without a display: picture size and scrolling,
// the surface's fit test, the picker's click position, the mask handles'
// placement, resize (with the square snap) and move, and the picture drag.

#include <cmath>

#include <gtest/gtest.h>

#include "ui/viewer/viewer_geometry.h"

namespace qf::viewer {
namespace {

TEST(ViewerPictureSize, FitsTheAreaOrFollowsTheZoom) {
    struct Case {
        QSizeF area;
        int pw, ph;
        std::optional<double> zoom;
        double scale;
        QSizeF expected;
    };
    const Case cases[] = {
        {{1000, 1000}, 1920, 1080, std::nullopt, 2, {1000, 562.5}},  // width-bound
        {{2000, 540}, 1920, 1080, std::nullopt, 2, {960, 540}},      // height-bound
        {{1000, 1000}, 1920, 1080, 1.0, 2, {960, 540}},              // 100 %: a project pixel per device pixel
        {{1000, 1000}, 1920, 1080, 2.0, 1, {3840, 2160}},
        {{1000, 1000}, 1920, 1080, 0.25, 0, {240, 135}},             // no screen: scale 2
        {{800, 600}, 1080, 1920, std::nullopt, 2, {337.5, 600}},     // portrait
        {{800, 600}, 1000, 0, std::nullopt, 2, {800, 0.8}},          // a height below 1 counts as 1
    };
    for (const Case& c : cases) {
        const QSizeF s = pictureSize(c.area, c.pw, c.ph, c.zoom, c.scale);
        EXPECT_NEAR(s.width(), c.expected.width(), 1e-9) << c.pw << "x" << c.ph;
        EXPECT_NEAR(s.height(), c.expected.height(), 1e-9) << c.pw << "x" << c.ph;
    }
}

TEST(ViewerPictureSize, ScrollsOnlyBeyondHalfAPoint) {
    EXPECT_FALSE(pictureScrolls({1000.4, 500.4}, {1000, 500}));
    EXPECT_FALSE(pictureScrolls({1000.5, 500}, {1000, 500}));
    EXPECT_TRUE(pictureScrolls({1000.6, 100}, {1000, 500}));
    EXPECT_TRUE(pictureScrolls({100, 500.6}, {1000, 500}));
}

TEST(ViewerSurfaceFit, AspectWithinTwoPercentOrAZeroSide) {
    EXPECT_TRUE(frameFits(1920, 1080, {1000, 562.5}));
    EXPECT_FALSE(frameFits(1920, 1080, {1000, 1000}));
    EXPECT_TRUE(frameFits(0, 1080, {1000, 1000}));
    EXPECT_TRUE(frameFits(1920, 1080, {0, 0}));
    EXPECT_TRUE(frameFits(1920, 1080, {1000, 552}));   // 1.9 % off
    EXPECT_FALSE(frameFits(1920, 1080, {1000, 550}));  // 2.3 % off
}

TEST(ViewerPicker, ClickAsFractionsOfThePicture) {
    EXPECT_EQ(pickerPosition({640, 360}, 1280, 720), QPointF(0.5, 0.5));
    EXPECT_EQ(pickerPosition({1280, 720}, 1280, 720), QPointF(1, 1));
    // A zero-wide box passes x unchanged rather than dividing by zero.
    EXPECT_EQ(pickerPosition({7, 360}, 0, 720), QPointF(7, 0.5));
}

Clip maskedClip(ClipMask mask, std::optional<ClipTransform> t = std::nullopt) {
    Clip c{.kind = ClipKind::video, .start = 2, .duration = 4};
    c.mask = mask;
    c.transform = t;
    return c;
}

TEST(ViewerMaskHandles, PlacementFollowsTheTransformAndRotation) {
    ClipMask m;
    m.x = 0.25;
    m.y = 0.5;
    m.width = 0.2;
    m.height = 0.4;
    // No transform: the mask's centre and the outline straight from the fractions.
    auto plain = MaskPlacement::of(maskedClip(m), m, 3, 1000, 500);
    EXPECT_EQ(plain.local(0, 0), QPointF(250, 250));
    EXPECT_EQ(plain.outline()[0], QPointF(150, 150));
    EXPECT_EQ(plain.outline()[2], QPointF(350, 350));
    // Scale 2 about the centre, shifted right by 0.1 of the width.
    ClipTransform t;
    t.scale = 2;
    t.x = 0.1;
    auto scaled = MaskPlacement::of(maskedClip(m, t), m, 3, 1000, 500);
    EXPECT_EQ(scaled.view(0.25, 0.5), QPointF(500 + 100 + (250 - 500) * 2, 250));
    EXPECT_EQ(scaled.local(100, 0), QPointF(100 + 2 * 100, 250));
    // Rotated 90° clockwise: the right handle sits below the centre.
    m.rotation = 90;
    auto turned = MaskPlacement::of(maskedClip(m), m, 3, 1000, 500);
    const auto handles = turned.handles();
    EXPECT_NEAR(handles[0].at.x(), 250, 1e-9);
    EXPECT_NEAR(handles[0].at.y(), 250 + 100, 1e-9);
    EXPECT_TRUE(handles[4].ring);
    EXPECT_EQ(handles[0].dx, 1);
    EXPECT_EQ(handles[3].dy, -1);
}

TEST(ViewerMaskHandles, SquareSnapOnScreen) {
    // 1600 × 900: a mask 0.3 × 0.5 is 480 × 450 points; square width 0.28125.
    ClipMask start;
    start.width = 0.3;
    start.height = 0.5;
    const double w = 1600, h = 900;
    // Dragging the right edge so the width would be 0.284 (454.4 points, within 6 of 450): snaps.
    const double toSnap = (0.284 - 0.3) / 2 * w;
    EXPECT_DOUBLE_EQ(resizedMask(start, toSnap, 0, 1, 0, 1, w, h).width, 0.28125);
    // 0.2875 is 10 points away: no snap, and not square on screen.
    const double noSnap = (0.2875 - 0.3) / 2 * w;
    const ClipMask wide = resizedMask(start, noSnap, 0, 1, 0, 1, w, h);
    EXPECT_NEAR(wide.width, 0.2875, 1e-12);
    MaskPlacement at;
    at.mask = wide;
    at.w = w;
    at.h = h;
    EXPECT_FALSE(at.square());
    at.mask.width = 0.28125;
    EXPECT_TRUE(at.square());
    // The height snaps likewise (bottom edge), and the height alone changes.
    const ClipMask tall = resizedMask(start, 0, (0.535 - 0.5) / 2 * h, 0, 1, 1, w, h);
    EXPECT_DOUBLE_EQ(tall.height, 0.3 * w / h);
    EXPECT_DOUBLE_EQ(tall.width, 0.3);
    // At scale 2 the snap distance counts on screen, where the mask is twice
    // as large: 0.283 (5.6 points away on screen) snaps, 0.2835 (7.2) does not.
    EXPECT_DOUBLE_EQ(resizedMask(start, (0.283 - 0.3) / 2 * w * 2, 0, 1, 0, 2, w, h).width, 0.28125);
    EXPECT_NEAR(resizedMask(start, (0.2835 - 0.3) / 2 * w * 2, 0, 1, 0, 2, w, h).width, 0.2835, 1e-12);
}

TEST(ViewerMaskHandles, ResizeMovesBothEdgesAndHonoursRotationScaleAndLimits) {
    ClipMask start;
    start.width = 0.3;
    start.height = 0.3;
    // 50 points right on a 1000-point picture widens by 0.1 (both edges move 50).
    EXPECT_NEAR(resizedMask(start, 50, 0, 1, 0, 1, 1000, 500).width, 0.4, 1e-12);
    // The left edge dragged left widens too.
    EXPECT_NEAR(resizedMask(start, -50, 0, -1, 0, 1, 1000, 500).width, 0.4, 1e-12);
    // Rotated 90°: dragging the right handle straight down widens the mask.
    ClipMask turned = start;
    turned.rotation = 90;
    EXPECT_NEAR(resizedMask(turned, 0, 50, 1, 0, 1, 1000, 500).width, 0.4, 1e-12);
    EXPECT_NEAR(resizedMask(turned, 50, 0, 1, 0, 1, 1000, 500).width, 0.3, 1e-12);
    // At scale 2 the drag counts half.
    EXPECT_NEAR(resizedMask(start, 50, 0, 1, 0, 2, 1000, 500).width, 0.35, 1e-12);
    // Never below 0.02 nor above 2.
    EXPECT_DOUBLE_EQ(resizedMask(start, -5000, 0, 1, 0, 1, 1000, 500).width, kMaskSideMin);
    EXPECT_DOUBLE_EQ(resizedMask(start, 0, 5000, 0, 1, 1, 1000, 500).height, kMaskSideMax);
    // The centre stays.
    const ClipMask r = resizedMask(start, 50, 20, 1, 0, 1, 1000, 500);
    EXPECT_EQ(r.x, start.x);
    EXPECT_EQ(r.y, start.y);
}

TEST(ViewerMaskHandles, RingMovesTheCentreByScaledPointsWithoutClamp) {
    ClipMask start;
    EXPECT_NEAR(movedMask(start, 100, 0, 2, 1000, 500).x, 0.5 + 50.0 / 1000, 1e-12);
    EXPECT_NEAR(movedMask(start, 0, -1000, 1, 1000, 500).y, 0.5 - 2, 1e-12);  // off the picture
}

TEST(ViewerMove, TargetIsTheOneVisualClipSelected) {
    Project p;
    const Uuid v1 = p.videoTracks.get()[0].id, a1 = p.audioTracks.get()[0].id;
    Clip video{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 2};
    Clip other{.trackID = v1, .kind = ClipKind::video, .start = 2, .duration = 2};
    Clip sound{.trackID = a1, .kind = ClipKind::audio, .start = 0, .duration = 2};
    p.clips = std::vector<Clip>{video, other, sound};
    EXPECT_EQ(target(p, {video.id, sound.id})->id, video.id);
    EXPECT_FALSE(target(p, {video.id, other.id}));
    EXPECT_FALSE(target(p, {sound.id}));
    EXPECT_FALSE(target(p, {}));
    EXPECT_EQ(target(p, {video.id, Uuid::random()})->id, video.id);
}

TEST(ViewerMove, OffsetSnapsClampsAndQuantises) {
    // 1920 × 1080 shown 960 points wide.
    EXPECT_EQ(movedOffset({0, 0}, 3, 0, 1, 960, 540, 1920, 1080), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(movedOffset({0, 0}, 10, 0, 1, 960, 540, 1920, 1080).x(), 20.0 / 1920);
    // Scale 1.5 holds x within ±0.25; scale 1 lets it go anywhere.
    EXPECT_DOUBLE_EQ(movedOffset({0, 0}, 900, 0, 1.5, 960, 540, 1920, 1080).x(), 0.25);
    EXPECT_DOUBLE_EQ(movedOffset({0, 0}, -900, 0, 1.5, 960, 540, 1920, 1080).x(), -0.25);
    EXPECT_DOUBLE_EQ(movedOffset({0, 0}, 1920, 0, 1, 960, 540, 1920, 1080).x(), 2.0);
    // Whole pixels, halves away from zero.
    EXPECT_DOUBLE_EQ(movedOffset({0.5 / 1920 + 0.01, 0}, 0, 0, 1, 960, 540, 1920, 1080).x(),
                     std::round((0.5 / 1920 + 0.01) * 1920) / 1920);
    // A title stops at the picture's edges.
    EXPECT_EQ(movedTitle({0.5, 0.5}, 2000, -2000, 1000, 500), QPointF(1, 0));
}

TEST(ViewerMove, StartEditsThePanStartWhereThePanHasNotBegun) {
    ClipTransform t;
    t.x = 0.2;
    AxisMove pan;
    pan.mode = ZoomMove::Mode::zoomIn;
    pan.from = -0.1;
    pan.p1 = 1;
    pan.p2 = 2;
    pan.p3 = 4;
    pan.p4 = 4;
    t.xMove = pan;
    const Clip c = maskedClip(ClipMask{}, t);  // starts at 2, 4 s long
    const MoveStart before = moveStart(c, 2.5);  // local 0.5: the pan is at its start
    EXPECT_TRUE(before.editsXStart);
    EXPECT_FALSE(before.editsYStart);
    EXPECT_DOUBLE_EQ(before.point.x(), -0.1);
    const MoveStart after = moveStart(c, 5);  // local 3: the pan has arrived
    EXPECT_FALSE(after.editsXStart);
    EXPECT_DOUBLE_EQ(after.point.x(), 0.2);
    EXPECT_FALSE(moveStart(c, 9).editsXStart);  // outside the clip
    // Above scale 1.001 the start offset is held inside the covered area.
    ClipTransform big;
    big.scale = 1.5;
    big.x = 0.4;
    EXPECT_DOUBLE_EQ(moveStart(maskedClip(ClipMask{}, big), 3).point.x(), 0.25);
}

TEST(ViewerMove, TransformEditStoresTheIdentityAsNone) {
    Project p;
    Clip c{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .start = 0, .duration = 2};
    p.clips = std::vector<Clip>{c};
    setTransform(c.id, [](ClipTransform& t) { t.x = 0.1; })(p);
    ASSERT_TRUE(p.clips.get()[0].transform);
    EXPECT_DOUBLE_EQ(p.clips.get()[0].transform->x, 0.1);
    setTransform(c.id, [](ClipTransform& t) { t.x = 0; })(p);
    EXPECT_FALSE(p.clips.get()[0].transform);
    setTransform(Uuid::random(), [](ClipTransform& t) { t.x = 1; })(p);  // no such clip: nothing
    EXPECT_FALSE(p.clips.get()[0].transform);
}

}  // namespace
}  // namespace qf::viewer
