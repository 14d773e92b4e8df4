#include "editor/document_history.h"

#include <QPointer>

#include "editor/editor_internal.h"
#include "editor/published.h"
#include "editor/shell.h"
#include "editor/write_guard.h"
#include "platform/core/allocator.h"
#include "platform/core/serial_queue.h"

namespace qf {

const QStringList& DocumentHistory::projectExtensions() {
    static const QStringList extensions{"room", "gatepak"};
    return extensions;
}

DocumentHistory::DocumentHistory(EditorModel& model, Scheduler& scheduler, Presenter& presenter, EditorShell& shell,
                                 Defaults& defaults, QString slot, bool selftest, bool openFlag)
    : model_(model),
      scheduler_(scheduler),
      presenter_(presenter),
      shell_(shell),
      defaults_(defaults),
      slot_(std::move(slot)),
      selftest_(selftest),
      openFlag_(openFlag),
      recentProjects_(shell.recentDocuments()),
      needsRestore_(!selftest && !openFlag),
      autosaveQueue_(std::make_unique<SerialQueue>("quillframe.autosave")),
      writeGuard_(std::make_shared<WriteGuard>()) {}

DocumentHistory::~DocumentHistory() {
    // Background writes only hold values; let the queued ones finish before
    // the document goes (their results are then dropped with it).
    autosaveQueue_.reset();
}

void DocumentHistory::startAutosave() {
    if (selftest_) return;
    QPointer<DocumentHistory> weak(this);
    autosaveTimer_ = scheduler_.every(kAutosaveTick, [weak] {
        if (weak) weak->autosaveIfIdle();
    });
}

// ---- published assignments ---------------------------------------------------------

void DocumentHistory::assignProject(Project project) {
    emit aboutToChange();
    project_ = std::move(project);
    ++generation_;
    if (!unwrittenSince_) unwrittenSince_ = scheduler_.now().sinceReferenceDate;
    emit projectChanged();
    // The change and what follows it (undo steps, the playback rebuild) may
    // have used up the heap's free top; have it ready for the next edit.
    refillHeapReserve();
}

void DocumentHistory::setIsDirty(bool dirty) {
    if (!dirty) unwrittenSince_.reset();
    publishField(this, isDirty_, dirty, &DocumentHistory::isDirtyChanged);
}

void DocumentHistory::setFileURL(std::optional<QString> url) {
    publishField(this, fileURL_, std::move(url), &DocumentHistory::fileURLChanged);
}

void DocumentHistory::setRecentProjects(QStringList list) {
    publishField(this, recentProjects_, std::move(list), &DocumentHistory::recentProjectsChanged);
}

}  // namespace qf
