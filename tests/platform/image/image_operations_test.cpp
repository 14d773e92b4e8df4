#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

#include "platform/image/operations.h"
#include "platform/image/thread_pool.h"

using namespace qf::image;

namespace {

// A picture's pixel at canvas position (x, y), y up, as B, G, R, A bytes.
std::array<int, 4> at(const Picture& p, int x, int y) {
    int row = p.y + p.frame.height() - 1 - y, col = x - p.x;
    const std::uint8_t* px = p.frame.row(row) + 4 * col;
    return {px[0], px[1], px[2], px[3]};
}
int grayAt(const Picture& p, int x, int y) { return p.frame.row(p.y + p.frame.height() - 1 - y)[x - p.x]; }

Picture filled(IntRect r, float red, float green, float blue, float alpha = 1) {
    return solid(r, {red * alpha, green * alpha, blue * alpha, alpha}, PixelFormat::bgra8);
}

}  // namespace

TEST(ThreadPool, CoversEveryIndexOnceEvenWhenNested) {
    std::vector<std::atomic<int>> hits(10000);
    parallelFor(10000, 37, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            hits[i]++;
            if (i % 1000 == 0) parallelFor(10, 1, [](int, int) {});  // nested: runs inline
        }
    });
    for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    std::atomic<long long> sum = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] { parallelFor(1000, 10, [&](int b, int e) { sum += e - b; }); });
    for (auto& t : callers) t.join();
    EXPECT_EQ(sum.load(), 4000);
}

TEST(Frame, PoolReusesBuffersAndViewsShareStorage) {
    const std::uint8_t* first;
    {
        Frame f = Frame::make(640, 360, PixelFormat::bgra8);
        first = f.row(0);
    }
    EXPECT_GT(pooledBytes(), 0u);
    Frame again = Frame::make(640, 360, PixelFormat::bgra8);
    EXPECT_EQ(again.row(0), first);
    Frame v = again.view(10, 20, 30, 40);
    EXPECT_EQ(v.row(0), again.row(20) + 40);
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(again.view(630, 0, 20, 1).empty());  // outside
}

TEST(Frame, LargePicturesAreWritableToTheirLastByteAndReused) {
    // Large pictures get mappings of their own, in 2 MiB steps: exactly
    // 4 MiB, just over it, a 1080p picture and an odd-sized wide one. More of
    // one size are made than the pool keeps, so some are handed back.
    struct Size {
        int width, height;
        PixelFormat format;
    };
    for (const Size s : {Size{1024, 1024, PixelFormat::bgra8}, Size{1025, 1024, PixelFormat::bgra8},
                         Size{1920, 1080, PixelFormat::bgra8}, Size{1921, 1081, PixelFormat::rgba16f}}) {
        std::vector<Frame> held;
        std::vector<const std::uint8_t*> starts;
        for (int i = 0; i < 14; ++i) {
            Frame f = Frame::make(s.width, s.height, s.format);
            ASSERT_FALSE(f.empty());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.row(0)) % 64, 0u);
            f.fill(static_cast<std::uint8_t>(i + 1));
            starts.push_back(f.row(0));
            held.push_back(std::move(f));
        }
        const std::size_t rowBytes = static_cast<std::size_t>(s.width) * bytesPerPixel(s.format);
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(held[i].row(0)[0], i + 1) << s.width;
            EXPECT_EQ(held[i].row(s.height - 1)[rowBytes - 1], i + 1) << s.width;
        }
        held.clear();
        const Frame again = Frame::make(s.width, s.height, s.format);
        EXPECT_NE(std::find(starts.begin(), starts.end(), again.row(0)), starts.end()) << s.width;
    }
}

