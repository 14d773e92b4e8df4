#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qf {

// A named queue that runs its jobs one after another, in order, on one worker
// thread of its own. Results go back to the main thread with
// QMetaObject::invokeMethod(context, ..., Qt::QueuedConnection).
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue();  // runs what is queued, then joins

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Runs the job on the queue and waits for it.
    void sync(const std::function<void()>& job);
    // Waits until everything queued so far has run.
    void drain();

    const std::string& name() const { return name_; }
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace qf
