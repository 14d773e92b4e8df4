#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/av/yuv_conversion.h"

using namespace qf::av;

namespace {

enum class Pattern { noise, gradients, blocks };

// A BGRA picture whose rows are `stride` bytes apart (the bytes past the
// width are noise too, and must not be read into the result).
struct Source {
    int width, height;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t> bytes;
};

Source makeSource(int width, int height, Pattern pattern, int extraBytes) {
    Source s{width, height, static_cast<std::ptrdiff_t>(width) * 4 + extraBytes, {}};
    s.bytes.resize(static_cast<std::size_t>(s.stride) * height);
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    for (auto& b : s.bytes) b = static_cast<std::uint8_t>(random());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s.bytes.data() + y * s.stride + 4 * x;
            switch (pattern) {
            case Pattern::noise:
                break;  // alpha stays random as well: it is ignored
            case Pattern::gradients:
                p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
                p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
                p[2] = static_cast<std::uint8_t>((x + y) & 255);
                p[3] = 255;
                break;
            case Pattern::blocks: {
                // Hard edges between saturated colours: the filter's
                // negative taps overshoot here, to both ends of the range.
                const bool on = ((x / 3) + (y / 5)) % 2 == 0;
                p[0] = on ? 255 : 0;
                p[1] = on ? 0 : 255;
                p[2] = (x / 7) % 2 ? 255 : 0;
                p[3] = 255;
                break;
            }
            }
        }
    }
    return s;
}

// Planes with room past each row's end, filled with a marker that must
// survive.
struct Planes {
    static constexpr std::uint8_t kMarker = 0xA5;
    int width, height;
    int strides[3];
    std::vector<std::uint8_t> bytes[3];
    std::uint8_t* data[3];

    Planes(int w, int h, int extra) : width(w), height(h) {
        for (int p = 0; p < 3; ++p) {
            strides[p] = (p ? w / 2 : w) + extra;
            bytes[p].assign(static_cast<std::size_t>(strides[p]) * (p ? h / 2 : h), kMarker);
            data[p] = bytes[p].data();
        }
    }
    int planeWidth(int p) const { return p ? width / 2 : width; }
    int planeHeight(int p) const { return p ? height / 2 : height; }
};

const char* nameOf(Pattern p) {
    switch (p) {
    case Pattern::noise: return "noise";
    case Pattern::gradients: return "gradients";
    case Pattern::blocks: return "blocks";
    }
    return "";
}

}  // namespace

TEST(YuvConversion, TakesEvenSizesFromTwelveUp) {
    if (!bgraToYuv420Takes(1920, 1080)) GTEST_SKIP() << "this processor has no AVX2";
    struct Case {
        int width, height;
        bool takes;
    } cases[] = {
        {12, 12, true}, {1920, 1080, true}, {3840, 2160, true}, {14, 12, true},
        {10, 12, false}, {12, 10, false}, {13, 12, false}, {12, 13, false}, {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bgraToYuv420Takes(c.width, c.height), c.takes) << c.width << "x" << c.height;
}

// The fast conversion gives swscale's bytes: across sizes whose rows end
// inside a block of sixteen or on one, the smallest taken size (where the
// filters reach both edges from the middle), padded rows on both sides,
// and pictures that drive the filters to their limits.
TEST(YuvConversion, GivesTheBytesSwscaleGives) {
    if (!bgraToYuv420Takes(1920, 1080)) GTEST_SKIP() << "this processor has no AVX2";
    struct Size {
        int width, height, sourceExtra, planeExtra;
    } sizes[] = {
        {1920, 1080, 0, 0}, {12, 12, 0, 0}, {14, 26, 8, 3}, {30, 16, 4, 0},
        {250, 130, 0, 5}, {1366, 768, 64, 0}, {3840, 2160, 0, 0},
    };
    for (const Size& size : sizes) {
        for (const Pattern pattern : {Pattern::noise, Pattern::gradients, Pattern::blocks}) {
            const std::string what =
                std::to_string(size.width) + "x" + std::to_string(size.height) + " " + nameOf(pattern);
            const Source source = makeSource(size.width, size.height, pattern, size.sourceExtra);
            Planes fast(size.width, size.height, size.planeExtra), slow(size.width, size.height, size.planeExtra);
            convertBgraToYuv420(source.bytes.data(), source.stride, size.width, size.height, fast.data, fast.strides);
            convertBgraToYuv420Swscale(source.bytes.data(), source.stride, size.width, size.height, slow.data,
                                       slow.strides);
            for (int p = 0; p < 3; ++p) {
                int differing = 0, firstX = -1, firstY = -1;
                bool markerKept = true;
                for (int y = 0; y < fast.planeHeight(p); ++y) {
                    const std::uint8_t* a = fast.data[p] + y * fast.strides[p];
                    const std::uint8_t* b = slow.data[p] + y * slow.strides[p];
                    for (int x = 0; x < fast.planeWidth(p); ++x) {
                        if (a[x] == b[x]) continue;
                        if (differing++ == 0) firstX = x, firstY = y;
                    }
                    for (int x = fast.planeWidth(p); x < fast.strides[p]; ++x)
                        markerKept = markerKept && a[x] == Planes::kMarker;
                }
                EXPECT_EQ(differing, 0) << what << " plane " << p << ": first at " << firstX << "," << firstY;
                EXPECT_TRUE(markerKept) << what << " plane " << p << " was written past its rows' ends";
            }
        }
    }
}

// A second picture of another size on the same thread reuses the scratch
// rows: nothing of the first may leak into it.
TEST(YuvConversion, LaterPicturesOfOtherSizesKeepNothingOfEarlierOnes) {
    if (!bgraToYuv420Takes(1920, 1080)) GTEST_SKIP() << "this processor has no AVX2";
    const Source big = makeSource(640, 360, Pattern::noise, 0);
    const Source small = makeSource(64, 24, Pattern::gradients, 0);
    Planes scratchFill(640, 360, 0), fast(64, 24, 0), slow(64, 24, 0);
    convertBgraToYuv420(big.bytes.data(), big.stride, 640, 360, scratchFill.data, scratchFill.strides);
    convertBgraToYuv420(small.bytes.data(), small.stride, 64, 24, fast.data, fast.strides);
    convertBgraToYuv420Swscale(small.bytes.data(), small.stride, 64, 24, slow.data, slow.strides);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(fast.bytes[p], slow.bytes[p]) << "plane " << p;
}
