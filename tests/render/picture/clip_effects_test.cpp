/*
 * Pins down how clip masks, subject mattes, shadows, chroma keys and colour adjustments become
 * pixels and lookup tables, by running the static functions of ClipEffects on small flat pictures.
 * The helpers read results in canvas coordinates with y counted upwards, while frames store their
 * top row first. Shapes and tables are cached in the RenderContext, which the fixture builds anew
 * for each test, so cache counts start from zero. Feather and shadow distance are given for 1080
 * lines and scale with the canvas height, so 108 means 10 pixels on the 100-line canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/clip_effects.h"

using namespace qf;
using image::IntRect;
using image::Picture;

namespace {

// Canvas y runs upwards but row 0 is the top line, so y is flipped: in a 100-line picture at y 0,
// y 75 reads row 24. Nothing is range-checked, so the point must lie inside the picture.
int gray(const Picture& p, int x, int y) { return p.frame.row(p.y + p.frame.height() - 1 - y)[x - p.x]; }

long long graySum(const Picture& p) {
    long long s = 0;
    for (int y = 0; y < p.frame.height(); ++y)
        for (int x = 0; x < p.frame.width(); ++x) s += p.frame.row(y)[x];
    return s;
}

// Compares width bytes per row, which covers the whole row only for one-byte gray8 pixels and
// leaves out any padding a row may carry.
bool sameGray(const Picture& a, const Picture& b) {
    if (a.extent() != b.extent()) return false;
    for (int y = 0; y < a.frame.height(); ++y)
        if (std::memcmp(a.frame.row(y), b.frame.row(y), a.frame.width()) != 0) return false;
    return true;
}

std::array<int, 4> bgraAt(const Picture& p, int x, int y) {
    const std::uint8_t* px = p.frame.row(p.y + p.frame.height() - 1 - y) + 4 * (x - p.x);
    return {px[0], px[1], px[2], px[3]};
}

// Red varies fastest, then green, then blue, four floats to an entry: (0, 47, 0) in a 48-step cube
// starts at float 4 × 48 × 47 = 9024.
std::array<float, 4> cubeEntry(const image::ColorCube& c, int r, int g, int b) {
    const float* p = c.data() + 4 * (r + c.size * (g + c.size * b));
    return {p[0], p[1], p[2], p[3]};
}

struct Effects : ::testing::Test {
    RenderContext context;  // fresh caches for every test
    const QSizeF canvas{200, 100};
};

}  // namespace

TEST_F(Effects, ShapeIsPlacedFromTheTopLeftAndCoversTheCanvas) {
    ClipMask m;
    m.x = 0.25, m.y = 0.25, m.width = 0.2, m.height = 0.2;
    auto s = ClipEffects::shape(context, m, canvas, std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->extent(), (IntRect{0, 0, 200, 100}));
    EXPECT_EQ(s->format(), image::PixelFormat::gray8);
    EXPECT_EQ(gray(*s, 50, 75), 255);  // centre: x 50, y 25 from the top
    // The same spot mirrored top to bottom; it would be white if the mask's y were measured from
    // the bottom.
    EXPECT_EQ(gray(*s, 50, 25), 0);
    // A 40 × 20 rectangle: 800 pixels of coverage.
    EXPECT_NEAR(graySum(*s) / 255.0, 800, 1);
}

TEST_F(Effects, ZeroSizedMaskStillCoversOnePixel) {
    ClipMask m;
    m.width = 0, m.height = 0;
    auto s = ClipEffects::shape(context, m, canvas, std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_NEAR(graySum(*s) / 255.0, 1, 0.05);
}

TEST_F(Effects, CornersAreClampedAndTinyFeatherIsHard) {
    ClipMask m;
    m.corners = 100;
    auto full = ClipEffects::shape(context, m, canvas, std::nullopt);
    m.corners = 250;
    EXPECT_TRUE(sameGray(*ClipEffects::shape(context, m, canvas, std::nullopt), *full));
    m.corners = 0;
    auto square = ClipEffects::shape(context, m, canvas, std::nullopt);
    m.corners = -20;
    EXPECT_TRUE(sameGray(*ClipEffects::shape(context, m, canvas, std::nullopt), *square));
    // Shows that corners has a visible effect at all; without it the two clamping checks could
    // pass on identical shapes.
    EXPECT_FALSE(sameGray(*square, *full));
    // 100 px tall: feather 5 is 0.46 px, no softening.
    m.corners = 0;
    m.feather = 5;
    EXPECT_TRUE(sameGray(*ClipEffects::shape(context, m, canvas, std::nullopt), *square));
    // A real feather softens inside the outline: the edge pixel is no longer white.
    m.feather = 108;  // 10 px here
    // 108 × 100 / 1080 = 10 px. Column 41 sits just inside the left edge, so it falls below half,
    // while the centre stays white.
    auto soft = ClipEffects::shape(context, m, canvas, std::nullopt);
    EXPECT_EQ(gray(*square, 41, 50), 255);
    EXPECT_LT(gray(*soft, 41, 50), 128);
    EXPECT_EQ(gray(*soft, 100, 50), 255);
}

TEST_F(Effects, OutsideThePictureIsMaskedOutEvenWhenKeepingOutside) {
    ClipMask m;
    m.keepOutside = true;
    // The rectangle says where the picture lies, here the right half of the canvas. Inverting the
    // mask must not turn the left half white, where there is no picture to show.
    auto s = ClipEffects::shape(context, m, canvas, image::RectF{100, 0, 100, 100});
    ASSERT_TRUE(s);
    EXPECT_EQ(gray(*s, 50, 50), 0);    // outside the picture
    EXPECT_EQ(gray(*s, 195, 50), 255); // inside the picture, outside the shape
    EXPECT_EQ(gray(*s, 100, 50), 0);   // inside the shape
    // mask() cuts a picture with it.
    Picture pic = image::solid({100, 0, 100, 100}, {1, 1, 1, 1}, image::PixelFormat::bgra8);
    Picture cut = ClipEffects::mask(context, pic, m, canvas);
    EXPECT_EQ(bgraAt(cut, 195, 50)[3], 255);
    EXPECT_EQ(bgraAt(cut, 150, 50)[3], 0);
}

TEST_F(Effects, ShapesAreCachedPerCanvasAndEmptiedPastTwentyFour) {
    ClipMask m;
    auto a = ClipEffects::shape(context, m, {1920, 1080}, std::nullopt);
    auto b = ClipEffects::shape(context, m, {1280, 720}, std::nullopt);
    auto again = ClipEffects::shape(context, m, {1920, 1080}, std::nullopt);
    EXPECT_EQ(ClipEffects::cachedShapes(context), 2u);
    // Compares row addresses, not pixels: the repeated request must return the very same storage.
    EXPECT_EQ(again->frame.row(0), a->frame.row(0));
    ClipEffects::clearCaches(context);
    // The limit is tested before a shape is added: the 25th finds 24 and stays, the 26th finds 25,
    // empties the cache and is left alone in it.
    for (int i = 0; i < 25; ++i) {
        m.x = 0.3 + i * 0.01;
        ClipEffects::shape(context, m, canvas, std::nullopt);
    }
    EXPECT_EQ(ClipEffects::cachedShapes(context), 25u);
    m.x = 0.9;
    ClipEffects::shape(context, m, canvas, std::nullopt);
    EXPECT_EQ(ClipEffects::cachedShapes(context), 1u);
}

TEST_F(Effects, SubjectShapeFitsSharpensAndInverts) {
    ClipMask m;
    Picture picture = image::solid({0, 0, 100, 100}, {1, 1, 1, 1}, image::PixelFormat::bgra8);
    EXPECT_FALSE(ClipEffects::subjectShape(picture, m, std::nullopt, canvas));
    EXPECT_FALSE(ClipEffects::subjectShape(picture, m, Picture{}, canvas));
    // A matte half the picture's size whose left half is the subject.
    Picture matte = image::solid({0, 0, 50, 50}, {0, 0, 0, 1}, image::PixelFormat::gray8);
    // Stretched to 100 × 100 the border falls at column 50, so columns 10 and 90 are well clear of
    // any blending.
    for (int y = 0; y < 50; ++y) std::memset(matte.frame.row(y), 255, 25);
    auto sharp = ClipEffects::subjectShape(picture, m, matte, canvas);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->extent(), picture.extent());
    EXPECT_EQ(gray(*sharp, 10, 50), 255);
    EXPECT_EQ(gray(*sharp, 90, 50), 0);
    m.feather = 21.6;  // 2 px on a 100-line canvas
    auto feathered = ClipEffects::subjectShape(picture, m, matte, canvas);
    auto softPixels = [](const Picture& p) {
        int n = 0;
        for (int x = 0; x < 100; ++x) n += gray(p, x, 50) > 5 && gray(p, x, 50) < 250;
        return n;
    };
    EXPECT_LT(softPixels(*sharp), softPixels(*feathered));
    m.keepOutside = true;
    auto inverted = ClipEffects::subjectShape(picture, m, matte, canvas);
    EXPECT_EQ(gray(*inverted, 10, 50), 0);
    EXPECT_EQ(gray(*inverted, 90, 50), 255);
}

TEST_F(Effects, DropShadowMovesDownAndBlursAtReducedScale) {
    Picture square = image::solid({40, 40, 20, 20}, {1, 1, 1, 1}, image::PixelFormat::bgra8);
    TextShadow sh;
    sh.color = {1, 0, 0, 0.2};  // the colour's own alpha is not used
    sh.opacity = 1;
    sh.distance = 108;  // 10 px on a 100-line canvas
    Picture hard = ClipEffects::shadow(square, sh, canvas);
    // The square covers y 40 to 60 and its shadow, 10 px lower, y 30 to 50; the result spans both.
    EXPECT_EQ(hard.extent(), (IntRect{40, 30, 20, 30}));
    EXPECT_EQ(bgraAt(hard, 50, 35), (std::array<int, 4>{0, 0, 255, 255}));  // shadow below
    EXPECT_EQ(bgraAt(hard, 50, 55), (std::array<int, 4>{255, 255, 255, 255}));  // picture on top
    sh.blur = 20, sh.distance = 0, sh.opacity = 0.5;
    Picture soft = ClipEffects::shadow(square, sh, QSizeF(1920, 1080));  // sigma 10, quarter scale
    EXPECT_TRUE(soft.extent().contains(IntRect{20, 20, 60, 60}));
    // Alpha summed as area. A half-opaque shadow of 400 pixels weighs 200, and what lies under the
    // opaque square adds nothing, so the total must fall between 520 and 610.
    double mass = 0;
    for (int y = 0; y < soft.frame.height(); ++y)
        for (int x = 0; x < soft.frame.width(); ++x) mass += soft.frame.row(y)[4 * x + 3] / 255.0;
    // The square itself (400) plus the half-opaque shadow outside it.
    EXPECT_GT(mass, 400 + 0.5 * 400 * 0.6);
    EXPECT_LT(mass, 400 + 0.5 * 400 * 1.05);
}

TEST_F(Effects, ChromaKeyTable) {
    ChromaKey k;
    k.threshold = 50, k.feather = 0;
    auto t = ClipEffects::table(context, k);
    EXPECT_EQ(t.size, 48);
    EXPECT_EQ(t.byteSize(), 1769472u);
    // Colour is zero along with alpha, as premultiplied entries need; colour left behind would
    // still show when composited.
    auto green = cubeEntry(t, 0, 47, 0);
    EXPECT_EQ(green[3], 0.0f);
    EXPECT_EQ(green[1], 0.0f);
    auto grey = cubeEntry(t, 24, 24, 24);
    EXPECT_EQ(grey[3], 1.0f);
    EXPECT_FLOAT_EQ(grey[1], 24 / 47.0f);
    // Just below lo (0.18) a greenish colour stays opaque but loses its spill.
    auto spill = cubeEntry(t, 10, 18, 10);  // excess 8/47 ≈ 0.17
    EXPECT_EQ(spill[3], 1.0f);
    EXPECT_LT(spill[1], 18 / 47.0f);
    EXPECT_GT(spill[1], 10 / 47.0f);
    // Same context and settings apart from blue, so a cache key that ignored the flag would return
    // the green table and fail here.
    k.blue = true;
    auto blueKey = ClipEffects::table(context, k);
    EXPECT_EQ(cubeEntry(blueKey, 0, 0, 47)[3], 0.0f);
    EXPECT_EQ(cubeEntry(blueKey, 0, 47, 0)[3], 1.0f);
    // Keying a picture: green goes, grey stays.
    Picture p = image::solid({0, 0, 2, 1}, {0, 1, 0, 1}, image::PixelFormat::bgra8);
    std::uint8_t* px = p.frame.row(0) + 4;
    px[0] = px[1] = px[2] = 128;
    Picture keyed = ClipEffects::key(context, p, ChromaKey{true, false, 50, 0});
    EXPECT_EQ(bgraAt(keyed, 0, 0)[3], 0);
    // 128 / 255 lands at 23.6 of 47 steps, between two entries, so neighbours must be blended to
    // give back exactly 128.
    EXPECT_EQ(bgraAt(keyed, 1, 0), (std::array<int, 4>{128, 128, 128, 255}));
}

TEST_F(Effects, AdjustTableNeutralLevelsAndHueWeights) {
    HueSaturation zero;
    zero.shifts[HueSaturation::Range::reds] = {};
    EXPECT_FALSE(ClipEffects::adjustTable(context, zero, LevelsAdjust{true, 0, 255, std::nullopt}));
    EXPECT_FALSE(ClipEffects::adjustTable(context, std::nullopt, std::nullopt));
    // White below black: the range is one level wide instead of negative.
    LevelsAdjust odd{true, 10, 5, std::nullopt};
    EXPECT_NEAR(ClipEffects::levels({10.5 / 255, 0, 1}, odd)[0], 0.5, 1e-9);
    auto cube = ClipEffects::adjustTable(context, std::nullopt, odd);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->size, 32);
    EXPECT_EQ(cube->byteSize(), 524288u);
    // Midtone gamma 2 brightens mid grey to √0.5.
    EXPECT_NEAR(ClipEffects::levels({0.5, 0.5, 0.5}, LevelsAdjust{true, 0, 255, 2.0})[0], std::sqrt(0.5), 1e-12);

    using R = HueSaturation::Range;
    // Weight depends on the distance from the range's centre around the hue circle: 1 at 15°, one
    // half at 30°, 0 at 50°. 345° is 15° from red across the wrap, and 270° is 30° from blue at
    // 240°.
    EXPECT_EQ(ClipEffects::rangeWeight(R::reds, 15), 1);
    EXPECT_EQ(ClipEffects::rangeWeight(R::reds, 345), 1);
    EXPECT_NEAR(ClipEffects::rangeWeight(R::reds, 30), 0.5, 1e-12);
    EXPECT_EQ(ClipEffects::rangeWeight(R::reds, 50), 0);
    EXPECT_NEAR(ClipEffects::rangeWeight(R::blues, 270), 0.5, 1e-12);
    EXPECT_EQ(ClipEffects::rangeWeight(R::master, 123), 1);

    // A hue shift of reds reaches a colour of hue 30° at half weight, and one
    // of hue 50° not at all.
    HueSaturation hs;
    hs.shifts[R::reds] = {20, 0, 0};
    auto out = ClipEffects::adjust({1, 0.5, 0}, hs);  // hue 30
    EXPECT_NEAR(out[1], 40.0 / 60, 1e-9);            // hue 40: green = 40/60
    auto untouched = ClipEffects::adjust({1, 50.0 / 60, 0}, hs);
    EXPECT_NEAR(untouched[1], 50.0 / 60, 1e-9);
    // Grey is never tinted by a hue shift; lightness −100 makes black.
    auto grey = ClipEffects::adjust({0.5, 0.5, 0.5}, hs);
    EXPECT_NEAR(grey[0], 0.5, 1e-12);
    HueSaturation dark;
    dark.shifts[R::master] = {0, 0, -100};
    EXPECT_NEAR(ClipEffects::adjust({0.7, 0.2, 0.4}, dark)[0], 0, 1e-12);
}
