/*
 * Turns sound files, video frames and clip lists into plain numbers and texts that a check can
 * compare with a limit. On the sound side firstChannel decodes a whole track, windowLevels reduces
 * it to decibels, and quantile and lag work on such lists. On the picture side frameBytes and
 * rgbaBitmap both give tightly packed rows but in different channel orders, BGRA from the first
 * and RGBA from the second, which matters to code that reads red from byte 0, as soft and rise do.
 * The functions here keep no state between calls, so their order is free.
 */
#include "diagnostics/measures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "platform/av/audio_reader.h"
#include "platform/av/frame_generator.h"
#include "platform/av/media_file.h"
#include "platform/image/operations.h"
#include "render/compositor/timeline_compositor.h"
#include "render/render_layer.h"

namespace qf::diagnostics {

// The rate is zeroed first and set only after a complete read, so callers test rate <= 0 for
// failure. An empty list alone does not mean that: a track that decodes to no samples gives an
// empty list with a valid rate, and soundDuration then answers 0 instead of none.
std::vector<float> firstChannel(const QString& path, double* sampleRate) {
    if (sampleRate) *sampleRate = 0;
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return {};
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track || !track->decodable || track->sampleRate <= 0) return {};
    auto reader = av::AudioReader::open(file, track->index, av::TimeRange::toEnd(0), {});
    if (!reader) return {};
    std::vector<float> out;
    av::AudioBuffer block;
    while (reader->next(block)) {
        const float* s = block.floats();
        // Samples are interleaved, so frame i of the first channel sits at i × channels: in
        // stereo, frame 3 is element 6.
        for (int i = 0; i < block.frames; ++i) out.push_back(s[static_cast<std::size_t>(i) * block.channels]);
    }
    // A read that breaks off midway discards what was gathered, since a shortened list would pass
    // for a shorter sound.
    if (reader->status() == av::ReaderStatus::failed) return {};
    if (sampleRate) *sampleRate = reader->sampleRate();
    return out;
}

std::optional<double> soundDuration(const QString& path) {
    double rate = 0;
    const auto samples = firstChannel(path, &rate);
    if (rate <= 0) return std::nullopt;
    return static_cast<double>(samples.size()) / rate;
}

std::vector<double> windowLevels(const std::vector<float>& samples, double sampleRate, double seconds) {
    const auto w = static_cast<std::int64_t>(seconds * sampleRate);
    const auto n = static_cast<std::int64_t>(samples.size());
    std::vector<double> levels;
    // A window shorter than one sample would make the loop's step zero, and the loop would never
    // end.
    if (w < 1) return levels;
    // The strict bound drops a window that ends exactly at the last sample. With w = 5, ten
    // samples give one level (s = 0) and eleven give two (s = 0 and 5).
    for (std::int64_t s = 0; s < n - w; s += w) {
        // Summed and rooted in single precision, as the levels were first measured.
        float squares = 0;
        for (std::int64_t i = s; i < s + w; ++i) squares += samples[i] * samples[i];
        const float rms = std::sqrt(squares / static_cast<float>(w));
        // The added 1e-9 keeps the logarithm finite: pure silence measures −180 dB.
        levels.push_back(20 * std::log10(static_cast<double>(rms) + 1e-9));
    }
    return levels;
}

std::vector<double> windows(const QString& path, double seconds) {
    double rate = 0;
    const auto samples = firstChannel(path, &rate);
    if (rate <= 0) return {};
    return windowLevels(samples, rate, seconds);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::stable_sort(values.begin(), values.end());
    // The index is cut down, not rounded or interpolated: the median of four values is ⌊0.5 × 3⌋ =
    // 1, the lower middle one. The clamp below holds q above 1 to the largest value.
    const auto i = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    return values[std::min(i, values.size() - 1)];
}

