#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"

namespace qf::av {

// Pixel layouts a frame can have. bgra8: four bytes per pixel in the order
// blue, green, red, alpha (a little-endian 0xAARRGGBB word, QImage's ARGB32).
// rgba16f: four IEEE half floats per pixel, red first, values 0…1 for the
// nominal range (the 10-bit path keeps its precision this way).
enum class PixelFormat { bgra8, rgba16f };

int bytesPerPixel(PixelFormat f);

// One decoded picture. Frames are shared read-only once made
// (std::shared_ptr<const VideoFrame>); pooled frames return their memory to
// their pool when the last reference goes.
struct VideoFrame {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::bgra8;
    std::size_t stride = 0;  // bytes per row
    double pts = 0;          // presentation time in seconds
    StreamTime time;         // the same, exactly as the stream gives it (when read from one)
    ColorTags color;         // what the values mean
    std::uint8_t* data = nullptr;
    std::shared_ptr<void> storage;  // owns `data`

    std::uint8_t* row(int y) { return data + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* row(int y) const { return data + static_cast<std::size_t>(y) * stride; }

    // A frame with its own fresh memory (rows packed, 64-byte aligned).
    static std::shared_ptr<VideoFrame> allocate(int width, int height, PixelFormat format);
};

using FramePtr = std::shared_ptr<const VideoFrame>;

// The one rule for which frame is on screen when: a frame shows from its
// presentation time until the next frame's, the last one until the stream
// ends. These compare a frame's start with a time exactly (compareTime).
bool startsAtOrBefore(const VideoFrame& frame, double seconds);
bool startsBefore(const VideoFrame& frame, double seconds);

// A pool of equally sized frame buffers. Frames taken from it hold the
// pool's storage alive; when a frame is released its memory goes back to the
// pool (at most `keep` buffers are kept idle).
class FramePool {
public:
    FramePool(int width, int height, PixelFormat format, int keep = 16);
    std::shared_ptr<VideoFrame> take();
    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }

private:
    struct Shared;
    int width_, height_;
    PixelFormat format_;
    std::shared_ptr<Shared> shared_;
};

// Half floats (IEEE 754 binary16), rounding to nearest even.
std::uint16_t floatToHalf(float f);
float halfToFloat(std::uint16_t h);

// The frame turned upright for an image orientation (1 up, 3 down, 6 right,
// 8 left; other values count as up). Returns the same frame for 1.
FramePtr oriented(const FramePtr& frame, int orientation);

// The frame as bgra8 (same frame when it already is).
FramePtr toBGRA8(const FramePtr& frame);

// Component value c (0 = red, 1 = green, 2 = blue, 3 = alpha) of pixel
// (x, y) as 0…1, whatever the format; for tests and small tools.
float componentAt(const VideoFrame& frame, int x, int y, int c);

}  // namespace qf::av
