/*
 * Orders jobs through a work queue of width one; sync and drain wait on a job queued behind the
 * earlier ones.
 */
#include "platform/core/serial_queue.h"

#include <future>

namespace qf {

SerialQueue::SerialQueue(std::string name) : queue_(std::move(name), 1) {}

void SerialQueue::async(std::function<void()> job) { queue_.async(std::move(job)); }

void SerialQueue::sync(const std::function<void()>& job) {
    // Waiting inside one of the queue's own jobs would hold the only slot the new job needs, so it
    // runs in place.
    if (isCurrent()) {
        job();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        job();
        done.set_value();
    });
    future.wait();
}

void SerialQueue::drain() {
    sync([] {});
}

}  // namespace qf
