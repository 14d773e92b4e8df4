#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/image/frame.h"

namespace qf::av {

// Frames use the picture layer's pixel formats (bgra8 for 8-bit sources,
// rgba16f where the 10-bit path keeps its precision) and its buffer pool.
using image::PixelFormat;
using image::bytesPerPixel;
using image::floatToHalf;
using image::halfToFloat;

// One decoded picture: a picture-layer frame (its pixels, shared, never
// copied on the way to the picture pipeline) with the times it was decoded
// at and the colour tags that say what its values mean. Frames are shared
// read-only once made (std::shared_ptr<const VideoFrame>); their memory goes
// back to the picture layer's pool when the last reference goes.
struct VideoFrame : image::Frame {
    double pts = 0;   // presentation time in seconds, on the file's clock (MediaFile::origin)
    StreamTime time;  // the same exactly, in the stream's units (when read from one)
    ColorTags color;  // what the values mean

    VideoFrame() = default;
    explicit VideoFrame(image::Frame picture) : image::Frame(std::move(picture)) {}

    // The pixels as a picture-layer frame (the same storage).
    const image::Frame& picture() const { return *this; }

    // A frame with its own fresh memory (rows 64-byte aligned) from the
    // picture layer's pool.
    static std::shared_ptr<VideoFrame> allocate(int width, int height, PixelFormat format);
};

using FramePtr = std::shared_ptr<const VideoFrame>;

// The one rule for which frame is on screen when: a frame shows from its
// presentation time until the next frame's, the last one until the stream
// ends. These compare a frame's start with a time exactly (compareTime).
bool startsAtOrBefore(const VideoFrame& frame, double seconds);
bool startsBefore(const VideoFrame& frame, double seconds);

// The frame turned upright for an image orientation (1 up, 3 down, 6 right,
// 8 left; other values count as up). Returns the same frame for 1.
FramePtr oriented(const FramePtr& frame, int orientation);

// Whether pictures of a pixel format, named as the probe names it
// (TrackInfo::pixelFormat), carry alpha, as FFmpeg's own description of the
// format says: planar and packed formats with an alpha plane or component,
// and palettes, whose colours may be clear. False for a name it does not know.
bool pixelFormatHasAlpha(const std::string& name);

// The frame as bgra8 (same frame when it already is).
FramePtr toBGRA8(const FramePtr& frame);

// Component value c (0 = red, 1 = green, 2 = blue, 3 = alpha) of pixel
// (x, y) as 0…1, whatever the format; for tests and small tools.
float componentAt(const VideoFrame& frame, int x, int y, int c);

}  // namespace qf::av
