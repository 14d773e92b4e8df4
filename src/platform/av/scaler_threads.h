#pragma once

// How many threads a libswscale context is given by default. FFmpeg picks
// its own thread counts from the CPUs the calling thread may run on (its
// affinity mask), as allowedCores() counts them.

namespace qf::av {

// The "threads" value for a libswscale context: 0 (FFmpeg's own choice of
// slice threads) when more than one CPU is allowed, else 1. FFmpeg 5.1's
// scaler leaks two frames of every context made with 0 when it counts one
// CPU.
int scalerThreads();

}  // namespace qf::av
