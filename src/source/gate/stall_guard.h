#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <future>

#include "platform/av/reader.h"

namespace qf {

// A watchdog for one reader loop: if no progress is reported for more than
// the given seconds, it cancels the reader, so the loop's next read returns
// nothing and the loop ends instead of hanging on a file that stopped
// decoding. The check runs every 2 s (the first 2 s after creation); a stall
// is seen between the limit and the limit plus 2 s after the last progress.
// Holds the reader weakly; fires at most once.
class StallGuard {
public:
    StallGuard(std::weak_ptr<av::Cancellable> reader, double seconds, double checkInterval = 2.0);
    ~StallGuard();  // cancels the timer if still armed and waits for the check to end
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

    // Reader loops call this for every sample they receive.
    void noteProgress();
    // Stops the timer; a loop calls it when it ends, then cancels its reader.
    void disarm();
    bool fired() const;

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::weak_ptr<av::Cancellable> reader_;
    const double seconds_;
    const double interval_;
    mutable std::mutex lock_;  // last_, armed_, fired_
    std::condition_variable wake_;
    Clock::time_point last_;
    bool armed_ = true;
    bool fired_ = false;
    std::future<void> timer_;  // the check, a job on the worker pool
};

}  // namespace qf
