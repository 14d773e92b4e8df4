#pragma once

namespace qf {

// Settles how the C allocator keeps freed memory, once, at start-up and
// before any thread starts. By default glibc hands freed memory back to the
// system as soon as 128 KiB lie free at the top of the heap, and raises that
// limit only after the first large block is freed; an edit that copies a few
// thousand clips then pays for fresh pages on every step, the more the longer
// the timeline. Fixed limits make that cost the same from the first edit on.
// Does nothing where the allocator has no such settings.
void tuneAllocator();

}  // namespace qf
