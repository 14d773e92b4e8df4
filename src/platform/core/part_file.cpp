#include "platform/core/part_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/uuid.h"

namespace qf {

namespace {

constexpr const char* kMark = ".part-";
constexpr std::size_t kTagLength = 8;

bool sameFile(int fd, const std::string& path) {
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

namespace {

// A new, empty file at `path`, locked; -1 with the system's error otherwise
// (EEXIST also when a sweep took the file before the lock did).
int newLocked(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // A sweep that opened the new file before the lock was taken may have
    // removed it meanwhile: then it is not ours. On a file system that
    // keeps no locks (some network shares) the file is still ours by its
    // exclusive creation, and no sweep takes it: a sweep removes only what
    // it can lock.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool noLocks = !locked && errno != EWOULDBLOCK && errno != EINTR;
    if ((locked || noLocks) && sameFile(fd, path)) return fd;
    ::close(fd);
    error = EEXIST;
    return -1;
}

}  // namespace

std::unique_ptr<PartFile> PartFile::createNamed(const std::string& path, std::string* why) {
    int error = 0;
    const int fd = newLocked(path, error);
    if (fd >= 0) return std::unique_ptr<PartFile>(new PartFile(fd, path));
    if (why) *why = std::strerror(error);
    return nullptr;
}

std::unique_ptr<PartFile> PartFile::create(const std::string& target, std::string* why) {
    const std::filesystem::path destination(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name =
            "." + destination.filename().string() + kMark + Uuid::random().toString().substr(0, kTagLength);
        const std::string path = (destination.parent_path() / name).string();
        int error = 0;
        const int fd = newLocked(path, error);
        if (fd >= 0) return std::unique_ptr<PartFile>(new PartFile(fd, path));
        if (error == EEXIST) continue;  // another name is tried
        if (why) *why = std::strerror(error);
        return nullptr;
    }
    if (why) *why = "no temporary name could be taken";
    return nullptr;
}

PartFile::~PartFile() { ::close(fd_); }

bool isPartFileName(const std::string& name) {
    if (name.size() < 1 + 1 + std::strlen(kMark) + kTagLength || name[0] != '.') return false;
    const std::size_t at = name.size() - kTagLength - std::strlen(kMark);
    if (name.compare(at, std::strlen(kMark), kMark) != 0) return false;
    for (std::size_t i = name.size() - kTagLength; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

int sweepStaleParts(const std::string& folder) { return sweepUnheld(folder, isPartFileName); }

int sweepUnheld(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!ours(name)) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Held by a writer that is still running: not ours to take.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            sameFile(fd, path) && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace qf
