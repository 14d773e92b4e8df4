// The argument readers every tool shares, with the exact messages agents see,
// and the two name writers of the views (track names, colours).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QString>

#include "mcp/text_units.h"
#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {
namespace {

// The pointer leads into `arguments`, so it is good only while that object lives and stays
// unchanged. A key given as JSON null yields a pointer to a null value, not nullptr; the type
// checks of the readers below then treat it as absent.
const Json* find(const Json& arguments, const std::string& key) {
    if (!arguments.is_object()) return nullptr;
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

// Goes through QString so that letters outside ASCII change case too, which a byte by byte loop
// would not do.
std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

std::string trimmed(const std::string& text) {
    return trimmedBlanks(QString::fromStdString(text)).toStdString();
}

// A whole decimal number above zero, with an optional leading "+"; none on
// anything else or on overflow.
std::optional<long long> position(const std::string& digits) {
    // A lone "+" or an empty text ends here, before the loop could take it for zero.
    std::size_t i = 0;
    if (i < digits.size() && digits[i] == '+') ++i;
    if (i == digits.size()) return std::nullopt;
    long long value = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before the multiplication, because signed overflow is undefined. The bound keeps
        // room for any last digit, so value * 10 + 9 still fits; the very largest numbers are
        // refused along with those that overflow.
        if (value > (std::numeric_limits<long long>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // "0" and "+00" parse but are refused: `trackArg` subtracts one to get an index, so the result
    // must be at least 1.
    if (value <= 0) return std::nullopt;
    return value;
}

}  // namespace

// Takes whole and fractional JSON numbers but does not convert text, so "3" in quotes gives none.
// It never throws for a wrong type, which leaves the choice between a default and an error to the
// caller.
std::optional<double> numberValue(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<double> number(const Json& arguments, const std::string& key) {
    return numberValue(find(arguments, key));
}

namespace {
double heldToFurthest(double value, const std::string& key) {
    // The test is written as a negation so that NaN, for which every comparison is false, is
    // refused too. Because of `abs`, the limit holds on both sides of zero, and a negative time
    // within it passes unchanged.
    if (!(std::abs(value) <= kFurthestTime))
        throw MCPToolError{key + " is out of range: times go up to 24 hours (86400 s)."};
    return value;
}
}  // namespace

// A missing key or a value that is no number gives none, while a number out of range throws. An
// optional time is therefore never dropped silently for being too large.
std::optional<double> secondsValue(const Json& arguments, const std::string& key) {
    const auto value = number(arguments, key);
    if (!value) return std::nullopt;
    return heldToFurthest(*value, key);
}

// `numArg` runs first, so a missing time is reported as needed before its range is looked at.
double secondsArg(const Json& arguments, const std::string& key) { return heldToFurthest(numArg(arguments, key), key); }

// Applies no limit to the size of the number; `secondsArg` adds that for times.
double numArg(const Json& arguments, const std::string& key) {
    const auto value = number(arguments, key);
    if (!value) throw MCPToolError{key + " is needed, in seconds."};
    return *value;
}

std::optional<bool> boolValue(const Json& arguments, const std::string& key) {
    const Json* value = find(arguments, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> stringValue(const Json& arguments, const std::string& key) {
    const Json* value = find(arguments, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Ids are compared in upper case, names exactly as given. The first asset in library order that
// matches either way wins, so of two assets with one name the later can be reached only by its id.
// The result is a copy.
MediaAsset assetArg(const Json& arguments, const Project& project) {
    const auto given = stringValue(arguments, "asset_id");
    if (!given) throw MCPToolError{"asset_id is needed (see list_media)."};
    const std::string asId = upper(*given);
    for (const MediaAsset& asset : project.assets)
        if (asset.id.toString() == asId || asset.name == *given) return asset;
    throw MCPToolError{"No library item with id " + *given + ". list_media has them."};
}

Clip clipArg(const Json& arguments, const Project& project) {
    const auto given = stringValue(arguments, "clip_id");
    if (!given) throw MCPToolError{"clip_id is needed (see get_project)."};
    // Text that is no id and an id that no clip has end in the same message, so the agent is sent
    // back to get_project either way.
    const auto id = Uuid::parse(*given);
    const auto clip = id ? project.clip(*id) : std::nullopt;
    if (!clip) throw MCPToolError{"No clip with id " + *given + ". get_project has them."};
    // Finding the clip is not enough: a locked track refuses it here, so callers that get a clip
    // back need not test the lock again.
    if (const auto track = project.track(clip->trackID); track && track->locked)
        throw MCPToolError{"That clip is on a locked track."};
    return *clip;
}

Uuid trackArg(const std::string& name, const Project& project, TrackKind kind) {
    // " v2 " becomes "V2"; the letter must suit `kind`, and the rest goes to `position`, which
    // gives 2 and so index 1 below. With kind audio the same name is refused, since its first
    // letter is not A.
    const std::string wanted = upper(trimmed(name));
    const char letter = kind == TrackKind::audio ? 'A' : 'V';
    const auto n = !wanted.empty() && wanted[0] == letter ? position(wanted.substr(1)) : std::nullopt;
    if (!n) {
        throw MCPToolError{name + " isn't a " +
                           (kind == TrackKind::audio ? "audio track (A1, A2\u2026)" : "video track (V1, V2\u2026)") +
                           "."};
    }
    const CowVector<Track>& tracks = kind == TrackKind::audio ? project.audioTracks : project.videoTracks;
    // Compared as long long, before the number is narrowed to an index, so a huge track number
    // gets the message and cannot wrap round to a valid one.
    if (static_cast<long long>(tracks.size()) < *n) {
        throw MCPToolError{"There's no " + wanted + "; there are " + std::to_string(tracks.size()) +
                           ". add_track adds one."};
    }
    const Track& track = tracks[static_cast<std::size_t>(*n - 1)];
    if (track.locked) throw MCPToolError{wanted + " is locked."};
    return track.id;
}

// Absent or not a string gives none, but a string that is no colour throws. "#FF4A1C" gives red
// 255/255 = 1, green 74/255, about 0.29, and blue 28/255, about 0.11, with alpha set to 1.
std::optional<RGBA> colorArg(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    std::string s = trimmed(value->get<std::string>());
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (s.size() != 6 || !std::all_of(s.begin(), s.end(), isHex)) throw MCPToolError{"Colors are hex, like #FF4A1C."};
    // `stoi` can't throw here, since the length and all six digits were checked above.
    const auto channel = [&s](int at) { return std::stoi(s.substr(static_cast<std::size_t>(at), 2), nullptr, 16) / 255.0; };
    return RGBA{channel(0), channel(2), channel(4), 1};
}

// One item that is no string empties the whole list, while a string that does not parse as an id
// is only left out. Order and duplicates are kept.
std::vector<Uuid> idList(const Json* value) {
    std::vector<Uuid> ids;
    if (!value || !value->is_array()) return ids;
    for (const Json& item : *value)
        if (!item.is_string()) return {};
    for (const Json& item : *value)
        if (const auto id = Uuid::parse(item.get<std::string>())) ids.push_back(*id);
    return ids;
}

// The reverse of `trackArg`: index 0 among the video tracks is "V1". An id in neither list gives
// "?" instead of an error.
std::string trackName(const Uuid& id, const Project& project) {
    if (const auto i = project.trackIndex(id, TrackKind::video)) return "V" + std::to_string(*i + 1);
    if (const auto i = project.trackIndex(id, TrackKind::audio)) return "A" + std::to_string(*i + 1);
    return "?";
}

std::string hex(const RGBA& color) {
    // Colours of the system stay within 0…1; anything else is held to a byte.
    const auto byte = [](double v) {
        // For example 0.29 * 255 = 73.95 rounds to 74, written 4A. NaN must be caught first:
        // `clamp` would let it through, and converting it to int is undefined.
        return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(v * 255), 0.0, 255.0)) : 0;
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
    return buf;
}

// The caller supplies the id, so it can refer to the track before the edit has run. The new track
// goes at the end of its list, which leaves the numbers of the existing tracks as they are.
MagicEdit addTrackEdit(TrackKind kind, const Uuid& id) {
    const bool audio = kind == TrackKind::audio;
    return MagicEdit::change(std::nullopt, audio ? "Add audio track" : "Add video track", [kind, id](Project& p) {
        Track track(kind);
        track.id = id;
        (kind == TrackKind::audio ? p.audioTracks : p.videoTracks).push_back(track);
    });
}

}  // namespace qf::MCPTools
