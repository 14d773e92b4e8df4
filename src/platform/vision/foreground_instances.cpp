/*
 * Turns a picture into a label mask by colour distance from its border, and reads such masks back
 * at other sizes. foregroundInstances() takes the border's median Lab colour, thresholds each
 * pixel's distance from it, cleans the result and numbers the connected regions that are large
 * enough. Its labels fit a byte with 0 kept for the background, and instancesCoverage() relies on
 * that when it looks labels up.
 */
#include "platform/vision/foreground_instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qf::vision {

namespace {

// Colour distance (8-bit Lab units) below which nothing counts as standing
// out, however the rest of the picture is spread: grain and compression noise
// stay background.
constexpr double kLeastContrast = 28;
// Regions smaller than this share of the picture (or 12 pixels) are specks.
constexpr double kLeastShare = 0.0004;
constexpr int kLeastPixels = 12;
constexpr int kMostInstances = 255;

// The median of each channel over the picture's border ring: the background.
cv::Vec3f borderColour(const cv::Mat& lab) {
    // A twentieth of the shorter side: 640×480 gives 24. At least 1, so a picture with any pixels
    // fills the lists and the median below has an element to read.
    const int ring = std::max(1, std::min(lab.cols, lab.rows) / 20);
    std::array<std::vector<std::uint8_t>, 3> values;
    auto take = [&](int x, int y) {
        const cv::Vec3b& p = lab.at<cv::Vec3b>(y, x);
        for (int c = 0; c < 3; ++c) values[c].push_back(p[c]);
    };
    for (int y = 0; y < lab.rows; ++y) {
        const bool band = y < ring || y >= lab.rows - ring;
        for (int x = 0; x < lab.cols; ++x)
            if (band || x < ring || x >= lab.cols - ring) take(x, y);
    }
    cv::Vec3f median;
    for (int c = 0; c < 3; ++c) {
        auto& v = values[c];
        // Only the middle element has to be in place, so a full sort is not needed. Each channel
        // is taken alone, so the three medians together may be a colour that no border pixel has.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        median[c] = v[v.size() / 2];
    }
    return median;
}

}  // namespace

std::optional<InstanceMask> foregroundInstances(const ImageView& image) {
    // A stride shorter than a row of four-byte pixels can't describe the picture, so it is refused
    // before a Mat is laid over the bytes.
    if (image.empty() || image.stride < static_cast<std::size_t>(image.width) * 4) return std::nullopt;
    const int w = image.width, h = image.height;
    try {
        const cv::Mat bgra(h, w, CV_8UC4, const_cast<std::uint8_t*>(image.bgra), image.stride);
        cv::Mat bgr, lab;
        cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
        cv::GaussianBlur(bgr, bgr, cv::Size(3, 3), 0);
        cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);

        // How far each pixel's colour lies from the background's.
        const cv::Vec3f back = borderColour(lab);
        cv::Mat distance(h, w, CV_8U);
        for (int y = 0; y < h; ++y) {
            const cv::Vec3b* in = lab.ptr<cv::Vec3b>(y);
            std::uint8_t* out = distance.ptr<std::uint8_t>(y);
            for (int x = 0; x < w; ++x) {
                const float dl = in[x][0] - back[0], da = in[x][1] - back[1], db = in[x][2] - back[2];
                out[x] = cv::saturate_cast<std::uint8_t>(std::sqrt(dl * dl + da * da + db * db));
            }
        }
        // Otsu splits the distances where the picture itself splits; the
        // floor keeps a plain picture from being cut at its noise.
        cv::Mat standing;
        // This call is made for the threshold it returns; the next one overwrites its mask. An
        // Otsu value of 15 is raised to 28, one of 60 stays, and only distances above the result
        // count.
        const double otsu = cv::threshold(distance, standing, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        cv::threshold(distance, standing, std::max(otsu, kLeastContrast), 255, cv::THRESH_BINARY);

        // The | 1 keeps the kernel odd, so it has a centre pixel: a shorter side of 720 gives 6,
        // then 7; 1080 gives 9.
        const int k = std::max(3, (std::min(w, h) / 120) | 1);
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
        // Opening comes first to drop specks and thin threads; closing before it could weld them
        // onto the regions instead of filling gaps in what is left.
        cv::morphologyEx(standing, standing, cv::MORPH_OPEN, kernel);
        cv::morphologyEx(standing, standing, cv::MORPH_CLOSE, kernel);

        cv::Mat components, stats, centroids;
        const int n = cv::connectedComponentsWithStats(standing, components, stats, centroids, 8, CV_32S);
        const int least = std::max(kLeastPixels, static_cast<int>(std::lround(kLeastShare * w * h)));
        std::vector<int> kept;
        // Component 0 is OpenCV's background, so counting starts at 1.
        for (int i = 1; i < n; ++i)
            if (stats.at<int>(i, cv::CC_STAT_AREA) >= least) kept.push_back(i);
        if (kept.empty()) return std::nullopt;
        // The sort by area picks the largest, and the sort by index puts them back in component
        // order for numbering. On equal areas the earlier component stays.
        if (kept.size() > kMostInstances) {
            std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
                return stats.at<int>(a, cv::CC_STAT_AREA) > stats.at<int>(b, cv::CC_STAT_AREA);
            });
            kept.resize(kMostInstances);
            std::sort(kept.begin(), kept.end());
        }
        // Components in reading order (top row first) become 1, 2, …
        std::vector<std::uint8_t> label(static_cast<std::size_t>(n), 0);
        // Components that were not kept stay 0 in this table and so turn into background in the
        // mask.
        for (std::size_t i = 0; i < kept.size(); ++i) label[kept[i]] = static_cast<std::uint8_t>(i + 1);

        InstanceMask mask;
        mask.width = w;
        mask.height = h;
        mask.count = static_cast<int>(kept.size());
        mask.labels.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const int* in = components.ptr<int>(y);
            std::uint8_t* out = mask.labels.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) out[x] = label[in[x]];
        }
        return mask;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::vector<float> instancesCoverage(const InstanceMask& mask, const std::vector<int>& labels, int width, int height) {
    if (mask.width <= 0 || mask.height <= 0 || width <= 0 || height <= 0 ||
        mask.labels.size() != static_cast<std::size_t>(mask.width) * mask.height)
        return {};
    // One entry for each byte value keeps the lookup in range. Labels outside 1…255 are ignored,
    // so asking for 0 never selects the background.
    std::array<bool, 256> wanted{};
    for (int l : labels)
        if (l > 0 && l < 256) wanted[l] = true;
    std::vector<float> out(static_cast<std::size_t>(width) * height, 0.0f);
    for (int y = 0; y < height; ++y) {
        // The product is taken in long long so that large sizes don't overflow. A mask 100 rows
        // high stretched to 250 gives row 249 × 100 / 250 = 99, the last one.
        const int sy = std::min(static_cast<int>(static_cast<long long>(y) * mask.height / height), mask.height - 1);
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(static_cast<int>(static_cast<long long>(x) * mask.width / width), mask.width - 1);
            if (wanted[mask.at(sx, sy)]) out[static_cast<std::size_t>(y) * width + x] = 1.0f;
        }
    }
    return out;
}

}  // namespace qf::vision
