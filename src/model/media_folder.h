#pragma once

// A folder of the disk linked into a project's media library, and the scan
// that lists the media files inside such a folder.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

// Made with designated initialisers in field order; fields left out take the
// defaults below (a new id included).
struct MediaFolder {
    Uuid id = Uuid::random();
    std::string path{};                         // absolute path of the folder
    std::optional<std::string> relativePath{};  // from the project folder, stamped before each save
    std::optional<json::Bytes> bookmark{};

    // The content kinds accepted as media, by file-name extension (lower case,
    // without the dot): the common movie, audio and image extensions and the
    // formats that only the conversion step can open. Built once, shared.
    static const std::vector<std::string>& types();
    // True when a file with this extension (any letter case) counts as media.
    static bool isMediaExtension(std::string_view extension);

    // Every media file at any depth under `folder`, as absolute paths that
    // begin with `folder` exactly as given, sorted in display order. Hidden
    // items and the insides of packages are skipped; an unreadable folder
    // gives an empty list.
    static std::vector<std::string> mediaFiles(const std::string& folder);

    void encode(json::ObjectWriter& w) const;
    static MediaFolder decode(const json::ObjectReader& r);
    void hashInto(Hasher& h) const;
    friend bool operator==(const MediaFolder&, const MediaFolder&) = default;
};

}  // namespace qf
