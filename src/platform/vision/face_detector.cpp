/*
 * Runs OpenCV's frontal-face cascade over a contrast-evened grey copy of the picture and returns
 * the hits as fractions of its size. The constructor loads the cascade once into the hidden Impl,
 * and detect() uses it on each call. OpenCV's exceptions stop here: they become an unloaded
 * detector or an empty list.
 */
#include "platform/vision/face_detector.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace qf::vision {

struct FaceDetector::Impl {
    cv::CascadeClassifier cascade;
    bool loaded = false;
};

FaceDetector::FaceDetector() : impl_(std::make_unique<Impl>()) {
    try {
        impl_->loaded = impl_->cascade.load(QF_HAAR_FOLDER "/haarcascade_frontalface_default.xml");
    } catch (const cv::Exception&) {
        impl_->loaded = false;
    }
}

FaceDetector::~FaceDetector() = default;

bool FaceDetector::loaded() const { return impl_->loaded; }

std::vector<FaceDetector::Box> FaceDetector::detect(const ImageView& image) {
    std::vector<Box> boxes;
    if (!impl_->loaded || image.empty()) return boxes;
    try {
        cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.bgra), image.stride);
        cv::Mat grey;
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(grey, grey);
        std::vector<cv::Rect> found;
        // The smallest face sought is a twentieth of the shorter side, but at least 12 pixels:
        // 1920×1080 gives 54, 200×100 gives 12.
        const int smallest = std::max(12, std::min(image.width, image.height) / 20);
        impl_->cascade.detectMultiScale(grey, found, 1.1, 4, 0, cv::Size(smallest, smallest));
        for (const auto& r : found)
            boxes.push_back({double(r.x) / image.width, double(r.y) / image.height, double(r.width) / image.width,
                             double(r.height) / image.height});
    } catch (const cv::Exception&) {
        boxes.clear();  // a failed request finds nothing
    }
    return boxes;
}

}  // namespace qf::vision
