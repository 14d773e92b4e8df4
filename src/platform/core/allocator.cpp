#include "platform/core/allocator.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qf {

namespace {

// The values glibc's own rule rises to on a 64-bit system once a 4K picture
// (3840 × 2160 × 4 bytes, just under 32 MiB) has been freed, set from the
// start instead of after whatever the session happens to free first.
// Blocks from 32 MiB up (a 4K picture in half or full floats) get their own
// mapping and go back to the system when freed; smaller ones come from the
// heap, where the edit rules and the frame pool's small pictures reuse them
// (the pool maps its large pictures itself).
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Up to twice that may lie free at the top of the heap before it is handed
// back: the clips an edit of a long timeline copies and frees again stay in
// the process instead of costing fresh pages on every step.
constexpr int kTrimThreshold = 2 * kMmapThreshold;
// The free memory kept ready for the next edit: several times what a ripple
// of a 10,000-clip timeline copies, and below the size that gets a mapping
// of its own.
constexpr std::size_t kReserve = 16 * 1024 * 1024;

std::atomic<bool> tuned{false};

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)

// The program break when the allocator was tuned: what lies from here up to
// the break as it stands is the main heap, grown since.
std::atomic<std::uintptr_t> heapFloor{0};

// Held while the reserve's pages are read, and by handBackFreeMemory(): a
// trim of the heap's top hands pages back to the system, and a page handed
// back while it is read ends the process.
std::mutex& pageReading() {
    static std::mutex lock;
    return lock;
}

// One thread that maps in the pages of the latest reserve asked for. Asks
// that come while it works replace each other: only the newest range counts.
class ReserveMapper {
public:
    ~ReserveMapper() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void settle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !busy_; });
    }

    void ask(std::uintptr_t begin, std::uintptr_t end) {
        {
            std::lock_guard lock(mutex_);
            if (unsupported_) return;
            pending_ = Range{begin, end};
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

private:
    struct Range {
        std::uintptr_t begin;
        std::uintptr_t end;
    };

    void run() {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            const Range r = *pending_;
            pending_.reset();
            busy_ = true;
            lock.unlock();
            // Whole pages inside the reserve only. The range may have been
            // handed back or reused since it was asked for; mapping in a page
            // changes nothing in it, and a page no longer mapped only ends
            // the call early.
            const std::uintptr_t begin = (r.begin + page - 1) & ~(page - 1);
            const std::uintptr_t end = r.end & ~(page - 1);
            bool refused = false;
            if (end > begin) {
                // While the pages are read below, no free may hand the heap's
                // top back to the system: the threshold is raised first, and
                // no trim runs (handBackFreeMemory waits), so a range of the
                // main heap still mapped after that stays mapped.
                std::lock_guard reading(pageReading());
                mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
                const bool mapped = madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
                refused = !mapped && errno == EINVAL;
                // On some virtual machines a page the kernel has mapped in
                // still traps into the host at the program's first touch of
                // it, several microseconds a page; a read from this side
                // takes that trap here instead of in the edit. A read changes
                // nothing the heap's owner may be writing at the same time.
                // Only a range inside the main heap is read: a block that
                // came from elsewhere (another thread's heap, or a mapping of
                // its own, as under a sanitizer's allocator) may be unmapped
                // by any free while it is read.
                const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
                const std::uintptr_t floor = heapFloor;
                if (mapped && floor != 0 && begin >= floor && end <= top)
                    for (std::uintptr_t p = begin; p < end; p += page)
                        (void)__atomic_load_n(reinterpret_cast<const volatile char*>(p), __ATOMIC_RELAXED);
                mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
            }
            lock.lock();
            // A kernel without the call says so at once: stop asking.
            if (refused) unsupported_ = true;
            busy_ = false;
            if (!pending_) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Range> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    bool unsupported_ = false;
    std::thread thread_;
};

ReserveMapper& reserveMapper() {
    static ReserveMapper mapper;
    return mapper;
}

#endif

}  // namespace

void tuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#if defined(MADV_POPULATE_WRITE)
    if (heapFloor == 0) heapFloor = reinterpret_cast<std::uintptr_t>(sbrk(0));
#endif
    tuned = true;
#endif
}

void refillHeapReserve() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // Without the fixed settings a block this size would get a mapping of its
    // own, and freeing it would move glibc's limits.
    if (!tuned) return;
    // Taking the reserve grows the heap if its top holds less; giving it back
    // joins it to the top again. Either way the range it lay in is now free
    // memory at the top of the heap, where the next edit's blocks come from.
    void* block = std::malloc(kReserve);
    if (!block) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    reserveMapper().ask(begin, begin + kReserve);
#endif
}

void settleHeapReserve() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (tuned) reserveMapper().settle();
#endif
}

void handBackFreeMemory() {
#if defined(__GLIBC__)
    // The pages of every free block in every heap are given back (their
    // addresses stay the heap's); at the top of the main heap the reserve
    // stays, so the next edit still lands on pages in place.
#if defined(MADV_POPULATE_WRITE)
    std::lock_guard reading(pageReading());
#endif
    malloc_trim(tuned ? kReserve : 0);
#endif
}

}  // namespace qf
