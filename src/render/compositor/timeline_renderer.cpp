#include "render/compositor/timeline_renderer.h"

#include <cmath>
#include <future>

namespace qf {

namespace {

class Request final : public CompositionRequest {
public:
    Request(double time, std::shared_ptr<const av::VideoCompositionInstruction> instruction, QSize size,
            std::shared_ptr<SourceFrames> frames, TimelineRenderer::Done done)
        : time_(time), instruction_(std::move(instruction)), size_(size), frames_(std::move(frames)), done_(std::move(done)) {}

    double compositionTime() const override { return time_; }
    std::shared_ptr<const av::VideoCompositionInstruction> instruction() const override { return instruction_; }
    QSize renderSize() const override { return size_; }
    av::FramePtr layerFrame(int, const RenderLayer& layer, double time) override {
        return frames_ ? frames_->frame(layer, time) : nullptr;
    }
    void finish(ComposedFrame frame) override { answer(std::move(frame)); }
    void finishCancelled() override { answer(std::nullopt); }
    void finish(const CompositorError&) override { answer(std::nullopt); }

private:
    void answer(std::optional<ComposedFrame> frame) {
        if (auto done = std::exchange(done_, nullptr)) done(std::move(frame));
    }
    double time_;
    std::shared_ptr<const av::VideoCompositionInstruction> instruction_;
    QSize size_;
    std::shared_ptr<SourceFrames> frames_;
    TimelineRenderer::Done done_;
};

}  // namespace

TimelineRenderer::TimelineRenderer(BuiltTimeline built, std::shared_ptr<RenderContext> context) : built_(std::move(built)) {
    const auto& video = built_.videoComposition;
    if (video)
        size_ = QSize(static_cast<int>(std::lround(video->renderSize.width)),
                      static_cast<int>(std::lround(video->renderSize.height)));
    const bool hdr = video && video->compositor == av::CompositorKind::hdrTimeline;
    frames_ = std::make_shared<SourceFrames>(built_.composition, hdr ? SourceColor::hlgReadSettings() : av::VideoReadOverrides{});
    compositor_ = std::make_unique<TimelineCompositor>(
        video ? TimelineCompositor::kindOf(video->compositor) : TimelineCompositor::Kind::sdr, std::move(context));
}

std::shared_ptr<const av::VideoCompositionInstruction> TimelineRenderer::instruction(double time) const {
    return instruction(built_.videoComposition.get(), time);
}

std::shared_ptr<const av::VideoCompositionInstruction> TimelineRenderer::instruction(const av::VideoComposition* video,
                                                                                     double time) {
    if (!video) return nullptr;
    const auto& list = video->instructions;
    const av::Ticks t = av::toTicks(time);
    for (const auto& i : list)
        if (i && i->timeRange.contains(t)) return i;
    if (!list.empty() && t >= list.back()->timeRange.start) return list.back();
    return nullptr;
}

void TimelineRenderer::request(double time, Done done) {
    compositor_->startRequest(std::make_shared<Request>(time, instruction(time), size_, frames_, std::move(done)));
}

std::optional<ComposedFrame> TimelineRenderer::frame(double time) { return frame(time, built_.videoComposition); }

std::optional<ComposedFrame> TimelineRenderer::frame(double time, const std::shared_ptr<const av::VideoComposition>& video) {
    QSize size = size_;
    if (video)
        size = QSize(static_cast<int>(std::lround(video->renderSize.width)),
                     static_cast<int>(std::lround(video->renderSize.height)));
    std::promise<std::optional<ComposedFrame>> answer;
    auto result = answer.get_future();
    compositor_->startRequest(std::make_shared<Request>(
        time, instruction(video.get(), time), size, frames_,
        [&answer](std::optional<ComposedFrame> f) { answer.set_value(std::move(f)); }));
    return result.get();
}

}  // namespace qf