TEST(Frame, OnlyAWholeUnsharedBufferOfThePoolIsOwned) {
    Frame made = Frame::make(64, 8, PixelFormat::bgra8);
    EXPECT_TRUE(made.ownsWholeBuffer());
    {
        const Frame copy = made;  // the same pixels, held twice
        EXPECT_FALSE(made.ownsWholeBuffer());
        EXPECT_FALSE(copy.ownsWholeBuffer());
    }
    EXPECT_TRUE(made.ownsWholeBuffer());

    Frame part = made.view(0, 0, 32, 8);
    Frame all = made.view(0, 0, 64, 8);
    made = Frame();
    all = Frame();
    EXPECT_FALSE(part.ownsWholeBuffer());  // its rows run on past its width
    Frame whole = Frame::make(64, 8, PixelFormat::bgra8).view(0, 0, 64, 8);
    EXPECT_TRUE(whole.ownsWholeBuffer());

    // Outside memory is never the frame's own, even when nothing else holds it.
    std::vector<std::uint8_t> bytes(64 * 8 * 4);
    EXPECT_FALSE(Frame::wrap(bytes.data(), 64, 8, 256, PixelFormat::bgra8, nullptr).ownsWholeBuffer());
    auto held = std::make_shared<std::vector<std::uint8_t>>(bytes);
    EXPECT_FALSE(Frame::wrap(held->data(), 64, 8, 256, PixelFormat::bgra8, held).ownsWholeBuffer());
    EXPECT_FALSE(Frame().ownsWholeBuffer());
}

TEST(Geometry, CropTranslateAndTransform) {
    Picture p = filled({0, 0, 4, 4}, 0, 0, 0);
    // Mark canvas pixel (1, 3): top row, second column.
    p.frame.row(0)[4 * 1 + 2] = 255;
    Picture c = cropped(p, {1, 2, 10, 10});
    EXPECT_EQ(c.extent(), (IntRect{1, 2, 3, 2}));
    EXPECT_EQ(at(c, 1, 3)[2], 255);
    Picture t = translated(p, 5, -2);
    EXPECT_EQ(at(t, 6, 1)[2], 255);
    // A quarter turn counter-clockwise about the origin: (1.5, 3.5) → (−3.5, 1.5).
    Picture r = transformed(p, Affine::rotation(std::acos(-1.0) / 2));
    EXPECT_EQ(r.extent(), (IntRect{-4, 0, 4, 4}));
    EXPECT_EQ(at(r, -4, 1)[2], 255);
    EXPECT_EQ(at(r, -3, 1)[2], 0);
    // Doubling: a 4×4 picture becomes 8×8 at the doubled origin.
    Picture s = transformed(translated(p, 1, 1), Affine::scale(2, 2));
    EXPECT_EQ(s.extent(), (IntRect{2, 2, 8, 8}));
    EXPECT_EQ(at(s, 5, 5)[3], 255);
    // Clipped to a rectangle.
    EXPECT_EQ(transformed(p, Affine::scale(2, 2), IntRect{0, 0, 3, 3}).extent(), (IntRect{0, 0, 3, 3}));
    // Shrinking averages areas.
    Picture half = scaled(filled({0, 0, 8, 8}, 1, 1, 1), 0.5, 0.5);
    EXPECT_EQ(half.extent(), (IntRect{0, 0, 4, 4}));
}

TEST(Geometry, OrientationsTurnUpright) {
    // A 2×1 picture: left pixel red, right pixel blue.
    Picture p = filled({0, 0, 2, 1}, 0, 0, 1);
    p.frame.row(0)[2] = 255, p.frame.row(0)[0] = 0;
    struct Case {
        int o, w, h, redX, redY;
    };
    const Case cases[] = {{1, 2, 1, 0, 0}, {2, 2, 1, 1, 0}, {3, 2, 1, 1, 0}, {4, 2, 1, 0, 0},
                          {5, 1, 2, 0, 1}, {6, 1, 2, 0, 1}, {7, 1, 2, 0, 0}, {8, 1, 2, 0, 0}};
    for (const auto& c : cases) {
        Picture o = oriented(p, c.o);
        ASSERT_EQ(o.extent(), (IntRect{0, 0, c.w, c.h})) << c.o;
        EXPECT_EQ(at(o, c.redX, c.redY)[2], 255) << "orientation " << c.o;
    }
}

