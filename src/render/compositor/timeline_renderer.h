#pragma once

// Frames of a built timeline through the compositor, the way a player or an
// exporter asks for them: one request per frame, source frames from the
// composition's tracks and the layers' own decoders. Used for stills, the
// one-frame command and anything that renders frames without a player.

#include <functional>
#include <memory>
#include <optional>

#include <QSize>

#include "render/composition/composition_builder.h"
#include "render/composition/source_frames.h"
#include "render/compositor/timeline_compositor.h"

namespace qf {

class TimelineRenderer {
public:
    // The answer to one frame: the frame, or none when the request failed
    // or was cancelled.
    using Done = std::function<void(std::optional<ComposedFrame>)>;

    TimelineRenderer(BuiltTimeline built, std::shared_ptr<RenderContext> context = nullptr);

    // Asks for the frame at a composition time; `done` runs on the
    // compositor's queue, exactly once.
    void request(double time, Done done);
    // The frame at a composition time (waits for it).
    std::optional<ComposedFrame> frame(double time);
    // The same under another video composition of the same composition (a
    // player item's, replaced after an edit that kept the track layout).
    std::optional<ComposedFrame> frame(double time, const std::shared_ptr<const av::VideoComposition>& video);

    TimelineCompositor& compositor() { return *compositor_; }
    const BuiltTimeline& built() const { return built_; }
    QSize size() const { return size_; }

    // The instruction whose span holds a composition time (the last one past the end).
    std::shared_ptr<const av::VideoCompositionInstruction> instruction(double time) const;
    static std::shared_ptr<const av::VideoCompositionInstruction> instruction(const av::VideoComposition* video,
                                                                              double time);

private:
    BuiltTimeline built_;
    QSize size_;
    std::shared_ptr<SourceFrames> frames_;
    std::unique_ptr<TimelineCompositor> compositor_;
};

}  // namespace qf
