#include "platform/core/stage_threads.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace qf {

namespace {
// FFmpeg's own ceiling on the threads it takes for "auto".
constexpr int kMostPerSource = 16;
// The most threads one parallel loop spreads over.
constexpr int kMostCompute = 32;
}  // namespace

int allowedCores() {
    // A fixed set covers 1024 CPUs; past that the call fails and the CPUs
    // online are the best guess left.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 1024u));
}

StageThreads stageThreads(int cores) {
    StageThreads t;
    t.cores = std::max(1, cores);
    t.compute = std::min(t.cores, kMostCompute);
    t.composing = std::clamp(t.cores / 4, 1, 3);
    t.opencv = std::max(1, t.compute / t.composing);
    t.encoder = t.cores;
    return t;
}

StageThreads stageThreads() { return stageThreads(allowedCores()); }

namespace {
int shareOf(int cores, int sources) { return std::max(1, cores / std::max(1, sources)); }
}  // namespace

int StageThreads::decoder(int sources) const {
    const int share = shareOf(cores, sources);
    return share > 1 ? std::min(share + 1, kMostPerSource) : 1;
}

int StageThreads::scaler(int sources) const { return std::min(shareOf(cores, sources), kMostPerSource); }

int StageThreads::exportDecoder() const { return std::max(2, cores * 3 / 8); }

}  // namespace qf
