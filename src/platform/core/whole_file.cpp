#include "platform/core/whole_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/part_file.h"

namespace qf {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The file a save through `path` replaces: a link is followed to the file
// it names, so that the link stays a link.
QString finalTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// The mode a new file gets from the process's file-creation mask (read, not
// set: setting it to learn it would race with other threads creating files).
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(0666 & ~mask);
            }
    return 0644;
}

bool writeAll(int fd, const QByteArray& bytes, int& error) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

}  // namespace

bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString target = finalTarget(path);
    const std::string file = QFile::encodeName(target).toStdString();
    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(systemError(EISDIR));
    // A file its owner made read-only stays as it is.
    if (exists && ::access(file.c_str(), W_OK) != 0) return fail(systemError(errno));

    // Written under a locked name of its own beside the file: a write that a
    // kill cuts short leaves a part file that the next write (or a sweep of
    // the folder) can tell from one still being written, and takes away.
    std::string why;
    const auto part = PartFile::create(file, &why);
    if (!part) return fail(QString::fromStdString(why));
    UnfinishedPart unfinished{part->path()};
    const int fd = ::open(part->path().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(systemError(errno));
    int code = 0;
    bool ok = writeAll(fd, bytes, code);
    // The new file keeps the old one's permissions; a first one gets what
    // any new file of this process gets.
    if (ok && ::fchmod(fd, exists ? existing.st_mode & 07777 : newFileMode()) != 0) {
        code = errno;
        ok = false;
    }
    // A disk that takes the bytes first and finds no room for them later says
    // so only here; a file system that cannot sync at all is no failure.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        code = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (!ok) return fail(systemError(code));
    if (::rename(part->path().c_str(), file.c_str()) != 0) return fail(systemError(errno));
    unfinished.done = true;

    // What earlier writes of this file left when they were killed part way.
    const QFileInfo placed(target);
    const std::string prefix = "." + QFile::encodeName(placed.fileName()).toStdString() + ".part-";
    sweepUnheld(QFile::encodeName(placed.absolutePath()).toStdString(), [&prefix](const std::string& name) {
        return name.starts_with(prefix) && name.size() == prefix.size() + 8 && isPartFileName(name);
    });
    return true;
}

}  // namespace qf