TEST(Compositing, SourceOverAndMaskedBlend) {
    Picture blue = filled({0, 0, 2, 1}, 0, 0, 1);
    Picture red = filled({1, 0, 2, 1}, 1, 0, 0, 0.5f);
    Picture o = over(red, blue);
    EXPECT_EQ(o.extent(), (IntRect{0, 0, 3, 1}));
    EXPECT_EQ(at(o, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    auto mid = at(o, 1, 0);
    EXPECT_NEAR(mid[2], 128, 1);
    EXPECT_NEAR(mid[0], 127, 1);
    EXPECT_EQ(mid[3], 255);
    EXPECT_NEAR(at(o, 2, 0)[3], 128, 1);

    Picture mask = solid({0, 0, 1, 1}, {1, 1, 1, 1}, PixelFormat::gray8);
    Picture cut = blendWithMask(blue, Picture{}, mask, MaskChannel::red);
    EXPECT_EQ(at(cut, 0, 0)[3], 255);
    EXPECT_EQ(at(cut, 1, 0)[3], 0);  // outside the mask's extent
    Picture halfMask = solid({0, 0, 2, 1}, {0.5f, 0.5f, 0.5f, 1}, PixelFormat::gray8);
    Picture mixed = blendWithMask(filled({0, 0, 2, 1}, 1, 0, 0), blue, halfMask, MaskChannel::red);
    EXPECT_NEAR(at(mixed, 0, 0)[2], 128, 1);
    EXPECT_NEAR(at(mixed, 0, 0)[0], 127, 1);

    Picture canvas = filled({0, 0, 4, 4}, 0, 0, 0);
    drawOver(canvas, filled({3, 3, 5, 5}, 1, 1, 1));
    EXPECT_EQ(at(canvas, 3, 3)[1], 255);
    EXPECT_EQ(at(canvas, 2, 2)[1], 0);
}

// Every 8-bit pixel of a dissolve or a picture drawn over another lands where
// premultiplied source-over puts it, whatever its place in a row: each
// channel s + d × (255 − α) / 255 rounded, at most 255, and nothing drawn
// where the top is fully clear; a layer's alpha scaled the same way, each
// value v × k rounded. Rows of many widths, so that the pixels a row's end
// leaves over are checked beside the rest, over a canvas with an offset.
TEST(Compositing, EightBitSourceOverAndFadeGiveEachPixelItsRoundedValue) {
    std::uint32_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24);
    };
    for (const int width : {1, 7, 8, 9, 31, 33, 1921}) {
        SCOPED_TRACE(width);
        Picture canvas{Frame::make(width + 3, 3, PixelFormat::bgra8), 0, 0};
        Picture top{Frame::make(width, 2, PixelFormat::bgra8), 2, 1};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4 * (width + 3); ++x) canvas.frame.row(y)[x] = static_cast<std::uint8_t>(random());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* px = top.frame.row(y) + 4 * x;
                // Opaque, clear and everything between; a clear pixel with colour in it too.
                const int pick = random() % 4;
                const int a = pick == 0 ? 255 : pick == 1 ? 0 : random();
                for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(a == 0 ? random() % 3 : random() % (a + 1));
                px[3] = static_cast<std::uint8_t>(a);
            }
        const Frame before = canvas.frame.clone();
        drawOver(canvas, top);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width + 3; ++x) {
                const std::uint8_t* under = before.row(y) + 4 * x;
                const std::uint8_t* got = canvas.frame.row(y) + 4 * x;
                // Canvas memory row 0 is its top; the top picture covers canvas rows 1–2 (y up), x 2…
                const bool covered = y <= 1 && x >= 2 && x < width + 2;
                for (int c = 0; c < 4; ++c) {
                    int expected = under[c];
                    if (covered) {
                        const std::uint8_t* s = top.frame.row(y) + 4 * (x - 2);
                        if (s[3] != 0) expected = std::min(255, s[c] + static_cast<int>(std::lround(under[c] * (255 - s[3]) / 255.0)));
                    }
                    ASSERT_EQ(got[c], expected) << "pixel " << x << ", row " << y << ", channel " << c;
                }
            }
        for (const float k : {0.5f, 0.37f, 0.999f, 0.0f}) {
            Picture faded{canvas.frame.clone(), 0, 0};
            multiplyAlpha(faded, k);
            const std::uint32_t k65536 = static_cast<std::uint32_t>(std::lround(k * 65536));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4 * (width + 3); ++x)
                    ASSERT_EQ(faded.frame.row(y)[x], (canvas.frame.row(y)[x] * k65536 + 32768) >> 16)
                        << "value " << x << ", row " << y << ", k " << k;
        }
    }
}

