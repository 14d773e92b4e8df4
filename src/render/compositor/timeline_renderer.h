#pragma once

// Frames of a built timeline without a player: stills, the one-frame
// command, contact sheets, benchmarks, anything that renders frames of a
// timeline by itself. Every frame goes through the timeline's frame pipeline
// (the playback's and the export's), so sources are decoded at the size they
// are drawn and the next frame decodes while this one is composed.
//
// Frames are read ahead: once two frames have been asked for a step apart,
// the frames one step after another beyond the last one asked are made
// before they are asked for, as many as the pipeline holds, never past the
// timeline's end. A frame asked for that was not foreseen drops what was
// read ahead. What is held (frames in flight and made ahead) is bounded by
// the pipeline's capacity, so the memory held is too.

#include <functional>
#include <memory>
#include <optional>

#include <QSize>

#include "render/composition/composition_builder.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/timeline_compositor.h"

namespace qf {

class TimelineRenderer {
public:
    // The answer to one frame: the frame, or none when the request failed
    // or was cancelled.
    using Done = std::function<void(std::optional<ComposedFrame>)>;

    TimelineRenderer(BuiltTimeline built, std::shared_ptr<RenderContext> context = nullptr);
    // Frames still asked for are answered as cancelled, on a worker.
    ~TimelineRenderer();
    TimelineRenderer(const TimelineRenderer&) = delete;
    TimelineRenderer& operator=(const TimelineRenderer&) = delete;

    // Asks for the frame at a composition time; `done` runs on a worker,
    // exactly once.
    void request(double time, Done done);
    // The frame at a composition time (waits for it). Not from a `done`.
    std::optional<ComposedFrame> frame(double time);
    // The same under another video composition of the same composition (a
    // player item's, replaced after an edit that kept the track layout).
    std::optional<ComposedFrame> frame(double time, const std::shared_ptr<const av::VideoComposition>& video);

    TimelineCompositor::Kind kind() const { return kind_; }
    const BuiltTimeline& built() const { return built_; }
    QSize size() const { return size_; }
    // Frames made ahead or in flight at most.
    int readAhead() const { return depth_; }
    // Whether frames are read ahead (they are unless told otherwise). A
    // caller that asks for every frame it wants at once gains nothing by it,
    // and the step from its last frame to its next is no step to read by.
    void setReadsAhead(bool reads);
    // Frames read ahead that were asked for afterwards, for tests and measurements.
    int readAheadUsed() const;

    // The instruction whose span holds a composition time (the last one past the end).
    std::shared_ptr<const av::VideoCompositionInstruction> instruction(double time) const;
    static std::shared_ptr<const av::VideoCompositionInstruction> instruction(const av::VideoComposition* video,
                                                                              double time);

private:
    struct State;
    BuiltTimeline built_;
    QSize size_;
    TimelineCompositor::Kind kind_ = TimelineCompositor::Kind::sdr;
    int depth_ = 2;
    std::shared_ptr<State> state_;
};

}  // namespace qf
