/*
 * Checks half-float conversion and how video frames turn, allocate and share their pixels. Small
 * frames get known bytes, and results are compared through row pointers, so both content and
 * memory identity are tested. The pool and sharing tests depend on when each owner is released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/av/video_frame.h"

using namespace qf::av;

TEST(HalfFloat, ConvertsExactlyAndRoundsToNearestEven) {
    // The last two inputs lie halfway between neighbouring halves: 1 + 1/2048 goes down to 0x3c00
    // and 1 + 3/2048 up to 0x3c02, the even code each time.
    struct Case {
        float f;
        std::uint16_t h;
    } cases[] = {{0.0f, 0x0000}, {-0.0f, 0x8000}, {1.0f, 0x3c00}, {0.5f, 0x3800}, {-2.0f, 0xc000},
                 {65504.0f, 0x7bff}, {1e6f, 0x7c00}, {5.960464477539063e-8f, 0x0001}, {1e-9f, 0x0000},
                 {1.0f + 1.0f / 2048, 0x3c00}, {1.0f + 3.0f / 2048, 0x3c02}};
    for (const auto& c : cases) EXPECT_EQ(floatToHalf(c.f), c.h) << c.f;
    // Round-trips each non-negative finite half, subnormals included; 0x7c00 is infinity.
    for (std::uint32_t h = 0; h < 0x7c00; ++h) ASSERT_EQ(floatToHalf(halfToFloat(static_cast<std::uint16_t>(h))), h);
    EXPECT_TRUE(std::isinf(halfToFloat(0x7c00)));
}

TEST(VideoFrame, OrientationTurnsThePictureUpright) {
    // 3 × 2 picture with a marked top-left pixel.
    auto f = VideoFrame::allocate(3, 2, PixelFormat::bgra8);
    for (int y = 0; y < 2; ++y) std::memset(f->row(y), 0, 12);
    f->row(0)[0] = 255;
    struct Case {
        // Orientation 6 is a clockwise quarter turn: 3 × 2 becomes 2 × 3 and the mark moves to the
        // top right, (1, 0).
        int orientation, w, h, x, y;
    } cases[] = {{1, 3, 2, 0, 0}, {3, 3, 2, 2, 1}, {6, 2, 3, 1, 0}, {8, 2, 3, 0, 2}};
    for (const auto& c : cases) {
        FramePtr o = oriented(f, c.orientation);
        ASSERT_EQ(o->width(), c.w);
        ASSERT_EQ(o->height(), c.h);
        for (int y = 0; y < o->height(); ++y)
            for (int x = 0; x < o->width(); ++x)
                EXPECT_EQ(o->row(y)[4 * x], (x == c.x && y == c.y) ? 255 : 0) << c.orientation << " " << x << "," << y;
    }
    EXPECT_EQ(oriented(f, 1), FramePtr(f));
}

TEST(VideoFrame, TakesItsMemoryFromThePicturePool) {
    std::uint8_t* first;
    {
        // The inner scope releases this frame before the next allocation, which can then reuse its
        // memory.
        auto a = VideoFrame::allocate(8, 4, PixelFormat::rgba16f);
        first = a->row(0);
        EXPECT_EQ(a->stride() % 64, 0u);
        EXPECT_GE(a->stride(), 64u);
    }
    auto b = VideoFrame::allocate(8, 4, PixelFormat::rgba16f);
    EXPECT_EQ(b->row(0), first);
    // b is still alive, so its memory must not be handed out again.
    auto c = VideoFrame::allocate(8, 4, PixelFormat::rgba16f);
    EXPECT_NE(c->row(0), first);
}

TEST(VideoFrame, SharesItsPixelsWithThePicturePipelineBothWays) {
    auto decoded = VideoFrame::allocate(4, 2, PixelFormat::bgra8);
    decoded->pts = 1.5;
    const qf::image::Frame picture = decoded->picture();
    EXPECT_EQ(picture.row(0), decoded->row(0));
    EXPECT_EQ(picture.format(), qf::image::PixelFormat::bgra8);

    VideoFrame back(picture);
    EXPECT_EQ(back.row(1), decoded->row(1));
    EXPECT_EQ(back.stride(), decoded->stride());
    decoded.reset();
    std::memset(back.row(0), 7, 16);  // still owns the memory after the first frame went
    EXPECT_EQ(picture.row(0)[15], 7);
}
