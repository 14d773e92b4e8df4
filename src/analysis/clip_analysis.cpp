/*
 * Measures what a photo or video looks like at a series of times and keeps the result as a JSON
 * record per file. clip() answers from the cache when it can; otherwise photo() measures one
 * thumbnail, or video() picks times, reads small frames at them and measures these as blocking
 * work. Both pass their pictures through a FrameMeasure, which remembers the last grey picture to
 * tell motion, so it must serve a single file and get its frames in time order.
 */
#include "analysis/clip_analysis.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QFileInfo>

#include "analysis/cache_files.h"
#include "analysis/pictures.h"
#include "platform/av/media_file.h"
#include "platform/core/app_paths.h"
#include "platform/vision/face_detector.h"
#include "source/gate/blocking_work.h"
#include "source/gate/video_frame_sampler.h"
#include "source/reverse_audio.h"

namespace qf {

using analysis::asRgb32;
using analysis::pictureOf;
using analysis::viewOf;

namespace {

constexpr double kPhotoDuration = 5.0;
constexpr int kFrameSize = 320;
constexpr double kStallTimeout = 10.0;
constexpr double kFaceArea = 0.004;

// Mean and population standard deviation (both NaN for an empty list).
std::pair<double, double> stats(const std::vector<double>& v) {
    if (v.empty()) return {NAN, NAN};
    double sum = 0;
    for (double x : v) sum += x;
    const double mean = sum / v.size();
    double sq = 0;
    for (double x : v) sq += (x - mean) * (x - mean);
    return {mean, std::sqrt(sq / v.size())};
}

std::optional<json::Date> dateOfText(const std::string& text) {
    QDateTime t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    // Text that is not an ISO date gives none, and video() then falls back on the file's own
    // creation date.
    if (!t.isValid()) return std::nullopt;
    return json::Date::fromUnix(t.toMSecsSinceEpoch() / 1000.0);
}

}  // namespace

// ---- records ------------------------------------------------------------------

void ClipAnalysis::Sample::encode(json::ObjectWriter& w) const {
    w.put("time", time).put("luma", luma).put("sharpness", sharpness).put("motion", motion).put("color", color);
    w.put("faces", faces).putOptional("aesthetic", aesthetic).putOptional("utility", utility);
}

ClipAnalysis::Sample ClipAnalysis::Sample::decode(const json::ObjectReader& r) {
    // A missing required key makes the whole record unreadable, so clip() measures the file again;
    // the two optional scores may be absent.
    Sample s;
    s.time = r.required<double>("time");
    s.luma = r.required<double>("luma");
    s.sharpness = r.required<double>("sharpness");
    s.motion = r.required<double>("motion");
    s.color = r.required<double>("color");
    s.faces = r.required<int>("faces");
    s.aesthetic = r.optional<double>("aesthetic");
    s.utility = r.optional<bool>("utility");
    return s;
}

void ClipAnalysis::encode(json::ObjectWriter& w) const {
    w.put("duration", duration).putOptional("created", created).put("samples", samples);
}

ClipAnalysis ClipAnalysis::decode(const json::ObjectReader& r) {
    return {r.required<double>("duration"), r.optional<json::Date>("created"),
            r.required<std::vector<Sample>>("samples")};
}

// ---- cache ----------------------------------------------------------------------

QString MediaAnalyzer::folder() { return appDataSubdir("Analysis"); }

QString MediaAnalyzer::cacheURL(const QString& path, const QString& kind, int version) {
    // The per-file cache name's stem (already kept short enough for a file
    // name), with a hash that leaves the file number out: these caches
    // survive a copy that keeps path, size and date.
    const QString shared = ReverseAudio::cacheName(path);
    // Cuts the shared name's last part, as in "beach-1x2y" to "beach", so that the hash made below
    // can take its place.
    const QString stem = shared.left(shared.lastIndexOf('-'));
    QByteArray key = ReverseAudio::cacheKey(path);
    key.truncate(key.lastIndexOf('|'));
    const QString hash = ReverseAudio::base36(ReverseAudio::fnv1a64(key));
    // Kind and version are part of the name: a new version number looks for a new file and leaves
    // older records unread.
    return folder() + "/" + stem + "-" + hash + "-" + kind + "-v" + QString::number(version) + ".json";
}

std::optional<json::Date> fileCreationDate(const QString& path) {
    QFileInfo info(path);
    QDateTime born = info.birthTime();
    // Not every file system records when a file was created; Qt then returns an invalid date.
    if (!born.isValid()) return std::nullopt;
    return json::Date::fromUnix(born.toMSecsSinceEpoch() / 1000.0);
}

// ---- measuring ------------------------------------------------------------------

std::optional<ClipAnalysis::Sample> MediaAnalyzer::FrameMeasure::sample(const QImage& image, double time) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const QImage rgb = asRgb32(image);
    // Both bitmaps take the whole picture, stretched: the measures compare
    // frames, not shapes.
    const QImage grey = rgb.scaled(kGreyWidth, kGreyHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    const QImage colour = asRgb32(rgb.scaled(kColorWidth, kColorHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (grey.isNull() || colour.isNull()) return std::nullopt;

    constexpr int n = kGreyWidth * kGreyHeight;
    std::vector<std::uint8_t> px(n);
    // Copied row by row because QImage pads each scan line to a multiple of four bytes, so the
    // rows need not be contiguous.
    for (int y = 0; y < kGreyHeight; ++y) std::copy_n(grey.constScanLine(y), kGreyWidth, px.data() + y * kGreyWidth);

    ClipAnalysis::Sample s;
    s.time = time;
    double sum = 0;
    for (auto v : px) sum += v;
    s.luma = sum / n / 255.0;

    std::vector<double> lap;
    lap.reserve((kGreyWidth - 2) * (kGreyHeight - 2));
    // The outermost pixels are left out, as each one measured needs a neighbour on all four sides.
    for (int y = 1; y < kGreyHeight - 1; ++y)
        for (int x = 1; x < kGreyWidth - 1; ++x) {
            const int i = y * kGreyWidth + x;
            // The four neighbours minus four times the pixel: 0 on a flat area, 40 for a pixel of
            // 100 among neighbours of 110.
            lap.push_back(double(px[i - 1]) + px[i + 1] + px[i - kGreyWidth] + px[i + kGreyWidth] - 4.0 * px[i]);
        }
    const auto [lapMean, lapSd] = stats(lap);
    (void)lapMean;
    // The variance of those differences: crisp edges scatter them widely, while blur draws them
    // all towards zero.
    s.sharpness = lapSd * lapSd;

    // The first picture has nothing to compare with and gets no motion measured. After that it is
    // the mean change per pixel: a shift of 51 grey levels everywhere gives 0.2.
    if (previous) {
        double diff = 0;
        for (int i = 0; i < n; ++i) diff += std::abs(int(px[i]) - int((*previous)[i]));
        s.motion = diff / n / 255.0;
    }
    // Moved only here, at the last use of the pixels, and before the colour measure, which does
    // not need them.
    previous = std::move(px);

    std::vector<double> rg, yb;
    rg.reserve(kColorWidth * kColorHeight);
    yb.reserve(kColorWidth * kColorHeight);
    for (int y = 0; y < kColorHeight; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        for (int x = 0; x < kColorWidth; ++x) {
            const double r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            rg.push_back(r - g);
            yb.push_back((r + g) * 0.5 - b);
        }
    }
    const auto [mrg, srg] = stats(rg);
    const auto [myb, syb] = stats(yb);
    // Combines the spread and the mean of the red-green and yellow-blue differences. Pure grey
    // gives 0; an even, pure red has no spread and means of 255 and 127.5, which comes to about
    // 0.78. The cap holds extreme pictures at 1.5.
    s.color = std::min((std::sqrt(srg * srg + syb * syb) + 0.3 * std::sqrt(mrg * mrg + myb * myb)) / 110.0, 1.5);
    return s;
}

int MediaAnalyzer::faces(vision::FaceDetector& detector, const QImage& image) {
    const QImage rgb = asRgb32(image);
    int count = 0;
    for (const auto& box : detector.detect(viewOf(rgb)))
        if (box.width * box.height > kFaceArea) ++count;
    return count;
}

std::pair<std::optional<double>, std::optional<bool>> MediaAnalyzer::aesthetics(const QImage&) {
    // This platform has no aesthetics scorer: every sample goes without.
    return {std::nullopt, std::nullopt};
}

std::vector<double> MediaAnalyzer::sampleTimes(double duration) {
    std::vector<double> times;
    // Written as a negation so that NaN, which fails every comparison, is turned away too.
    if (!(duration > 0) || !std::isfinite(duration)) return times;
    // Gives at most 60 times, each in the middle of its step. 120 s gives a step of 2 s and the
    // times 1, 3, up to 119; 10 s is held to the 0.25 s minimum and gives 40 times, from 0.125 to
    // 9.875.
    const double step = std::max(duration / 60.0, 0.25);
    for (long i = 0;; ++i) {
        const double t = step / 2 + i * step;
        if (!(t < duration - 0.04)) break;
        times.push_back(t);
    }
    return times;
}

std::optional<ClipAnalysis> MediaAnalyzer::photo(const QString& path) {
    const QImage thumbnail = analysis::thumbnail(path, kFrameSize);
    if (thumbnail.isNull()) return std::nullopt;
    FrameMeasure measure;
    auto s = measure.sample(thumbnail, 0);
    if (!s) return std::nullopt;
    vision::FaceDetector detector;
    s->faces = faces(detector, thumbnail);
    std::tie(s->aesthetic, s->utility) = aesthetics(thumbnail);
    return ClipAnalysis{kPhotoDuration, fileCreationDate(path), {*s}};
}

std::optional<ClipAnalysis> MediaAnalyzer::video(const QString& path, int decoderThreads) {
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return std::nullopt;
    double duration = file->duration();
    // When the file as a whole states no duration, the latest end among its tracks is used.
    if (!(duration > 0))
        for (const auto& t : file->tracks()) duration = std::max(duration, t.timeRange.end());
    if (!(duration > 0.2)) return std::nullopt;

    std::optional<json::Date> created;
    if (auto it = file->tags().find("creation_time"); it != file->tags().end()) created = dateOfText(it->second);
    if (!created) created = fileCreationDate(path);

    const std::vector<double> times = sampleTimes(duration);
    // Must stay the same formula as in sampleTimes(), because the spacing of the scores below is
    // worked out from it.
    const double step = std::max(duration / 60.0, 0.25);
    const auto frames = VideoFrameSampler::read(path, times, kFrameSize, kFrameSize, kStallTimeout,
                                               std::max(1, decoderThreads));
    if (frames.empty()) return std::nullopt;

    auto measured = BlockingWork::run<std::vector<ClipAnalysis::Sample>>([&frames, step] {
        // About one scoring per second: a step of 0.25 s gives 4, and 2 s rounds up to 1. From
        // steps above 2 s it becomes 0, which the test below catches before the remainder is
        // taken.
        const long every = std::lround(1.0 / step);
        vision::FaceDetector detector;
        FrameMeasure measure;
        std::vector<ClipAnalysis::Sample> samples;
        for (const auto& frame : frames) {
            const QImage image = pictureOf(frame.image);
            auto s = measure.sample(image, frame.time);
            if (!s) continue;
            const long n = static_cast<long>(samples.size());
            // Faces are looked for in every second sample, and the ones between repeat the count
            // before them. Sample 0 is even, so back() is not reached while the list is empty.
            s->faces = n % 2 == 0 ? faces(detector, image) : samples.back().faces;
            if (every >= 1 && n % every != 0) {
                s->aesthetic = samples.back().aesthetic;
                s->utility = samples.back().utility;
            } else {
                std::tie(s->aesthetic, s->utility) = aesthetics(image);
            }
            samples.push_back(*s);
        }
        return samples;
    });
    // Waits for the work to end, which also keeps the frames alive for as long as the lambda
    // refers to them.
    auto samples = measured.get();
    if (samples.empty()) return std::nullopt;
    return ClipAnalysis{duration, created, std::move(samples)};
}

std::optional<ClipAnalysis> MediaAnalyzer::clip(const QString& path, MediaKind kind, int decoderThreads) {
    const QString cache = cacheURL(path, "clip");
    if (auto cached = analysis::readRecord<ClipAnalysis>(cache)) return cached;
    auto result = kind == MediaKind::image ? photo(path) : video(path, decoderThreads);
    // Only a success is stored, so a file that could not be measured is tried again at the next
    // call. A failed write is ignored and costs no more than a later repeat.
    if (result) analysis::writeRecord(cache, *result);
    return result;
}

}  // namespace qf
