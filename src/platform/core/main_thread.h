#pragma once

// The one way back to the main thread. Background work hands its result to
// the main loop with `onMainThread`; work that runs on a queue and continues
// on the main thread with its result uses `runThenOnMain`. Either way the
// continuation is dropped when its guard object is gone by the time the main
// loop gets to it, so a panel or a store may go away while work for it runs.
//
// From a worker the hop is queued on the application object (which outlives
// every guard), never on the guard itself: the guard may be being destroyed on
// the main thread at the very moment a worker posts to it. On the main thread
// it is queued on the guard, so a guard that goes drops its queued work at once.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

namespace qf {

// Runs `work` once on the main thread, later, unless `guard` is gone by then
// (no guard: while the application lives). From any thread, the main one too
// (then it runs on a later turn of the loop, never at once).
void onMainThread(QObject* guard, std::function<void()> work);
// The same without a guard: runs while the application lives.
void onMainThread(std::function<void()> work);
// The same with a guard taken earlier on the main thread, for a thread where
// the guarded object may be being destroyed while it posts: only the weak
// pointer is copied there, and it is looked at on the main thread. A guard
// that is already empty drops the work (it never means "no guard").
template <class T>
void onMainThread(const QPointer<T>& guard, std::function<void()> work) {
    onMainThread([guard, work = std::move(work)] {
        if (guard) work();
    });
}

namespace detail {
// The guard is looked at on the main thread only, where it is destroyed.
void postToMain(QPointer<QObject> guard, bool guarded, std::function<void()> work);
}  // namespace detail

// Runs `work` on `queue` (anything with `async(std::function<void()>)`), then
// `then` with its result on the main thread unless `guard` is gone by then.
// A `work` that returns nothing is followed by a `then` that takes nothing.
template <class Queue, class Work, class Then>
void runThenOnMain(Queue& queue, QObject* guard, Work work, Then then) {
    QPointer<QObject> weak(guard);
    const bool guarded = guard != nullptr;
    queue.async([weak, guarded, work = std::move(work), then = std::move(then)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            detail::postToMain(weak, guarded, std::function<void()>(std::move(then)));
        } else {
            auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
            detail::postToMain(weak, guarded, [then = std::move(then), result]() mutable { then(std::move(*result)); });
        }
    });
}

}  // namespace qf
