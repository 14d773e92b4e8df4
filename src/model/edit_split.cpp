// Cutting clips in two, moving one edge of a clip, and the limits a trim must
// respect: neighbours, the shortest clip length, and the media around a clip.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

using edit_support::endOf;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Keeps zoom and pan moves inside the clip after an edge moved. The head trim
// shifts the clip-local times first, since the clip now begins later.
void refitMoves(Clip& clip, double shift) {
    if (!clip.transform) return;
    auto& t = *clip.transform;
    auto refit = [&](auto& move) {
        move.p1 -= shift;
        move.p2 -= shift;
        move.p3 -= shift;
        move.p4 -= shift;
        move.fit(clip.duration);
    };
    if (t.zoom) refit(*t.zoom);
    if (t.xMove) refit(*t.xMove);
    if (t.yMove) refit(*t.yMove);
}

}  // namespace

// ---- edge moves ----------------------------------------------------------------

void Clip::trimHead(double to) {
    const double d = to - start;
    const bool media = playsSource();
    const double s = (media && ramp) ? ramp->source(sourceStart, d, speed) : sourceStart + d * speed;
    start = to;
    duration = duration - d;
    // Images, solids, titles and freeze frames show the same source moment
    // whatever their length, so their source start stays.
    if (media) sourceStart = s >= 0 ? s : 0;
    edit_support::fitFades(*this);
    refitMoves(*this, d);
}

void Clip::trimTail(double to) {
    duration = to - start;
    edit_support::fitFades(*this);
    refitMoves(*this, 0);
}

// ---- split ---------------------------------------------------------------------

std::set<Uuid> Project::split(const std::set<Uuid>& ids, double at) {
    std::set<Uuid> rightPieces;
    if (ids.empty()) return rightPieces;
    const double h = touchingTolerance(fps);

    // Many ids: one index beats one scan per id. Right pieces are appended, so
    // positions taken before the first cut stay valid.
    constexpr std::size_t kIndexAbove = 16;
    edit_support::IdMap<std::size_t> index;
    if (ids.size() > kIndexAbove) index = edit_support::firstIndexById(clips);
    auto find = [&](const Uuid& id) -> std::optional<std::size_t> {
        if (ids.size() <= kIndexAbove) return edit_support::firstIndexOf(clips, id);
        auto it = index.find(id);
        if (it == index.end()) return std::nullopt;
        return it->second;
    };

    // Right pieces cut from one link group in this call form one new group;
    // the left pieces keep the old one with the partners left uncut.
    edit_support::IdMap<Uuid> newLinks;
    for (const Uuid& id : ids) {
        auto i = find(id);
        if (!i) continue;
        const Clip& original = clips[*i];
        if (!(original.start + h < at && at < endOf(original) - h)) continue;

        Clip right = original;
        right.id = Uuid::random();
        right.fadeIn = 0;
        right.trimHead(at);
        if (original.linkID) {
            auto [it, made] = newLinks.try_emplace(*original.linkID);
            if (made) it->second = Uuid::random();
            right.linkID = it->second;
        }

        Clip& left = clips.at(*i);
        left.fadeOut = 0;
        left.trimTail(at);

        rightPieces.insert(right.id);
        clips.push_back(std::move(right));
    }
    return rightPieces;
}

// ---- trim limits ---------------------------------------------------------------

Project::ClosedRange Project::trimLimits(const Clip& clip, bool left, const std::set<Uuid>& excluding) const {
    auto isNeighbour = [&](const Clip& c) {
        return c.trackID == clip.trackID && c.id != clip.id && !excluding.contains(c.id);
    };
    const double m = shortestClipLength(fps);

    if (left) {
        std::optional<double> previousEnd;
        for (const Clip& c : clips) {
            if (!isNeighbour(c)) continue;
            const double e = endOf(c);
            if (e <= clip.start + kOverlapTolerance && (!previousEnd || e > *previousEnd)) previousEnd = e;
        }
        double lo = previousEnd.value_or(0.0) - clip.start;
        if (clip.playsSource()) lo = std::max(lo, -headRoom(clip));
        const double hi = clip.duration - m;
        lo = std::min(lo, hi);
        return {lo, hi};
    }

    double nextStart = kInfinity;
    for (const Clip& c : clips) {
        if (!isNeighbour(c)) continue;
        if (c.start >= endOf(clip) - kOverlapTolerance) nextStart = std::min(nextStart, c.start);
    }
    double hi = nextStart - endOf(clip);
    if (auto limit = sourceLimit(clip)) {
        const double tail = (clip.ramp && clip.playsSource()) ? clip.ramp->span(clip.sourceStart, *limit, clip.speed)
                                                              : (*limit - clip.sourceStart) / clip.speed;
        hi = std::min(hi, tail - clip.duration);
    }
    const double lo = m - clip.duration;
    hi = std::max(hi, lo);
    return {lo, hi};
}

std::vector<Project::TrimBlocker> Project::trimBlockers(const std::map<Uuid, Clip>& trial) const {
    struct Entry {
        double start;
        double end;
        Uuid id;
        bool isTrial;
    };
    // Only tracks that hold a trial clip can give a pair with one in it.
    edit_support::IdMap<std::vector<Entry>> groups;
    edit_support::IdSet trialTracks;
    for (const Clip& c : clips) {
        auto it = trial.find(c.id);
        if (it != trial.end()) trialTracks.insert(it->second.trackID);
    }
    for (const Clip& c : clips) {
        auto it = trial.find(c.id);
        const Clip& v = it != trial.end() ? it->second : c;
        if (!trialTracks.contains(v.trackID)) continue;
        groups[v.trackID].push_back({v.start, endOf(v), v.id, it != trial.end()});
    }

    std::vector<TrimBlocker> reports;
    edit_support::IdSet reported;
    auto report = [&](const Uuid& id, bool rightEdge) {
        if (reported.insert(id).second) reports.push_back({id, rightEdge});
    };
    for (auto& [track, group] : groups) {
        std::stable_sort(group.begin(), group.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
        for (std::size_t k = 0; k + 1 < group.size(); ++k) {
            const Entry& a = group[k];
            const Entry& b = group[k + 1];
            if (!a.isTrial && !b.isTrial) continue;
            if (!(a.end > b.start + kOverlapTolerance)) continue;
            if (!a.isTrial) {
                report(a.id, true);
            } else if (!b.isTrial) {
                report(b.id, false);
            } else {
                report(a.id, true);
                report(b.id, false);
            }
        }
    }
    return reports;
}

// ---- media around a clip -------------------------------------------------------

std::optional<double> Project::sourceLimit(const Clip& clip) const {
    if (!clip.playsSource()) return std::nullopt;
    if (const MediaAsset* a = edit_support::findAsset(*this, clip.assetID)) return a->duration;
    return std::nullopt;
}

double Project::headRoom(const Clip& clip) const {
    if (!clip.playsSource()) return kInfinity;
    if (clip.ramp) return clip.ramp->span(0, clip.sourceStart, clip.speed);
    return clip.sourceStart / clip.speed;
}

double Project::tailRoom(const Clip& clip) const {
    if (!clip.playsSource()) return kInfinity;
    auto limit = sourceLimit(clip);
    if (!limit) return kInfinity;
    const double e = clip.sourceStart + clip.sourceLength();
    const double room = clip.ramp ? clip.ramp->span(e, *limit, clip.speed) : (*limit - e) / clip.speed;
    return room >= 0 ? room : 0;
}

}  // namespace qf
