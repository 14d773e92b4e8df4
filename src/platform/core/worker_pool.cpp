#include "platform/core/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "platform/core/allocator.h"

#include <pthread.h>

namespace qf {

namespace {

// A worker idle this long leaves, unless the pool is down to its compute threads.
constexpr auto kIdleExit = std::chrono::seconds(30);
// Once the pool has had nothing to do for this long after work, one idle
// worker hands the memory the work freed back to the system (allocator.h):
// late enough that the steps of one piece of background work (an import's
// poster, film strip and scrub frames) do not each pay for it.
constexpr auto kHandBackAfter = std::chrono::seconds(2);
constexpr const char* kPoolThreadName = "quillframe.pool";

// Set while a thread runs chunks of a parallelFor: a nested loop runs inline.
thread_local bool insideChunk = false;

void nameThread(const std::string& name) {
    // Thread names are limited to 15 characters; keep the tail, which tells queues apart.
    std::string shortName = name.size() > 15 ? name.substr(name.size() - 15) : name;
    pthread_setname_np(pthread_self(), shortName.c_str());
}

int hardwareThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 32u)); }

}  // namespace

InlineLoops::InlineLoops() : was_(std::exchange(insideChunk, true)) {}
InlineLoops::~InlineLoops() { insideChunk = was_; }

struct WorkerPool::State {
    const int maximum;
    const int compute = stageThreads().compute;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> urgent;  // helpers of parallel loops: they go first
    std::deque<std::function<void()>> jobs;
    std::list<std::thread> threads;
    std::vector<std::thread> finished;  // threads that left while idle, to be joined
    int idleThreads = 0;
    int running = 0;
    bool stopping = false;
    // Jobs ran since free memory was last handed back, and whether an idle
    // worker is already waiting to hand it back.
    bool owesHandBack = false;
    bool handBackWaiting = false;

    explicit State(int maximumThreads) : maximum(std::max(1, maximumThreads)) {}

    std::size_t queued() const { return urgent.size() + jobs.size(); }

    void add(std::function<void()> job, bool first) {
        std::vector<std::thread> leftovers;
        {
            std::lock_guard l(lock);
            (first ? urgent : jobs).push_back(std::move(job));
            if (queued() > static_cast<std::size_t>(idleThreads) && static_cast<int>(threads.size()) < maximum) {
                threads.emplace_back();
                auto self = std::prev(threads.end());
                *self = std::thread([this, self] { work(self); });
            }
            leftovers.swap(finished);
        }
        wake.notify_one();
        for (auto& t : leftovers) t.join();
    }

    void work(std::list<std::thread>::iterator self) {
        nameThread(kPoolThreadName);
        std::unique_lock l(lock);
        for (;;) {
            std::function<void()> job;
            if (!urgent.empty()) {
                job = std::move(urgent.front());
                urgent.pop_front();
            } else if (!jobs.empty()) {
                job = std::move(jobs.front());
                jobs.pop_front();
            } else if (stopping) {
                return;
            } else {
                const bool handsBack = owesHandBack && !handBackWaiting;
                if (handsBack) handBackWaiting = true;
                ++idleThreads;
                const bool woken =
                    wake.wait_for(l, handsBack ? kHandBackAfter : kIdleExit, [this] { return stopping || queued() > 0; });
                --idleThreads;
                if (handsBack) {
                    handBackWaiting = false;
                    // Still nothing running: the work is over for now. A job
                    // still running hands back after it (this flag stays set).
                    if (!woken && running == 0) {
                        owesHandBack = false;
                        l.unlock();
                        handBackFreeMemory();
                        l.lock();
                    }
                    continue;
                }
                if (!woken && static_cast<int>(threads.size()) > compute) {
                    // Leave; the next post (or the pool's end) joins this thread.
                    finished.push_back(std::move(*self));
                    threads.erase(self);
                    return;
                }
                continue;
            }
            ++running;
            l.unlock();
            job();
            job = nullptr;  // what the job held goes before the pool counts it done
            l.lock();
            --running;
            owesHandBack = true;
            if (running == 0 && queued() == 0) idle.notify_all();
        }
    }
};

WorkerPool& WorkerPool::shared() {
    // Never destroyed: a worker still busy when the process ends must not
    // find its pool gone.
    static WorkerPool* pool = new WorkerPool(std::max(64, 4 * hardwareThreads()));
    return *pool;
}

