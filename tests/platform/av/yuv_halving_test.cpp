#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/av/yuv_halving.h"

using namespace qf::av;

namespace {

// 4:2:0 planes with bytes past each row's end that must not be read into
// the result; luma and chroma from noise, or saturated blocks that push
// the conversion to both ends of the range.
struct Planes {
    int width, height;
    std::vector<std::uint8_t> bytes[3];
    int strides[3];
    const std::uint8_t* data[3];
};

Planes makePlanes(int width, int height, bool blocks) {
    Planes p{width, height, {}, {}, {}};
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    for (int i = 0; i < 3; ++i) {
        const int w = i ? width / 2 : width, h = i ? height / 2 : height;
        p.strides[i] = w + 24;
        p.bytes[i].resize(static_cast<std::size_t>(p.strides[i]) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < p.strides[i]; ++x) {
                std::uint8_t v = static_cast<std::uint8_t>(random());
                if (blocks && x < w) v = ((x / 3 + y / 2 + i) % 2) ? (i ? 240 : 235) : (i ? 16 : 0);
                p.bytes[i][static_cast<std::size_t>(y) * p.strides[i] + x] = v;
            }
        p.data[i] = p.bytes[i].data();
    }
    return p;
}

// The conversion in floating point from the exact mean of the four luma samples.
void expected(const Planes& p, const YuvMatrix& m, int x, int y, double out[3]) {
    const auto at = [&](int plane, int px, int py) {
        return double(p.bytes[plane][static_cast<std::size_t>(py) * p.strides[plane] + px]);
    };
    const double luma = (at(0, 2 * x, 2 * y) + at(0, 2 * x + 1, 2 * y) + at(0, 2 * x, 2 * y + 1) +
                         at(0, 2 * x + 1, 2 * y + 1)) / 4;
    const double ys = m.fullRange ? 1 : 255.0 / 219, cs = m.fullRange ? 1 : 255.0 / 224;
    const double Y = (luma - (m.fullRange ? 0 : 16)) * ys;
    const double U = (at(1, x, y) - 128) * cs, V = (at(2, x, y) - 128) * cs;
    const double kg = 1 - m.kr - m.kb;
    out[2] = Y + 2 * (1 - m.kr) * V;
    out[1] = Y - 2 * m.kb * (1 - m.kb) / kg * U - 2 * m.kr * (1 - m.kr) / kg * V;
    out[0] = Y + 2 * (1 - m.kb) * U;
}

}  // namespace

// Each output pixel is the conversion of its four luma samples' mean and
// its chroma sample, within the rounding of the mean and of the result, for the matrices
// and ranges pictures come in, at widths that end in a part block, written
// only inside the output's rows; a picture done in bands is the one done whole.
TEST(YuvHalving, EachPixelIsItsFourLumaSamplesAndItsChromaSampleConverted) {
    if (!yuv420HalvingTakes(128, 8)) GTEST_SKIP() << "the processor has no AVX2";
    struct Case {
        const char* what;
        int width, height;
        YuvMatrix matrix;
        bool blocks;
    } cases[] = {
        {"BT.709 video range", 128, 16, {0.2126, 0.0722, false}, false},
        {"BT.709, a part block at the row's end", 200, 10, {0.2126, 0.0722, false}, false},
        {"BT.601 full range", 136, 8, {0.299, 0.114, true}, false},
        {"BT.2020 video range, saturated blocks", 160, 12, {0.2627, 0.0593, false}, true},
        {"BT.709 full range, saturated blocks", 96, 6, {0.2126, 0.0722, true}, true},
    };
    constexpr std::uint8_t kMarker = 0xA5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(yuv420HalvingTakes(c.width, c.height));
        const Planes p = makePlanes(c.width, c.height, c.blocks);
        const int w = c.width / 2, h = c.height / 2;
        const std::ptrdiff_t stride = 4 * w + 16;
        std::vector<std::uint8_t> whole(static_cast<std::size_t>(stride) * h, kMarker);
        halveYuv420ToBgra(p.data, p.strides, c.width, c.height, c.matrix, whole.data(), stride, 0, h);
        double worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double want[3];
                expected(p, c.matrix, x, y, want);
                const std::uint8_t* got = whole.data() + y * stride + 4 * x;
                for (int k = 0; k < 3; ++k) {
                    const double clamped = std::clamp(want[k], 0.0, 255.0);
                    worst = std::max(worst, std::fabs(got[k] - clamped));
                }
                ASSERT_EQ(got[3], 255) << x << "," << y;
            }
            for (std::ptrdiff_t b = 4 * w; b < stride; ++b) ASSERT_EQ(whole[y * stride + b], kMarker) << y;
        }
        // The mean rounded to a level (half a level, times the luma's
        // stretch in video range) and the result rounded to a level.
        EXPECT_LE(worst, 0.5 * 255 / 219 + 0.5 + 0.05);

        std::vector<std::uint8_t> banded(whole.size(), kMarker);
        for (int from = 0; from < h; from += 3)
            halveYuv420ToBgra(p.data, p.strides, c.width, c.height, c.matrix, banded.data(), stride, from,
                              std::min(from + 3, h));
        EXPECT_EQ(banded, whole);
    }
}

// The luma halved alone: each sample the rounded mean of its four, at a
// width that ends in a part block, nothing written past the row.
TEST(YuvHalving, HalvedLumaIsTheRoundedMeanOfEachFourSamples) {
    if (!yuv420HalvingTakes(128, 8)) GTEST_SKIP() << "the processor has no AVX2";
    for (const int width : {128, 200}) {
        SCOPED_TRACE(width);
        const Planes p = makePlanes(width, 10, false);
        const int w = width / 2, h = 5, stride = w + 8;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * h, 0xA5);
        halveLuma(p.data[0], p.strides[0], width, 10, out.data(), stride, 0, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto at = [&](int px, int py) { return int(p.bytes[0][static_cast<std::size_t>(py) * p.strides[0] + px]); };
                const int mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                ASSERT_EQ(out[y * stride + x], mean) << x << "," << y;
            }
            for (int x = w; x < stride; ++x) ASSERT_EQ(out[y * stride + x], 0xA5) << y;
        }
    }
}
