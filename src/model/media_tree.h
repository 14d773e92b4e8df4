#pragma once

// The library's folder tree, derived from a project on demand and never
// stored, the text rules every folder operation shares, and the small values
// by which the editor points at library items.

#include <cstddef>
#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/media_asset.h"
#include "model/media_folder.h"
#include "platform/core/hashing.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;

// ---- path text ---------------------------------------------------------------
// Paths are compared as text: letter case matters, canonically equivalent
// Unicode spellings (a precomposed "é" and "e" with a combining accent) are
// the same, and nothing is standardised or resolved first.

// The canonical (NFC) spelling; ASCII text comes back as it is.
std::string canonicalText(std::string_view text);
bool sameText(std::string_view a, std::string_view b);
// `path` equals `folder`, or begins with `folder` followed by "/" (just
// `folder` when it already ends with "/"). A sibling whose name merely extends
// the folder's name is not inside it.
bool liesAtOrUnder(std::string_view path, std::string_view folder);
// Length in user-perceived characters.
std::size_t characterCount(std::string_view text);
// `text` without its first `count` user-perceived characters.
std::string dropCharacters(std::string_view text, std::size_t count);
// "/a/b/c.mov" → "c.mov"; "/a/b/" → "b"; "/" → "/".
std::string lastPathComponent(std::string_view path);
// "/a/b/c.mov" → "/a/b"; "/c.mov" → "/". Never ends with "/" but for the root.
std::string deletingLastPathComponent(std::string_view path);

// Sorts stably in the order a file browser shows names: letter case ignored,
// runs of digits compared by value ("clip 2" before "clip 10"), following the
// user's locale.
void sortForDisplay(std::vector<std::string>& texts);
// The same order for items named by `text(item)`.
template <class T, class F>
void sortForDisplayBy(std::vector<T>& items, F text);

// ---- the tree ------------------------------------------------------------------

struct MediaTree {
    // Built from the project's linked folders and assets: an asset inside a
    // linked folder is placed in the folder that directly holds its file.
    explicit MediaTree(const Project& project);

    std::vector<MediaFolder> roots;               // the linked folders, sorted by name
    std::unordered_map<Uuid, std::string> place;  // asset id → folder directly holding it

    // Without a folder, the roots' paths; with one, its sub-folders that hold
    // assets somewhere below, as paths, sorted by name.
    std::vector<std::string> folders(const std::optional<std::string>& in = std::nullopt) const;
    // "Root / sub / sub" for a folder in the tree, else the last component.
    std::string label(const std::string& folder) const;
    // A root, or a folder with an asset at or under it.
    bool exists(const std::string& folder) const;
    // The innermost root that holds the path.
    std::optional<MediaFolder> root(const std::string& of) const;
    // The folder paths from the folder's root down to it.
    std::vector<std::string> trail(const std::string& folder) const;
    // Assets placed at or under the folder.
    int count(const std::string& under) const;
    // The assets of `of` placed directly in `folder` (without one: the loose
    // assets), in the order given.
    std::vector<MediaAsset> assetsIn(const std::optional<std::string>& folder, const CowVector<MediaAsset>& of) const;
    // The assets of `of` placed at or under `folder`, in the order given.
    std::vector<MediaAsset> assetsUnder(const std::string& folder, const CowVector<MediaAsset>& of) const;

private:
    const std::string* placeOf(const Uuid& asset) const;
};

// One item of the library selection: an asset, a folder by path, or a file
// still being received from another application.
class MediaPick {
public:
    enum class Kind { asset, folder, incoming };

    static MediaPick asset(const Uuid& id) { return MediaPick(Kind::asset, id, {}); }
    static MediaPick folder(std::string path) { return MediaPick(Kind::folder, {}, std::move(path)); }
    static MediaPick incoming(const Uuid& id) { return MediaPick(Kind::incoming, id, {}); }

    Kind kind() const { return kind_; }
    // The payload of `asset` and `incoming` picks (nil for a folder).
    const Uuid& id() const { return id_; }
    // The payload of a `folder` pick (empty otherwise).
    const std::string& path() const { return path_; }

    friend bool operator==(const MediaPick&, const MediaPick&) = default;
    // The case number (asset 0, folder 1, incoming 2), then the payload.
    void hashInto(Hasher& h) const {
        h.add(static_cast<int>(kind_));
        if (kind_ == Kind::folder)
            h.add(path_);
        else
            h.add(id_);
    }

private:
    MediaPick(Kind kind, const Uuid& id, std::string path) : kind_(kind), id_(id), path_(std::move(path)) {}
    Kind kind_;
    Uuid id_;
    std::string path_;
};

// A request to show and scroll to a library item. Each request carries a new
// token, so asking twice for the same item still reads as a new request.
struct MediaReveal {
    MediaPick target;
    Uuid token = Uuid::random();

    friend bool operator==(const MediaReveal&, const MediaReveal&) = default;
};

// ---- template definitions ------------------------------------------------------

std::vector<std::size_t> displayOrder(const std::vector<std::string>& texts);

template <class T, class F>
void sortForDisplayBy(std::vector<T>& items, F text) {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& item : items) keys.push_back(text(item));
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : displayOrder(keys)) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

}  // namespace qf

template <>
struct std::hash<qf::MediaPick> {
    std::size_t operator()(const qf::MediaPick& pick) const { return qf::hashOf(pick); }
};
