#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/allocator.h"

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

// A worker thread's blocks come from the heap the main thread grows, below
// the program break, not from an arena of the worker's own mapped elsewhere:
// what one thread lets go is there for the next.
TEST(HeapArenas, AWorkersBlocksComeFromTheOneHeap) {
    qf::tuneAllocator();
    constexpr std::size_t kBytes = 1024 * 1024;  // well under the size that gets a mapping of its own
    for (int worker = 0; worker < 4; ++worker) {
        std::uintptr_t end = 0, brk = 0;
        std::thread t([&] {
            void* block = std::malloc(kBytes);
            escaped = block;
            std::memset(escaped, 1, kBytes);
            end = reinterpret_cast<std::uintptr_t>(block) + kBytes;
            brk = reinterpret_cast<std::uintptr_t>(sbrk(0));
            std::free(block);
        });
        t.join();
        EXPECT_LE(end, brk) << "worker " << worker << "'s block lies past the heap, in a mapping of its own";
    }
}
