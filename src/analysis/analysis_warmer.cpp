/*
 * Drains a queue of media analyses one at a time on a serial worker. warm() adds a path it has not
 * seen and calls next(), which starts the front entry unless one is under way; the completion
 * clears the flag, reports the path and calls next() again. The worker's job uses its own copy of
 * the entry and touches none of the object's members.
 */
#include "analysis/analysis_warmer.h"

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "source/gate/playback_gate.h"

namespace qf {

AnalysisWarmer& AnalysisWarmer::shared() {
    // Never destroyed: no exit path waits on an analysis under way.
    static AnalysisWarmer* warmer = new AnalysisWarmer;
    return *warmer;
}

AnalysisWarmer::AnalysisWarmer(QObject* parent)
    : QObject(parent), worker_(std::make_unique<SerialQueue>("quillframe.warmer")) {}

AnalysisWarmer::~AnalysisWarmer() = default;

void AnalysisWarmer::warm(const QString& path, MediaKind kind, bool song) {
    // A path stays in the set after its analysis ends, so asking again does nothing until
    // forgetQueued().
    if (!queued_.insert(path).second) return;
    queue_.push_back({path, kind, song});
    next();
}

void AnalysisWarmer::next() {
    if (working_ || queue_.empty()) return;
    const Entry entry = queue_.front();
    queue_.pop_front();
    working_ = true;
    runThenOnMain(
        *worker_, this,
        [entry] {
            PlaybackGate::waitUntilIdle();
            // The result is dropped: the analysis has cached it.
            if (entry.song)
                MediaAnalyzer::music(entry.path);
            else
                MediaAnalyzer::clip(entry.path, entry.kind);
        },
        [this, path = entry.path] {
            working_ = false;
            emit finished(path);
            next();
        });
}

}  // namespace qf
