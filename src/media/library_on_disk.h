#pragma once

// The disk side of keeping a library true to its files: which items are
// missing, where moved folders and files went, which file replaced a missing
// one, and whether a folder chosen in place of another holds its files. The
// editor's folder sync, relinking and reloading decide what to do with the
// answers; the blocking calls here run on its workers.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/media_store.h"
#include "model/media_asset.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;

namespace LibraryOnDisk {

// Anything (a file or a folder) is at `path`.
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// "clip.mov" → "clip"; ".hidden" and "clip" stay as they are.
std::string stem(const std::string& name);
// "clip.MOV" → "MOV"; empty without one.
std::string extension(const std::string& name);
// Dot segments removed, made absolute.
std::string standardized(const std::string& path);

// An asset is missing when nothing is at its played file (the playable copy
// when it has one, else its file).
bool isMissing(const MediaAsset& asset);

// Linked folders and files that moved, found through their bookmarks: each
// absent linked folder whose bookmark resolves to a folder outside the
// trash, then (after those moves) each absent file likewise. Blocking.
struct FileMove {
    Uuid asset;
    std::string from;
    std::string to;
};
struct Moves {
    std::vector<std::pair<std::string, std::string>> folders;  // (old path, new path)
    std::vector<FileMove> files;
    bool empty() const { return folders.empty() && files.empty(); }
};
Moves followMoves(Project project);

// For each asset whose file is absent, the files beside it with the same
// name (letter case ignored) and another media extension, standardised,
// leaving out `taken`. Unreadable folders give no candidates. Blocking.
std::map<Uuid, std::vector<std::string>> replacementCandidates(const std::vector<MediaAsset>& assets,
                                                               const std::set<std::string>& taken);

// True when at least one of `paths` (lying in `from`) exists at the same
// place under `to`; also true when there are no paths to look for.
bool holdsAnyOf(const std::vector<std::string>& paths, const std::string& from, const std::string& to);

// Files that turned up in linked folders, looked at twice `pause` seconds
// apart, so that one another program is still writing is not imported half
// written: the ones that held still, and the ones that changed (with how they
// looked the second time). Files that failed to import before (`failed`,
// with how they looked when that import started) count again only once they
// changed since; `retried` names those. Files gone meanwhile are in no list.
// Blocking: it sleeps through the pause when there is anything to look at.
struct NewFiles {
    std::vector<std::string> whole;
    std::map<std::string, FileStamp> arriving;
    std::vector<std::string> retried;
};
// How a file looked when its import started, kept when the import failed.
struct FailedFile {
    FileStamp stamp;
    bool readable = true;
    // As the file at `path` is now (none when nothing is there).
    static std::optional<FailedFile> of(const std::string& path);
    // Worth another try: written since, or readable now and not then.
    bool changedTo(const FailedFile& now) const { return !(now.stamp == stamp) || (now.readable && !readable); }
};
NewFiles lookAtNewFiles(const std::vector<std::string>& fresh, const std::map<std::string, FailedFile>& failed,
                        double pause);

// The files of linked folders a library waits on: still being written, or
// failed to import, each with how it looked when last seen.
struct WatchedFiles {
    std::map<std::string, FileStamp> arriving;
    std::map<std::string, FailedFile> failed;
    bool checking = false;  // a look at the arriving files is due or running
};

}  // namespace LibraryOnDisk
}  // namespace qf
