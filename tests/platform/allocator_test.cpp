#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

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
