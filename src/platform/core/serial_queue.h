#pragma once

#include <functional>
#include <string>

#include "platform/core/worker_pool.h"

namespace qf {

// A named queue that runs its jobs one after another, in order, on the shared
// worker pool: it holds a thread only while it has work. Results go back to
// the main thread through onMainThread or runThenOnMain (platform/core/main_thread.h).
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    // Runs what is queued and waits for it. Released by one of its own jobs,
    // it cannot wait for itself: the jobs left still run afterwards (jobs
    // hold what they use).
    ~SerialQueue() = default;

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Runs the job on the queue and waits for it.
    void sync(const std::function<void()>& job);
    // Waits until everything queued so far has run.
    void drain();

    const std::string& name() const { return queue_.name(); }
    bool isCurrent() const { return queue_.isCurrent(); }

private:
    WorkQueue queue_;
};

}  // namespace qf
