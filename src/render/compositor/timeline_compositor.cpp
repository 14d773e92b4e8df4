/*
 * Runs each request as one job on a serial queue and turns the outcome into an answer.
 * startRequest stamps the job with the current generation; once started, the job compares that
 * stamp with the shared state, then cancels, fails or renders. Jobs hold the state and context by
 * shared pointer, not the compositor.
 */
#include "render/compositor/timeline_compositor.h"

#include <exception>

namespace qf {

struct TimelineCompositor::State {
    std::mutex lock;
    std::uint64_t generation = 0;
    bool gone = false;
};

TimelineCompositor::TimelineCompositor(Kind kind, std::shared_ptr<RenderContext> context)
    : kind_(kind),
      context_(context ? std::move(context) : std::make_shared<RenderContext>()),
      state_(std::make_shared<State>()),
      queue_(std::make_unique<SerialQueue>("quillframe.compositor")) {}

TimelineCompositor::~TimelineCompositor() {
    {
        // Released before the queue is waited for, because queued jobs take this lock to read the
        // flag.
        std::lock_guard guard(state_->lock);
        state_->gone = true;
    }
    // Waits for the queue: what is still queued is answered as cancelled.
    queue_.reset();
}

void TimelineCompositor::startRequest(std::shared_ptr<CompositionRequest> request) {
    if (!request) return;
    // A request stamped 3 is cancelled if the counter reaches 4 before it starts; one taken
    // afterwards carries 4 and renders.
    const std::uint64_t g = generation();
    queue_->async([state = state_, context = context_, format = outputFormat(), request = std::move(request), g] {
        {
            std::unique_lock guard(state->lock);
            if (state->gone || state->generation != g) {
                // Unlocked first, so an answer that calls back into the compositor does not
                // deadlock on this mutex.
                guard.unlock();
                request->finishCancelled();
                return;
            }
        }
        const auto instruction = std::dynamic_pointer_cast<const TimelineInstruction>(request->instruction());
        const QSize size = request->renderSize();
        // The cast gives null for an absent instruction as well as for one of another type.
        if (!instruction || size.isEmpty()) {
            request->finish(CompositorError{});
            return;
        }
        try {
            const double time = request->compositionTime();
            const double at = time + kFrameTimeBias;
            const FrameProvider provider = [&](int index, const RenderLayer& layer) {
                return request->layerFrame(index, layer, at - kFrameTimeBias);
            };
            request->finish(ComposedFrame{render(*instruction, time, size, provider, *context, format), tag(instruction->hdr)});
        } catch (const std::exception&) {
            // Out of memory or a broken frame: the request still gets its answer.
            request->finish(CompositorError{});
        }
    });
}

void TimelineCompositor::cancelAllPendingVideoCompositionRequests() {
    std::lock_guard guard(state_->lock);
    ++state_->generation;
}

std::uint64_t TimelineCompositor::generation() const {
    std::lock_guard guard(state_->lock);
    return state_->generation;
}

void TimelineCompositor::drain() { queue_->drain(); }

}  // namespace qf
