#include "source/gate/blocking_work.h"

namespace qf {

WorkQueue& BlockingWork::queue() {
    // Process-wide and never freed: reads may still be running when the process ends.
    static WorkQueue* queue = new WorkQueue("quillframe.reading", kMaxConcurrent);
    return *queue;
}

void BlockingWork::enqueue(std::function<void()> job) { queue().async(std::move(job)); }

}  // namespace qf
