#pragma once

#include <functional>

namespace qf::image {

// Runs body(begin, end) over [0, count) split into chunks of about `grain`
// items on the shared worker pool (WorkerPool::parallelFor), the calling
// thread included. Returns when every chunk has run; nested calls run inline.
void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

// Rows of a picture: chunks sized so that each holds roughly 64K pixels.
void parallelRows(int rows, int width, const std::function<void(int begin, int end)>& body);

// Number of threads that take part in parallelFor (workers + caller).
int poolThreads();

}  // namespace qf::image
