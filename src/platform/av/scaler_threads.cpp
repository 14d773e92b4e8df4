/*
 * Maps the worker pool's allowed core count to a scaler context's thread option.
 */
#include "platform/av/scaler_threads.h"

#include "platform/core/worker_pool.h"

namespace qf::av {

int scalerThreads() { return allowedCores() > 1 ? 0 : 1; }

}  // namespace qf::av
