#include "ui/timeline/move_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "model/project.h"

namespace qf::timeline {

namespace {

constexpr double kOverlapSlack = 1e-6;

TrackKind familyOf(const Clip& c) { return trackKind(c.kind); }

const CowVector<Track>& tracksOf(const Project& p, TrackKind kind) {
    return kind == TrackKind::audio ? p.audioTracks : p.videoTracks;
}

Uuid placeholderOf(TrackKind kind) { return kind == TrackKind::audio ? TrackToken::newAudio : TrackToken::newVideo; }

bool overlaps(const Clip& c, double a, double b) {
    return c.start < b - kOverlapSlack && a + kOverlapSlack < c.start + c.duration;
}

}  // namespace

MovePlan planMove(const Project& project, const MoveRequest& r) {
    MovePlan plan;
    plan.trackDelta = r.trackDelta;
    const double fps = project.fps;

    std::set<Uuid> ids;
    double minStart = r.originals.empty() ? 0 : std::numeric_limits<double>::infinity();
    for (const Clip& c : r.originals) {
        ids.insert(c.id);
        minStart = std::min(minStart, c.start);
    }

    // In time: snapped, else the grabbed clip's start on the frame grid; never before 0.
    double delta = std::max(r.pointerTime - r.startTime, -minStart);
    std::vector<double> edges;
    for (const Clip& c : r.originals) {
        edges.push_back(c.start + delta);
        edges.push_back(c.start + c.duration + delta);
    }
    std::vector<double> targets = project.snapTargets(r.duplicating ? std::set<Uuid>{} : ids);
    targets.push_back(r.playhead);
    const std::optional<Snap> s = r.snap ? r.snap(edges, targets) : std::nullopt;
    if (s && minStart + delta + s->delta >= -1e-9) {
        delta += s->delta;
        plan.snapLine = s->target;
    } else {
        delta = std::max(-minStart, std::round((r.grabbed.start + delta) * fps) / fps - r.grabbed.start);
    }
    // Brought back to the frame it started on, the clip has not moved in
    // time: the rounding of seconds alone must not make an edit.
    if (std::abs(delta) < 1e-9) delta = 0;

    // Across tracks: the grabbed kind's clips shift by the same number of rows.
    const TrackKind kind = familyOf(r.grabbed);
    const CowVector<Track>& tracks = tracksOf(project, kind);
    const int count = static_cast<int>(tracks.size());
    const int previous = r.trackDelta;
    int shift = r.trackDelta;
    if (const auto idx = project.trackIndex(r.grabbed.trackID, kind)) {
        if (r.lane.kind == Lane::Kind::track && r.lane.track && r.lane.track->kind == kind)
            shift = r.lane.index - *idx;
        else if (r.lane.kind == Lane::Kind::newVideo && kind == TrackKind::video)
            shift = count - *idx;
        else if (r.lane.kind == Lane::Kind::newAudio && kind == TrackKind::audio)
            shift = count - *idx;
    }
    std::vector<int> indices;
    for (const Clip& c : r.originals)
        if (familyOf(c) == kind)
            if (const auto i = project.trackIndex(c.trackID, kind)) indices.push_back(*i);
    if (!indices.empty()) {
        const int lo = *std::min_element(indices.begin(), indices.end());
        const int hi = *std::max_element(indices.begin(), indices.end());
        shift = std::max(-lo, std::min(shift, count - hi));
    }
    for (int i : indices) {
        const int j = i + shift;
        if (j >= 0 && j < count && tracks[static_cast<std::size_t>(j)].locked) {
            shift = previous;
            break;
        }
    }
    plan.trackDelta = shift;

    // The link ids of clips the moved clips will overwrite on their new tracks.
    std::set<Uuid> covered;
    for (const Clip& o : r.originals) {
        if (familyOf(o) != kind) continue;
        const auto i = project.trackIndex(o.trackID, kind);
        if (!i) continue;
        const int j = *i + shift;
        if (j < 0 || j >= count) continue;
        const Uuid dest = tracks[static_cast<std::size_t>(j)].id;
        const double newStart = std::max(0.0, o.start + delta);
        for (const Clip& c : project.clips)
            if (c.trackID == dest && !ids.contains(c.id) && overlaps(c, newStart, newStart + o.duration) && c.linkID)
                covered.insert(*c.linkID);
    }
    // Whether a track is occupied over a span by a clip that stays.
    const auto taken = [&](const Uuid& track, double a, double b) {
        for (const Clip& c : project.clips) {
            if (c.trackID != track || ids.contains(c.id) || !overlaps(c, a, b)) continue;
            if (!c.linkID || covered.empty() || !covered.contains(*c.linkID)) return true;
        }
        return false;
    };

    std::map<Uuid, int> partnerIndex;
    std::set<Uuid> sameKindLinks;
    for (const Clip& c : r.originals) {
        if (familyOf(c) != kind || !c.linkID) continue;
        sameKindLinks.insert(*c.linkID);
        if (const auto i = project.trackIndex(c.trackID, kind)) partnerIndex[*c.linkID] = *i;
    }

    for (const Clip& o : r.originals) {
        Clip c = o;
        c.start = std::max(0.0, c.start + delta);
        if (familyOf(c) == kind) {
            if (const auto i = project.trackIndex(o.trackID, kind)) {
                const int j = *i + shift;
                c.trackID = j < count ? tracks[static_cast<std::size_t>(j)].id : placeholderOf(kind);
            }
        } else if (c.linkID && sameKindLinks.contains(*c.linkID)) {
            // A partner on the matching track (V1 with A1, V2 with A2, …) follows.
            const TrackKind own = familyOf(c);
            const CowVector<Track>& ownTracks = tracksOf(project, own);
            const auto k0 = project.trackIndex(o.trackID, own);
            const auto partner = partnerIndex.find(*c.linkID);
            if (k0 && partner != partnerIndex.end() && partner->second == *k0) {
                const int k = std::max(0, *k0 + shift);
                if (k >= static_cast<int>(ownTracks.size())) {
                    c.trackID = placeholderOf(own);
                } else if (k != *k0) {
                    const Track& t = ownTracks[static_cast<std::size_t>(k)];
                    if (!t.locked && !taken(t.id, c.start, c.start + c.duration)) c.trackID = t.id;
                }
            }
        }
        plan.overrides[c.id] = c;
    }

    // A partner that changed rows goes back to its own when it would land on
    // another moved clip there: music moving along on that row, or an earlier
    // partner bound for the same new track. Going back can only meet a
    // partner that came into its row, which then goes back too, so moved
    // clips never overlap.
    const std::vector<Clip>& moved = r.originals;
    const auto changedRow = [&](std::size_t i) {
        return familyOf(moved[i]) != kind && plan.overrides.at(moved[i].id).trackID != moved[i].trackID;
    };
    for (bool reverted = true; reverted;) {
        reverted = false;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            if (!changedRow(i)) continue;
            Clip& c = plan.overrides.at(moved[i].id);
            bool blocked = false;
            for (std::size_t j = 0; j < moved.size() && !blocked; ++j) {
                if (j == i || (j > i && changedRow(j))) continue;  // a later partner gives way to this one
                const Clip& o = plan.overrides.at(moved[j].id);
                blocked = o.trackID == c.trackID && overlaps(o, c.start, c.start + c.duration);
            }
            if (!blocked) continue;
            c.trackID = moved[i].trackID;
            reverted = true;
        }
    }
    return plan;
}

double autoscrollSpeed(double x, double width, double scrollX) {
    constexpr double kZone = 26;
    constexpr double kMax = 34;
    if (x > width - kZone) return std::min(kMax, (x - (width - kZone)) * 0.6 + 4);
    if (x < kZone && scrollX > 0) return -std::min(kMax, (kZone - x) * 0.6 + 4);
    return 0;
}

}  // namespace qf::timeline
