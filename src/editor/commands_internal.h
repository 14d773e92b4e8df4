#pragma once

// Small helpers the editing command files share.

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "model/project.h"

namespace qf::commands {

// A clip whose track is gone counts as unlocked everywhere.
inline bool onLockedTrack(const Project& p, const Clip& c) {
    auto t = p.track(c.trackID);
    return t && t->locked;
}

// Under the playhead: strictly inside, so a clip that starts or ends exactly
// there is not under it.
inline bool strictlyUnder(const Clip& c, double t) { return c.start < t && t < c.start + c.duration; }

// From a hair before the start to before the end: where a picker's click on
// the viewer counts as on the clip.
inline constexpr double kCoverTolerance = 0.000001;
inline bool covers(const Clip& c, double t) {
    return c.start - kCoverTolerance <= t && t < c.start + c.duration;
}

// The project's clips whose ids are in the set, in stored order.
inline std::vector<Clip> clipsIn(const Project& p, const std::set<Uuid>& ids) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (ids.contains(c.id)) out.push_back(c);
    return out;
}

// Applies `change` to every clip of the project whose id is in the set.
template <class F>
void changeClips(Project& p, const std::set<Uuid>& ids, F change) {
    const auto& list = p.clips.get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (ids.contains(list[i].id)) change(p.clips.at(i));
}

// The ids of every video track followed by every audio track.
inline std::vector<Uuid> allTrackIds(const Project& p) {
    std::vector<Uuid> out;
    for (const Track& t : p.videoTracks) out.push_back(t.id);
    for (const Track& t : p.audioTracks) out.push_back(t.id);
    return out;
}

// The source time a clip shows at a timeline time: through its speed ramp
// when it has one and plays its media, otherwise at constant speed.
inline double sourceAt(const Clip& c, double t) {
    if (c.ramp && c.playsSource()) return c.ramp->source(c.sourceStart, t - c.start, c.speed);
    return c.sourceStart + (t - c.start) * c.speed;
}

}  // namespace qf::commands
