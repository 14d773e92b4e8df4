/*
 * Records the identity of a file or folder as JSON bytes and uses it later to find the item again.
 * A bookmark is made from what `stat` reports, and `decode` checks the stored bytes before
 * `resolve` may use them. Resolving tries the old path first, then the folders around it, then the
 * desktop trash, and each candidate is judged by the same test, `sameItem`. The searches read the
 * disk directly, block while they do so, and are bounded by a budget of entries. `isInTrash` works
 * on the text of a path alone and lets a caller recognise a result that lies in the trash.
 */
#include "media/bookmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <utility>

#include <nlohmann/json.hpp>

#include "model/media_tree.h"
#include "platform/core/app_paths.h"

namespace qf {

namespace {

double modifiedOf(const struct stat& st) { return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9; }

// Device, file number and kind must all agree. Size and time are compared only when the bookmark
// has them, so a record in the older form is matched on its numbers and kind.
bool sameItem(const struct stat& st, const Bookmark& b) {
    if (static_cast<std::uint64_t>(st.st_dev) != b.device || static_cast<std::uint64_t>(st.st_ino) != b.file ||
        S_ISDIR(st.st_mode) != b.directory)
        return false;
    // A folder's size and time change as entries come and go in it, so they say nothing about
    // whether it is the same folder.
    if (b.directory) return true;
    // A reused file number: the deleted file's number now names a new file.
    if (b.size && *b.size != static_cast<std::int64_t>(st.st_size)) return false;
    // The time is kept as a double, which near 1.7e9 seconds can't hold single nanoseconds, so
    // equality would be too strict; a difference of up to a millisecond counts as the same.
    if (b.modified && std::fabs(*b.modified - modifiedOf(st)) > 1e-3) return false;
    return true;
}

// Without the special case an entry of the root would become "//name".
std::string joined(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// Breadth first below `root`, skipping `skip` (a tree already searched),
// links and other disks; counts the entries it reads in `budget`.
std::optional<std::string> searchBelow(const std::string& root, const std::string& skip, const Bookmark& b,
                                       int& budget) {
    std::deque<std::pair<std::string, int>> folders{{root, 0}};
    while (!folders.empty() && budget > 0) {
        auto [folder, depth] = std::move(folders.front());
        folders.pop_front();
        DIR* dir = ::opendir(folder.c_str());
        // A folder that is gone or can't be read is passed over, and the search goes on with the
        // others.
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            // When the budget reaches zero this entry is not examined; leaving the inner loop
            // still closes the folder, and the outer loop then ends. The count is shared with the
            // caller, so several searches can draw on one budget.
            if (--budget <= 0) break;
            struct stat st {};
            // Looks at the entry itself and not at what a link points to, so a link to the item is
            // no match and linked folders are not entered, which also rules out loops through
            // links.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const std::string path = joined(folder, entry->d_name);
            if (sameItem(st, b)) {
                ::closedir(dir);
                return path;
            }
            // The root has depth 0 and folders are queued up to depth 4, so an item is found at
            // most five levels below the root. The folder named by `skip` is itself compared above
            // but not entered again.
            if (S_ISDIR(st.st_mode) && depth + 1 < Bookmark::kSearchDepth && path != skip &&
                static_cast<std::uint64_t>(st.st_dev) == b.device)
                folders.emplace_back(path, depth + 1);
        }
        ::closedir(dir);
    }
    return std::nullopt;
}

// Accepts ".Trash" and ".Trash-1000", but not ".Trash-" or ".Trash-1a": the prefix needs at least
// one character after it, and digits only.
bool isTrashComponent(std::string_view name) {
    if (name == ".Trash") return true;
    constexpr std::string_view prefix = ".Trash-";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    for (char c : name.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// The path is kept just as given, and `decode` takes only paths that begin with "/", so pass an
// absolute one.
std::optional<Bookmark> Bookmark::of(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Bookmark{.path = path,
                    .device = static_cast<std::uint64_t>(st.st_dev),
                    .file = static_cast<std::uint64_t>(st.st_ino),
                    .size = static_cast<std::int64_t>(st.st_size),
                    .modified = modifiedOf(st),
                    .directory = S_ISDIR(st.st_mode)};
}

// Size and time are written only when present, so a record read from the older form is not given
// made-up values when it is stored again.
json::Bytes Bookmark::encoded() const {
    nlohmann::json j{{"path", path}, {"device", device}, {"file", file}, {"directory", directory}};
    if (size) j["size"] = *size;
    if (modified) j["modified"] = *modified;
    const std::string text = j.dump();
    return json::Bytes{std::vector<std::uint8_t>(text.begin(), text.end())};
}

std::optional<Bookmark> Bookmark::decode(const json::Bytes& bytes) {
    // With exceptions switched off, unreadable bytes give a discarded value, which is no object,
    // and so end in none on the next line.
    const auto j = nlohmann::json::parse(bytes.data.begin(), bytes.data.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto path = j.find("path");
    const auto device = j.find("device");
    const auto file = j.find("file");
    // Path, device and file number are required with the right type. The fields after them are
    // optional, and one of a wrong type counts as absent.
    if (path == j.end() || !path->is_string() || device == j.end() || !device->is_number_unsigned() ||
        file == j.end() || !file->is_number_unsigned())
        return std::nullopt;
    Bookmark b;
    b.path = path->get<std::string>();
    b.device = device->get<std::uint64_t>();
    b.file = file->get<std::uint64_t>();
    // `resolve` climbs from this path folder by folder until it meets "/", so the path has to
    // start there.
    if (b.path.empty() || b.path.front() != '/') return std::nullopt;
    if (auto v = j.find("size"); v != j.end() && v->is_number_integer()) b.size = v->get<std::int64_t>();
    if (auto v = j.find("modified"); v != j.end() && v->is_number()) b.modified = v->get<double>();
    if (auto v = j.find("directory"); v != j.end() && v->is_boolean())
        b.directory = v->get<bool>();
    else {
        // The older form did not say; whatever is at the old path now decides.
        struct stat st {};
        b.directory = ::stat(b.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return b;
}

std::optional<std::string> Bookmark::resolve() const {
    struct stat st {};
    // The quick way out: when the same item is still in place, no folder is listed. Another item
    // that has taken over the path fails `sameItem`, and the search begins.
    if (::lstat(path.c_str(), &st) == 0 && sameItem(st, *this)) return path;

    int budget = kSearchLimit;
    // The nearest surviving folder of the old path, then a few above it.
    std::string folder = deletingLastPathComponent(path);
    while (folder != "/" && ::stat(folder.c_str(), &st) != 0) folder = deletingLastPathComponent(folder);
    std::string searched;
    // At most three folders are searched. If /home/u/a/b/c.mov is sought and b is gone, these are
    // /home/u/a, then /home/u without a, then /home without u. The root is never searched, and the
    // one budget covers all levels.
    for (int level = 0; level <= kSearchLevels && folder != "/" && budget > 0; ++level) {
        if (auto found = searchBelow(folder, searched, *this, budget)) return found;
        searched = folder;
        folder = deletingLastPathComponent(folder);
    }
    // Moved to the trash: found so that callers can tell (and refuse it).
    const std::string trash = (xdgDataHome() + "/Trash/files").toStdString();
    // The trash has a budget of its own, so a long search near the old place does not use up this
    // one.
    int trashBudget = kSearchLimit;
    return searchBelow(trash, {}, *this, trashBudget);
}

std::optional<json::Bytes> makeBookmark(const std::string& path) {
    auto b = Bookmark::of(path);
    if (!b) return std::nullopt;
    return b->encoded();
}

// None covers both bytes that don't decode and an item that was not found. It can take as long as
// `Bookmark::resolve`, so keep it off the main thread.
std::optional<std::string> resolveBookmark(const json::Bytes& bytes) {
    auto b = Bookmark::decode(bytes);
    if (!b) return std::nullopt;
    return b->resolve();
}

bool isInTrash(const std::string& path) {
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) break;  // the last component names the item itself
        // Tests every component but the last: "/m/.Trash-1000/files/x.mov" is in the trash, while
        // "/m/.Trash-1000" only names a trash folder and is not.
        if (isTrashComponent(std::string_view(path).substr(at, slash - at))) return true;
        at = slash + 1;
    }
    // The same rule for the desktop trash: what lies below it counts, the folder itself does not.
    return liesAtOrUnder(path, (xdgDataHome() + "/Trash").toStdString()) &&
           path != (xdgDataHome() + "/Trash").toStdString();
}

}  // namespace qf
