#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/stage_threads.h"

namespace qf {

// The program's one pool of worker threads. Background jobs, the ordered
// queues built on it (WorkQueue, SerialQueue) and the per-row and per-frame
// loops of the picture path all run here, so the number of threads follows
// the work in flight, not the number of objects that might have work: a queue
// with nothing to do holds no thread. Threads are made on demand up to a cap
// and leave after a while idle; jobs beyond the cap wait their turn.
class WorkerPool {
public:
    // The process-wide pool; it lives until the process ends.
    static WorkerPool& shared();

    explicit WorkerPool(int maximumThreads);
    ~WorkerPool();  // runs what is queued, then joins every thread
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs the job on a worker; jobs start in the order they were posted.
    void post(std::function<void()> job);

    // Runs body(begin, end) over [0, count) split into chunks of `grain`
    // items, on the calling thread and up to computeThreads() - 1 workers,
    // and returns when every chunk has run. The caller takes chunks too, so a
    // busy pool only makes the loop slower, never stuck; a call from inside a
    // chunk runs inline.
    void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

    // Threads that take part in one parallelFor (the cores allowed, at most 32).
    int computeThreads() const;
    int maximumThreads() const;
    // Threads alive now, busy or idle.
    int liveThreads() const;
    // Waits until no job is queued or running.
    void waitForIdle();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// While one lives, parallelFor on this thread runs its loop inline: for work
// that already runs beside copies of itself (frames made side by side), where
// spreading each over every core only crowds out the threads it feeds.
class InlineLoops {
public:
    InlineLoops();
    ~InlineLoops();
    InlineLoops(const InlineLoops&) = delete;
    InlineLoops& operator=(const InlineLoops&) = delete;

private:
    bool was_;
};

// Jobs that start in the order they were added, at most `width` at a time, on
// the shared pool. Width 1 is a serial queue. Jobs hold what they use: a
// queue may be released while jobs wait.
class WorkQueue {
public:
    WorkQueue(std::string name, int width, WorkerPool& pool = WorkerPool::shared());
    // Waits for the jobs queued. Released by one of its own jobs, it cannot
    // wait for itself: the jobs left still run, on the pool, afterwards.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(std::function<void()> job);
    // Waits until every job added so far has run (at once inside a job of this queue: it would wait for itself).
    void waitForIdle();
    // Whether the calling thread is running one of this queue's jobs.
    bool isCurrent() const;

    const std::string& name() const;
    int width() const;

private:
    struct Lane;
    std::shared_ptr<Lane> lane_;
};

// Background work with no queue of its own (probes, file reads, results that
// go back to the main thread): at most as many jobs at once as the machine
// has threads, on the shared pool. When the Qt application object goes, what
// is still queued here runs first.
WorkQueue& backgroundWork();

}  // namespace qf
