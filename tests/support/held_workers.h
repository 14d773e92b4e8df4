#pragma once

// Keeps every thread of the shared worker pool busy until released (or for
// ten seconds at most): for tests that check the main loop hands work to a
// worker instead of doing it itself while the workers are taken.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/worker_pool.h"

namespace qf::test {

class HeldWorkers {
public:
    // Returns once every worker is held, or false after 30 s.
    bool hold() {
        const int workers = WorkerPool::shared().maximumThreads();
        for (int i = 0; i < workers; ++i)
            WorkerPool::shared().post([this] {
                std::unique_lock guard(lock_);
                ++held_;
                changed_.notify_all();
                changed_.wait_for(guard, std::chrono::seconds(10), [this] { return released_; });
                --held_;
                changed_.notify_all();
            });
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return held_ == workers; });
    }

    // Lets the workers go on; with `wait`, returns once each has left.
    void release(bool wait = true) {
        {
            std::lock_guard guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
        if (wait) waitUntilLet();
    }

    void waitUntilLet() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return held_ == 0; });
    }

    ~HeldWorkers() { release(); }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool released_ = false;
    int held_ = 0;
};

}  // namespace qf::test
