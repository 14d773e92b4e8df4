/*
 * Scores a fixed set of scene tags from simple colour and edge measures, with no trained scene
 * model. classify() shrinks the picture to 96×96, measures HSV colour classes over the whole, the
 * top and the bottom, and adds the density of edges and the faces. Each tag's formula goes through
 * put(), which clamps, drops weak scores and rounds; the list is returned strongest first.
 */
#include "platform/vision/scene_classifier.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/vision/face_detector.h"

namespace qf::vision {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Fractions of a region's pixels in HSV classes (OpenCV hue 0…180).
struct Region {
    double blue = 0;      // sky or water blue
    double green = 0;     // plants
    double warm = 0;      // saturated orange and red
    double white = 0;     // bright, nearly colourless
    double bright = 0;    // mean value 0…1
    // Pixels visited: the divisor that turns the tallies into fractions.
    double count = 0;
};

// Covers rows top up to but not including bottom. The hue and saturation limits don't overlap, so
// a pixel counts in one class at most, and many count in none.
Region measure(const cv::Mat& hsv, int top, int bottom) {
    Region r;
    for (int y = top; y < bottom; ++y) {
        const cv::Vec3b* row = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < hsv.cols; ++x) {
            const int h = row[x][0], s = row[x][1], v = row[x][2];
            r.bright += v / 255.0;
            if (h >= 90 && h <= 130 && s >= 50 && v >= 70) r.blue += 1;
            if (h >= 35 && h < 90 && s >= 60 && v >= 40) r.green += 1;
            // Red lies on both sides of the point where hue wraps round, hence two ranges.
            if ((h <= 22 || h >= 170) && s >= 110 && v >= 110) r.warm += 1;
            if (s <= 30 && v >= 200) r.white += 1;
            r.count += 1;
        }
    }
    if (r.count > 0) {
        r.blue /= r.count;
        r.green /= r.count;
        r.warm /= r.count;
        r.white /= r.count;
        r.bright /= r.count;
    }
    return r;
}

}  // namespace

// These are the names classify() passes to put(). Nothing ties the two together, so a tag added or
// renamed there must be changed here as well.
const std::vector<std::string>& SceneClassifier::identifiers() {
    static const std::vector<std::string> names{"sky",   "night", "snow",  "water_body", "foliage", "sunset_sunrise",
                                                "people", "selfie", "indoor", "outdoor", "structure"};
    return names;
}

std::vector<SceneClassifier::Observation> SceneClassifier::classify(const ImageView& image, int faces) {
    std::vector<Observation> out;
    if (image.empty()) return out;
    cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.bgra), image.stride);
    cv::Mat small, bgr, hsv, grey, edges;
    // The fixed size ignores the picture's proportions, but lets the row bands and edge thresholds
    // below serve pictures of any size.
    cv::resize(bgra, small, cv::Size(96, 96), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, 60, 150);
    // Feeds the structure score: a density of 0.2 with no plants or sky gives (0.2 - 0.08) × 4 =
    // 0.48, and 0.08 or less gives nothing.
    const double edgeDensity = cv::countNonZero(edges) / double(edges.total());

    const Region whole = measure(hsv, 0, 96);
    const Region upper = measure(hsv, 0, 32);
    const Region lower = measure(hsv, 48, 96);

    std::vector<FaceDetector::Box> boxes;
    // A negative count means the caller hasn't looked for faces, so they are sought here, loading
    // the cascade each time. With a count given, boxes stays empty and "selfie", which needs a
    // face's area, is not scored.
    if (faces < 0) {
        FaceDetector detector;
        boxes = detector.detect(image);
        faces = static_cast<int>(boxes.size());
    }
    double largestFace = 0;
    for (const auto& b : boxes) largestFace = std::max(largestFace, b.width * b.height);

    auto put = [&](const char* id, double confidence) {
        confidence = clamp01(confidence);
        if (confidence >= 0.05) out.push_back({id, std::round(confidence * 1000) / 1000});
    };
    const bool dark = whole.bright < 0.22;
    // Blue at the top of a lit picture is sky; at the bottom, water.
    const double sky = dark ? 0 : clamp01(upper.blue * 1.3 + upper.white * 0.4 * (1 - upper.green));
    put("sky", sky);
    // Starts at 0.4 just under the dark limit and reaches 1 for black; a brightness of 0.11 gives
    // 0.5 × 0.6 + 0.4 = 0.7.
    put("night", dark ? (0.22 - whole.bright) / 0.22 * 0.6 + 0.4 : 0);
    put("snow", dark ? 0 : lower.white * 1.2);
    put("water_body", dark ? 0 : lower.blue * 1.3);
    put("foliage", whole.green * 1.4);
    put("sunset_sunrise", upper.warm * 1.6 * (whole.bright < 0.75 ? 1.0 : 0.5));
    // One face gives 0.65; from five on the score is clamped to 1.
    if (faces > 0) put("people", 0.55 + 0.1 * faces);
    if (largestFace > 0.06) put("selfie", 0.4 + largestFace);
    const double outdoors = std::max({sky, lower.blue, whole.green, lower.white});
    if (!dark) {
        put("outdoor", outdoors);
        put("indoor", (1 - outdoors) * 0.7 * (whole.bright < 0.85 ? 1.0 : 0.6));
    }
    // Dense straight-edged texture in a picture without much plant or sky
    // reads as built structure.
    put("structure", (edgeDensity - 0.08) * 4 * (1 - whole.green) * (1 - sky * 0.5));

    // Being stable, the sort leaves equal scores in the order of the put() calls.
    std::stable_sort(out.begin(), out.end(), [](const Observation& a, const Observation& b) { return a.confidence > b.confidence; });
    return out;
}

}  // namespace qf::vision
