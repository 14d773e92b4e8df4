#include "platform/core/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qf {

namespace {

// The values glibc's own rule rises to on a 64-bit system once a 4K picture
// (3840 × 2160 × 4 bytes, just under 32 MiB) has been freed, set from the
// start instead of after whatever the session happens to free first.
// Blocks from 32 MiB up (a 4K picture in half or full floats) get their own
// mapping and go back to the system when freed; smaller ones come from the
// heap, where the frame pool and the edit rules reuse them.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Up to twice that may lie free at the top of the heap before it is handed
// back: the clips an edit of a long timeline copies and frees again stay in
// the process instead of costing fresh pages on every step.
constexpr int kTrimThreshold = 2 * kMmapThreshold;

}  // namespace

void tuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

}  // namespace qf
