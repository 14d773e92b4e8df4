#pragma once

// Frames of a built timeline made ahead of whoever shows or encodes them.
// Each frame passes two stages: the source frames of the layers it draws are
// decoded one frame at a time, in time order (a track's reader only goes
// forwards), the frame's different sources side by side, while frames
// already decoded are composed, several at once.
// Answers come back in the order the frames were asked for, each exactly
// once; a cancel drops what is in flight by generation (a seek, a new
// picture). The frames in flight are bounded, so the memory held is too.
//
// The player and the export both take their frames from here; a single
// still goes through the same two stages (`TimelineCompositor::render`).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>

#include "platform/av/composition.h"
#include "platform/av/video_composition.h"
#include "platform/core/ordered_pipeline.h"
#include "render/composition/source_frames.h"
#include "render/compositor/timeline_compositor.h"
#include "source/render_context.h"

namespace qf {

class FramePipeline {
public:
    // The answer to one frame: the frame, or none when it failed or was cancelled.
    using Done = std::function<void(std::optional<ComposedFrame>)>;
    // Work on a composed frame that may run beside the composing of others
    // (the export's conversion to the encoder's format, the viewer's scaling
    // to the size it is drawn at), done on the worker that composed it
    // before the frame waits for its turn to be answered; it may replace the
    // frame.
    using Finish = std::function<void(ComposedFrame&)>;

    // How many frames are in flight at once and how many of them are composed at once.
    struct Shape {
        int capacity = 2;
        int width = 1;
        // Whether each frame's rows are spread over the cores: a frame is
        // ready sooner (playback). Off, each frame is composed on one thread
        // beside the others, and the cores stay with whoever takes the
        // frames (the export's encoder).
        bool spreadRows = true;
        // Threads each source's decoder runs on; 0, the cores shared out
        // between the sources the timeline may decode at once (one for each
        // video track; StageThreads::decoder), as are its scaler's. Frames
        // wanted no faster than an encoder takes them decode well on a few,
        // which warm up sooner and leave the cores to the encoder.
        int decoderThreads = 0;
        // Frames for the viewer: a source decoded at least twice as large as
        // it is drawn is decoded with less work (see VideoOutputSettings::preview).
        bool preview = false;
    };
    // Memory the frames in flight may hold together.
    static constexpr std::size_t kBudgetBytes = std::size_t{768} << 20;
    // The shape for frames of `frameBytes` each (output and decoded sources)
    // on a machine of `cores`: StageThreads::composing frames composed at
    // once, enough in flight to keep every stage busy, never more than the
    // budget holds.
    static Shape shapeFor(std::size_t frameBytes, int cores, std::size_t budget = kBudgetBytes);
    // The bytes one frame of a timeline holds in flight: its output frame and
    // one decoded frame of each video track at the track's largest size.
    static std::size_t frameBytes(const av::Composition* composition, const av::VideoComposition* video);
    // The video tracks of a composition: the sources a frame may decode at once.
    static int sourcesAtOnce(const av::Composition* composition);
    // The shape for a timeline on this machine: what the pipeline takes when given none.
    static Shape shapeOf(const av::Composition* composition, const av::VideoComposition* video);

    // `shape` none: chosen from the machine's cores and the timeline's frame size.
    FramePipeline(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::VideoComposition> video,
                  std::shared_ptr<RenderContext> context = nullptr, std::optional<Shape> shape = std::nullopt);
    // Frames still in flight are answered as cancelled, on the pool, afterwards.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Asks for the frame at a composition time under a video composition of
    // the same composition (none: the one the pipeline was made with);
    // false, and `done` is dropped, when `capacity()` frames are in flight.
    // `done` runs on a worker, after the answers of every earlier request;
    // `finish`, when given, runs on the frame once composed, before `done`.
    bool request(double time, Done done, std::shared_ptr<const av::VideoComposition> video = nullptr,
                 Finish finish = nullptr);
    // Every frame asked for so far is answered as cancelled (none), unless
    // already answered.
    void cancel();
    int inFlight() const;
    int capacity() const;
    int width() const;
    // Waits until every frame asked for so far is answered.
    void drain();

    // The output size of a video composition.
    static QSize sizeOf(const av::VideoComposition* video);

private:
    struct Job {
        double time = 0;
        std::shared_ptr<const av::VideoComposition> video;
        Done done;
        Finish finish;
    };
    struct Decoded {
        std::shared_ptr<const TimelineInstruction> instruction;
        std::vector<av::FramePtr> frames;  // by layer index; null for layers not asked
        QSize size;
    };
    using Pipeline = OrderedPipeline<Job, Decoded, ComposedFrame>;
    class Lanes;

    std::shared_ptr<const av::VideoComposition> video_;
    std::shared_ptr<RenderContext> context_;
    std::shared_ptr<SourceFrames> sources_;
    std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace qf
