#include "platform/av/scaler_threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace qf::av {

int allowedCpuCount() {
    // As av_cpu_count() does: a fixed set, which covers 1024 CPUs; past that
    // the call fails and the CPUs online are the best guess left.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

int scalerThreads() { return allowedCpuCount() > 1 ? 0 : 1; }

int decoderThreads(int width, int height, int cpus) {
    if (width <= 0 || height <= 0) return 0;
    if (cpus <= 1) return 1;
    constexpr long long kPixelsPerThread = 1'000'000;
    constexpr int kMostThreads = 16;
    const long long pixels = static_cast<long long>(width) * height;
    const long long wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread + 1;
    return static_cast<int>(std::min<long long>({wanted, cpus + 1LL, kMostThreads}));
}

}  // namespace qf::av
