/*
 * Turns, converts and samples finished frames without writing to them. Turning and 8-bit
 * conversion each fill a newly allocated frame, carry its pts, exact time and colour tags over,
 * and hand back the caller's own pointer when there is nothing to do. Pixels are four interleaved
 * components: bytes in B, G, R, A order, or half floats in R, G, B, A order.
 */
#include "platform/av/video_frame.h"

#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace qf::av {

bool pixelFormatHasAlpha(const std::string& name) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(av_get_pix_fmt(name.c_str()));
    // An unknown name becomes AV_PIX_FMT_NONE, which has no descriptor, so the null test answers
    // false.
    return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

std::shared_ptr<VideoFrame> VideoFrame::allocate(int width, int height, PixelFormat format) {
    return std::make_shared<VideoFrame>(image::Frame::make(width, height, format));
}

FramePtr oriented(const FramePtr& frame, int orientation) {
    if (!frame || (orientation != 3 && orientation != 6 && orientation != 8)) return frame;
    bool quarter = orientation != 3;
    int w = quarter ? frame->height() : frame->width();
    int h = quarter ? frame->width() : frame->height();
    auto out = VideoFrame::allocate(w, h, frame->format());
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = frame->color;
    const int bpp = bytesPerPixel(frame->format());
    const int sw = frame->width(), sh = frame->height();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = out->row(y);
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            switch (orientation) {
                case 3: sx = sw - 1 - x; sy = sh - 1 - y; break;
                // Each output pixel looks up its source: a 4×2 frame becomes 2×4, and output (0,
                // 0) reads source (0, 1), the bottom left corner.
                case 6: sx = y; sy = sh - 1 - x; break;   // turned a quarter clockwise
                default: sx = sw - 1 - y; sy = x; break;  // 8: a quarter anticlockwise
            }
            std::memcpy(dst + static_cast<std::size_t>(x) * bpp, frame->row(sy) + static_cast<std::size_t>(sx) * bpp, bpp);
        }
    }
    return out;
}

FramePtr toBGRA8(const FramePtr& frame) {
    if (!frame || frame->format() == PixelFormat::bgra8) return frame;
    auto out = VideoFrame::allocate(frame->width(), frame->height(), PixelFormat::bgra8);
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = frame->color;
    const float* halves = image::halfFloats();
    auto to8 = [&](std::uint16_t h) {
        float v = halves[h];
        // The negated test also sends NaN to 0, since casting NaN to an integer is undefined; 0.5
        // becomes 127.5 + 0.5, so 128.
        if (!(v > 0)) return std::uint8_t{0};
        if (v >= 1) return std::uint8_t{255};
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    for (int y = 0; y < frame->height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint16_t*>(frame->row(y));
        std::uint8_t* dst = out->row(y);
        for (int x = 0; x < frame->width(); ++x) {
            // Red and blue trade places here, as the half floats start with red and bgra8 with
            // blue.
            dst[4 * x + 0] = to8(src[4 * x + 2]);
            dst[4 * x + 1] = to8(src[4 * x + 1]);
            dst[4 * x + 2] = to8(src[4 * x + 0]);
            dst[4 * x + 3] = to8(src[4 * x + 3]);
        }
    }
    return out;
}

float componentAt(const VideoFrame& frame, int x, int y, int c) {
    if (frame.format() == PixelFormat::bgra8) {
        static const int order[4] = {2, 1, 0, 3};
        return frame.row(y)[4 * x + order[c]] / 255.0f;
    }
    const auto* p = reinterpret_cast<const std::uint16_t*>(frame.row(y));
    return halfToFloat(p[4 * x + c]);
}

}  // namespace qf::av

namespace qf::av {

// A frame starting exactly at `seconds` counts here but not in startsBefore.
bool startsAtOrBefore(const VideoFrame& frame, double seconds) { return compareTime(frame.time, frame.pts, seconds) <= 0; }
bool startsBefore(const VideoFrame& frame, double seconds) { return compareTime(frame.time, frame.pts, seconds) < 0; }

}  // namespace qf::av
