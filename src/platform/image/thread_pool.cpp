#include "platform/image/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qf::image {
namespace {

thread_local bool insidePool = false;

class Pool {
public:
    Pool() {
        unsigned n = std::max(1u, std::thread::hardware_concurrency());
        n = std::min(n, 32u);
        for (unsigned i = 1; i < n; ++i) workers_.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    void run(int chunks, const std::function<void(int)>& chunk) {
        std::unique_lock caller(busy_, std::try_to_lock);
        if (insidePool || !caller.owns_lock() || workers_.empty() || chunks <= 1) {
            for (int i = 0; i < chunks; ++i) chunk(i);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job_ = &chunk;
            chunks_ = chunks;
            next_.store(0);
            done_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        int mine = drain(&chunk, chunks);
        std::unique_lock lock(mutex_);
        done_ += mine;
        // No worker may still be inside this job when the next one starts.
        finished_.wait(lock, [&] { return done_ == chunks_ && active_ == 0; });
        job_ = nullptr;
    }

private:
    // Takes chunks until none are left; returns how many it ran.
    int drain(const std::function<void(int)>* job, int chunks) {
        int ran = 0;
        bool was = insidePool;
        insidePool = true;
        for (;;) {
            int i = next_.fetch_add(1);
            if (i >= chunks) break;
            (*job)(i);
            ++ran;
        }
        insidePool = was;
        return ran;
    }

    void work() {
        unsigned long long seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            if (!job_) continue;
            const std::function<void(int)>* job = job_;
            int chunks = chunks_;
            ++active_;
            lock.unlock();
            int ran = drain(job, chunks);
            lock.lock();
            done_ += ran;
            --active_;
            if (done_ == chunks_ && active_ == 0) finished_.notify_all();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex busy_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int chunks_ = 0;
    int done_ = 0;
    int active_ = 0;
    std::atomic<int> next_{0};
    unsigned long long generation_ = 0;
    bool stopping_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    grain = std::max(1, grain);
    int chunks = (count + grain - 1) / grain;
    if (chunks == 1) {
        body(0, count);
        return;
    }
    std::function<void(int)> chunk = [&](int i) {
        int b = i * grain;
        body(b, std::min(count, b + grain));
    };
    pool().run(chunks, chunk);
}

void parallelRows(int rows, int width, const std::function<void(int, int)>& body) {
    int perChunk = std::max(1, 65536 / std::max(1, width));
    parallelFor(rows, perChunk, body);
}

int poolThreads() { return pool().threads(); }

}  // namespace qf::image