TEST(Colour, MatrixInvertAndAlpha) {
    Picture g = solid({0, 0, 2, 1}, {0.5f, 0.5f, 0.5f, 1}, PixelFormat::gray8);
    ColorMatrix sharpen;
    sharpen.r = {2.2f, 0, 0, 0};
    sharpen.bias = {-0.6f, 0, 0, 0};
    applyColorMatrix(g, sharpen);
    EXPECT_NEAR(grayAt(g, 0, 0), std::lround((2.2 * 128 / 255 - 0.6) * 255), 1);
    invertColors(g);
    EXPECT_NEAR(grayAt(g, 0, 0), 255 - std::lround((2.2 * 128 / 255 - 0.6) * 255), 1);

    Picture p = filled({0, 0, 1, 1}, 0.2f, 0.4f, 1);
    ColorMatrix fade;
    fade.a = {0, 0, 0, 0.5f};
    applyColorMatrix(p, fade);
    EXPECT_NEAR(at(p, 0, 0)[3], 128, 1);
    EXPECT_NEAR(at(p, 0, 0)[0], 128, 1);
    invertColors(p);  // un-premultiplied blue 1 becomes 0
    EXPECT_NEAR(at(p, 0, 0)[0], 0, 1);
    multiplyAlpha(p, 0.5f);
    EXPECT_NEAR(at(p, 0, 0)[3], 64, 1);

    Picture f = converted(filled({0, 0, 1, 1}, 1, 0.5f, 0), PixelFormat::rgbaF32);
    f.frame.rowAs<float>(0)[0] = 3;
    clampColors(f);
    EXPECT_EQ(f.frame.rowAs<float>(0)[0], 1);
    Picture back = converted(f, PixelFormat::bgra8);
    EXPECT_EQ(at(back, 0, 0)[2], 255);
    EXPECT_NEAR(at(back, 0, 0)[1], 128, 1);

    // Decoded half-float frames enter the working formats and come back.
    Picture half = converted(f, PixelFormat::rgba16f);
    EXPECT_EQ(half.frame.rowAs<std::uint16_t>(0)[1], floatToHalf(f.frame.rowAs<float>(0)[1]));
    Picture wide = converted(half, PixelFormat::rgbaF32);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(wide.frame.rowAs<float>(0)[c], f.frame.rowAs<float>(0)[c], 1e-3) << c;
    EXPECT_NEAR(at(converted(half, PixelFormat::bgra8), 0, 0)[1], 128, 1);
}

TEST(Filters, BlurKeepsLightAndErosionShrinks) {
    Picture dot = solid({0, 0, 1, 1}, {1, 1, 1, 1}, PixelFormat::rgbaF32);
    Picture soft = gaussianBlur(dot, 2, Edge::transparent);
    EXPECT_EQ(soft.extent(), (IntRect{-6, -6, 13, 13}));
    double total = 0;
    for (int y = 0; y < soft.frame.height(); ++y)
        for (int x = 0; x < soft.frame.width(); ++x) total += soft.frame.rowAs<float>(y)[4 * x + 3];
    EXPECT_NEAR(total, 1, 0.02);
    Picture flat = gaussianBlur(solid({0, 0, 8, 8}, {1, 1, 1, 1}, PixelFormat::gray8), 3, Edge::clamp);
    EXPECT_EQ(flat.extent(), (IntRect{0, 0, 8, 8}));
    EXPECT_EQ(grayAt(flat, 0, 0), 255);

    Picture square = roundedRectMask({0, 0, 20, 20}, {10, 10, 5, 5, 0, 0}, false);
    Picture eroded = erode(square, 2);
    EXPECT_EQ(grayAt(eroded, 10, 10), 255);
    EXPECT_EQ(grayAt(eroded, 6, 10), 0);
    EXPECT_EQ(grayAt(eroded, 7, 10), 255);
}

