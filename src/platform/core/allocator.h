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

// Makes sure the calling thread's heap holds a reserve of free memory at its
// top, and has a thread of its own map that reserve's pages in. Memory the
// heap has just grown by is not yet backed: the first write to each of its
// pages faults, and an edit that copies a few thousand clips onto it spends
// most of its time in those faults. The thread also reads each page once,
// since on some virtual machines a page the kernel has mapped in still traps
// into the host at the program's first touch. Called between edits, so the
// next one lands on pages already in place. Returns at once; does nothing before
// tuneAllocator() or where the allocator or the system can't do it.
void refillHeapReserve();

// Waits until the reserve asked for last is mapped in: for measuring the
// process's memory, which the mapping would otherwise change under way.
void settleHeapReserve();

// Hands the pages of the free blocks in every thread's heap back to the
// system, keeping the reserve at the top of the main heap. With the fixed
// limits above a worker's heap never shrinks by itself (its top can never
// reach the trim limit), so the pictures a decoder frees stayed in the
// process for good: each imported 1080p clip left 100-200 MB behind, almost
// none of it in use. What lies free at the top of a worker's heap is not
// handed back by this (glibc trims only the main heap's top). The worker pool
// calls this once it has been idle a moment after work (worker_pool.cpp).
// Blocking, on a worker; it takes each heap's lock in turn, briefly.
void handBackFreeMemory();

}  // namespace qf
