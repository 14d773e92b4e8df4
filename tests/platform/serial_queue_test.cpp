/*
 * Checks that a serial queue runs its jobs in order and one at a time, that wider queues and many
 * queues on one pool keep to their thread limits, and that parallel loops visit each index once
 * even on a busy pool. Jobs record what they did, and the tests read it after a sync, a
 * waitForIdle or a destructor has waited for them. Where a destructor does the waiting, what the
 * queued jobs capture by reference is declared outside its scope. A queue released by its own job
 * offers no such wait, so that test polls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/serial_queue.h"
#include "platform/core/worker_pool.h"

namespace {

// Waits (generously) until the condition holds.
template <class F>
bool eventually(F condition) {
    // 3000 polls of 10 ms give up after about 30 seconds; the call after the loop counts a
    // condition met during the last sleep.
    for (int i = 0; i < 3000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace

TEST(SerialQueue, RunsInOrderOneAtATimeOffTheCallerAndDrainsOnDestruction) {
    std::vector<int> order;
    std::atomic<int> inside{0};
    bool overlapped = false, onCaller = false;
    const auto caller = std::this_thread::get_id();
    {
        qf::SerialQueue q("quillframe.autosave");
        for (int i = 0; i < 200; ++i)
            q.async([&, i] {
                if (inside.fetch_add(1) != 0) overlapped = true;
                if (std::this_thread::get_id() == caller) onCaller = true;
                // The vector has no lock of its own: it relies on the queue running one job at a
                // time, and on the test reading it only from a sync or after the queue is gone.
                order.push_back(i);
                inside.fetch_sub(1);
            });
        int seen = -1;
        // The sync runs behind the 200 jobs queued before it, so it must see all of them done.
        q.sync([&] { seen = static_cast<int>(order.size()); });
        EXPECT_EQ(seen, 200);
        // Nothing waits for these 100 except the queue's destructor at the end of the scope.
        for (int i = 200; i < 300; ++i) q.async([&, i] { order.push_back(i); });
    }
    ASSERT_EQ(order.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(SerialQueue, SyncFromInsideTheQueueDoesNotDeadlock) {
    qf::SerialQueue q("q");
    std::atomic<int> n{0};
    // The inner call comes from the job that occupies the queue. Waiting for a turn behind that
    // job would never end, so it has to run in place.
    q.sync([&] { q.sync([&] { n = 7; }); });
    EXPECT_EQ(n, 7);
}

// A queue released by one of its own jobs cannot wait for itself: the jobs
// after it still run, and nothing it owned is touched afterwards.
TEST(SerialQueue, ReleasedByItsOwnJobLetsTheRestRun) {
    // The jobs own copies of both shared pointers, so the counter and the holder last as long as a
    // job needs them.
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto holder = std::make_shared<std::unique_ptr<qf::SerialQueue>>(std::make_unique<qf::SerialQueue>("q"));
    // Usable only while the gate is closed: once it opens, the second job destroys the queue.
    qf::SerialQueue* q = holder->get();
    std::mutex gate;
    std::unique_lock closed(gate);
    q->async([&gate] { std::lock_guard wait(gate); });  // holds the queue until everything is queued
    q->async([holder, ran] {
        EXPECT_TRUE((*holder)->isCurrent());
        holder->reset();
        ++*ran;
    });
    for (int i = 0; i < 5; ++i) q->async([ran] { ++*ran; });
    closed.unlock();
    // One from the job that released the queue and five from those behind it.
    EXPECT_TRUE(eventually([&] { return ran->load() == 6; }));
}

TEST(WorkQueue, RunsAtMostItsWidthAtOnceAndTheQueuesShareThePoolsThreads) {
    // Many queues, a small pool: a queue holds a thread only while it has
    // work, so 200 of them fit in 4 threads, each still in its own order.
    qf::WorkerPool pool(4);
    std::mutex lock;
    int running = 0, peak = 0;
    std::vector<std::vector<int>> order(200);
    {
        std::vector<std::unique_ptr<qf::WorkQueue>> queues;
        for (int q = 0; q < 200; ++q) queues.push_back(std::make_unique<qf::WorkQueue>("thumbs", 1, pool));
        // Queued round by round, so neighbouring jobs belong to different queues and each queue's
        // order must survive the mixing.
        for (int i = 0; i < 5; ++i)
            for (int q = 0; q < 200; ++q)
                queues[q]->async([&, q, i] {
                    {
                        std::lock_guard l(lock);
                        peak = std::max(peak, ++running);
                        order[q].push_back(i);
                    }
                    // Gives other threads a chance to enter between the two counts, so that too
                    // many at once would show in the peak.
                    std::this_thread::yield();
                    std::lock_guard l(lock);
                    --running;
                });
    }  // each queue waits for its jobs
    EXPECT_LE(peak, 4);
    EXPECT_LE(pool.liveThreads(), 4);
    for (const auto& o : order) EXPECT_EQ(o, (std::vector<int>{0, 1, 2, 3, 4}));

    qf::WorkQueue wide("wide", 3, pool);
    std::atomic<int> now{0}, widest{0};
    for (int i = 0; i < 30; ++i)
        wide.async([&] {
            int n = ++now;
            int w = widest.load();
            while (n > w && !widest.compare_exchange_weak(w, n)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --now;
        });
    wide.waitForIdle();
    EXPECT_LE(widest.load(), 3);
    // Asks only that something ran: how many jobs really overlap depends on scheduling, so
    // reaching 3 is not required.
    EXPECT_GE(widest.load(), 1);
}

TEST(WorkerPool, ParallelLoopsFinishOnABusyPoolAndThePoolsEndRunsWhatIsQueued) {
    std::atomic<int> after{0};
    std::mutex gate;  // outlives the pool, whose worker holds it
    {
        qf::WorkerPool pool(1);
        std::unique_lock closed(gate);
        pool.post([&gate] { std::lock_guard wait(gate); });  // the only worker is busy
        std::vector<std::atomic<int>> hits(1000);
        // The worker stays blocked until the gate opens further down, so the loop can finish only
        // if the calling thread does the work itself.
        pool.parallelFor(1000, 7, [&](int b, int e) {
            for (int i = b; i < e; ++i) hits[i]++;
        });
        for (auto& h : hits) ASSERT_EQ(h.load(), 1);
        // Queued behind the blocked job, so they are still waiting when the gate opens, and the
        // pool's destructor has to see them run.
        for (int i = 0; i < 10; ++i) pool.post([&after] { ++after; });
        closed.unlock();
    }
    EXPECT_EQ(after.load(), 10);
}

TEST(WorkerPool, InlineLoopsKeepALoopOnItsThreadUntilTheyEndAndNest) {
    qf::WorkerPool pool(4);
    // Runs one loop and returns the threads that took part. The short sleep in each piece gives
    // other threads time to join, and the counts show that no index was skipped or repeated.
    auto threadsOf = [&pool] {
        std::mutex m;
        std::set<std::thread::id> ids;
        std::vector<int> hits(4000, 0);
        pool.parallelFor(4000, 1, [&](int b, int e) {
            for (int i = b; i < e; ++i) ++hits[static_cast<std::size_t>(i)];
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::lock_guard hold(m);
            ids.insert(std::this_thread::get_id());
        });
        for (int h : hits) EXPECT_EQ(h, 1);
        return ids;
    };
    {
        qf::InlineLoops outer;
        {
            qf::InlineLoops inner;
            EXPECT_EQ(threadsOf(), std::set<std::thread::id>{std::this_thread::get_id()});
        }
        // The inner one ending leaves the outer one's rule in place.
        EXPECT_EQ(threadsOf(), std::set<std::thread::id>{std::this_thread::get_id()});
    }
    // With a single compute thread a loop may rightly stay on one thread, so a spread is asked for
    // only above that.
    if (pool.computeThreads() > 1) {
        EXPECT_GT(threadsOf().size(), 1u);
    }
}
