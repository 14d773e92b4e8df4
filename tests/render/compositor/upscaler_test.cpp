#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/image/operations.h"
#include "render/compositor/upscaler.h"

namespace qf {
namespace {

image::Picture flat(int w, int h) { return image::solid({0, 0, w, h}, {0.5f, 0.25f, 1, 1}, image::PixelFormat::bgra8); }

TEST(Upscaler, EnlargesOnlyWhenBothSidesGrowWithinTheLimits) {
    Upscaler up;
    struct Case {
        int inW, inH;
        QSizeF to;
        bool gives;
    } cases[] = {
        {4, 4, {8, 8}, true},
        {1, 4, {8, 8}, false},            // a picture of width 1
        {1920, 1080, {1920, 2160}, false}, // not larger in both directions
        {1024, 2, {16385, 3}, false},     // wider than 16384
        {1024, 2, {16384, 3}, true},
        {4, 4, {4.4, 8}, false},          // 4.4 rounds to 4: no growth
    };
    for (const Case& c : cases) {
        const auto out = up.upscale(flat(c.inW, c.inH), c.to, 0);
        EXPECT_EQ(out.has_value(), c.gives) << c.inW << "x" << c.inH << " to " << c.to.width();
        if (out) {
            EXPECT_EQ(out->extent(), (image::IntRect{0, 0, int(std::lround(c.to.width())), int(std::lround(c.to.height()))}));
        }
    }
    // Sizes are rounded: 1279.6 is 1280.
    ASSERT_TRUE(up.upscale(flat(640, 360), QSizeF(1279.6, 720), 0));
    EXPECT_TRUE(up.hasScaler("640x360>1280x720"));
}

TEST(Upscaler, KeepsAtMostSixteenScalersAndForgetsThemOnPurge) {
    Upscaler up;
    for (int k = 0; k < 17; ++k) ASSERT_TRUE(up.upscale(flat(4, 4), QSizeF(5 + k, 5), 0));
    EXPECT_EQ(up.scalerCount(), 17u);
    // The 18th pair of sizes empties the map first.
    ASSERT_TRUE(up.upscale(flat(4, 4), QSizeF(40, 5), 0));
    EXPECT_EQ(up.scalerCount(), 1u);
    up.purge();
    EXPECT_EQ(up.scalerCount(), 0u);
    ASSERT_TRUE(up.upscale(flat(4, 4), QSizeF(40, 5), 0));
    EXPECT_EQ(up.scalerCount(), 1u);
}

TEST(Upscaler, EachResultIsTheCallersOwn) {
    Upscaler up;
    auto first = up.upscale(flat(4, 4), QSizeF(8, 8), 0);
    auto second = up.upscale(image::solid({0, 0, 4, 4}, {0, 0, 0, 1}, image::PixelFormat::bgra8), QSizeF(8, 8), 0);
    ASSERT_TRUE(first && second);
    // The second enlargement to the same slot and size left the first alone.
    EXPECT_EQ(first->frame.row(4)[4 * 4], 255);
    EXPECT_EQ(second->frame.row(4)[4 * 4], 0);
    EXPECT_TRUE(first->frame.unique());
}

// The steepest step between neighbouring pixels of row `y`, in the red byte.
int steepest(const image::Picture& p, int y) {
    const std::uint8_t* row = p.frame.row(y);
    int most = 0;
    for (int x = 1; x < p.frame.width(); ++x) most = std::max(most, row[4 * x + 2] - row[4 * (x - 1) + 2]);
    return most;
}

TEST(Upscaler, AHardEdgeComesOutSharperThanBilinearWhereverItLies) {
    // A dark and a light half; the edge in the middle, and again one pixel
    // from the picture's left side, where the filter's lobes reach past it.
    for (const int at : {160, 1}) {
        image::Picture p = image::solid({0, 0, 320, 180}, {0.2f, 0.2f, 0.2f, 1}, image::PixelFormat::bgra8);
        p = image::over(image::solid({at, 0, 320 - at, 180}, {0.8f, 0.8f, 0.8f, 1}, image::PixelFormat::bgra8), p);
        Upscaler up;
        const auto lanczos = up.upscale(p, QSizeF(1280, 720), 0);
        ASSERT_TRUE(lanczos);
        const image::Picture bilinear = image::resizedTo(p, {0, 0, 1280, 720});
        // Bilinear climbs 153 levels in four even steps of about 38; three
        // Lanczos lobes take the middle of the climb in steps of about 47.
        EXPECT_GE(steepest(*lanczos, 360), steepest(bilinear, 360) + 6) << "edge at " << at;
    }
}

}  // namespace
}  // namespace qf
