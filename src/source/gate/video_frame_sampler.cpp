/*
 * Turns a list of times into still pictures of a video file. runs cleans, sorts and groups the
 * times; read then opens one reader per group, walks its frames forward and gives each time the
 * frame on screen at it, scaled, upright and in Rec. 709. frames does the same through the reading
 * queue and hands the result to the main thread.
 */
#include "source/gate/video_frame_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/av/video_reader.h"
#include "source/gate/blocking_work.h"
#include "source/gate/stall_guard.h"
#include "source/source_color.h"

namespace qf {

namespace {
constexpr double kRunGap = 3.0;
}  // namespace

std::vector<std::vector<double>> VideoFrameSampler::runs(std::vector<double> times) {
    std::vector<double> kept;
    for (double t : times)
        if (std::isfinite(t) && t >= 0) kept.push_back(t == 0 ? 0.0 : t);  // -0 counts as 0
    std::sort(kept.begin(), kept.end());
    std::vector<std::vector<double>> out;
    for (double t : kept) {
        // Times 0, 2, 5 and 9 give the runs {0, 2, 5} and {9}: a gap of exactly 3 s still joins.
        // Duplicates stay, and each is served separately.
        if (out.empty() || t - out.back().back() > kRunGap) out.push_back({});
        out.back().push_back(t);
    }
    return out;
}

std::vector<VideoFrameSampler::Sample> VideoFrameSampler::read(const QString& path, std::vector<double> times, int maxWidth,
                                                               int maxHeight, double stallTimeout, int decoderThreads) {
    std::vector<Sample> result;
    const auto groups = runs(std::move(times));
    if (groups.empty()) return result;
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return result;
    const av::TrackInfo* track = file->firstTrack(av::MediaType::video);
    if (!track || track->width <= 0 || track->height <= 0) return result;
    const int orientation = track->orientation;
    const SourceColor color = SourceColor::of(track);
    RenderContext context;  // the source's cube, made once for this read

    double S = track->timeRange.start;
    // Written as a negated comparison so that NaN is caught as well as a negative start.
    if (!(S >= 0)) S = 0;
    double E = track->timeRange.end();
    if (!(E >= S)) E = S;
    // The latest point a read may start from, one 30th of a second before the end, so that a time
    // past the end still finds a frame.
    const double L = std::max(S, E - 1.0 / 30);

    // Scaling on the upright picture; the reader scales in coded orientation.
    const bool quarter = orientation == 6 || orientation == 8;
    const double Rw = quarter ? track->height : track->width;
    const double Rh = quarter ? track->width : track->height;
    // A maximum of 0 does not mean unlimited here: the scale becomes 0 and the size ends at 1x1.
    const double s = std::min({maxWidth / Rw, maxHeight / Rh, 1.0});
    const int outW = std::max(static_cast<int>(std::round(s * Rw)), 1);
    const int outH = std::max(static_cast<int>(std::round(s * Rh)), 1);
    av::VideoOutputSettings settings;
    settings.pixelFormat = color.kind() == SourceColor::Kind::standard ? av::PixelFormat::bgra8 : av::PixelFormat::rgba16f;
    settings = av::laidOver(settings, color.readSettings());
    settings.width = quarter ? outH : outW;
    settings.height = quarter ? outW : outH;
    if (decoderThreads > 0) {
        settings.decoderThreads = decoderThreads;
        settings.scalerThreads = decoderThreads;
    }

    auto picture = [&](const av::FramePtr& f) -> av::FramePtr {
        if (!f || f->width() <= 0 || f->height() <= 0) return nullptr;
        av::FramePtr out = av::toBGRA8(color.toRec709(context, av::oriented(f, orientation)));
        if (out && out->color != av::ColorTags::rec709()) {
            auto tagged = std::make_shared<av::VideoFrame>(*out);
            tagged->color = av::ColorTags::rec709();
            out = tagged;
        }
        return out;
    };

    std::size_t total = 0;
    for (const auto& g : groups) total += g.size();
    result.reserve(total);
    for (const auto& run : groups) {
        const double F = std::max(S, std::min(L, run.front()));
        // With E = 10, a single time at 4 reads 3 s and one at 9.9 reads 0.6 s. A run from 2 to 6
        // reads 5.5 s, which leaves room for a frame after the last target.
        const double duration =
            run.size() == 1 ? std::min(std::max(E - F + 0.5, 0.5), 3.0) : std::max(run.back() - F + 1.5, 0.5);
        auto reader = av::VideoReader::open(file, track->index, av::TimeRange{av::quantized(F), av::quantized(duration)}, settings);
        // Only this run's times go without pictures; the other runs are still read.
        if (!reader) continue;
        StallGuard guard(reader, stallTimeout);
        // Each target gets the frame on screen at it: the latest that starts
        // at or before it, known once the next frame starts after it. A time
        // before the first frame gets the first; times after the last frame
        // get the last one, on screen until the stream ends. Frames that a
        // later one replaces before the next target are decoded but never
        // converted.
        std::size_t k = 0;
        av::FramePtr onScreen, image;
        auto serve = [&](const av::FramePtr& f, std::size_t upTo) {
            if (k >= upTo) return;
            // Consecutive targets on the same frame share one converted picture. If the conversion
            // fails, k still moves on and those times get no sample.
            if (image == nullptr || f != onScreen) image = picture(f);
            onScreen = f;
            for (; k < upTo; ++k)
                if (image) result.push_back({run[k], image});
        };
        av::FramePtr previous;
        while (k < run.size()) {
            av::FramePtr f = reader->next(run[k]);
            if (!f) break;
            guard.noteProgress();
            // A frame without a usable time counts as progress for the guard but can't be matched
            // to a target.
            if (!std::isfinite(f->pts)) continue;
            // With targets 1.0 and 1.2 and frames at 1.0 and 1.5, the first frame leaves upTo at 0
            // and serves nothing; the second moves it to 2, and both targets get the frame at 1.0.
            std::size_t upTo = k;
            while (upTo < run.size() && !av::startsAtOrBefore(*f, run[upTo])) ++upTo;
            serve(previous ? previous : f, upTo);
            previous = f;
        }
        // Does nothing when the loop has already served every target, as k then equals the run's
        // size.
        if (previous) serve(previous, run.size());
        guard.disarm();
        reader->cancel();
    }
    return result;
}

void VideoFrameSampler::frames(const QString& path, std::vector<double> times, int maxWidth, int maxHeight, double stallTimeout,
                               QObject* context, std::function<void(std::vector<Sample>)> then) {
    // The lambda copies the path and the times, so the job doesn't depend on the caller's
    // variables.
    BlockingWork::run<std::vector<Sample>>(
        context, [=] { return read(path, times, maxWidth, maxHeight, stallTimeout); }, std::move(then));
}

}  // namespace qf
