#pragma once

#include <memory>
#include <vector>

#include "platform/vision/image_view.h"

namespace qf::vision {

// Finds frontal faces with the Haar cascade that ships with OpenCV's data.
// One detector per analysis: it is not safe to share between threads, and
// loading the cascade costs a few milliseconds, so callers keep it for all
// the frames they measure.
class FaceDetector {
public:
    // A face's rectangle in coordinates normalised to 0…1 of the picture,
    // origin at the top left.
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };

    FaceDetector();
    ~FaceDetector();
    FaceDetector(const FaceDetector&) = delete;
    FaceDetector& operator=(const FaceDetector&) = delete;

    // False when the cascade file is missing or unreadable; detect() then
    // finds nothing, as a failed request would.
    bool loaded() const;
    std::vector<Box> detect(const ImageView& image);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf::vision
