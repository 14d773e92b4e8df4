/*
 * Watches a reader loop from a worker-pool job and cancels the reader after too long without
 * progress. The constructor posts run, which wakes at each interval and compares the time since
 * last_ with the limit, while noteProgress and disarm steer it through fields guarded by lock_.
 */
#include "source/gate/stall_guard.h"

#include "source/gate/gate_log.h"
#include "platform/core/worker_pool.h"

namespace qf {

StallGuard::StallGuard(std::weak_ptr<av::Cancellable> reader, double seconds, double checkInterval)
    : reader_(std::move(reader)), seconds_(seconds), interval_(checkInterval), last_(Clock::now()) {
    auto ended = std::make_shared<std::promise<void>>();
    timer_ = ended->get_future();
    WorkerPool::shared().post([this, ended] {
        run();
        ended->set_value();
    });
}

StallGuard::~StallGuard() {
    disarm();
    // The job uses this object's members, so they must not go before it has ended.
    timer_.wait();
}

void StallGuard::noteProgress() {
    std::lock_guard l(lock_);
    last_ = Clock::now();
}

void StallGuard::disarm() {
    {
        std::lock_guard l(lock_);
        armed_ = false;
    }
    wake_.notify_all();
}

bool StallGuard::fired() const {
    std::lock_guard l(lock_);
    return fired_;
}

void StallGuard::run() {
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
    auto next = Clock::now() + interval;
    std::unique_lock l(lock_);
    for (;;) {
        if (wake_.wait_until(l, next, [this] { return !armed_; })) return;
        // Counted from the previous due time, so late wake-ups don't add up.
        next += interval;
        const double idle = std::chrono::duration<double>(Clock::now() - last_).count();
        if (idle > seconds_) {
            armed_ = false;
            fired_ = true;
            l.unlock();
            qCInfo(lcPlaybackGate) << "reader made no progress for" << idle << "s; cancelled";
            if (auto reader = reader_.lock()) reader->cancel();
            return;
        }
    }
}

}  // namespace qf
