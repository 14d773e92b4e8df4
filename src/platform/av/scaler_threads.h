#pragma once

// How many threads a libswscale context is given. FFmpeg picks its own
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

}  // namespace qf::av
