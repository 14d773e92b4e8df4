#pragma once

// Orders the writes of one tab's project and recovery files. Background
// autosaves take a snapshot, then write it later on their own queue; by then
// an explicit save may already have put a newer state in place. Each write
// carries the edit generation it was taken from and is dropped when a newer
// one has reached that file.

#include <cstdint>
#include <mutex>

#include <QFile>

#include "editor/document_history.h"
#include "editor/saved_document.h"

namespace qf {

struct DocumentHistory::WriteGuard {
    std::mutex mutex;
    std::uint64_t project = 0;   // newest generation written to a project file
    std::uint64_t recovery = 0;  // the oldest generation a recovery write may still carry

    WriteOutcome writeProject(const QString& path, const QByteArray& bytes, std::uint64_t generation) {
        std::lock_guard guard(mutex);
        if (generation < project) return WriteOutcome::superseded;
        if (!writeFileAtomically(path, bytes)) return WriteOutcome::failed;
        project = generation;
        return WriteOutcome::written;
    }

    WriteOutcome writeRecovery(const QString& path, const QByteArray& bytes, std::uint64_t generation) {
        std::lock_guard guard(mutex);
        if (generation < recovery) return WriteOutcome::superseded;
        if (!writeFileAtomically(path, bytes)) return WriteOutcome::failed;
        recovery = generation;
        return WriteOutcome::written;
    }

    // A missing file is the usual case and counts as deleted. A deletion
    // throws the work of its generation away (discarding, closing, forgetting
    // a tab), so a write of that same generation still queued behind it must
    // not bring the file back: only a later change may write again.
    void deleteRecovery(const QString& path, std::uint64_t generation) {
        std::lock_guard guard(mutex);
        if (generation < recovery) return;
        QFile::remove(path);
        recovery = generation + 1;
    }

    // Moves the recovery file to a name of its own, so the tab's next write
    // cannot replace it. A file that cannot be moved stays where it is.
    void setAside(const QString& path, const QString& to) {
        std::lock_guard guard(mutex);
        QFile::rename(path, to);
    }
};

}  // namespace qf
