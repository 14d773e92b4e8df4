#pragma once

// The picture the captions scenario writes: one caption block drawn as the
// timeline would show it at one moment, full HD, over a plain grey-blue.

#include <QImage>

#include "render/composition/caption_layout.h"

namespace qf::scenarios {

constexpr int kCaptionPictureWidth = 1920;
constexpr int kCaptionPictureHeight = 1080;

// The moment shown: the middle of the block's second word, else of the block.
double captionSampleTime(const CaptionBlock& block);

// The block laid out alone in `style`, the layer showing at its sample time
// drawn over (0.45, 0.5, 0.55); the plain background when no layer shows then
// or it draws nothing.
QImage captionPicture(const CaptionBlock& block, const CaptionStyle& style);

}  // namespace qf::scenarios