TEST(Filters, WideBlursFollowTheGaussianProfile) {
    // A hard edge blurs into the normal distribution's curve; wide blurs,
    // which run at a reduced size, must keep to it as closely as narrow ones.
    for (double sigma : {6.0, 40.0, 150.0}) {
        const int w = static_cast<int>(8 * sigma) * 2, edge = w / 2;
        Picture step = solid({0, 0, w, 3}, {0, 0, 0, 1}, PixelFormat::gray8);
        for (int y = 0; y < 3; ++y) std::memset(step.frame.row(y), 255, edge);
        Picture soft = gaussianBlur(step, sigma, Edge::clamp);
        ASSERT_EQ(soft.extent(), step.extent());
        int worst = 0;
        for (int x = 0; x < w; ++x) {
            const double expected = 255 * 0.5 * std::erfc((x + 0.5 - edge) / (sigma * std::sqrt(2.0)));
            worst = std::max(worst, static_cast<int>(std::abs(grayAt(soft, x, 1) - expected) + 0.5));
        }
        EXPECT_LE(worst, 2) << sigma;
        // Spreading into transparency keeps the amount of light and its place.
        const int side = static_cast<int>(2 * sigma);  // bright enough to survive 8 bits
        Picture dot = filled({100, 50, side, side}, 1, 1, 1);
        Picture spread = gaussianBlur(dot, sigma, Edge::transparent);
        double total = 0, sumX = 0;
        for (int y = 0; y < spread.frame.height(); ++y)
            for (int x = 0; x < spread.frame.width(); ++x) {
                const double a = spread.frame.row(y)[4 * x + 3] / 255.0;
                total += a;
                sumX += a * (spread.x + x + 0.5);
            }
        EXPECT_NEAR(total, side * side, side * side * 0.03) << sigma;
        EXPECT_NEAR(sumX / total, 100 + side / 2.0, 0.5) << sigma;
    }
}

TEST(Shapes, RoundedRectCoverageRotationAndInversion) {
    // A 10 × 4 bar centred at (10, 10).
    Picture bar = roundedRectMask({0, 0, 20, 20}, {10, 10, 5, 2, 0, 0}, false);
    EXPECT_EQ(grayAt(bar, 10, 10), 255);
    EXPECT_EQ(grayAt(bar, 14, 10), 255);
    EXPECT_EQ(grayAt(bar, 10, 13), 0);
    // Turned a quarter, it stands upright.
    Picture upright = roundedRectMask({0, 0, 20, 20}, {10, 10, 5, 2, 0, std::acos(-1.0) / 2}, false);
    EXPECT_EQ(grayAt(upright, 10, 13), 255);
    EXPECT_EQ(grayAt(upright, 14, 10), 0);
    // Full rounding cuts the corner pixels of a square.
    Picture round = roundedRectMask({0, 0, 20, 20}, {10, 10, 5, 5, 5, 0}, false);
    EXPECT_EQ(grayAt(round, 5, 5), 0);
    EXPECT_EQ(grayAt(round, 10, 6), 255);
    Picture inverted = roundedRectMask({0, 0, 20, 20}, {10, 10, 5, 5, 0, 0}, true);
    EXPECT_EQ(grayAt(inverted, 10, 10), 0);
    EXPECT_EQ(grayAt(inverted, 1, 1), 255);
    // A half-covered edge pixel is half grey.
    Picture edge = roundedRectMask({0, 0, 4, 1}, {2, 0.5, 1.5, 5, 0, 0}, false);
    EXPECT_NEAR(grayAt(edge, 0, 0), 128, 1);
}
