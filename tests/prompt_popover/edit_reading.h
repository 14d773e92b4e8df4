#pragma once

// Readings of a project that the Local requests' window tests check their
// results with: its picture clips and where the picture ends, a file's clips,
// a clip's look, whether a note says something, and where a talking clip is
// cut inside a word.

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "model/media_asset.h"
#include "model/project.h"
#include "model/transcript.h"

namespace qf::test {

inline double pictureEnd(const Project& p) {
    double end = 0;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::image) end = std::max(end, c.end());
    return end;
}

// The clip with this id, or null when the project no longer holds it.
inline const Clip* clipById(const Project& p, const Uuid& id) {
    for (const Clip& c : p.clips)
        if (c.id == id) return &c;
    return nullptr;
}

inline std::vector<Clip> of(const Project& p, const Uuid& asset, std::optional<ClipKind> kind = std::nullopt) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.assetID == asset && (!kind || c.kind == *kind)) out.push_back(c);
    return out;
}

// The clip of a file on V1 from `start`, with its linked sound on A1 when the
// file has sound; returns where it ends.
inline double placeShot(Project& p, const MediaAsset& a, double start, double length) {
    const bool movie = a.kind == MediaKind::video;
    const std::optional<Uuid> link = movie && a.hasAudio ? std::optional(Uuid::random()) : std::nullopt;
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = movie ? ClipKind::video : ClipKind::image,
                           .assetID = a.id, .start = start, .duration = length, .linkID = link});
    if (link)
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                               .start = start, .duration = length, .linkID = link});
    return start + length;
}

inline std::vector<Clip> pictures(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::image) out.push_back(c);
    return out;
}

inline std::optional<std::string> lookOf(const Clip& c) { return c.grade ? c.grade->look : std::nullopt; }
// The white balance a clip's grade sets, 6500 K (daylight, no change) when it sets none.
inline double kelvinOf(const Clip& c) { return c.grade && c.grade->kelvin ? *c.grade->kelvin : 6500; }

inline bool mentions(const std::string& note, std::initializer_list<const char*> words) {
    QString lower = QString::fromStdString(note).toLower();
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return lower.contains(QString::fromUtf8(w)); });
}

// The places, in the file's own time, where a clip of `asset` starts or ends
// inside one of the transcript's words, each with that word.
inline std::vector<std::pair<double, std::string>> cutsInsideWords(const Project& p, const Uuid& asset,
                                                                   const Transcript& heard) {
    std::vector<std::pair<double, std::string>> out;
    for (const Clip& c : p.clips) {
        if (c.assetID != asset) continue;
        for (double t : {c.sourceStart, c.sourceStart + c.duration * c.speed})
            for (const Transcript::Word& w : heard.words)
                if (w.start + 1.0 / 60 < t && t < w.end - 1.0 / 60) out.emplace_back(t, w.text);
    }
    return out;
}

}  // namespace qf::test
