/*
 * Chooses the Qt pixel format that fits a frame's layout and alpha, then lays a QImage over the
 * rows of that frame, or of the frame av::toBGRA8 gives for the 8-bit route.
 */
#include "media/frame_image.h"

namespace qf {

QImage frameImage(const av::FramePtr& frame, FrameAlpha alpha, FrameDepth depth) {
    if (!frame || frame->empty()) return {};
    const bool straight = alpha == FrameAlpha::straight;
    av::FramePtr shown = frame;
    QImage::Format format = straight ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    // With eightBit the switch goes to bgra8 whatever the frame holds, so float and gray frames
    // are converted too; gray8 stays gray only with asDecoded.
    switch (depth == FrameDepth::asDecoded ? frame->format() : av::PixelFormat::bgra8) {
        case av::PixelFormat::rgba16f:
            format = straight ? QImage::Format_RGBA16FPx4 : QImage::Format_RGBA16FPx4_Premultiplied;
            break;
        case av::PixelFormat::rgbaF32:
            format = straight ? QImage::Format_RGBA32FPx4 : QImage::Format_RGBA32FPx4_Premultiplied;
            break;
        case av::PixelFormat::gray8: format = QImage::Format_Grayscale8; break;
        case av::PixelFormat::bgra8:
            shown = av::toBGRA8(frame);
            break;
    }
    if (!shown || shown->empty()) return {};
    // The QImage runs its cleanup function when its last copy goes, so this heap-held pointer
    // keeps the pixels valid until then.
    auto* keep = new av::FramePtr(shown);
    return QImage(
        shown->row(0), shown->width(), shown->height(), static_cast<qsizetype>(shown->stride()), format,
        [](void* held) { delete static_cast<av::FramePtr*>(held); }, keep);
}

}  // namespace qf
