#include "analysis/frame_subject.h"

#include <algorithm>
#include <vector>

#include "analysis/pictures.h"
#include "source/gate/blocking_work.h"
#include "platform/vision/face_detector.h"
#include "platform/vision/foreground_instances.h"
#include "source/gate/video_frame_sampler.h"

namespace qf::analysis {

namespace {

// The pictures are looked at this small.
constexpr int kSide = 320;
constexpr double kStallTimeout = 10;
// Faces smaller than this share of the picture are passers-by.
constexpr double kLeastFace = 0.004;
// What stands out frames a subject between these shares of the picture.
constexpr double kLeastThing = 0.005;
constexpr double kMostThing = 0.5;

double middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::optional<PictureSpot> subjectIn(const QImage& image, vision::FaceDetector& faces) {
    if (image.isNull()) return std::nullopt;
    const QImage rgb = asRgb32(image);
    const vision::ImageView view = viewOf(rgb);
    std::optional<vision::FaceDetector::Box> face;
    for (const auto& box : faces.detect(view))
        if (box.width * box.height > kLeastFace && (!face || box.width * box.height > face->width * face->height))
            face = box;
    if (face) return PictureSpot{face->x + face->width / 2, face->y + face->height / 2};

    const auto mask = vision::foregroundInstances(view);
    if (!mask || mask->count == 0) return std::nullopt;
    std::vector<long> area(std::size_t(mask->count) + 1, 0);
    std::vector<double> sumX(area.size(), 0), sumY(area.size(), 0);
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            if (const int label = mask->at(x, y)) {
                ++area[std::size_t(label)];
                sumX[std::size_t(label)] += x + 0.5;
                sumY[std::size_t(label)] += y + 0.5;
            }
    const auto largest = std::size_t(std::max_element(area.begin() + 1, area.end()) - area.begin());
    const double share = double(area[largest]) / (double(mask->width) * mask->height);
    if (share < kLeastThing || share > kMostThing) return std::nullopt;
    return PictureSpot{sumX[largest] / double(area[largest]) / mask->width,
                       sumY[largest] / double(area[largest]) / mask->height};
}

std::optional<PictureSpot> subjectOf(const QString& path, MediaKind kind, double duration) {
    std::vector<QImage> pictures;
    if (kind == MediaKind::image) {
        pictures.push_back(thumbnail(path, kSide));
    } else if (kind == MediaKind::video && duration > 0) {
        for (const auto& s : VideoFrameSampler::read(path, {duration / 4, duration / 2, duration * 3 / 4}, kSide,
                                                     kSide, kStallTimeout, 1))
            pictures.push_back(pictureOf(s.image));
    }
    if (pictures.empty()) return std::nullopt;
    const std::size_t looked = pictures.size();
    auto found = BlockingWork::run<std::vector<PictureSpot>>([pictures = std::move(pictures)] {
        vision::FaceDetector faces;
        std::vector<PictureSpot> spots;
        for (const QImage& p : pictures)
            if (const auto spot = subjectIn(p, faces)) spots.push_back(*spot);
        return spots;
    }).get();
    if (found.empty() || found.size() * 2 < looked) return std::nullopt;
    std::vector<double> xs, ys;
    for (const auto& [x, y] : found) {
        xs.push_back(x);
        ys.push_back(y);
    }
    return PictureSpot{middle(xs), middle(ys)};
}

}  // namespace qf::analysis
