#pragma once

#include <functional>
#include <future>
#include <memory>

#include <QObject>

#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"

namespace qf {

// Runs blocking media reads (reader loops, decodes) off the caller's thread,
// on one process-wide queue named "quillframe.reading" that runs at most 3 at
// a time, starting them in the order they were added. No time-out and no
// cancellation: the work bounds its own blocking (with a stall guard).
struct BlockingWork {
    static constexpr int kMaxConcurrent = 3;
    static WorkQueue& queue();

    // The result as a future, for worker threads.
    template <class T>
    static std::future<T> run(std::function<T()> work) {
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        enqueue([promise, work = std::move(work)] {
            if constexpr (std::is_void_v<T>) {
                work();
                promise->set_value();
            } else {
                promise->set_value(work());
            }
        });
        return future;
    }

    // The result handed to `then` on the main thread (queued); dropped when
    // the context is gone by then.
    template <class T>
    static void run(QObject* context, std::function<T()> work, std::function<void(T)> then) {
        runThenOnMain(queue(), context, std::move(work), std::move(then));
    }

private:
    static void enqueue(std::function<void()> job);
};

}  // namespace qf
