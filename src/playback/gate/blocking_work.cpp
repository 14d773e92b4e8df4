/*
 * Runs queued jobs on one thread pool shared by the process, made at first use, with at most
 * kMaxConcurrent running at once.
 */
#include "playback/gate/blocking_work.h"

#include <QThreadPool>

namespace qf {

QThreadPool& BlockingWork::queue() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // process-wide, never freed
        p->setObjectName("quillframe.reading");
        p->setMaxThreadCount(kMaxConcurrent);
        return p;
    }();
    return *pool;
}

void BlockingWork::enqueue(std::function<void()> job) { queue().start(std::move(job)); }

}  // namespace qf
