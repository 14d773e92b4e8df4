#include "magic/planning/frame_fill.h"

#include <algorithm>
#include <map>

namespace qf {

double fillScale(int w, int h, int fw, int fh) {
    if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return 1;
    const double media = double(w) / h, frame = double(fw) / fh;
    return std::max(media / frame, frame / media);
}

int fillFrame(Project& project, const std::set<Uuid>& only) {
    int changed = 0;
    std::map<Uuid, double> scales;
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
        scales.emplace(c.id, scale);
    }
    project.clips.mutateWhere([&](const Clip& c) { return scales.contains(c.id); },
                              [&](Clip& c) {
                                  ClipTransform t = c.transform ? ClipTransform(*c.transform) : ClipTransform{};
                                  t.scale = scales.at(c.id);
                                  t.x = 0;
                                  t.y = 0;
                                  c.transform = t;
                                  ++changed;
                              });
    return changed;
}

}  // namespace qf
