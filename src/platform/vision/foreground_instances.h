#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vision/image_view.h"

namespace qf::vision {

// The foreground instances of one picture: one byte per pixel, row by row
// from the top row, 0 for the background and 1…255 numbering the instances.
struct InstanceMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> labels;
    int count = 0;  // the instances are numbered 1…count

    std::uint8_t at(int x, int y) const { return labels[static_cast<std::size_t>(y) * width + x]; }
};

// Splits a picture into its foreground instances: the pixels that stand out
// from the picture's background (the colour that rules along its borders),
// cleaned of specks and split into connected regions, the largest 255 kept.
// None when nothing stands out, as a request that found nothing.
std::optional<InstanceMask> foregroundInstances(const ImageView& image);

// The coverage of the given instances at a size: one value per pixel, row by
// row, 1 on the instances and 0 elsewhere, the mask stretched over the size
// by nearest pixel. Empty when the mask or the size is empty.
std::vector<float> instancesCoverage(const InstanceMask& mask, const std::vector<int>& labels, int width, int height);

}  // namespace qf::vision
