/*
 * Replaces the process's malloc family with wrappers that forward to the C library and book each
 * block's usable size in the calling thread's counters. A meter's constructor zeroes those
 * counters and switches them on, its destructor switches them off, and its readers return what the
 * wrappers booked. While a thread has no meter, its wrappers only forward.
 */
#include "support/allocation_meter.h"

#include <malloc.h>

#include <cerrno>
#include <cstdint>

// The C library's own entry points, which the definitions below forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Kept in the executable's own thread-local block, which is set up with the
// thread and never allocates.
struct Counts {
    bool on = false;
    // Signed, because freeing a block taken before the meter started pushes this below zero.
    std::int64_t held = 0;
    std::int64_t peak = 0;
    std::uint64_t taken = 0;
};
thread_local Counts counts;

inline void took(void* p) {
    if (!p || !counts.on) return;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
    counts.held += size;
    counts.taken += static_cast<std::uint64_t>(size);
    if (counts.held > counts.peak) counts.peak = counts.held;
}

inline void letGo(void* p) {
    if (p && counts.on) counts.held -= static_cast<std::int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    void* p = __libc_malloc(size);
    took(p);
    return p;
}

void free(void* p) noexcept {
    // Booked first, since the usable size cannot be read once the block is released.
    letGo(p);
    __libc_free(p);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    took(p);
    return p;
}

void* realloc(void* old, std::size_t size) noexcept {
    const std::int64_t before = old && counts.on ? static_cast<std::int64_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (!p) return p;  // the old block stays
    if (counts.on) {
        // The old and new blocks are both held for a moment while the bytes move.
        const auto after = static_cast<std::int64_t>(malloc_usable_size(p));
        counts.taken += static_cast<std::uint64_t>(after);
        // Growing a 100-byte block to 200 at a new address, with nothing else held, makes the peak
        // 300 while held ends at 200.
        if (p != old && counts.held + after > counts.peak) counts.peak = counts.held + after;
        counts.held += after - before;
        if (counts.held > counts.peak) counts.peak = counts.held;
    }
    return p;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    took(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // Refuses an alignment that is no power of two: 24 & 23 is 16, not 0.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace qf::test {

AllocationMeter::AllocationMeter() { counts = Counts{true, 0, 0, 0}; }

AllocationMeter::~AllocationMeter() { counts.on = false; }

// The peak starts at 0 and only rises, so the cast never meets a negative number.
std::size_t AllocationMeter::peak() const { return static_cast<std::size_t>(counts.peak); }

std::size_t AllocationMeter::taken() const { return static_cast<std::size_t>(counts.taken); }

bool allocationsCounted() {
    AllocationMeter meter;
    // The volatile pointer keeps the compiler from dropping the unused malloc and free pair, which
    // would leave the peak at 0.
    void* volatile p = malloc(1000);
    free(p);
    return meter.peak() >= 1000;
}

}  // namespace qf::test
