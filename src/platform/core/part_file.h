#pragma once

// A file written under a temporary name beside its destination and moved
// into place once complete. While a PartFile lives, its file is locked (an
// advisory lock the system lets go of when the process ends, however it
// ends), so a sweep in this or any other running copy never takes a file that
// is still being written, and one left by a killed copy can be told apart.

#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace qf {

class PartFile {
public:
    // Makes a new, empty, locked file beside `target`, named
    // "." + the target's name + ".part-" + 8 hex digits. Null when the folder
    // refuses it; `why` then says what the system said.
    static std::unique_ptr<PartFile> create(const std::string& target, std::string* why = nullptr);
    // The same at a name of the caller's own choosing, for files whose
    // writers go by the name's extension. Null when the name is taken or
    // the folder refuses it.
    static std::unique_ptr<PartFile> createNamed(const std::string& path, std::string* why = nullptr);
    ~PartFile();  // lets the lock go; the file itself stays where it is
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& path() const { return path_; }

private:
    PartFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// Removes a part file when the write it belongs to ends early (an error, an
// exception), unless `done` is set once the file has been moved into place.
struct UnfinishedPart {
    std::string path;
    bool done = false;
    ~UnfinishedPart() {
        if (!done) ::unlink(path.c_str());
    }
};

// Whether a file name has the form PartFile gives.
bool isPartFileName(const std::string& name);

// Removes the part files directly in `folder` that no running copy holds: the
// leftovers of a write that never finished. Files that are not ours by name,
// and files that are not plain files, are left alone. Blocking file-system
// work: call it off the main thread. Gives how many went.
int sweepStaleParts(const std::string& folder);
// The same for the files directly in `folder` whose names `ours` accepts.
int sweepUnheld(const std::string& folder, const std::function<bool(const std::string&)>& ours);

}  // namespace qf
