/*
 * Forwards the picture code's loops to the one shared worker pool, turning picture widths into
 * chunk sizes.
 */
#include "platform/image/thread_pool.h"

#include <algorithm>

#include "platform/core/worker_pool.h"

namespace qf::image {

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    WorkerPool::shared().parallelFor(count, grain, body);
}

void parallelRows(int rows, int width, const std::function<void(int, int)>& body) {
    // Width 1920 gives 34 rows per chunk; the inner max avoids dividing by zero, the outer keeps
    // one row for widths above 65536.
    int perChunk = std::max(1, 65536 / std::max(1, width));
    parallelFor(rows, perChunk, body);
}

int poolThreads() { return WorkerPool::shared().computeThreads(); }

}  // namespace qf::image
