#pragma once

// How many threads a libswscale context and a decoder are given. FFmpeg picks its own
// thread counts from the CPUs the calling thread may run on (its affinity
// mask), not from the CPUs online, so a process under `taskset` or in a
// cpuset-limited container must be counted the same way.

namespace qf::av {

// The CPUs the calling thread may run on; at least 1. Falls back to the CPUs
// online when the mask cannot be read.
int allowedCpuCount();

// The "threads" value for a libswscale context: 0 (FFmpeg's own choice of
// slice threads) when more than one CPU is allowed, else 1. FFmpeg 5.1's
// scaler leaks two frames of every context made with 0 when it counts one
// CPU.
int scalerThreads();

// The threads for a decoder of `width` × `height` pictures on `cpus` CPUs:
// one for each million pixels begun and one more, never more than FFmpeg's
// own choice (one per CPU and one more, at most 16; one on a single CPU).
// A frame-threaded decoder gives every thread a context and frames of its
// own and hands out its first picture only once each thread has a packet,
// so threads beyond what the picture size needs only slow opening and
// seeking, and hold memory. 0 (FFmpeg's own choice) when the size is unknown.
int decoderThreads(int width, int height, int cpus);

}  // namespace qf::av
