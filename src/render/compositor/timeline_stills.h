#pragma once

// Still pictures of a project through the timeline compositor.

#include <memory>
#include <optional>

#include <QImage>

#include "render/compositor/timeline_compositor.h"
#include "render/still_render.h"

namespace qf {

class TimelineStills final : public StillRender {
public:
    std::optional<Built> build(const Project& project, const CompositionInputs& inputs, int width, int height) override;

    // An 8-bit composed frame as a picture (premultiplied ARGB32); null for
    // anything else.
    static QImage image(const ComposedFrame& frame);

private:
    std::shared_ptr<RenderContext> context_ = std::make_shared<RenderContext>();
};

}  // namespace qf
