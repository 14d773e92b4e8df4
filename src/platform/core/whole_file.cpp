#include "platform/core/whole_file.h"

#include <cerrno>
#include <cstring>

#include <QSaveFile>

#include <unistd.h>

namespace qf {

bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    // Unbuffered: a buffered save file writes its last bytes only while it
    // commits, and a failure there (no space left) is not seen by the commit,
    // which then puts the short file in place of the good one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    // A disk that takes the bytes first and finds no room for them later says
    // so only here; a file system that cannot sync at all is no failure.
    if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace qf
