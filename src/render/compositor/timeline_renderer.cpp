#include "render/compositor/timeline_renderer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

namespace qf {

namespace {

// Two times closer than this are the same frame's.
constexpr double kSameTime = 1e-7;

}  // namespace

struct TimelineRenderer::State {
    // One frame asked for or read ahead.
    struct Slot {
        double time = 0;
        std::shared_ptr<const av::VideoComposition> video;
        bool submitted = false;
        bool answered = false;
        bool ahead = false;  // made before anyone asked for it
        std::optional<ComposedFrame> frame;
        std::vector<Done> waiting;
    };

    std::mutex lock;
    std::unique_ptr<FramePipeline> pipeline;  // null once the renderer goes
    std::shared_ptr<const av::VideoComposition> video;
    double duration = 0;
    int depth = 2;
    // Frames asked for or read ahead and not yet handed out, in the order they were asked for.
    std::deque<std::shared_ptr<Slot>> held;
    int inFlight = 0;  // submitted and not yet answered, handed out or not
    double lastAsked = NAN;
    double stride = 0;
    bool readsAhead = true;
    int aheadUsed = 0;

    // Submits the frames not yet submitted, oldest first, while fewer than
    // `depth` frames are in flight. Under `lock`.
    void pump(const std::shared_ptr<State>& self) {
        if (!pipeline) return;
        for (const auto& slot : held) {
            if (slot->submitted) continue;
            if (inFlight >= depth) return;
            const std::weak_ptr<State> weak = self;
            const bool taken = pipeline->request(
                slot->time, [weak, slot](std::optional<ComposedFrame> frame) { answered(weak, slot, std::move(frame)); },
                slot->video);
            if (!taken) return;
            slot->submitted = true;
            ++inFlight;
        }
    }

    static void answered(const std::weak_ptr<State>& weak, const std::shared_ptr<Slot>& slot,
                         std::optional<ComposedFrame> frame) {
        std::vector<Done> waiting;
        if (const auto self = weak.lock()) {
            std::lock_guard hold(self->lock);
            --self->inFlight;
            slot->answered = true;
            waiting.swap(slot->waiting);
            if (waiting.empty()) {
                slot->frame = std::move(frame);
            } else {
                // Handed out: it is no longer held here.
                std::erase(self->held, slot);
            }
            self->pump(self);
        } else {
            waiting.swap(slot->waiting);
            frame.reset();  // the renderer went: whoever still waits is answered as cancelled
        }
        for (std::size_t i = 0; i < waiting.size(); ++i)
            waiting[i](i + 1 == waiting.size() ? std::move(frame) : frame);
    }

    // The frame at `time` under `video`: the one read ahead for it, or a new one.
    void ask(const std::shared_ptr<State>& self, double time, std::shared_ptr<const av::VideoComposition> asked,
             Done done) {
        std::optional<ComposedFrame> ready;
        bool answerNow = false;
        {
            std::lock_guard hold(lock);
            if (!asked) asked = video;
            if (!pipeline) {
                answerNow = true;
            } else {
                auto found = held.end();
                for (auto it = held.begin(); it != held.end(); ++it)
                    if ((*it)->video == asked && std::abs((*it)->time - time) < kSameTime) {
                        found = it;
                        break;
                    }
                if (found != held.end()) {
                    // Frames read ahead before it were passed over: they go.
                    const std::shared_ptr<Slot> slot = *found;
                    std::erase_if(held, [&](const std::shared_ptr<Slot>& s) {
                        return s != slot && s->waiting.empty() && s->ahead && s->time < slot->time;
                    });
                    if (slot->ahead) ++aheadUsed;
                    slot->ahead = false;
                    if (slot->answered) {
                        ready = std::move(slot->frame);
                        answerNow = true;
                        std::erase(held, slot);
                    } else {
                        slot->waiting.push_back(std::move(done));
                    }
                } else {
                    // Not foreseen: what was read ahead is of no use. When no
                    // one waits for any of it, what is in flight is cancelled
                    // so that this frame does not wait behind it.
                    const bool anyWaiting =
                        std::any_of(held.begin(), held.end(), [](const auto& s) { return !s->waiting.empty(); });
                    std::erase_if(held, [](const std::shared_ptr<Slot>& s) { return s->waiting.empty(); });
                    if (!anyWaiting) pipeline->cancel();
                    auto slot = std::make_shared<Slot>();
                    slot->time = time;
                    slot->video = asked;
                    slot->waiting.push_back(std::move(done));
                    held.push_back(slot);
                }
                // The step between the last two frames asked for, as the step to read ahead by.
                const double step = time - lastAsked;
                stride = std::isfinite(step) && step > kSameTime ? step : 0;
                lastAsked = time;
                if (stride > 0 && readsAhead) {
                    double next = held.empty() ? time : std::max(time, held.back()->time);
                    while (static_cast<int>(held.size()) < depth) {
                        next += stride;
                        if (next >= duration - kSameTime) break;
                        auto slot = std::make_shared<Slot>();
                        slot->time = next;
                        slot->video = asked;
                        slot->ahead = true;
                        held.push_back(slot);
                    }
                }
                pump(self);
            }
        }
        if (answerNow) done(std::move(ready));
    }
};

TimelineRenderer::TimelineRenderer(BuiltTimeline built, std::shared_ptr<RenderContext> context)
    : built_(std::move(built)), state_(std::make_shared<State>()) {
    const auto& video = built_.videoComposition;
    size_ = FramePipeline::sizeOf(video.get());
    if (video) kind_ = TimelineCompositor::kindOf(video->compositor);
    // One frame more than are read ahead: a frame being answered still
    // counts in the pipeline while its answer submits the next.
    FramePipeline::Shape shape = FramePipeline::shapeOf(built_.composition.get(), video.get());
    depth_ = std::max(2, shape.capacity);
    shape.capacity = depth_ + 1;
    state_->depth = depth_;
    state_->video = video;
    state_->duration = built_.duration;
    state_->pipeline = std::make_unique<FramePipeline>(built_.composition, video, std::move(context), shape);
}

TimelineRenderer::~TimelineRenderer() {
    std::unique_ptr<FramePipeline> pipeline;
    std::vector<Done> unsent;
    {
        std::lock_guard hold(state_->lock);
        pipeline = std::move(state_->pipeline);
        for (const auto& slot : state_->held)
            if (!slot->submitted)
                for (Done& d : slot->waiting) unsent.push_back(std::move(d));
        state_->held.clear();
    }
    // Its frames in flight are answered as cancelled, afterwards, on the pool.
    pipeline.reset();
    for (Done& d : unsent) d(std::nullopt);
}

void TimelineRenderer::setReadsAhead(bool reads) {
    std::lock_guard hold(state_->lock);
    state_->readsAhead = reads;
}

int TimelineRenderer::readAheadUsed() const {
    std::lock_guard hold(state_->lock);
    return state_->aheadUsed;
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

void TimelineRenderer::request(double time, Done done) { state_->ask(state_, time, nullptr, std::move(done)); }

std::optional<ComposedFrame> TimelineRenderer::frame(double time) { return frame(time, nullptr); }

std::optional<ComposedFrame> TimelineRenderer::frame(double time, const std::shared_ptr<const av::VideoComposition>& video) {
    std::promise<std::optional<ComposedFrame>> answer;
    auto result = answer.get_future();
    state_->ask(state_, time, video, [&answer](std::optional<ComposedFrame> f) { answer.set_value(std::move(f)); });
    return result.get();
}

}  // namespace qf
