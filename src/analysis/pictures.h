#pragma once

// Pictures the analysis services measure and draw: decoded frames as images,
// and photo thumbnails.

#include <QImage>
#include <QString>

#include "platform/av/video_frame.h"
#include "platform/vision/image_view.h"

namespace qf::analysis {

// A decoded frame as an RGB32 image with its own pixels (null for none).
QImage pictureOf(const av::FramePtr& frame);
// A photo's first image, upright, always made from the full image (never an
// embedded thumbnail), its longest side at most `maxSide` (never enlarged);
// null when the file cannot be read as a picture.
QImage thumbnail(const QString& path, int maxSide);
// The image as RGB32 or ARGB32 (the same image when it already is).
QImage asRgb32(const QImage& image);
// What the vision stand-ins look at, over an RGB32/ARGB32 image's pixels.
vision::ImageView viewOf(const QImage& rgb32);

}  // namespace qf::analysis
