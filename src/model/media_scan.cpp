#include "model/media_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/media_folder.h"
#include "model/media_tree.h"
#include "model/project.h"

namespace qf {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// The extension after the last "." of a file name, without the dot; a name
// that only begins with "." has none.
std::string_view extensionOf(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return {};
    return fileName.substr(dot + 1);
}

}  // namespace

// Movie, audio and image extensions a desktop system recognises, then the
// formats that only the conversion step opens.
const std::vector<std::string>& MediaFolder::types() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l = {
            // movies and video
            "mov", "qt", "mp4", "m4v", "avi", "dv", "dif", "mpg", "mpeg", "mpe", "m1v", "m2v", "mts", "m2ts", "ts",
            "3gp", "3gpp", "3g2", "3gp2", "mkv", "webm", "wmv", "asf", "flv", "f4v", "mxf", "ogv", "vob", "hevc",
            "h264", "y4m",
            // audio
            "mp3", "m4a", "m4b", "m4r", "aac", "adts", "wav", "wave", "bwf", "aif", "aiff", "aifc", "caf", "flac",
            "ogg", "oga", "opus", "wma", "amr", "ac3", "eac3", "ec3", "mp2", "mpa", "au", "snd", "mka",
            // images
            "jpg", "jpeg", "jpe", "jfif", "png", "gif", "tif", "tiff", "heic", "heif", "hif", "avif", "bmp", "dib",
            "webp", "tga", "psd", "ico", "jp2", "j2k", "exr", "hdr", "dng", "cr2", "cr3", "nef", "nrw", "arw", "raf",
            "orf", "rw2", "pef", "srw"};
        for (const char* e : {"mkv", "webm", "avi", "flv", "wmv", "mts", "m2ts", "ts", "mxf", "ogv", "ogg", "opus",
                              "flac", "3gp", "mpg", "mpeg", "vob", "f4v"})
            if (std::find(l.begin(), l.end(), e) == l.end()) l.push_back(e);
        return l;
    }();
    return list;
}

bool MediaFolder::isMediaExtension(std::string_view extension) {
    if (extension.empty()) return false;
    const std::string lower = lowerAscii(extension);
    const auto& list = types();
    return std::find(list.begin(), list.end(), lower) != list.end();
}

bool isHiddenName(std::string_view fileName) { return !fileName.empty() && fileName.front() == '.'; }

bool isPackageName(std::string_view fileName) {
    static const char* const kPackages[] = {
        "app",          "bundle",     "framework", "plugin",        "kext",      "appex",         "xpc",
        "pkg",          "mpkg",       "rtfd",      "photoslibrary", "fcpbundle", "imovielibrary", "tvlibrary",
        "musiclibrary", "logicx",     "band",      "pages",         "numbers",   "key",           "xcodeproj",
        "xcworkspace",  "playground", "lrlibrary", "cocatalog",     "dvdmedia"};
    std::string_view ext = extensionOf(fileName);
    if (ext.empty()) return false;
    const std::string lower = lowerAscii(ext);
    return std::any_of(std::begin(kPackages), std::end(kPackages), [&](const char* p) { return lower == p; });
}

// The enumeration starts from the folder as given, so every listed path
// begins with the caller's spelling even when the folder is reached through a
// symbolic link; links met inside are neither listed nor followed.
std::vector<std::string> MediaFolder::mediaFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    fs::directory_iterator top(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return {};
    // Walked folder by folder, so an error inside one folder skips only what
    // that folder still held: the scan reports no errors and carries on. The
    // folders still to walk wait as paths, not open listings: a folder with
    // thousands of sub-folders must not hold as many open files at once.
    std::vector<fs::path> pending;
    const auto walk = [&](fs::directory_iterator it) {
        for (const fs::directory_iterator end; it != end;) {
            const fs::directory_entry& entry = *it;
            const std::string name = entry.path().filename().string();
            std::error_code statusError;
            const fs::file_status status = entry.symlink_status(statusError);
            if (!statusError && !isHiddenName(name)) {
                if (fs::is_directory(status)) {
                    if (!isPackageName(name)) pending.push_back(entry.path());
                } else if (fs::is_regular_file(status) && isMediaExtension(extensionOf(name))) {
                    found.push_back(entry.path().string());
                }
            }
            std::error_code stepError;
            it.increment(stepError);
            if (stepError) break;  // the rest of this folder cannot be read
        }
    };
    walk(std::move(top));
    while (!pending.empty()) {
        const fs::path next = std::move(pending.back());
        pending.pop_back();
        std::error_code openError;
        fs::directory_iterator sub(next, fs::directory_options::skip_permission_denied, openError);
        if (!openError) walk(std::move(sub));
    }
    sortForDisplay(found);
    return found;
}

