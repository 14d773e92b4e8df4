#pragma once

// One item of a project's media library.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

enum class MediaKind { video, audio, image };

// Made with designated initialisers in field order; fields left out take the
// defaults below (a new id included).
struct MediaAsset {
    Uuid id = Uuid::random();
    std::string path{};                         // absolute path of the media file
    std::optional<std::string> relativePath{};  // from the project folder, stamped before each save
    std::optional<std::string> playablePath{};  // a playable copy played instead of `path`
    std::string name{};                         // shown in the library
    MediaKind kind = MediaKind::video;
    double duration = 0;  // seconds; 0 for images
    int width = 0;
    int height = 0;
    double fps = 0;  // 0 for images
    bool hasAudio = false;
    std::optional<json::Bytes> bookmark{};

    // The file to play: the playable copy when there is one. Nothing is checked
    // on disk.
    const std::string& url() const { return playablePath ? *playablePath : path; }

    void encode(json::ObjectWriter& w) const;
    static MediaAsset decode(const json::ObjectReader& r);
    void hashInto(Hasher& h) const;
    friend bool operator==(const MediaAsset&, const MediaAsset&) = default;
};

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<MediaKind> {
    static constexpr std::array<std::pair<MediaKind, std::string_view>, 3> names{
        {{MediaKind::video, "video"}, {MediaKind::audio, "audio"}, {MediaKind::image, "image"}}};
};

}  // namespace qf::json
