#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/allocator.h"
#include "platform/core/worker_pool.h"

namespace {

// Keeps the compiler from leaving out a block that is only written and freed.
void* volatile escaped = nullptr;

long faultsSoFar() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// A block the size of a long timeline's ripple, written whole; gives the page
// faults that took. The block is kept, so the next one comes from new memory.
long faultsWritingABlock(std::vector<void*>& kept) {
    constexpr std::size_t kBytes = 4 * 1024 * 1024;
    void* block = std::malloc(kBytes);
    kept.push_back(block);
    const long before = faultsSoFar();
    escaped = block;
    std::memset(escaped, 1, kBytes);
    return faultsSoFar() - before;
}

}  // namespace

// Memory the heap grows by is first backed when written, a fault per page.
// With the reserve refilled between edits, the next edit's blocks land on
// pages that are already in place: the thread that writes them faults on
// few of the thousand pages, once the reserve's own thread has mapped them.
TEST(HeapReserve, TheNextEditsBlocksLandOnPagesAlreadyInPlace) {
    qf::tuneAllocator();
    std::vector<void*> kept;
    const long cold = faultsWritingABlock(kept);
    // The mapping runs on a thread of its own: wait for it.
    qf::refillHeapReserve();
    qf::settleHeapReserve();
    const long warm = faultsWritingABlock(kept);
    for (void* block : kept) std::free(block);
    if (cold < 512) GTEST_SKIP() << "this heap had room already (" << cold << " faults); nothing to compare";
    EXPECT_LE(warm, 64) << "faults on a block of 1,024 pages, against " << cold << " before";
}

namespace {

// How many of the whole pages inside [begin, end) are resident.
long residentPages(std::uintptr_t begin, std::uintptr_t end) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    begin = (begin + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    if (end <= begin) return 0;
    std::vector<unsigned char> in((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return -1;
    long n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

}  // namespace

// A decoder on a worker frees its pictures, but with the fixed limits a
// worker's heap never shrinks by itself: what background work freed stayed
// in the process for good, a clip's import at a time. Once the pool has
// been idle a moment, the pages of what was freed go back to the system.
TEST(FreedMemory, APictureFreedOnAWorkerGoesBackOnceThePoolIsIdle) {
    qf::tuneAllocator();
    constexpr std::size_t kPicture = 1920 * 1080 * 4;  // a 1080p picture, below the size mapped alone
    struct Freed {
        std::uintptr_t begin, end;
        void* keeper;
    };
    std::promise<Freed> answer;
    qf::WorkerPool::shared().post([&answer] {
        void* picture = std::malloc(kPicture);
        escaped = picture;
        std::memset(escaped, 7, kPicture);
        // Allocated after it, this keeps the freed picture from joining the
        // top of the heap: it lies free in the middle, as a decoder's do.
        void* keeper = std::malloc(64 * 1024);
        std::memset(keeper, 1, 64 * 1024);
        const auto at = reinterpret_cast<std::uintptr_t>(picture);
        std::free(picture);
        // The first page holds the allocator's own record of the free block.
        answer.set_value({at + 4096, at + kPicture - 4096, keeper});
    });
    const Freed freed = answer.get_future().get();
    const long before = residentPages(freed.begin, freed.end);
    ASSERT_GE(before, 0) << "the freed picture was handed back at once (mapped alone)";
    if (before < 1000) GTEST_SKIP() << "only " << before << " of its pages were resident after the write";

    long now = before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (now > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = residentPages(freed.begin, freed.end);
    }
    std::free(freed.keeper);
    EXPECT_EQ(now, 0) << "pages of the freed picture still resident, of " << before;
}
