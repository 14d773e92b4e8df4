/*
 * Checks that frameImage can show a decoded frame as a QImage over the frame's own pixels, which
 * the image then keeps alive, and that the pixel format and the alpha and depth arguments decide
 * the image's format.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "media/frame_image.h"

namespace qf {
namespace {

av::FramePtr bgraFrame(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    auto f = av::VideoFrame::allocate(3, 2, av::PixelFormat::bgra8);
    for (int y = 0; y < f->height(); ++y)
        for (int x = 0; x < f->width(); ++x) {
            std::uint8_t* p = f->row(y) + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        }
    return f;
}

TEST(FrameImage, AnEightBitFrameIsShownOverItsOwnPixelsAndLivesAsLongAsTheImage) {
    auto frame = bgraFrame(10, 20, 30, 255);
    const std::uint8_t* pixels = frame->row(0);
    // A weak_ptr watches the frame without owning it, so it shows whether the image alone holds
    // on.
    std::weak_ptr<const av::VideoFrame> watched = frame;
    QImage image = frameImage(frame);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.constBits(), pixels) << "nothing copied";
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    frame.reset();
    EXPECT_FALSE(watched.expired()) << "the image keeps the frame";
    // The bytes 10, 20, 30 are blue, green, red, hence QColor(30, 20, 10). Reading the last pixel
    // also checks the row stride.
    EXPECT_EQ(image.pixelColor(2, 1), QColor(30, 20, 10));
    image = QImage();
    EXPECT_TRUE(watched.expired()) << "and lets it go with the image";
}

TEST(FrameImage, AlphaAndDepthDecideTheImageFormat) {
    // Half-transparent red, premultiplied (128, 0, 0, 128) or straight (255, 0, 0, 128).
    EXPECT_EQ(frameImage(bgraFrame(0, 0, 128, 128)).pixelColor(0, 0).red(), 255);
    // Both read as full red: the premultiplied 128 is divided by the alpha, 128 * 255 / 128 = 255,
    // while the straight 255 is taken as stored.
    EXPECT_EQ(frameImage(bgraFrame(0, 0, 255, 128), FrameAlpha::straight).pixelColor(0, 0).red(), 255);
    EXPECT_EQ(frameImage(bgraFrame(0, 0, 255, 128), FrameAlpha::straight).format(), QImage::Format_ARGB32);

    auto half = av::VideoFrame::allocate(2, 2, av::PixelFormat::rgba16f);
    for (int y = 0; y < 2; ++y) {
        auto* p = reinterpret_cast<std::uint16_t*>(half->row(y));
        // Two pixels of four halves make a row; channels 1 and 3, green and alpha, are 1.0, which
        // is opaque green.
        for (int c = 0; c < 8; ++c) p[c] = av::floatToHalf(c % 4 == 3 || c % 4 == 1 ? 1.0f : 0.0f);
    }
    const QImage deep = frameImage(half, FrameAlpha::premultiplied, FrameDepth::asDecoded);
    EXPECT_EQ(deep.format(), QImage::Format_RGBA16FPx4_Premultiplied);
    EXPECT_EQ(deep.constBits(), half->row(0));
    // The default depth gives eight bits, so 1.0 in green becomes 255.
    const QImage eight = frameImage(half);
    EXPECT_EQ(eight.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(eight.pixelColor(1, 1).green(), 255);
    EXPECT_TRUE(frameImage(nullptr).isNull());
}

}  // namespace
}  // namespace qf
