#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/image/color_cube.h"

using namespace qf::image;

namespace {

// A table whose output is f(input) per channel, alpha 1.
template <class F>
ColorCube tableOf(int n, F f) {
    auto v = std::make_shared<std::vector<float>>();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                auto c = f(r / float(n - 1), g / float(n - 1), b / float(n - 1));
                v->insert(v->end(), {c[0], c[1], c[2], c[3]});
            }
    return {n, v};
}

Frame bgra(int w, int h, std::initializer_list<std::array<std::uint8_t, 4>> px) {
    Frame f = Frame::make(w, h, PixelFormat::bgra8);
    auto it = px.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++it) std::memcpy(f.row(y) + 4 * x, it->data(), 4);
    return f;
}

// Whether each pixel of `graded` is what grading that pixel alone gives.
::testing::AssertionResult gradedAsAlone(const Frame& in, const Frame& graded, const ColorCube& cube) {
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            Frame one = Frame::make(1, 1, PixelFormat::bgra8);
            std::memcpy(one.row(0), in.row(y) + 4 * x, 4);
            Frame alone;
            applyCube(one, alone, cube);
            if (std::memcmp(graded.row(y) + 4 * x, alone.row(0), 4) != 0)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of a " << in.width() << "x" << in.height() << " picture";
        }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ColorCube, IdentityKeepsEveryByteAtEachSize) {
    Frame f = Frame::make(256, 3, PixelFormat::bgra8);
    for (int x = 0; x < 256; ++x) {
        std::uint8_t* p = f.row(0) + 4 * x;
        p[0] = x, p[1] = 255 - x, p[2] = (x * 7) & 255, p[3] = 255;
        std::uint8_t* q = f.row(1) + 4 * x;
        q[0] = x / 2, q[1] = x / 3, q[2] = x / 4, q[3] = 128;  // premultiplied, half alpha
        std::memset(f.row(2) + 4 * x, 0, 4);
    }
    for (int n : {2, 32, 48, 64}) {
        Frame out;
        applyCube(f, out, ColorCube::identity(n));
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < 256 * 4; ++i) ASSERT_NEAR(out.row(y)[i], f.row(y)[i], 1) << n << " " << y << " " << i;
    }
}

TEST(ColorCube, InterpolatesTrilinearlyAndInPlace) {
    // Red output = red², looked up between lattice points of a size-3 table.
    ColorCube sq = tableOf(3, [](float r, float g, float b) { return std::array<float, 4>{r * r, g, b, 1}; });
    Frame f = bgra(1, 1, {{0, 0, 191, 255}});  // red 191/255 ≈ 0.749
    applyCube(f, f, sq);
    double x = 191 / 255.0;
    double want = x <= 0.5 ? x * 0.5 : 0.25 + (x - 0.5) / 0.5 * 0.75;
    EXPECT_NEAR(f.row(0)[2], want * 255, 0.6);
}

TEST(ColorCube, TransparentEntriesMakeKeyedPixelsVanish) {
    // Alpha 0 wherever green dominates, stored premultiplied.
    ColorCube key = tableOf(48, [](float r, float g, float b) {
        float a = g > 0.5f && r < 0.5f && b < 0.5f ? 0.0f : 1.0f;
        return std::array<float, 4>{r * a, g * a, b * a, a};
    });
    EXPECT_EQ(key.byteSize(), 1769472u);
    Frame f = bgra(2, 1, {{0, 255, 0, 255}, {64, 64, 64, 255}});
    Frame out;
    applyCube(f, out, key);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.row(0)[c], 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.row(0)[4 + c], 64, 1);
    EXPECT_EQ(out.row(0)[7], 255);
}

TEST(ColorCube, FloatFramesClampTheLookupAndKeepAlpha) {
    ColorCube inv = tableOf(32, [](float r, float g, float b) { return std::array<float, 4>{1 - r, 1 - g, 1 - b, 1}; });
    Frame f = Frame::make(2, 1, PixelFormat::rgbaF32);
    float px[8] = {0.25f, 2.0f, -1.0f, 1.0f, 0.1f, 0.2f, 0.3f, 0.5f};  // second: premultiplied at alpha 0.5
    std::memcpy(f.row(0), px, sizeof px);
    Frame out;
    applyCube(f, out, inv);
    const float* o = out.rowAs<float>(0);
    EXPECT_NEAR(o[0], 0.75, 1e-5);
    EXPECT_NEAR(o[1], 0, 1e-5);
    EXPECT_NEAR(o[2], 1, 1e-5);
    EXPECT_NEAR(o[3], 1, 1e-6);
    EXPECT_NEAR(o[4], (1 - 0.2) * 0.5, 1e-5);
    EXPECT_NEAR(o[6], (1 - 0.6) * 0.5, 1e-5);
    EXPECT_NEAR(o[7], 0.5, 1e-6);
}

