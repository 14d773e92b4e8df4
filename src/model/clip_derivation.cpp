#include "model/clip_derivation.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// A clip starting this close before the cut still counts as after it.
constexpr double kFollowerTolerance = 0.000001;

}  // namespace

Clip freezeClip(const Clip& of, double at, double hold, double sourceTime) {
    Clip z;
    z.trackID = of.trackID;
    z.kind = ClipKind::video;
    z.assetID = of.assetID;
    z.start = at;
    z.duration = hold;
    z.sourceStart = sourceTime;
    z.grade = of.grade;
    z.inputColor = of.inputColor;
    z.inputExposure = of.inputExposure;
    z.transform = of.transform;
    z.freeze = true;
    return z;
}

void reverseClips(Project& p, const std::set<Uuid>& ids, bool backwards) {
    const Project before = p;
    for (std::size_t i = 0; i < p.clips.size(); ++i) {
        const Clip c = p.clips.get()[i];
        if (!ids.contains(c.id)) continue;
        if (c.kind != ClipKind::video && c.kind != ClipKind::audio) continue;
        if (c.freeze.value_or(false) || c.reversedFrom) continue;
        const auto asset = before.asset(c.assetID);
        if (!asset) continue;
        Clip& k = p.clips.at(i);
        const double d = asset->duration;
        const double w = k.ramp ? k.ramp->source(k.sourceStart, k.duration, k.speed) - k.sourceStart
                                : k.duration * k.speed;
        k.sourceStart = std::max(d - (k.sourceStart + w), 0.0);
        if (k.ramp) {
            const SpeedRamp r = *k.ramp;
            k.ramp->inFrom = d - r.outTo;
            k.ramp->inTo = d - r.outFrom;
            k.ramp->outFrom = d - r.inTo;
            k.ramp->outTo = d - r.inFrom;
            k.ramp->startSpeed = r.endSpeed;
            k.ramp->endSpeed = r.startSpeed;
        }
        k.reversed = backwards ? std::optional<bool>(true) : std::nullopt;
    }
}

bool holdFrame(Project& p, const Uuid& clip, const Clip& freeze) {
    const std::optional<Clip> c = p.clip(clip);
    const double at = freeze.start, hold = freeze.duration;
    if (!c || c->kind != ClipKind::video || c->freeze.value_or(false) || !(hold > 0) || !std::isfinite(hold))
        return false;
    if (at < c->start - kFollowerTolerance || at > c->end() + kFollowerTolerance) return false;
    // Partners on locked tracks are neither cut nor moved.
    const std::set<Uuid> group = p.unlocked(p.linked({clip}));
    p.split(group, at);
    std::set<Uuid> tracks;
    for (const Clip& k : p.clips)
        if (group.contains(k.id)) tracks.insert(k.trackID);
    std::set<Uuid> followers;
    for (const Clip& k : p.clips)
        if (tracks.contains(k.trackID) && k.start >= at - kFollowerTolerance) followers.insert(k.id);
    // Partners of the followers move along with them, except those lying
    // before the freeze on a track it opens (linked clips can lie apart): on
    // those tracks only the followers make room, and a partner moved there
    // would land on the held frame or the clip's left piece.
    std::set<Uuid> moved = p.unlocked(p.linked(followers));
    for (const Clip& k : p.clips)
        if (tracks.contains(k.trackID) && !followers.contains(k.id)) moved.erase(k.id);
    for (std::size_t i = 0; i < p.clips.size(); ++i)
        if (moved.contains(p.clips.get()[i].id)) p.clips.at(i).start += hold;
    p.clips.push_back(freeze);
    moved.insert(freeze.id);
    p.resolveOverlaps(moved);
    return true;
}

}  // namespace qf
