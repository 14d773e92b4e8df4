#include "render/compositor/timeline_stills.h"

#include <cstring>

#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include <QCoreApplication>
#include <QMetaObject>
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/timeline_renderer.h"

namespace qf {

QImage TimelineStills::image(const ComposedFrame& frame) {
    const image::Frame& f = frame.frame;
    if (f.empty() || f.format() != image::PixelFormat::bgra8) return {};
    QImage out(f.width(), f.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < f.height(); ++y) std::memcpy(out.scanLine(y), f.row(y), static_cast<std::size_t>(f.width()) * 4);
    return out;
}

std::optional<StillRender::Built> TimelineStills::build(const Project& project, const CompositionInputs& inputs,
                                                        int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // Stills are SDR pictures: an HDR project's media is read tone-mapped.
    Project sdr = project;
    sdr.hdr = false;
    auto built = CompositionBuilder::build(sdr, inputs, QSizeF(width, height), true, false, std::nullopt, false, false);
    if (!built) return std::nullopt;
    auto renderer = std::make_shared<TimelineRenderer>(std::move(*built), context_);
    Built out;
    out.duration = renderer->built().duration;
    out.frameAt = [renderer](double at, std::function<void(std::optional<QImage>)> done) {
        renderer->request(at, [renderer, done = std::move(done)](std::optional<ComposedFrame> frame) mutable {
            std::optional<QImage> picture;
            if (frame) {
                QImage i = image(*frame);
                if (!i.isNull()) picture = std::move(i);
            }
            // The renderer is let go on the main thread, not on its own queue.
            onMainThread([renderer = std::move(renderer), done = std::move(done), picture = std::move(picture)]() mutable {
                done(std::move(picture));
            });
        });
    };
    return out;
}

}  // namespace qf
