#pragma once

// A small record that finds a file or folder again after it was moved or
// renamed on the same disk: the path it had, and the device and file number
// that a move within one file system keeps. Stored in the project as the
// `bookmark` bytes of assets and linked folders.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/json_coding.h"

namespace qf {

struct Bookmark {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t file = 0;  // inode
    // The file's size and modification time when it was made (none in the
    // older form). A move keeps both; a file number the disk gave to a new
    // file after the old one was deleted usually comes with others.
    std::optional<std::int64_t> size;
    std::optional<double> modified;  // seconds since the Unix epoch
    bool directory = false;

    // The record of what is at `path` now; none when nothing is there.
    static std::optional<Bookmark> of(const std::string& path);
    // The stored form, and back; decoding also reads the older form that
    // held only path, device and file number.
    json::Bytes encoded() const;
    static std::optional<Bookmark> decode(const json::Bytes& bytes);

    // Where the item is now: its old path when the same item is still there,
    // else the first item with the same device, file number and kind (and,
    // for a file, size and modification time) found
    // near the old place (below the nearest surviving folders of its old path
    // and in the desktop's trash folders), without crossing into other
    // disks. Blocking: it may list thousands of folder entries, so it runs
    // off the main thread. None when it is not found.
    std::optional<std::string> resolve() const;

    // How far the search of a moved item reaches: levels above the nearest
    // surviving folder of the old path, depth below each, entries in all.
    static constexpr int kSearchLevels = 2;
    static constexpr int kSearchDepth = 5;
    static constexpr int kSearchLimit = 40000;
};

// The stored bookmark of `path`, none when nothing is there.
std::optional<json::Bytes> makeBookmark(const std::string& path);
// The path a stored bookmark resolves to; none when it can't be read or found.
std::optional<std::string> resolveBookmark(const json::Bytes& bytes);

// True when the path lies in a trash folder: a "/.Trash/" folder, a volume's
// "/.Trash-<uid>/" folder, or the desktop trash under the data home
// ("~/.local/share/Trash/").
bool isInTrash(const std::string& path);

}  // namespace qf