// ---- hidden media and folder bookkeeping ----------------------------------------

bool Project::isHidden(const std::string& path) const {
    if (!hiddenMedia) return false;
    for (const auto& entry : *hiddenMedia)
        if (liesAtOrUnder(path, entry)) return true;
    return false;
}

void Project::pruneFolders(const std::set<Uuid>& keeping) {
    if (!folders) return;
    std::vector<MediaFolder> kept;
    for (const MediaFolder& f : *folders) {
        bool keep = keeping.count(f.id) > 0 || std::any_of(assets.begin(), assets.end(), [&](const MediaAsset& a) {
                        return liesAtOrUnder(a.path, f.path);
                    });
        if (keep) kept.push_back(f);
    }
    if (hiddenMedia) {
        std::vector<std::string> still;
        for (const auto& entry : *hiddenMedia)
            if (std::any_of(kept.begin(), kept.end(),
                            [&](const MediaFolder& f) { return liesAtOrUnder(entry, f.path); }))
                still.push_back(entry);
        if (still.empty())
            hiddenMedia.reset();
        else if (still.size() != hiddenMedia->size())
            hiddenMedia = CowVector<std::string>(std::move(still));
    }
    if (kept.empty())
        folders.reset();
    else if (kept.size() != folders->size())
        folders = CowVector<MediaFolder>(std::move(kept));
}

void Project::movePaths(const std::string& from, const std::string& to) {
    if (sameText(from, to)) return;
    const std::size_t fromLength = characterCount(from);
    const bool fromEndsWithSlash = !from.empty() && from.back() == '/';
    const bool toEndsWithSlash = !to.empty() && to.back() == '/';
    auto moved = [&](std::string& path) {
        if (!liesAtOrUnder(path, from)) return false;
        std::string rest = dropCharacters(path, fromLength);
        // A folder stored as "/old/Shoot/" moved to "/new/Shoot" must give
        // "/new/Shoot/a.mov", not "/new/Shoota.mov": the part below the folder
        // is joined with exactly one "/" whichever side spelled it.
        if (!rest.empty()) {
            const bool restStartsWithSlash = rest.front() == '/';
            if (fromEndsWithSlash && !toEndsWithSlash && !restStartsWithSlash)
                rest.insert(rest.begin(), '/');
            else if (toEndsWithSlash && restStartsWithSlash)
                rest.erase(rest.begin());
        }
        path = to + rest;
        return true;
    };
    // Lists are written only when something in them moves, so untouched
    // storage stays shared with earlier snapshots.
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const MediaAsset& a = assets[i];
        bool hit = liesAtOrUnder(a.path, from) || (a.playablePath && liesAtOrUnder(*a.playablePath, from));
        if (!hit) continue;
        MediaAsset& m = assets.at(i);
        moved(m.path);
        if (m.playablePath) moved(*m.playablePath);
    }
    if (folders)
        for (std::size_t i = 0; i < folders->size(); ++i)
            if (liesAtOrUnder((*folders)[i].path, from)) moved(folders->at(i).path);
    if (hiddenMedia)
        for (std::size_t i = 0; i < hiddenMedia->size(); ++i)
            if (liesAtOrUnder((*hiddenMedia)[i], from)) moved(hiddenMedia->at(i));
}

}  // namespace qf
