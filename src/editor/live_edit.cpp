// Live gesture edits: every change shows at once, the whole gesture becomes
// one undo step when it ends.

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_bookkeeping.h"
#include "editor/transport.h"
#include "playback/playback_engine.h"

namespace qf {

namespace {

// How long after the last change that asked for it a live edit commits.
constexpr double kLiveAutoCommit = 0.8;

// True when only audio track levels moved: the same number of audio tracks and
// at least one gainDB differs, index by index.
bool audioGainsChanged(const Project& before, const Project& after) {
    const auto& a = before.audioTracks.get();
    const auto& b = after.audioTracks.get();
    if (a.size() != b.size()) return false;
    if (before.audioTracks.sharesStorageWith(after.audioTracks)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].gainDB != b[i].gainDB) return true;
    return false;
}

}  // namespace

void DocumentHistory::live(bool autoCommit, const Edit& edit) {
    Project copy = project_;
    edit(copy);
    if (copy == project_) return;  // a running auto-commit timer keeps its time
    if (!liveSnapshot_) liveSnapshot_ = project_;
    const bool gains = audioGainsChanged(project_, copy);
    assignProject(std::move(copy));
    lastEdit_ = scheduler_.now();
    // Heard before the rebuild lands, so a gain drag follows the pointer.
    if (gains) emit gainsMoved();
    setIsDirty(true);
    model_.transport().setNeedsRebuild();
    liveTimer_.reset();
    if (autoCommit) {
        QPointer<DocumentHistory> weak(this);
        liveTimer_ = scheduler_.after(kLiveAutoCommit, [weak] {
            if (weak) weak->commitLive();
        });
    }
}

void DocumentHistory::commitLive() {
    liveTimer_.reset();
    if (!liveSnapshot_) return;
    Project snapshot = std::move(*liveSnapshot_);
    liveSnapshot_.reset();
    if (snapshot == project_) return;  // the gesture ended where it began
    // No 200-snapshot check here: a run of gestures may grow the history.
    undoStack_.push_back(std::move(snapshot));
    redoStack_.clear();
    redoKnown_.clear();
}

void DocumentHistory::discardLive() {
    liveTimer_.reset();
    if (!liveSnapshot_) return;
    Project snapshot = std::move(*liveSnapshot_);
    liveSnapshot_.reset();
    // What came into the library meanwhile stays.
    keepLibraryOf(project_, snapshot);
    assignProject(std::move(snapshot));
    lastEdit_ = scheduler_.now();
    model_.transport().setNeedsRebuild();
}

}  // namespace qf
