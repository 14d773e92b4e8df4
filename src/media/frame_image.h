#pragma once

// The one way a frame becomes an image Qt can draw: the image lies over the
// frame's own pixels and keeps the frame alive, so nothing is copied for
// the formats Qt draws as they are. Whoever keeps an image beyond the
// frame's use (a picture held while the frame's memory goes back to a
// queue) takes a copy of it.

#include <QImage>

#include "platform/av/video_frame.h"

namespace qf {

// How a frame's alpha is held: composed pictures and the player's frames
// premultiplied, decoded stills straight.
enum class FrameAlpha { premultiplied, straight };
// Whether the image is always 8-bit BGRA (deeper frames converted first) or
// in the frame's own depth (half and full float RGBA stay float, for an HDR
// surface).
enum class FrameDepth { eightBit, asDecoded };

// Null for a missing or empty frame.
QImage frameImage(const av::FramePtr& frame, FrameAlpha alpha = FrameAlpha::premultiplied,
                  FrameDepth depth = FrameDepth::eightBit);

}  // namespace qf
