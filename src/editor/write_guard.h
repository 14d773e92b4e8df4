#pragma once

// Orders the writes of one tab's project and recovery files. Background
// autosaves take a snapshot, then write it later on their own queue; by then
// an explicit save may already have put a newer state in place. Each write
// carries the edit generation it was taken from and is dropped when a newer
// one has reached that file.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "editor/document_history.h"
#include "editor/saved_document.h"
#include "platform/core/free_name.h"

namespace qf {

struct DocumentHistory::WriteGuard {
    std::mutex mutex;
    std::uint64_t project = 0;   // newest generation written to a project file
    std::uint64_t recovery = 0;  // the oldest generation a recovery write may still carry

    // The project file as this tab last read or wrote it. Another copy of the
    // program or a hand edit that has replaced it since is not written over:
    // the tab's work goes to a file of its own beside it.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Known {
        QString path;
        Stamp stamp;
        std::size_t content = 0;
    };
    std::optional<Known> known;

    static std::optional<Stamp> stampOf(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
        return Stamp{st.st_dev, st.st_ino, st.st_size,
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    static std::size_t contentOf(const QByteArray& bytes) {
        return std::hash<std::string_view>{}(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }

    // Called with the stamp taken before the bytes were read, so a write that
    // lands during the read is seen as a change, never missed.
    void noteRead(const QString& path, std::optional<Stamp> before, const QByteArray& bytes) {
        std::lock_guard guard(mutex);
        if (before) {
            known = Known{path, *before, contentOf(bytes)};
        } else {
            known.reset();
        }
    }

    // Whether the file at `path` holds something this tab neither read nor
    // wrote. A file that is gone, or only touched, has lost nobody's work.
    bool changedElsewhere(const QString& path) {
        if (!known || known->path != path) return false;
        const auto now = stampOf(path);
        if (!now || *now == known->stamp) return false;
        const auto bytes = readWholeFile(path);
        if (!bytes) return false;
        if (contentOf(*bytes) == known->content) {
            known->stamp = *now;
            return false;
        }
        return true;
    }

    // "Cut.room" → "Cut 2.room", or the first such name that is free.
    static QString besidePath(const QString& path) {
        return QString::fromStdString(freeNumberedName(QFileInfo(path).absoluteFilePath().toStdString()));
    }

    // Writes the project to `path`, or beside it when the file there changed
    // elsewhere; `writtenTo` says where it went.
    WriteOutcome writeProject(const QString& path, const QByteArray& bytes, std::uint64_t generation,
                              QString* writtenTo = nullptr) {
        std::lock_guard guard(mutex);
        if (generation < project) return WriteOutcome::superseded;
        const QString to = changedElsewhere(path) ? besidePath(path) : path;
        if (!writeFileAtomically(to, bytes)) return WriteOutcome::failed;
        project = generation;
        if (auto stamp = stampOf(to)) {
            known = Known{to, *stamp, contentOf(bytes)};
        } else {
            known.reset();
        }
        if (writtenTo) *writtenTo = to;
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
