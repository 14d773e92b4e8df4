/*
 * Prices an export by trial: build makes the timeline at the export's size, and measure renders
 * frames at the moments times picks, encodes them into a throwaway movie and divides the encoded
 * bits by the pixels. Both answer nullopt instead of a partial figure when something stops them.
 */
#include "export/prores_sample.h"

#include <QDir>

#include "export/exporter.h"
#include "platform/av/media_writer.h"
#include "platform/core/work_folder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/timeline_renderer.h"

namespace qf::ProResSample {

// A duration of 8 with a count of 4 gives 1, 3, 5 and 7, so neither the very start nor the very
// end is sampled.
std::vector<double> times(double duration, int count) {
    std::vector<double> out;
    // Written as a negation so that a NaN duration also gives no times.
    if (!(duration > 0) || count <= 0) return out;
    for (int i = 0; i < count; ++i) out.push_back(duration * (i + 0.5) / count);
    return out;
}

std::optional<BuiltTimeline> build(const Project& project, const ExportSettings& settings,
                                   const CompositionInputs& inputs) {
    const Project output = settings.output(project);
    const QSize size = settings.renderSize(output);
    if (size.width() < 2 || size.height() < 2) return std::nullopt;
    return CompositionBuilder::build(output, inputs, QSizeF(size), true, false,
                                     Exporter::reframePoint(settings, output), false, true);
}

std::optional<double> measure(const BuiltTimeline& built, const std::atomic<bool>* cancelled) {
    const auto& video = built.videoComposition;
    if (!video || !video->frameDuration.isValid()) return std::nullopt;
    auto stopped = [cancelled] { return cancelled && cancelled->load(); };
    TimelineRenderer renderer(built);
    const QSize size = renderer.size();
    if (size.width() < 2 || size.height() < 2) return std::nullopt;

    av::VideoEncoding v;
    v.codec = av::VideoEncoding::Codec::proRes;
    v.width = size.width();
    v.height = size.height();
    v.frameNumerator = video->frameDuration.value;
    v.frameDenominator = video->frameDuration.timescale;
    v.hdr = video->color.transfer == av::TransferFunction::hlg;
    // The frames go into a file of their own that nobody keeps: the count of
    // encoded bytes is all that is wanted of it.
    const auto folder = WorkFolder::create("sample");
    // The folder is declared before the writer, so it is destroyed after it.
    if (!folder) return std::nullopt;
    std::string why;
    auto writer = av::MediaWriter::open(folder->filePath("sample.mov").toStdString(), av::Container::mov, v,
                                        std::nullopt, false, &why);
    if (!writer) return std::nullopt;

    int encoded = 0;
    for (double t : times(built.duration)) {
        if (stopped()) return std::nullopt;
        const auto frame = renderer.frame(t);
        // A frame that fails to render is left out of the count too, so it does not pull the
        // average down.
        if (!frame || frame->frame.empty()) continue;
        if (!writer->appendVideo(frame->frame, &why)) return std::nullopt;
        ++encoded;
    }
    // The writer must finish before its byte count is read.
    if (stopped() || encoded == 0 || !writer->finish(&why)) return std::nullopt;
    // Eight 1920x1080 frames are 16,588,800 pixels; 4,147,200 bytes for them give 2 bits per
    // pixel.
    const double pixels = static_cast<double>(v.width) * v.height * encoded;
    return static_cast<double>(writer->encodedPictureBytes()) * 8 / pixels;
}

}  // namespace qf::ProResSample