TEST(ColorCube, HalfFloatFramesGradeLikeFloatFrames) {
    ColorCube inv = tableOf(32, [](float r, float g, float b) { return std::array<float, 4>{1 - r, 1 - g, 1 - b, 1}; });
    Frame f = Frame::make(3, 1, PixelFormat::rgba16f);
    const float px[12] = {0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0, 0, 0, 0};  // opaque, half, clear
    for (int i = 0; i < 12; ++i) f.rowAs<std::uint16_t>(0)[i] = floatToHalf(px[i]);
    Frame out;
    applyCube(f, out, inv);
    ASSERT_EQ(out.format(), PixelFormat::rgba16f);
    const float want[12] = {0.75f, 0.5f, 0.25f, 1, (1 - 0.2f) * 0.5f, (1 - 0.4f) * 0.5f, (1 - 0.6f) * 0.5f, 0.5f, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(halfToFloat(out.rowAs<std::uint16_t>(0)[i]), want[i], 2e-3) << i;
}

TEST(ColorCube, RunsOfOneColourGradeLikeSinglePixels) {
    // Repeats, returns to an earlier colour, and runs broken by clear and
    // half-covered pixels: each pixel is graded as if it stood alone.
    ColorCube warm = tableOf(5, [](float r, float g, float b) {
        return std::array<float, 4>{std::sqrt(r), g * g, 0.5f * b + 0.25f, 1};
    });
    const std::array<std::uint8_t, 4> a{10, 200, 90, 255}, b{11, 200, 90, 255}, clear{0, 0, 0, 0},
        half{5, 100, 45, 128}, black{0, 0, 0, 255};
    Frame f = bgra(12, 1, {a, a, b, b, a, clear, a, half, a, a, black, black});
    Frame out;
    applyCube(f, out, warm);
    EXPECT_TRUE(gradedAsAlone(f, out, warm));

    // Long runs, taken several pixels at a time: runs of every length from 1
    // to 11, starting anywhere in a row, ending at the row's end or on
    // another colour, a clear or a half-covered pixel.
    const std::array<std::uint8_t, 4> palette[] = {a, b, clear, a, half, black, b};
    for (int width : {1, 3, 4, 5, 8, 9, 13, 40}) {
        Frame rows = Frame::make(width, 11, PixelFormat::bgra8);
        for (int y = 0; y < 11; ++y) {
            int colour = y % 7, left = 1 + y;
            for (int x = 0; x < width; ++x) {
                std::memcpy(rows.row(y) + 4 * x, palette[colour].data(), 4);
                if (--left == 0) colour = (colour + 1) % 7, left = 1 + (y + x) % 11;
            }
        }
        Frame graded;
        applyCube(rows, graded, warm);
        EXPECT_TRUE(gradedAsAlone(rows, graded, warm));
    }
}

TEST(ColorCube, NeighboursGradedTogetherGradeLikeSinglePixels) {
    // Rows where most neighbours differ, as in gradients and noise: pairs of
    // misses, odd ends of rows, and pairs broken by repeats and by clear or
    // half-covered pixels. Each pixel comes out exactly as alone.
    ColorCube look = tableOf(17, [](float r, float g, float b) {
        return std::array<float, 4>{std::sqrt(g), r * b, 1 - 0.5f * r, 1};
    });
    for (int width : {1, 2, 3, 7, 64, 301}) {
        Frame f = Frame::make(width, 3, PixelFormat::bgra8);
        std::uint32_t seed = 12345u + static_cast<std::uint32_t>(width);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                std::uint8_t* p = f.row(y) + 4 * x;
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(seed >> (8 * c + 8));
                const int kind = static_cast<int>(seed % 11);
                p[3] = kind == 0 ? 0 : kind == 1 ? static_cast<std::uint8_t>(1 + seed % 254) : 255;
                if (kind == 1) p[0] = std::min(p[0], p[3]), p[1] = std::min(p[1], p[3]), p[2] = std::min(p[2], p[3]);
                if (kind == 2 && x > 0) std::memcpy(p, p - 4, 4);  // a repeat
                if (kind == 3 && x > 1) std::memcpy(p, p - 8, 4);  // back to the colour before last
            }
        Frame out;
        applyCube(f, out, look);
        EXPECT_TRUE(gradedAsAlone(f, out, look));
    }
}

TEST(ColorCube, OpaqueStretchesGradeLikeSinglePixels) {
    // Opaque pixels of every colour side by side, as in footage, are looked
    // up several at a time; each comes out exactly as alone, at every offset
    // in a row and with rows ending anywhere, through tables whose entries
    // leave 0…1 (clipped on the way out) and carry alpha, at several sizes.
    const ColorCube tables[] = {
        tableOf(2, [](float r, float g, float b) { return std::array<float, 4>{1.4f * r - 0.2f, g, 1 - b, 1}; }),
        tableOf(17, [](float r, float g, float b) {
            return std::array<float, 4>{std::sqrt(g) * 1.3f - 0.1f, r * b, 1 - 0.5f * r, 0.5f + 0.5f * g};
        }),
        tableOf(32, [](float r, float g, float b) {
            return std::array<float, 4>{r * r + 0.3f * b, 0.9f * g + 0.1f * r, b * 0.7f + 0.05f, 1};
        }),
    };
    for (const ColorCube& cube : tables)
        for (int width : {8, 9, 15, 16, 17, 64, 301}) {
            Frame f = Frame::make(width, 4, PixelFormat::bgra8);
            std::uint32_t seed = 777u + static_cast<std::uint32_t>(width * cube.size);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    std::uint8_t* p = f.row(y) + 4 * x;
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(seed >> (8 * c + 8));
                    p[3] = 255;
                    // Now and then a repeat, so that stretches start at every offset.
                    if (seed % 13 == 0 && x > 0) std::memcpy(p, p - 4, 4);
                }
            // The extremes of every channel.
            std::memcpy(f.row(0), std::array<std::uint8_t, 4>{0, 0, 0, 255}.data(), 4);
            std::memcpy(f.row(1), std::array<std::uint8_t, 4>{255, 255, 255, 255}.data(), 4);
            Frame out;
            applyCube(f, out, cube);
            EXPECT_TRUE(gradedAsAlone(f, out, cube)) << "table of " << cube.size;
        }
}
