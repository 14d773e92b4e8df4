/*
 * A work folder is claimed by an flock on a file inside it, held by the object until its end. The
 * sweep tries for that same lock: getting it shows that no holder is left, and the folder may go.
 * Creation, the name check and the sweep share one name form, so a change to it must reach all
 * three.
 */
#include "platform/core/work_folder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/core/uuid.h"

namespace qf {

namespace {

constexpr const char* kHeldName = ".held";
// Nothing changed in it for this long: its maker has taken the lock by then
// if it was ever going to.
constexpr qint64 kUnheldAge = 60;
// One without a lock file at all (its maker was killed between making the
// folder and taking the lock) goes once it is older than that by far.
constexpr qint64 kUnlockedAge = 600;

}  // namespace

std::unique_ptr<WorkFolder> WorkFolder::create(const std::string& what) {
    const QString within = QDir::tempPath();
    for (int attempt = 0; attempt < 8; ++attempt) {
        // `what` has to be lower-case letters only: with a digit or a dash in it the name fails
        // isWorkFolderName, and a sweep would never take the folder.
        const QString path = within + "/quillframe-" + QString::fromStdString(what) + "-" +
                             QString::fromStdString(Uuid::random().toString().substr(0, 8)) + ".work";
        // mkdir fails on a name already there, so another's folder is never adopted; only that
        // failure draws a new name, up to 8 times.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        const int held = ::open(QFile::encodeName(path + "/" + kHeldName).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<WorkFolder>(new WorkFolder(path, held));
        if (held >= 0) ::close(held);
        QDir(path).removeRecursively();
        return nullptr;
    }
    return nullptr;
}

WorkFolder::~WorkFolder() {
    // Removed before the lock is let go, so no sweep can claim the folder halfway.
    QDir(path_).removeRecursively();
    ::close(held_);
}

bool isWorkFolderName(const std::string& name) {
    static const QRegularExpression form(QStringLiteral("^quillframe-[a-z]+-[0-9A-F]{8}\\.work$"));
    return form.match(QString::fromStdString(name)).hasMatch();
}

int sweepWorkFolders(const QString& within) {
    const QDir folder(within.isEmpty() ? QDir::tempPath() : within);
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    for (const QString& name : folder.entryList({"quillframe-*.work"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!isWorkFolderName(name.toStdString())) continue;
        const QString path = folder.filePath(name);
        const QFileInfo info(path);
        // A link with a fitting name is passed over, as it may lead to a folder elsewhere.
        if (info.isSymLink() || !info.isDir()) continue;
        const qint64 age = info.lastModified().secsTo(now);
        const int fd = ::open(QFile::encodeName(path + "/" + kHeldName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // With a lock file, a folder 45 seconds old stays and one of 61 goes if its lock is free.
        // Without one, 5 minutes is too young and 11 is enough. Any other failure to open leaves
        // the folder alone.
        bool stale = false;
        if (fd >= 0)
            stale = age > kUnheldAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        else
            stale = errno == ENOENT && age > kUnlockedAge;
        if (stale && QDir(path).removeRecursively()) ++removed;
        if (fd >= 0) ::close(fd);
    }
    return removed;
}

}  // namespace qf
