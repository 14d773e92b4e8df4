#include "platform/av/scaler_threads.h"

#include "platform/core/worker_pool.h"

namespace qf::av {

int allowedCpuCount() {
    // As av_cpu_count() counts them.
    return allowedCores();
}

int scalerThreads() { return allowedCpuCount() > 1 ? 0 : 1; }

}  // namespace qf::av
