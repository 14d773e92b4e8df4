/*
 * Runs a VideoReader on a worker thread that feeds a bounded queue, while one caller takes frames
 * from its front. A single mutex guards the queue, the requested time and the two end flags; one
 * condition variable signals every change in both directions. The lock is released while a frame
 * is decoded, so queued frames can be taken meanwhile. Destruction has to flag, wake, cancel and
 * then join, in that order.
 */
#include "platform/av/decode_ahead.h"

#include <algorithm>
#include <cmath>

#include <pthread.h>

namespace qf::av {

DecodeAhead::DecodeAhead(std::shared_ptr<VideoReader> reader, int depth)
    : reader_(std::move(reader)), depth_(std::max(depth, 2)) {
    if (reader_) {
        thread_ = std::thread([this] { run(); });
        pthread_setname_np(thread_.native_handle(), kThreadName);
    } else {
        // Without a reader no thread starts, so next() returns nullptr at once instead of waiting,
        // and status() reports failed.
        ended_ = true;
    }
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Cancelled outside the lock and before the join, since the thread may be deep inside
    // reader_->next(), where the flag alone doesn't reach it.
    if (reader_) reader_->cancel();
    if (thread_.joinable()) thread_.join();
}

int DecodeAhead::depthFor(std::size_t frameBytes, std::size_t budgetBytes, double frameRate) {
    const std::size_t fits = budgetBytes / std::max<std::size_t>(frameBytes, 1);
    const double rate = frameRate > 0 && std::isfinite(frameRate) ? std::min(frameRate, 240.0) : 30.0;
    const auto covers = static_cast<std::size_t>(std::ceil(kCoverSeconds * rate));
    // The minimum wins over the budget: if only one frame fits, the depth is still 2. With room
    // for 8 frames at 30 a second, 18 would cover the time, so the depth is 8.
    return static_cast<int>(std::clamp<std::size_t>(std::min(fits, covers), 2, 24));
}

void DecodeAhead::run() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return stopping_ || static_cast<int>(queue_.size()) < depth_; });
        if (stopping_) return;
        const double until = wanted_;
        hold.unlock();
        FramePtr frame = reader_->next(until);
        hold.lock();
        if (!frame) {
            // Frames already queued stay and are still delivered, so status() can report the end
            // before next() runs dry.
            ended_ = true;
            changed_.notify_all();
            return;
        }
        queue_.push_back(std::move(frame));
        changed_.notify_all();
    }
}

FramePtr DecodeAhead::next(double passUntil) {
    std::unique_lock hold(lock_);
    wanted_ = std::max(wanted_, passUntil);
    const auto decided = [&] {
        return ended_ || queue_.size() >= 2 || (!queue_.empty() && !startsAtOrBefore(*queue_.front(), passUntil));
    };
    for (;;) {
        // Frames a later one replaces by `passUntil` go; whether the last
        // one queued is replaced is known only from the frame after it.
        while (queue_.size() >= 2 && startsAtOrBefore(*queue_[1], passUntil)) queue_.pop_front();
        if (decided()) break;
        changed_.notify_all();  // room made above
        changed_.wait(hold, decided);
    }
    if (queue_.empty()) return nullptr;
    FramePtr frame = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    return frame;
}

ReaderStatus DecodeAhead::status() const {
    std::lock_guard hold(lock_);
    if (!ended_) return ReaderStatus::reading;
    return reader_ ? reader_->status() : ReaderStatus::failed;
}

int DecodeAhead::queued() const {
    std::lock_guard hold(lock_);
    return static_cast<int>(queue_.size());
}

int DecodeAhead::waitFilled() const {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return ended_ || static_cast<int>(queue_.size()) >= depth_; });
    return static_cast<int>(queue_.size());
}

}  // namespace qf::av
