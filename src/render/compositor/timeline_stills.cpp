/*
 * Builds a project into a duration and a function that hands out its frames as still pictures.
 * Requests go to a TimelineRenderer over the render context the builds share, frames become images
 * on its worker, and the answer comes back on the main thread.
 */
#include "render/compositor/timeline_stills.h"

#include "media/frame_image.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include <QCoreApplication>
#include <QMetaObject>
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/timeline_renderer.h"

namespace qf {

QImage TimelineStills::image(const ComposedFrame& frame) {
    if (frame.frame.empty() || frame.frame.format() != image::PixelFormat::bgra8) return {};
    return frameImage(std::make_shared<av::VideoFrame>(frame.frame));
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
    // The build result has been moved into the renderer, so its duration is read from there.
    out.duration = renderer->built().duration;
    // This closure keeps the renderer alive after build returns, and a request holds it too until
    // its answer is delivered.
    out.frameAt = [renderer](double at, std::function<void(std::optional<QImage>)> done) {
        renderer->request(at, [renderer, done = std::move(done)](std::optional<ComposedFrame> frame) mutable {
            std::optional<QImage> picture;
            if (frame) {
                QImage i = image(*frame);
                // A frame that is not 8-bit gives a null image and so counts as no picture.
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