// Slides b over a and scores each shift by the sum of products of the paired levels. A positive
// result means b runs late: a peak at window 3 of a and window 5 of b gives 2.
int lag(std::vector<double> a, std::vector<double> b) {
    for (auto* list : {&a, &b})
        for (double& v : *list)
            if (v <= -60) v = -60;
    // Signed lengths are needed because nb − d and −d can be negative.
    const auto na = static_cast<long>(a.size()), nb = static_cast<long>(b.size());
    int best = -20;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int d = -20; d <= 20; ++d) {
        double score = 0;
        // The start keeps k + d at 0 or above and the end keeps it below nb. The levels are raised
        // by 60, so a window at the floor adds nothing and louder pairs add more. The sum is not
        // divided by the overlap.
        for (long k = std::max(0L, static_cast<long>(-d)); k < std::min(na, nb - d); ++k)
            score += (a[k] + 60) * (b[k + d] + 60);
        // Only a strictly better score replaces the best. When every score is 0, as for empty or
        // wholly silent lists, the answer is therefore −20, not 0.
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

bool fixturePresent(const QString& folder, const QString& name) {
    return QFileInfo::exists(QDir(folder).filePath(name));
}

std::vector<float> floats(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    // Copying the bytes avoids reading floats through a byte pointer, which alignment and aliasing
    // rules forbid. Ten bytes give two floats.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

bool pixelsMatch(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 4;
    // A point past the end of either bitmap counts as a mismatch, so a missing or short frame
    // cannot pass. Alpha is not compared.
    if (i + 2 >= a.size() || i + 2 >= b.size()) return false;
    for (std::size_t c = i; c < i + 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > 13) return false;
    return true;
}

double sampledDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Fewer than 7 bytes would divide by zero: the sentinel says "no measure".
    if (a.empty() || a.size() != b.size() || a.size() < 7) return 999;
    double total = 0;
    // A step of 7 shares no factor with the 4 bytes of a pixel, so the samples at 0, 7, 14 and 21
    // fall on channels 0, 3, 2 and 1 in turn.
    for (std::size_t i = 0; i < a.size(); i += 7) total += std::abs(int(a[i]) - int(b[i]));
    return total / static_cast<double>(a.size() / 7);
}

double fullDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Byte differences end at 255, so 999 cannot be mistaken for a real mean.
    if (a.empty() || a.size() != b.size()) return 999;
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(int(a[i]) - int(b[i]));
    return total / static_cast<double>(a.size());
}

// Counts the in-between pixels of an edge: reds of 0, 100, 200, 255 count 1, for the 100. A hard
// edge and a frame that is too small both give 0.
int soft(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < std::size_t(1280) * 720 * 4) return 0;
    int count = 0;
    for (int x = 560; x < 720; ++x) {
        const std::uint8_t red = frame[(std::size_t(360) * 1280 + x) * 4];
        if (red >= 71 && red <= 184) ++count;
    }
    return count;
}

double rise(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < std::size_t(1280) * 720 * 4) return 0;
    const auto red = [&](int x) { return static_cast<double>(frame[(std::size_t(360) * 1280 + x) * 4]); };
    double left = 0, right = 0;
    for (int x = 560; x < 590; ++x) left += red(x) / 30;
    for (int x = 690; x < 720; ++x) right += red(x) / 30;
    // The two averages are the flat levels on either side. A step under 8, or one that falls from
    // left to right, is not measured.
    if (right - left < 8) return 0;
    // The first upward crossing of a level, between pixels.
    const auto crossing = [&](double level) -> std::optional<double> {
        for (int x = 560; x < 719; ++x) {
            const double a = red(x), b = red(x + 1);
            // The condition a < level <= b makes b − a positive, so the division is sound. With
            // flat levels 0 and 200 and reds 0, 50, 150, 200 from x = 600, level 20 is crossed at
            // 600.4 and level 180 at 602.6, a rise of 2.2.
            if (a < level && b >= level) return x + (level - a) / (b - a);
        }
        return std::nullopt;
    };
    const auto low = crossing(left + 0.1 * (right - left)), high = crossing(left + 0.9 * (right - left));
    return low && high && *high > *low ? *high - *low : 0;
}

