/*
 * Mixes the queued buffers of several lanes into one output, on a timeline tied to the output's
 * host clock by a pair of anchors. One lock covers queues, lanes and anchors; a pull that must not
 * wait and finds it busy plays from a stretch mixed in advance. With the lock, render() mixes,
 * marks how far each lane has played and renews that stretch when needed. Played buffers are taken
 * out by a later enqueue(), not by the output thread.
 */
#include "platform/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

namespace qf::audio {

namespace {

constexpr double kReadyLimit = 1.0;  // seconds queued ahead before a renderer says it is full

std::int64_t toFrames(double seconds, int rate) { return std::llround(seconds * rate); }

}  // namespace

// ---- renderer -----------------------------------------------------------------------------------

void Renderer::enqueue(SampleBuffer buffer, bool more) {
    // mixLane() divides by the rate and may read a following buffer's first frame, so empty
    // buffers and zero rates stay out of the queue.
    if (buffer.frames() <= 0 || buffer.rate <= 0) return;
    const std::int64_t first = toFrames(buffer.time, buffer.rate);
    std::deque<Queued> played;  // freed after the lock is released: the output thread may be trying it
    std::lock_guard g(owner_->lock_);
    // Sound arriving inside the stretch already mixed ahead changes it.
    const auto startOut = static_cast<std::int64_t>(std::floor(static_cast<double>(first) * owner_->outputRate() / buffer.rate));
    if (startOut < owner_->aheadEnd_.load(std::memory_order_acquire)) owner_->dropMixAhead();
    dropPlayed(played);
    queue_.push_back({std::move(buffer), first});
    // A lane that runs out counts as an underrun only if more was promised here; new sound lets it
    // be counted again.
    fed_ = more;
    dry_ = false;
}

void Renderer::flush() {
    std::deque<Queued> dropped;
    {
        std::lock_guard g(owner_->lock_);
        owner_->dropMixAhead();
        dropped.swap(queue_);
        fed_ = false;
        dry_ = false;
    }
    // `dropped` is freed here, outside the lock.
}

bool Renderer::hasQueued() const {
    std::lock_guard g(owner_->lock_);
    return !queue_.empty();
}

bool Renderer::isReadyForMoreMediaData() const {
    // currentTime() takes the same lock, so it is read first. With the last buffer ending at 5.0
    // s, the lane is ready at 4.2 s (0.8 s queued) but not at 3.9 s.
    const double now = owner_->currentTime();
    std::lock_guard g(owner_->lock_);
    if (queue_.empty()) return true;
    return queue_.back().buffer.end() - now < kReadyLimit;
}

void Renderer::setVolume(float volume) {
    if (volume_.exchange(volume) != volume) owner_->dropMixAhead();
}

// Call with the owner's lock held. Buffers move from the front into `into` once they end at least
// one output frame before playedTo_: one ending at 480 stays while playedTo_ is 480 and goes at
// 481.
void Renderer::dropPlayed(std::deque<Queued>& into) {
    const int outRate = owner_->outputRate();
    while (!queue_.empty()) {
        const Queued& q = queue_.front();
        const auto endOut = static_cast<std::int64_t>(
            std::floor(static_cast<double>(q.first + q.buffer.frames()) * outRate / q.buffer.rate));
        if (endOut > playedTo_ - 1) break;
        into.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
}

// ---- synchronizer -------------------------------------------------------------------------------

Synchronizer::Synchronizer(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output)), ahead_(static_cast<std::size_t>(kMixAheadFrames) * 2, 0.0f) {
    output_->setRender([this](float* out, int frames, std::int64_t hostFrame, bool mayWait) {
        render(out, frames, hostFrame, mayWait);
    });
    output_->start();
}

Synchronizer::~Synchronizer() {
    output_->stop();
    // A null output's stop() only clears a flag, so a block may still be rendering; taking the
    // callback away waits for it before the members go.
    output_->setRender({});
}

std::shared_ptr<Renderer> Synchronizer::addRenderer() {
    std::shared_ptr<Renderer> r(new Renderer(this));
    std::lock_guard g(lock_);
    renderers_.push_back(r);
    return r;
}

void Synchronizer::removeRenderer(const std::shared_ptr<Renderer>& renderer) {
    std::shared_ptr<Renderer> keep;  // released outside the lock
    std::lock_guard g(lock_);
    auto it = std::find(renderers_.begin(), renderers_.end(), renderer);
    if (it == renderers_.end()) return;
    keep = *it;
    renderers_.erase(it);
    dropMixAhead();
}

std::size_t Synchronizer::rendererCount() const {
    std::lock_guard g(lock_);
    return renderers_.size();
}

void Synchronizer::setRate(double rate, double time) { setRate(rate, time, hostNow()); }

// Ties timeline `time` to host time `host`. At 48000 Hz, time 10 and host 2 give anchors 480000
// and 96000, so host frame 96480 plays timeline frame 480480.
void Synchronizer::setRate(double rate, double time, double host) {
    std::lock_guard g(lock_);
    dropMixAhead();
    rate_ = rate;
    anchorRender_ = toFrames(time, outputRate());
    anchorHost_ = toFrames(host, outputRate());
}

double Synchronizer::rate() const {
    std::lock_guard g(lock_);
    return rate_;
}

double Synchronizer::currentTime() const { return renderTime(hostNow()); }

double Synchronizer::renderTime(double host) const {
    std::lock_guard g(lock_);
    const double anchor = static_cast<double>(anchorRender_) / outputRate();
    if (rate_ == 0) return anchor;
    return anchor + (host - static_cast<double>(anchorHost_) / outputRate()) * rate_;
}

// Takes no lock; callers hold lock_ so that both anchors belong together.
std::int64_t Synchronizer::renderFrameAt(std::int64_t hostFrame) const { return anchorRender_ + (hostFrame - anchorHost_); }

void Synchronizer::render(float* out, int frames, std::int64_t hostFrame, bool mayWait) {
    std::unique_lock g(lock_, std::defer_lock);
    if (mayWait) {
        g.lock();
    } else if (!g.try_lock()) {
        if (playAhead(out, frames, hostFrame)) {
            fromAhead_.fetch_add(1, std::memory_order_relaxed);
        } else {
            missed_.fetch_add(1, std::memory_order_relaxed);  // the output is already silent
        }
        return;
    }
    const std::int64_t r0 = renderFrameAt(hostFrame);
    const std::int64_t r1 = r0 + frames;
    // Sound played from the mix ahead was not looked at for lanes running dry.
    const std::int64_t checkFrom = playedAheadFrom_ >= 0 ? std::min(r0, playedAheadFrom_) : r0;
    playedAheadFrom_ = -1;
    if (rate_ != 0) {
        for (const auto& lane : renderers_) {
            mixLane(*lane, out, frames, r0);
            // Set for muted lanes too, so enqueue() can drop their played sound.
            lane->playedTo_ = r1;
            if (lane->fed_ && !lane->dry_ && r1 > r0 && !lane->queue_.empty()) {
                const auto& last = lane->queue_.back();
                const auto endOut = static_cast<std::int64_t>(
                    std::floor(static_cast<double>(last.first + last.buffer.frames()) * outputRate() / last.buffer.rate));
                // Dry when the last sound ends inside the stretch checked: for 480…960 an end at
                // 700 counts, while one at 960 is left to the next block.
                if (endOut < r1 && endOut >= checkFrom) {
                    lane->dry_ = true;
                    underruns_.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    }
    // Only a pull that must not wait can find the lock busy later. The mix
    // ahead is made again once half of it has played or what is heard changed.
    const std::int64_t next = hostFrame + frames;
    if (!mayWait && (aheadFrames_ <= 0 || aheadEpoch_.load(std::memory_order_acquire) != aheadMadeAt_ ||
                     next < aheadHost_ || next + kMixAheadFrames / 2 > aheadHost_ + aheadFrames_))
        mixAhead(next);
}

void Synchronizer::mixAhead(std::int64_t hostFrame) {
    std::fill(ahead_.begin(), ahead_.end(), 0.0f);
    // Read before mixing: if aheadEpoch_ changes while the lanes are mixed, this mix counts as
    // stale and is not played.
    aheadMadeAt_ = aheadEpoch_.load(std::memory_order_acquire);
    aheadHost_ = hostFrame;
    aheadFrames_ = kMixAheadFrames;
    aheadRender_ = renderFrameAt(hostFrame);
    aheadRunning_ = rate_ != 0;
    // While stopped, no buffer can start below this end, so enqueue() keeps the mix. Its silence
    // is still playable, and such a pull is not counted as missed.
    aheadEnd_.store(aheadRunning_ ? aheadRender_ + kMixAheadFrames : INT64_MIN, std::memory_order_release);
    if (!aheadRunning_) return;
    for (const auto& lane : renderers_) mixLane(*lane, ahead_.data(), kMixAheadFrames, aheadRender_);
}

// Runs without lock_: the mix it reads was written by mixAhead() on the same output thread, and
// the epoch is atomic.
bool Synchronizer::playAhead(float* out, int frames, std::int64_t hostFrame) {
    if (aheadFrames_ <= 0 || aheadEpoch_.load(std::memory_order_acquire) != aheadMadeAt_) return false;
    const std::int64_t from = hostFrame - aheadHost_;
    if (from < 0 || from + frames > aheadFrames_) return false;
    std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(from * 2), static_cast<std::size_t>(frames) * 2, out);
    // Keeps the earliest frame over several such pulls, so the next locked render() checks the
    // whole stretch for lanes run dry.
    if (aheadRunning_ && playedAheadFrom_ < 0) playedAheadFrom_ = aheadRender_ + from;
    return true;
}

// Adds to `out` rather than overwriting it, so lanes and overlapping buffers sum; `out` must start
// silent.
void Synchronizer::mixLane(Renderer& lane, float* out, int frames, std::int64_t r0) {
    const float volume = lane.volume_.load(std::memory_order_relaxed);
    if (volume <= 0 || lane.queue_.empty()) return;
    const int outRate = outputRate();
    const std::int64_t r1 = r0 + frames;
    for (std::size_t qi = 0; qi < lane.queue_.size(); ++qi) {
        const auto& q = lane.queue_[qi];
        const SampleBuffer& b = q.buffer;
        const float* s = b.samples.data();
        const int n = b.frames();
        if (b.rate == outRate) {
            // The overlap of buffer and block: 480 frames from 1000 in block 1200…1680 give
            // 1200…1480, read from buffer frame 200 on.
            const std::int64_t from = std::max(r0, q.first), to = std::min(r1, q.first + n);
            for (std::int64_t r = from; r < to; ++r) {
                const std::size_t i = static_cast<std::size_t>(r - q.first) * 2;
                const std::size_t o = static_cast<std::size_t>(r - r0) * 2;
                out[o] += s[i] * volume;
                out[o + 1] += s[i + 1] * volume;
            }
            continue;
        }
        // Another rate: each output frame reads its two neighbours, the last
        // one from the next buffer when that follows on without a gap.
        const Renderer::Queued* following = qi + 1 < lane.queue_.size() ? &lane.queue_[qi + 1] : nullptr;
        if (following && (following->buffer.rate != b.rate || following->first != q.first + n)) following = nullptr;
        // Source frames per output frame. From 24000 to 48000 it is 0.5: a buffer at source frame
        // 100 starts at output frame 200, and 201 lies halfway between its frames 0 and 1.
        const double step = static_cast<double>(b.rate) / outRate;
        const auto from = std::max<std::int64_t>(r0, static_cast<std::int64_t>(std::ceil(static_cast<double>(q.first) / step - 1e-9)));
        for (std::int64_t r = from; r < r1; ++r) {
            const double x = static_cast<double>(r) * step - static_cast<double>(q.first);
            const auto i = static_cast<std::int64_t>(std::floor(x));
            if (i >= n) break;
            const double f = x - static_cast<double>(i);
            const std::size_t o = static_cast<std::size_t>(r - r0) * 2;
            for (int c = 0; c < 2; ++c) {
                const float a = s[i * 2 + c];
                // With nothing following, the last frame is held instead of being blended towards
                // zero.
                const float bb = i + 1 < n ? s[(i + 1) * 2 + c] : following ? following->buffer.samples[c] : a;
                out[o + c] += static_cast<float>(a + (bb - a) * f) * volume;
            }
        }
    }
}

}  // namespace qf::audio
