/*
 * Compares the paths a project holds with what is on disk and hands the findings back for the
 * caller to act on. Absent items are followed through their bookmarks, matched by name with their
 * neighbours, or looked for under another folder by swapping the front of the path. New files are
 * judged by comparing their stamps before and after a pause. No state is kept here, so what an
 * earlier look found has to be passed in again.
 */
#include "media/library_on_disk.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "media/bookmark.h"
#include "model/media_folder.h"
#include "model/media_tree.h"
#include "model/project.h"

namespace qf::LibraryOnDisk {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string lower(std::string s) { return QString::fromStdString(s).toLower().toStdString(); }

// A bookmark's new place when it is somewhere else outside the trash, of the
// wanted kind.
std::optional<std::string> followed(const std::optional<json::Bytes>& bookmark, bool folder) {
    if (!bookmark) return std::nullopt;
    auto to = resolveBookmark(*bookmark);
    if (!to || !exists(*to) || isInTrash(*to)) return std::nullopt;
    if (folder && !isDirectory(*to)) return std::nullopt;
    return standardized(*to);
}

}  // namespace

bool exists(const std::string& path) { return !path.empty() && QFileInfo::exists(q(path)); }

bool isDirectory(const std::string& path) { return !path.empty() && QFileInfo(q(path)).isDir(); }

// Cuts at the last dot, as extension() does: "a.tar.gz" gives the stem "a.tar" and the extension
// "gz".
std::string stem(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Works on the text of the path, so the file need not exist and symbolic links are not resolved.
std::string standardized(const std::string& path) {
    return QDir::cleanPath(QFileInfo(q(path)).absoluteFilePath()).toStdString();
}

bool isMissing(const MediaAsset& asset) { return !exists(asset.url()); }

// The project is taken by value because movePaths rewrites it as folders are found; the caller's
// project keeps its old paths.
Moves followMoves(Project project) {
    Moves moves;
    if (project.folders) {
        // A copy of the list, since movePaths works on the project while the loop runs.
        const std::vector<MediaFolder> folders = project.folders->toVector();
        for (const MediaFolder& f : folders) {
            if (isDirectory(f.path)) continue;
            auto to = followed(f.bookmark, true);
            if (!to) continue;
            moves.folders.emplace_back(f.path, *to);
            project.movePaths(f.path, *to);
        }
    }
    // Folders went first so that a file which merely moved along with its folder is found at its
    // new path here and not listed again as a move of its own.
    for (const MediaAsset& a : project.assets) {
        if (exists(a.path)) continue;
        auto to = followed(a.bookmark, false);
        if (!to || *to == a.path) continue;
        // The old path given here is the one after the folder moves, so the file moves fit a
        // project only once the folder moves are applied.
        moves.files.push_back({a.id, a.path, *to});
    }
    return moves;
}

std::map<Uuid, std::vector<std::string>> replacementCandidates(const std::vector<MediaAsset>& assets,
                                                               const std::set<std::string>& taken) {
    std::map<Uuid, std::vector<std::string>> out;
    for (const MediaAsset& a : assets) {
        if (exists(a.path)) continue;
        const std::string name = lastPathComponent(a.path);
        const std::string wanted = lower(stem(name));
        const std::string oldExtension = lower(extension(name));
        const QDir dir(q(deletingLastPathComponent(a.path)));
        if (!dir.exists()) continue;
        // Makes the entry before the search: an asset whose folder exists but holds no match gets
        // an empty list, while one whose folder is gone has no entry.
        std::vector<std::string>& found = out[a.id];
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const std::string e = entry.toStdString();
            const std::string ext = lower(extension(e));
            // For a missing "Clip.mov", "clip.mp4" matches, but "CLIP.MOV" does not, because its
            // extension is the same apart from case.
            if (lower(stem(e)) != wanted || ext == oldExtension || !MediaFolder::isMediaExtension(ext)) continue;
            std::string path = standardized(dir.filePath(entry).toStdString());
            if (!taken.contains(path)) found.push_back(std::move(path));
        }
    }
    return out;
}

bool holdsAnyOf(const std::vector<std::string>& paths, const std::string& from, const std::string& to) {
    if (paths.empty()) return true;
    for (const std::string& p : paths) {
        if (!liesAtOrUnder(p, from)) continue;
        // With from "/a/b" and to "/c", "/a/b/x.mov" is looked for at "/c/x.mov". The min keeps
        // substr from throwing should `from` be longer than the path.
        const std::string rest = p.substr(std::min(p.size(), from.size()));
        if (exists(to + rest)) return true;
    }
    return false;
}

std::optional<FailedFile> FailedFile::of(const std::string& path) {
    auto stamp = FileStamp::of(path);
    if (!stamp) return std::nullopt;
    // Whether it can be read is kept beside the stamp so that changedTo also notices a file that
    // has only become readable.
    return FailedFile{*stamp, ::access(path.c_str(), R_OK) == 0};
}

NewFiles lookAtNewFiles(const std::vector<std::string>& fresh, const std::map<std::string, FailedFile>& failed,
                        double pause) {
    NewFiles out;
    // The first look at each path, which the second look after the pause is compared with.
    std::map<std::string, FileStamp> first;
    for (const std::string& path : fresh)
        if (auto s = FileStamp::of(path)) first.emplace(path, *s);
    for (const auto& [path, then] : failed) {
        auto now = FailedFile::of(path);
        if (!now || !then.changedTo(*now)) continue;  // as it was when it failed
        // Replaces the stamp of a path that is in `fresh` as well, so the newer look counts.
        first.insert_or_assign(path, now->stamp);
        out.retried.push_back(path);
    }
    if (first.empty()) return out;
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    for (const std::string& path : fresh) {
        auto before = first.find(path);
        if (before == first.end()) continue;
        auto now = FileStamp::of(path);
        if (!now) continue;
        if (*now == before->second) out.whole.push_back(path);
        else out.arriving.insert_or_assign(path, *now);
        // Taken out so that the loop below sees only what is left, and a path repeated in `fresh`
        // is not reported twice.
        first.erase(before);
    }
    for (const auto& [path, then] : first) {  // the retried ones
        auto now = FileStamp::of(path);
        if (!now) continue;
        if (*now == then) out.whole.push_back(path);
        else out.arriving.insert_or_assign(path, *now);
    }
    return out;
}

}  // namespace qf::LibraryOnDisk