// Adding the first three bytes gives the same result for RGBA and BGRA. Nothing is checked here:
// the caller must pass a point inside the bitmap.
int sum(const std::uint8_t* bytes, int bytesPerRow, int bytesPerPixel, int x, int y) {
    const std::uint8_t* p = bytes + static_cast<std::ptrdiff_t>(y) * bytesPerRow + x * bytesPerPixel;
    return p[0] + p[1] + p[2];
}

int dark(const std::uint8_t* bytes, int width, int height, int bytesPerRow) {
    if (!bytes) return -1;
    int count = 0;
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            // Four bytes per pixel are assumed. As one pixel in four is visited, a 1280 × 720
            // bitmap can count at most 230400.
            const std::uint8_t* p = bytes + static_cast<std::ptrdiff_t>(y) * bytesPerRow + x * 4;
            if (p[3] > 60 && p[0] + p[1] + p[2] <= 119) ++count;
        }
    return count;
}

std::vector<std::uint8_t> frameBytes(const QString& path, double seconds, int maxWidth, int maxHeight) {
    auto file = av::MediaFile::open(path.toStdString());
    if (!file || !file->firstTrack(av::MediaType::video)) return {};
    av::FrameGenerator::Settings settings;
    settings.maximumWidth = maxWidth;
    settings.maximumHeight = maxHeight;
    // With no tolerance on either side the generator may not substitute a neighbouring frame,
    // which would spoil comparisons between two files.
    settings.toleranceBefore = 0.0;
    settings.toleranceAfter = 0.0;
    settings.appliesPreferredTrackTransform = false;
    av::FrameGenerator generator(file, settings);
    double actual = 0;
    std::string error;
    const av::FramePtr frame = generator.generate(seconds, &actual, &error);
    if (!frame || frame->empty() || frame->format() != image::PixelFormat::bgra8) return {};
    std::vector<std::uint8_t> out;
    const std::size_t row = static_cast<std::size_t>(frame->width()) * 4;
    out.reserve(row * frame->height());
    // Only the width × 4 picture bytes of each row are copied, so padding at a row's end never
    // enters the result and frames of equal size give equal lengths.
    for (int y = 0; y < frame->height(); ++y) out.insert(out.end(), frame->row(y), frame->row(y) + row);
    return out;
}

Probe probe(const QString& path) {
    Probe p;
    if (auto file = av::MediaFile::open(path.toStdString()))
        if (const av::TrackInfo* track = file->firstTrack(av::MediaType::video)) {
            p.width = track->width;
            p.height = track->height;
        }
    // Size and bytes are found separately: a track whose frame does not decode still reports its
    // width and height, with empty bytes.
    p.bytes = frameBytes(path, 1.0, 90, 160);
    return p;
}

std::optional<std::array<double, 4>> pixelFromBottom(const image::Frame& picture, int x, int y) {
    if (picture.empty() || picture.format() != image::PixelFormat::bgra8 || x < 0 || y < 0 ||
        x >= picture.width() || y >= picture.height())
        return std::nullopt;
    // Stored rows run from the top, so in a picture 90 high y = 0 reads row 89.
    const std::uint8_t* p = picture.row(picture.height() - 1 - y) + static_cast<std::size_t>(x) * 4;
    return std::array<double, 4>{p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, p[3] / 255.0};
}