namespace {
// Background jobs hand their results to the application object: the ones
// still queued when it goes are finished first, while it still exists.
void finishBackgroundWork() { backgroundWork().waitForIdle(); }
void finishWorkWithTheApplication() { qAddPostRoutine(finishBackgroundWork); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(finishWorkWithTheApplication)

WorkerPool::WorkerPool(int maximumThreads) : state_(std::make_unique<State>(maximumThreads)) {}

WorkerPool::~WorkerPool() {
    std::list<std::thread> threads;
    std::vector<std::thread> finished;
    {
        std::lock_guard l(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // Workers leave only once the queue is empty; none can erase itself once stopping.
    for (;;) {
        std::unique_lock l(state_->lock);
        if (state_->threads.empty()) break;
        std::thread t = std::move(state_->threads.front());
        state_->threads.pop_front();
        l.unlock();
        if (t.joinable()) t.join();
    }
    for (auto& t : state_->finished)
        if (t.joinable()) t.join();
}

void WorkerPool::post(std::function<void()> job) { state_->add(std::move(job), false); }

int WorkerPool::computeThreads() const { return state_->compute; }
int WorkerPool::maximumThreads() const { return state_->maximum; }

int WorkerPool::liveThreads() const {
    std::lock_guard l(state_->lock);
    return static_cast<int>(state_->threads.size());
}

void WorkerPool::waitForIdle() {
    std::unique_lock l(state_->lock);
    state_->idle.wait(l, [this] { return state_->running == 0 && state_->queued() == 0; });
}

namespace {

// One parallel loop; shared with its helpers, which may start after the loop
// has ended and then find nothing left to take.
struct Loop {
    const std::function<void(int, int)>* body;
    int count, grain, chunks;
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable done;
    int finished = 0;

    void drain() {
        const bool was = insideChunk;
        insideChunk = true;
        int ran = 0;
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= chunks) break;
            const int b = i * grain;
            (*body)(b, std::min(count, b + grain));
            ++ran;
        }
        insideChunk = was;
        if (ran == 0) return;
        std::lock_guard l(lock);
        finished += ran;
        if (finished == chunks) done.notify_all();
    }
};

}  // namespace

void WorkerPool::parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    grain = std::max(1, grain);
    const int chunks = (count + grain - 1) / grain;
    if (chunks == 1 || insideChunk || state_->compute == 1) {
        const bool was = insideChunk;
        insideChunk = true;
        for (int b = 0; b < count; b += grain) body(b, std::min(count, b + grain));
        insideChunk = was;
        return;
    }
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    loop->grain = grain;
    loop->chunks = chunks;
    const int helpers = std::min(chunks, state_->compute) - 1;
    for (int i = 0; i < helpers; ++i) state_->add([loop] { loop->drain(); }, true);
    loop->drain();
    // Every chunk taken has finished before body goes out of scope; helpers
    // that start later touch only the loop's counters.
    std::unique_lock l(loop->lock);
    loop->done.wait(l, [&] { return loop->finished == loop->chunks; });
}

struct WorkQueue::Lane : std::enable_shared_from_this<Lane> {
    std::string name;
    int width;
    WorkerPool* pool;
    std::mutex lock;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    int running = 0;  // slots taken on the pool

    // Set while a thread runs one of a lane's jobs.
    static thread_local const Lane* current;

    void add(std::function<void()> job) {
        bool start = false;
        {
            std::lock_guard l(lock);
            jobs.push_back(std::move(job));
            if (running < width) {
                ++running;
                start = true;
            }
        }
        if (start) pool->post([self = shared_from_this()] { self->runSlot(); });
    }

    // One slot: takes jobs in order until none is left.
    void runSlot() {
        const Lane* was = current;
        current = this;
        nameThread(name);
        std::unique_lock l(lock);
        for (;;) {
            if (jobs.empty()) {
                if (--running == 0) idle.notify_all();
                break;
            }
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            l.unlock();
            job();
            job = nullptr;
            l.lock();
        }
        l.unlock();
        nameThread(kPoolThreadName);
        current = was;
    }
};

thread_local const WorkQueue::Lane* WorkQueue::Lane::current = nullptr;

WorkQueue::WorkQueue(std::string name, int width, WorkerPool& pool) : lane_(std::make_shared<Lane>()) {
    lane_->name = std::move(name);
    lane_->width = std::max(1, width);
    lane_->pool = &pool;
}

WorkQueue::~WorkQueue() {
    if (!isCurrent()) waitForIdle();
}

void WorkQueue::async(std::function<void()> job) { lane_->add(std::move(job)); }

void WorkQueue::waitForIdle() {
    if (isCurrent()) return;
    std::unique_lock l(lane_->lock);
    lane_->idle.wait(l, [this] { return lane_->running == 0 && lane_->jobs.empty(); });
}

bool WorkQueue::isCurrent() const { return Lane::current == lane_.get(); }
const std::string& WorkQueue::name() const { return lane_->name; }
int WorkQueue::width() const { return lane_->width; }

WorkQueue& backgroundWork() {
    // Lives as long as the shared pool it runs on.
    static WorkQueue* queue = new WorkQueue("quillframe.background", WorkerPool::shared().computeThreads());
    return *queue;
}

}  // namespace qf
