#pragma once

// How the store's slow work leaves and returns to the main thread.

#include <memory>

#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"

namespace qf {

namespace detail {
// The store's own workers, as a queue whose jobs not started by the time the
// store goes are dropped (the store waits only for what runs).
struct WhileStoreLives {
    WorkQueue& workers;
    CancelToken lifetime;
    void async(std::function<void()> job) {
        workers.async([lifetime = lifetime, job = std::move(job)] {
            if (!lifetime->isCancelled()) job();
        });
    }
};
}  // namespace detail

template <class T>
void MediaStore::offMain(std::function<T()> work, std::function<void(T)> then, bool outlastsStore) {
    if (outlastsStore) {
        runThenOnMain(backgroundWork(), this, std::move(work), std::move(then));
        return;
    }
    detail::WhileStoreLives workers{*workers_, lifetime_};
    runThenOnMain(workers, this, std::move(work), std::move(then));
}

// Pictures between the media layer's frames and Qt's images.
QImage imageOf(const av::FramePtr& frame);
av::FramePtr frameOf(const QImage& image);

}  // namespace qf
