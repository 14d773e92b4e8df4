#include "export/export_cost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <QDir>
#include <QTemporaryDir>

#include "render/compositor/timeline_renderer.h"

namespace qf {

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor seconds this thread takes to encode the first `count` of
// `frames` into a new file (opening and finishing included); none when the
// encoder or the file fails.
std::optional<double> encodeCost(const std::string& path, const av::VideoEncoding& v,
                                 const std::vector<ComposedFrame>& frames, std::size_t count) {
    const double before = threadSeconds();
    std::string why;
    const av::Container container = v.codec == av::VideoEncoding::Codec::proRes ? av::Container::mov : av::Container::mp4;
    auto writer = av::MediaWriter::open(path, container, v, std::nullopt, false, &why);
    if (!writer) return std::nullopt;
    for (std::size_t i = 0; i < count && i < frames.size(); ++i)
        if (!writer->appendVideo(frames[i].frame, &why)) return std::nullopt;
    if (!writer->finish(&why)) return std::nullopt;
    writer.reset();
    return threadSeconds() - before;
}

}  // namespace

int ExportCost::partsFor(double duration) {
    if (!(duration > 0)) return 0;
    return std::clamp(static_cast<int>(std::lround(duration / kSecondsPerPart)), kFewestParts, kMostParts);
}

double ExportCost::upTo(double seconds) const {
    if (parts.empty() || !(duration > 0)) return 0;
    const double part = duration / static_cast<double>(parts.size());
    const double at = std::clamp(seconds, 0.0, duration);
    double sum = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double from = part * static_cast<double>(i);
        if (at <= from) break;
        sum += parts[i] * (std::min(at, from + part) - from);
    }
    return sum;
}

double ExportCost::shareUpTo(double seconds) const {
    const double whole = total();
    if (!(whole > 0)) return duration > 0 ? std::clamp(seconds / duration, 0.0, 1.0) : 0;
    return std::clamp(upTo(seconds) / whole, 0.0, 1.0);
}

std::optional<ExportCost> ExportCost::measure(const BuiltTimeline& built, av::VideoEncoding encoding,
                                              const std::atomic<bool>* cancelled) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    const double processorFrom = threadSeconds();
    const auto& video = built.videoComposition;
    if (!video || !video->frameDuration.isValid() || !(built.duration > 0)) return std::nullopt;
    auto stopped = [cancelled] { return cancelled && cancelled->load(); };
    const double frameSeconds = video->frameDuration.seconds();
    TimelineRenderer renderer(built);
    const QSize size = renderer.size();
    if (size.width() < 2 || size.height() < 2) return std::nullopt;
    encoding.width = size.width();
    encoding.height = size.height();
    // All of the encoder's work on this thread, where its processor time is read.
    encoding.threads = 1;
    QTemporaryDir folder(QDir::temp().filePath("quillframe-cost-XXXXXX"));
    if (!folder.isValid()) return std::nullopt;
    const std::string path =
        folder.filePath(encoding.codec == av::VideoEncoding::Codec::proRes ? "cost.mov" : "cost.mp4").toStdString();

    ExportCost out;
    out.duration = built.duration;
    const int count = partsFor(built.duration);
    const double part = built.duration / count;
    std::optional<double> known;  // the last part's cost, for a part that could not be measured
    std::vector<int> unmeasured;
    for (int i = 0; i < count; ++i) {
        if (stopped()) return std::nullopt;
        // A run of pictures from the middle of the part, as the export meets them.
        const double from = std::min(part * (i + 0.5), std::max(built.duration - kBurst * frameSeconds, 0.0));
        std::vector<ComposedFrame> frames;
        for (int k = 0; k < kBurst; ++k) {
            auto frame = renderer.frame(from + k * frameSeconds);
            if (!frame || frame->frame.empty()) break;
            frames.push_back(std::move(*frame));
        }
        if (stopped()) return std::nullopt;
        std::optional<double> perFrame;
        if (frames.size() == static_cast<std::size_t>(kBurst)) {
            // One picture alone costs the encoder's setting up and a key
            // frame; the rest of the run, what pictures between key frames
            // cost, which is most of what an export encodes.
            const auto one = encodeCost(path, encoding, frames, 1);
            const auto run = one ? encodeCost(path, encoding, frames, frames.size()) : std::nullopt;
            if (one && run) perFrame = std::max((*run - *one) / (kBurst - 1), 0.1 * *run / kBurst);
        }
        if (perFrame) {
            out.parts.push_back(*perFrame / frameSeconds);
            known = out.parts.back();
        } else {
            out.parts.push_back(0);
            unmeasured.push_back(i);
        }
    }
    if (!known) return std::nullopt;
    // A part that could not be measured costs what its nearest measured neighbour does.
    for (int i : unmeasured) {
        for (int d = 1; d < count; ++d) {
            if (i - d >= 0 && out.parts[static_cast<std::size_t>(i - d)] > 0) {
                out.parts[static_cast<std::size_t>(i)] = out.parts[static_cast<std::size_t>(i - d)];
                break;
            }
            if (i + d < count && out.parts[static_cast<std::size_t>(i + d)] > 0) {
                out.parts[static_cast<std::size_t>(i)] = out.parts[static_cast<std::size_t>(i + d)];
                break;
            }
        }
    }
    out.measuredIn = std::chrono::duration<double>(Clock::now() - began).count();
    out.processorSeconds = threadSeconds() - processorFrom;
    return out;
}

}  // namespace qf
