#pragma once

// Where a picture's subject sits, for framing it when the frame's shape
// changes: the largest face when there is one, else the largest thing that
// stands out from the picture's background. Looked for in a few frames of a
// video, or in a photo; blocking, so it runs off the main thread.

#include <optional>
#include <utility>

#include <QImage>
#include <QString>

#include "model/media_asset.h"

namespace qf {

namespace vision {
class FaceDetector;
}

namespace analysis {

// A spot in a picture: fractions of its width and height from its top-left
// corner, the picture upright.
using PictureSpot = std::pair<double, double>;

// The subject of one picture; none when nothing stands out, or when what
// stands out is a speck or most of the picture (then there is nothing to
// frame toward).
std::optional<PictureSpot> subjectIn(const QImage& image, vision::FaceDetector& faces);

// The subject of a video at a quarter, half and three quarters of its
// `duration`, or of a photo: the middle of the spots found, when at least
// half its pictures had one; none otherwise, or when it cannot be read.
std::optional<PictureSpot> subjectOf(const QString& path, MediaKind kind, double duration);

}  // namespace analysis
}  // namespace qf
