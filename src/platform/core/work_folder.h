#pragma once

// A folder of its own in the temporary folder for one piece of work (files an
// encoder writes only to be measured, say), removed with what it holds when
// the work ends. While it lives, a lock file inside it is held (an advisory
// lock the system lets go of when the process ends, however it ends), so a
// sweep in this or any other running copy takes only what a copy that was
// killed left.

#include <memory>
#include <string>

#include <QString>

namespace qf {

class WorkFolder {
public:
    // "quillframe-" + `what` + "-" + 8 hex digits + ".work" in the temporary
    // folder; null when it cannot be made.
    static std::unique_ptr<WorkFolder> create(const std::string& what);
    ~WorkFolder();  // removes the folder with everything in it
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + "/" + name; }

private:
    WorkFolder(QString path, int held) : path_(std::move(path)), held_(held) {}
    QString path_;
    int held_;
};

// Whether a folder name has the form WorkFolder gives.
bool isWorkFolderName(const std::string& name);

// Removes the work folders directly in `within` (the temporary folder when
// empty) that no running copy holds. A folder is taken only once nothing
// changed in it for a minute, so one whose lock is about to be taken is
// never caught. Blocking file-system work: call it off the main thread.
// Gives how many went.
int sweepWorkFolders(const QString& within = {});

}  // namespace qf
