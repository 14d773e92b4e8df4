#pragma once

// One video or audio track of a project, and the two placeholder track ids
// that edits use for "a new track of this kind".

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

enum class TrackKind { video, audio };

struct Track {
    // The only way to make a track: a new id and every switch off. A track
    // read from a file is built by its decoder.
    explicit Track(TrackKind kind) : id(Uuid::random()), kind(kind) {}

    Uuid id;
    TrackKind kind;
    bool hidden = false;
    bool muted = false;
    double gainDB = 0;
    bool solo = false;
    bool locked = false;
    std::optional<Uuid> duckUnder;  // while that track's audio sounds, this one gets duckDB more
    double duckDB = -12;

    void encode(json::ObjectWriter& w) const;
    // Missing or null switches read as off, a missing level as its default.
    static Track decode(const json::ObjectReader& r);
    void hashInto(Hasher& h) const;
    friend bool operator==(const Track&, const Track&) = default;

    // Edit rules (defined in the edit_*.cpp files).
};

// Placeholder track ids: a clip put on one of these lands on a track of that
// kind made when the edit is applied (Project::materializeTokens()).
namespace TrackToken {
inline constexpr Uuid newVideo{Uuid::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA1}};
inline constexpr Uuid newAudio{Uuid::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA2}};
}  // namespace TrackToken

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<TrackKind> {
    static constexpr std::array<std::pair<TrackKind, std::string_view>, 2> names{
        {{TrackKind::video, "video"}, {TrackKind::audio, "audio"}}};
};

}  // namespace qf::json
