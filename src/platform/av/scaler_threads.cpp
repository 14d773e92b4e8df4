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

}  // namespace qf::av
