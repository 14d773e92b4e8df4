#pragma once

#include <cstddef>
#include <functional>

class QObject;

namespace qf {

// Keeps background media work from competing with playback: counts the
// viewers that are playing and parks background workers while any is.
// Process-wide; it has no instances.
struct PlaybackGate {
    // Registers one playing viewer. Wakes nobody.
    static void beginPlayback();
    // Ends one registration (never below zero). The end of the last one
    // resumes every parked worker, first parked first, outside the lock.
    static void endPlayback();

    // For worker threads: returns at once while nothing plays, otherwise
    // blocks until the last registration ends.
    static void waitUntilIdle();
    // For code driven by an event loop: while nothing plays, calls `then` at
    // once on this thread; otherwise parks it, and when the last registration
    // ends `then` is queued to the main thread (dropped when the context is
    // gone by then).
    static void waitUntilIdle(QObject* context, std::function<void()> then);

    // For the end of the process: resumes every parked worker and lets every
    // later one through at once, whatever still plays or exports, so the
    // background work the process waits for as it ends can finish.
    static void openForGood();

    // The count of registrations and of parked workers.
    static long long activePlayers();
    static std::size_t waiterCount();

    // Tests: runs between the first look at the count and parking, so that a
    // playback ending in between can be staged.
    static void setBetweenChecksHookForTesting(std::function<void()> hook);

private:
    // The core step. True: nothing plays, go on now (`resume` is dropped).
    // False: parked; `resume` runs once, on whichever thread ends the last
    // playback, after the lock is released, so it must only hand the worker
    // back to its own thread (set a promise, queue a call).
    static bool park(std::function<void()> resume);
};

}  // namespace qf