std::vector<std::uint8_t> rgbaBitmap(const image::Picture& picture, const image::IntRect& area) {
    // The buffer starts as zeros at its full size, so the early return and uncovered parts yield
    // transparent pixels. Negative sides are clamped before they could turn into a huge unsigned
    // size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(0, area.w)) * std::max(0, area.h) * 4, 0);
    if (picture.empty() || area.empty()) return bytes;
    const image::Picture eight =
        picture.format() == image::PixelFormat::bgra8 ? picture : image::converted(picture, image::PixelFormat::bgra8);
    const image::IntRect extent = eight.extent();
    // Copying only the overlap keeps both the source and the target pointer inside their bitmaps.
    const image::IntRect shared = extent.intersected(area);
    for (int y = shared.y; y < shared.top(); ++y) {
        // Canvas rows grow upwards; bitmap and frame rows run from the top.
        const std::uint8_t* from = eight.frame.row(extent.top() - 1 - y);
        // With area.top() at 10, canvas row 9 lands in bitmap row 0 and canvas row 0 in bitmap row
        // 9.
        std::uint8_t* to = bytes.data() + static_cast<std::size_t>(area.top() - 1 - y) * area.w * 4;
        for (int x = shared.x; x < shared.right(); ++x) {
            const std::uint8_t* p = from + static_cast<std::size_t>(x - extent.x) * 4;
            std::uint8_t* q = to + static_cast<std::size_t>(x - area.x) * 4;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    return bytes;
}

std::array<double, 4> pixel(const image::Picture& picture, int x, int y) {
    // An area of 1 × 1 yields four bytes even where the picture does not reach, so the indexing
    // below needs no check.
    const auto bytes = rgbaBitmap(picture, {x, y, 1, 1});
    return {bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0};
}

std::array<int, 4> composedPixel(const TimelineInstruction& instruction, double seconds, QSize output,
                                 RenderContext& context, int x, int y) {
    const image::Picture frame = TimelineCompositor::compose(
        instruction, seconds, output, [](int, const RenderLayer&) { return av::FramePtr{}; }, context);
    const auto bytes = rgbaBitmap(frame, {x, y, 1, 1});
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

MediaAsset fixtureAsset(const std::string& name) {
    MediaAsset a;
    a.path = "/tmp/" + name + ".mov";
    a.name = name + ".mov";
    a.kind = MediaKind::video;
    a.duration = 8;
    a.width = 1920;
    a.height = 1080;
    a.fps = 30;
    a.hasAudio = true;
    return a;
}

MediaAsset pathAsset(const std::string& path) {
    MediaAsset a;
    a.path = path;
    // "/tmp/a/b.mov" is named "b.mov"; a path without a slash is its own name.
    const auto slash = path.find_last_of('/');
    a.name = slash == std::string::npos ? path : path.substr(slash + 1);
    a.kind = MediaKind::video;
    a.duration = 5;
    a.width = 1920;
    a.height = 1080;
    a.fps = 30;
    return a;
}

std::vector<Clip> linkedPair(const Uuid& video, const Uuid& audio, double start) {
    // Both clips carry the same link, drawn anew on each call, so separate pairs are not tied
    // together.
    const Uuid link = Uuid::random();
    Clip v{.trackID = video, .kind = ClipKind::video, .start = start, .duration = 2};
    Clip s{.trackID = audio, .kind = ClipKind::audio, .start = start, .duration = 2};
    v.linkID = link;
    s.linkID = link;
    return {v, s};
}

std::string spans(const std::vector<Clip>& clips) {
    std::vector<std::string> items;
    for (const Clip& c : clips) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f-%.1f", c.start, c.start + c.duration);
        items.emplace_back(text);
    }
    // Sorting makes the result independent of clip order. It is by text, so "10.0-12.0" comes
    // before "2.0-3.0".
    std::sort(items.begin(), items.end());
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

// Exactly four clips must remain, two of them 0–3 s. Tracks are not compared, and differences that
// vanish at one decimal pass.
bool qShapeOK(const std::vector<Clip>& clips) { return spans(clips) == "0.0-3.0 0.0-3.0 0.0-7.0 3.0-7.0"; }

}  // namespace qf::diagnostics
