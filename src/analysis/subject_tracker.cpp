/*
 * Turns a span of video into analysed frames and carries one subject through them. Frames from
 * read go to chosen, which picks the label under or near a point, and then to follow, which
 * compares the previous Choice with the next frame's labels pixel by pixel; matte renders the
 * resulting labels. No state is kept between calls: the Choice passed in is the whole memory of
 * the subject, so frames have to be followed in sequence.
 */
#include "analysis/subject_tracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/av/video_reader.h"

namespace qf {

namespace {

// A background click looks this far around (a share of the longer side).
constexpr double kLookAround = 0.03;
constexpr int kLeastLookAround = 2;
// A label stays with the subject when this much of it lies inside the old
// subject, or when its overlap covers this much of the old subject; failing
// both, the biggest overlap alone carries the subject when it covers this much.
constexpr double kMostlyInside = 0.5;
constexpr double kLargePart = 0.3;
constexpr double kLeastCarry = 0.08;

bool usable(const vision::InstanceMask* mask) {
    return mask && mask->width > 0 && mask->height > 0 &&
           mask->labels.size() == static_cast<std::size_t>(mask->width) * static_cast<std::size_t>(mask->height);
}

// Labels index a table of 256 entries, so each must lie in 0…255. A repeated label does no harm,
// and a pixel counts once towards the area however many labels are joined.
SubjectTracker::Choice choiceOf(const vision::InstanceMask& mask, std::vector<int> labels) {
    std::array<bool, 256> wanted{};
    for (int l : labels) wanted[static_cast<std::size_t>(l)] = true;
    SubjectTracker::Choice c;
    c.labels = std::move(labels);
    c.width = mask.width;
    c.height = mask.height;
    c.map.resize(mask.labels.size());
    for (std::size_t i = 0; i < mask.labels.size(); ++i) {
        const bool in = wanted[mask.labels[i]];
        c.map[i] = in;
        c.area += in;
    }
    return c;
}

}  // namespace

std::optional<std::vector<SubjectTracker::Frame>> SubjectTracker::read(const std::shared_ptr<const av::MediaFile>& file,
                                                                       int track, double from, double to, int width,
                                                                       int height, const std::atomic<bool>* cancelled) {
    if (!(from < to) || !file || width <= 0 || height <= 0) return std::nullopt;
    av::VideoOutputSettings settings;
    settings.pixelFormat = av::PixelFormat::bgra8;
    settings.width = width;
    settings.height = height;
    auto reader = av::VideoReader::open(file, track, av::TimeRange::from(std::max(from, 0.0), to), settings);
    if (!reader) return std::nullopt;

    std::vector<Frame> frames;
    // Minus infinity lets the first frame pass the spacing test.
    double last = -std::numeric_limits<double>::infinity();
    while (true) {
        if (cancelled && cancelled->load()) {
            reader->cancel();
            return frames;
        }
        av::FramePtr frame = reader->next();
        if (!frame) break;
        const double t = frame->pts;
        // Frames count from 1 ms before the start, and the end itself is left out. At 60 frames a
        // second the spacing keeps every second frame, at 30 all of them. `last` moves only when a
        // frame is kept, so one that fails to convert does not block its neighbour.
        if (!std::isfinite(t) || t < from - 0.001 || !(t < to - 0.0001) || t - last < kLeastSpacing) continue;
        frame = av::toBGRA8(frame);
        if (!frame || frame->empty()) continue;
        const vision::ImageView view{frame->row(0), frame->width(), frame->height(), frame->stride()};
        Frame analysed{t, nullptr, frame->width(), frame->height()};
        // A frame without a mask is still kept, with a null observation: chosen and follow then
        // return none, and matte returns zeros.
        if (auto mask = vision::foregroundInstances(view))
            analysed.observation = std::make_shared<const vision::InstanceMask>(std::move(*mask));
        frames.push_back(std::move(analysed));
        last = t;
    }
    // A reader that fails midway still yields the frames it gave; a readable span without frames
    // gives an empty list, not none.
    if (reader->status() == av::ReaderStatus::failed && frames.empty()) return std::nullopt;
    return frames;
}

std::optional<SubjectTracker::Choice> SubjectTracker::chosen(const Frame& in, double x, double y) {
    const vision::InstanceMask* mask = in.observation.get();
    if (!usable(mask) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const int w = mask->width, h = mask->height;
    // A coordinate of exactly 1 would land one past the last column: with 256 columns, 256 is
    // brought back to 255.
    const int px = std::clamp(static_cast<int>(std::clamp(x, 0.0, 1.0) * w), 0, w - 1);
    const int py = std::clamp(static_cast<int>(std::clamp(y, 0.0, 1.0) * h), 0, h - 1);
    int label = mask->at(px, py);
    if (label == 0) {
        // A click beside an instance still means it: the most common label
        // in a small square around the point.
        const int r = std::max(static_cast<int>(std::max(w, h) * kLookAround), kLeastLookAround);
        // On a 256 × 144 mask r is 7, so up to 15 × 15 pixels are counted, fewer at the edges.
        std::array<int, 256> counts{};
        for (int row = std::max(py - r, 0); row <= std::min(py + r, h - 1); ++row)
            for (int col = std::max(px - r, 0); col <= std::min(px + r, w - 1); ++col) ++counts[mask->at(col, row)];
        // Background pixels never win, however many there are, and a tie goes to the lower label.
        int best = 0;
        for (int l = 1; l < 256; ++l)
            if (counts[l] > (best ? counts[best] : 0)) best = l;
        if (best == 0) return std::nullopt;
        label = best;
    }
    return choiceOf(*mask, {label});
}

std::optional<SubjectTracker::Choice> SubjectTracker::follow(const Choice& previous, const Frame& in) {
    const vision::InstanceMask* mask = in.observation.get();
    if (!usable(mask)) return std::nullopt;
    // The old map and the new labels are compared index by index, so both masks must have the same
    // size.
    if (mask->width != previous.width || mask->height != previous.height || previous.area <= 0 ||
        previous.map.size() != mask->labels.size())
        return std::nullopt;
    std::array<long long, 256> total{}, overlap{};
    for (std::size_t i = 0; i < mask->labels.size(); ++i) {
        const std::uint8_t l = mask->labels[i];
        if (l == 0) continue;
        ++total[l];
        if (previous.map[i]) ++overlap[l];
    }
    const double area = previous.area;
    // Take an old area of 1000. A label of 300 pixels with 160 inside is taken as mostly inside;
    // one of 2000 pixels with 350 inside is taken for covering 35 % of the old subject. If neither
    // kind exists, a best overlap of 90 still carries the subject, while 70 loses it.
    std::vector<int> taken;
    for (int l = 1; l < 256; ++l)
        if (overlap[l] > 0 && (overlap[l] >= kMostlyInside * total[l] || overlap[l] >= kLargePart * area))
            taken.push_back(l);
    if (taken.empty()) {
        // Background was skipped above, so overlap[0] is 0 and serves as the score to beat.
        int best = 0;
        for (int l = 1; l < 256; ++l)
            if (overlap[l] > overlap[best]) best = l;
        if (best == 0 || overlap[best] < kLeastCarry * area) return std::nullopt;
        taken.push_back(best);
    }
    return choiceOf(*mask, std::move(taken));
}

std::vector<std::uint8_t> SubjectTracker::matte(const Frame& frame, const std::vector<int>& labels, int width,
                                                int height) {
    const std::size_t size = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    std::vector<std::uint8_t> out(size, 0);
    const vision::InstanceMask* mask = frame.observation.get();
    if (labels.empty() || !usable(mask) || out.empty()) return out;
    // The instances' coverage rendered for the analysed picture, then taken
    // to the matte's size by nearest pixel.
    const int cw = frame.width > 0 ? frame.width : mask->width;
    const int ch = frame.height > 0 ? frame.height : mask->height;
    const std::vector<float> coverage = vision::instancesCoverage(*mask, labels, cw, ch);
    if (coverage.empty()) return out;
    for (int e = 0; e < height; ++e) {
        // Widened before multiplying so large sizes cannot overflow; from 1080 rows to 270, row 1
        // reads row 4.
        const int sy = std::min(static_cast<int>(static_cast<long long>(e) * ch / height), ch - 1);
        for (int c = 0; c < width; ++c) {
            const int sx = std::min(static_cast<int>(static_cast<long long>(c) * cw / width), cw - 1);
            // NaN is caught before the cast, which would be undefined for it, and counts as full
            // coverage; 0.5 becomes 127.
            const float v = coverage[static_cast<std::size_t>(sy) * cw + sx];
            out[static_cast<std::size_t>(e) * width + c] =
                (v >= 1 || std::isnan(v)) ? 255 : static_cast<std::uint8_t>(std::max(v, 0.0f) * 255);
        }
    }
    return out;
}

}  // namespace qf
