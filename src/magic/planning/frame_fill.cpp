/*
 * Works in two passes: fillFrame first reads the clips and collects a new transform for each that
 * needs one, then writes them all in a single mutation. fillOffset supplies the shift for clips
 * whose item has a known spot; the rest stay centred.
 */
#include "magic/planning/frame_fill.h"

#include <algorithm>
#include <tuple>

namespace qf {

std::pair<double, double> fillOffset(int w, int h, int fw, int fh, double scale, std::pair<double, double> spot) {
    if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return {0, 0};
    const double media = double(w) / h, frame = double(fw) / fh;
    // The picture's size at `scale` as fractions of the frame's: fitted, one
    // side spans the frame.
    const double across = scale * std::min(1.0, media / frame), down = scale * std::min(1.0, frame / media);
    const auto towards = [](double at, double size) {
        // Half of what overhangs the frame on this axis; a side no longer than the frame has none,
        // so it stays centred.
        const double room = std::max(0.0, (size - 1) / 2);
        // At size 3.16 the room is 1.08: a spot at 0.7 shifts by -0.632, while one at 0.9 would
        // need -1.264 and stops at -1.08.
        return std::clamp(-(at - 0.5) * size, -room, room);
    };
    return {towards(spot.first, across), towards(spot.second, down)};
}

int fillFrame(Project& project, const std::set<Uuid>& only, const SubjectSpots& subjects) {
    int changed = 0;
    std::map<Uuid, ClipTransform> filled;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::video && c.kind != ClipKind::image) continue;
        if (!only.empty() && !only.contains(c.id)) continue;
        if (project.isLocked(c.trackID)) continue;
        const auto asset = project.asset(c.assetID);
        if (!asset) continue;
        int w = asset->width, h = asset->height;
        const bool sideways = c.transform && c.transform->quarterTurns && *c.transform->quarterTurns % 2 == 1;
        if (sideways) std::swap(w, h);
        const double scale = fillScale(w, h, project.width, project.height);
        if (scale <= 1.001) continue;
        if (c.transform && c.transform->scale >= scale - 0.001) continue;
        // Starting from the clip's own transform keeps its quarter turns; the old offset is
        // dropped.
        ClipTransform t = c.transform ? ClipTransform(*c.transform) : ClipTransform{};
        t.scale = scale;
        t.x = 0;
        t.y = 0;
        // Spots are measured on the upright picture, so their axes don't match a sideways clip.
        if (const auto spot = subjects.find(asset->id); spot != subjects.end() && !sideways)
            std::tie(t.x, t.y) = fillOffset(w, h, project.width, project.height, scale, spot->second);
        filled.emplace(c.id, t);
    }
    project.clips.mutateWhere([&](const Clip& c) { return filled.contains(c.id); },
                              [&](Clip& c) {
                                  c.transform = filled.at(c.id);
                                  ++changed;
                              });
    return changed;
}

}  // namespace qf
