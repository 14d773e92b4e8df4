#pragma once

// Small projects for the FCPXML writer's tests, and ways to look into the
// document it writes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/fcpxml/fcpxml_exporter.h"
#include "model/project.h"

namespace qf::test {

// A project with tracks V1, V2, A1, A2 at a size and rate, and helpers that
// add media and clips to it.
struct FcpxmlProject {
    Project p;

    explicit FcpxmlProject(double fps = 30, int width = 1920, int height = 1080) {
        p.fps = fps;
        p.width = width;
        p.height = height;
    }
    // Track Vn or An, added when the project has fewer.
    Uuid v(int n) {
        while (p.videoTracks.size() < static_cast<std::size_t>(n)) p.videoTracks.push_back(Track(TrackKind::video));
        return p.videoTracks.get()[static_cast<std::size_t>(n - 1)].id;
    }
    Uuid a(int n) {
        while (p.audioTracks.size() < static_cast<std::size_t>(n)) p.audioTracks.push_back(Track(TrackKind::audio));
        return p.audioTracks.get()[static_cast<std::size_t>(n - 1)].id;
    }

    MediaAsset& addAsset(const std::string& name, MediaKind kind = MediaKind::video, bool hasAudio = true, int w = 1920,
                         int h = 1080, double fps = 30, double duration = 60) {
        MediaAsset asset;
        asset.name = name;
        asset.path = "/media/" + name;
        asset.kind = kind;
        asset.hasAudio = kind == MediaKind::audio || hasAudio;
        asset.width = kind == MediaKind::audio ? 0 : w;
        asset.height = kind == MediaKind::audio ? 0 : h;
        asset.fps = kind == MediaKind::video ? fps : 0;
        asset.duration = kind == MediaKind::image ? 0 : duration;
        p.assets.push_back(asset);
        return p.assets.at(p.assets.size() - 1);
    }
    Clip& add(Clip clip) {
        p.clips.push_back(clip);
        return p.clips.at(p.clips.size() - 1);
    }
    // A picture clip of an asset on a video track.
    Clip& video(const MediaAsset& asset, int track, double start, double duration, double sourceStart = 0) {
        return add(Clip{.trackID = v(track), .kind = asset.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                        .assetID = asset.id, .start = start, .duration = duration, .sourceStart = sourceStart});
    }
    Clip& sound(const MediaAsset& asset, int track, double start, double duration, double sourceStart = 0) {
        return add(Clip{.trackID = a(track), .kind = ClipKind::audio, .assetID = asset.id, .start = start,
                        .duration = duration, .sourceStart = sourceStart});
    }
    // A video clip with its linked sound clip on A1.
    std::pair<Uuid, Uuid> linked(const MediaAsset& asset, double start, double duration, double sourceStart = 0) {
        const Uuid link = Uuid::random();
        Clip& pic = video(asset, 1, start, duration, sourceStart);
        pic.linkID = link;
        const Uuid picID = pic.id;
        Clip& snd = sound(asset, 1, start, duration, sourceStart);
        snd.linkID = link;
        return {picID, snd.id};
    }
    Clip& title(const std::string& text, int track, double start, double duration) {
        Clip c{.trackID = v(track), .kind = ClipKind::text, .start = start, .duration = duration};
        c.text.string = text;
        return add(c);
    }
    Clip& solid(int track, double start, double duration, RGBA color = {1, 0, 0, 1}) {
        return add(Clip{.trackID = v(track), .kind = ClipKind::solid, .start = start, .duration = duration, .color = color});
    }
    std::string xml(const std::string& title = "Test") const { return FCPXMLExporter::generate(p, title); }
};

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The document's lines with their indentation taken off.
inline std::vector<std::string> trimmedLines(const std::string& text) {
    auto lines = linesOf(text);
    for (auto& l : lines) l.erase(0, l.find_first_not_of(' '));
    return lines;
}

// The lines of the spine, between its opening and closing lines, as written.
inline std::vector<std::string> spineLines(const std::string& text) {
    const auto lines = linesOf(text);
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& l : lines) {
        if (l == "                    </spine>") break;
        if (inside) out.push_back(l);
        if (l == "                    <spine>") inside = true;
    }
    return out;
}

inline bool hasLine(const std::string& text, const std::string& line) {
    for (const auto& l : linesOf(text))
        if (l == line) return true;
    return false;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace qf::test
