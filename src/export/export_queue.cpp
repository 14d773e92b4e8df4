#include "export/export_queue.h"

namespace qf {

ExportProgress ExportQueue::exportProgress() const {
    ExportProgress progress;
    progress.empty = count_ == 0;
    progress.waiting = count_;
    return progress;
}

}  // namespace qf
