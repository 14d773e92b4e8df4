// The overwrite rule that every placing edit ends with, the search for free
// room, fitting clips to media that became shorter, and cutting a project
// down to a time range.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

using edit_support::endOf;

namespace {

// Bisection steps when trimming a clip to where its source reaches the end
// of shorter media.
constexpr int kFitBisections = 40;
// A source that overruns its media by no more than this is left alone.
constexpr double kMediaOverrun = 1e-4;
// A clip that begins within this of its media's end (or after it) goes.
constexpr double kMediaEndMargin = 0.001;

// A clip overlaps the span s…e when it reaches more than the overlap
// tolerance into it; edges that meet or cross by less do not overlap.
bool overlapsSpan(double clipStart, double clipEnd, double s, double e) {
    return clipStart < e - kOverlapTolerance && clipEnd > s + kOverlapTolerance;
}

}  // namespace

// ---- the overwrite rule -----------------------------------------------------------

void Project::resolveOverlaps(const std::set<Uuid>& keeping) {
    if (keeping.empty()) return;
    std::vector<Clip> kept;
    for (const Clip& c : clips)
        if (keeping.contains(c.id)) kept.push_back(c);
    if (kept.empty()) return;

    // The clips stay where they are in the list; a right piece is appended and
    // threaded into the order right after its left piece, so one rebuild at
    // the end gives the order a pass-by-pass rebuild would.
    const std::size_t original = clips.size();
    constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next;
    std::vector<char> dead(original, 0);
    bool reordered = false;
    bool changed = false;
    auto editable = [&](std::size_t i) -> Clip& {
        changed = true;
        return clips.at(i);
    };

    // Only the clips on a kept clip's track can be touched by it, and of
    // those only the ones its span reaches: each track's clips by start, with
    // the latest end so far, find them by search. A clip only shrinks or goes
    // as kept clips cut it, so its first times still find it wherever it can
    // be touched; the right pieces cut off are few and looked at one by one.
    struct TrackClips {
        std::vector<std::size_t> byStart;
        std::vector<double> starts;
        std::vector<double> latestEnd;   // of byStart[0…k]
        std::vector<std::size_t> pieces;  // right pieces cut so far
    };
    edit_support::IdMap<TrackClips> onTrack;
    for (const Clip& k : kept) onTrack.try_emplace(k.trackID);
    for (std::size_t i = 0; i < original; ++i) {
        auto it = onTrack.find(clips[i].trackID);
        if (it != onTrack.end()) it->second.byStart.push_back(i);
    }
    for (auto& [track, t] : onTrack) {
        std::sort(t.byStart.begin(), t.byStart.end(),
                  [&](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
        t.starts.reserve(t.byStart.size());
        t.latestEnd.reserve(t.byStart.size());
        for (std::size_t i : t.byStart) {
            t.starts.push_back(clips[i].start);
            const double e = endOf(clips[i]);
            t.latestEnd.push_back(t.latestEnd.empty() ? e : std::max(t.latestEnd.back(), e));
        }
    }
    std::vector<std::size_t> reached;

    struct CutPiece {
        std::size_t node;
        Uuid link;
        double from;
        double to;
    };
    std::vector<CutPiece> cutPieces;

    for (const Clip& k : kept) {
        const double ks = k.start;
        const double ke = endOf(k);
        TrackClips& t = onTrack[k.trackID];
        reached.clear();
        // Every clip starting before the kept clip's end less the tolerance
        // whose end reaches past its start: from the last such start back
        // while some clip before could still reach.
        const auto upTo = std::lower_bound(t.starts.begin(), t.starts.end(), ke - kOverlapTolerance) - t.starts.begin();
        for (auto n = upTo; n-- > 0;) {
            if (!(t.latestEnd[static_cast<std::size_t>(n)] > ks + kOverlapTolerance)) break;
            reached.push_back(t.byStart[static_cast<std::size_t>(n)]);
        }
        reached.insert(reached.end(), t.pieces.begin(), t.pieces.end());
        for (const std::size_t i : reached) {
            if (dead[i]) continue;
            const double cs = clips[i].start;
            const double ce = endOf(clips[i]);
            if (ce <= ks + kOverlapTolerance || cs >= ke - kOverlapTolerance) continue;
            if (keeping.contains(clips[i].id)) continue;

            const bool fromInside = cs >= ks - kOverlapTolerance;
            const bool toInside = ce <= ke + kOverlapTolerance;
            if (fromInside && toInside) {
                dead[i] = 1;
                changed = true;
            } else if (fromInside) {
                editable(i).trimHead(ke);
            } else if (toInside) {
                editable(i).trimTail(ks);
            } else {
                Clip right = clips[i];
                right.id = Uuid::random();
                right.linkID.reset();
                right.fadeIn = 0;
                right.trimHead(ke);
                Clip& left = editable(i);
                left.fadeOut = 0;
                left.trimTail(ks);
                if (next.empty()) {
                    next.resize(original);
                    for (std::size_t j = 0; j < original; ++j) next[j] = j + 1 < original ? j + 1 : kEnd;
                }
                const std::size_t r = clips.size();
                if (left.linkID) cutPieces.push_back({r, *left.linkID, ks, ke});
                clips.push_back(std::move(right));
                dead.push_back(0);
                next.push_back(next[i]);
                next[i] = r;
                t.pieces.push_back(r);
                reordered = true;
            }
        }
    }
    if (!changed) return;

    // Right pieces cut from one link group by the same span (to the
    // millisecond) are linked again when they hold both picture and sound.
    using Key = std::tuple<Uuid, double, double>;
    std::map<Key, std::vector<std::size_t>> groups;
    for (const CutPiece& p : cutPieces)
        groups[Key{p.link, std::round(p.from * 1000), std::round(p.to * 1000)}].push_back(p.node);
    for (const auto& [key, nodes] : groups) {
        if (nodes.size() < 2) continue;
        bool video = false;
        bool audio = false;
        for (std::size_t node : nodes) {
            if (dead[node]) continue;
            (trackKind(clips[node].kind) == TrackKind::audio ? audio : video) = true;
        }
        if (!(video && audio)) continue;
        const Uuid link = Uuid::random();
        for (std::size_t node : nodes)
            if (!dead[node]) clips.at(node).linkID = link;
    }

    const bool anyDead = std::find(dead.begin(), dead.end(), 1) != dead.end();
    if (!reordered && !anyDead) return;
    std::vector<std::size_t> order;
    order.reserve(clips.size());
    if (reordered) {
        for (std::size_t i = 0; i != kEnd; i = next[i])
            if (!dead[i]) order.push_back(i);
    } else {
        for (std::size_t i = 0; i < clips.size(); ++i)
            if (!dead[i]) order.push_back(i);
    }
    clips.reorder(order);
}

// ---- free places -------------------------------------------------------------------

std::optional<Project::VideoSpot> Project::firstFreeVideoSpot(double from, double duration) const {
    edit_support::IdMap<std::vector<std::pair<double, double>>> byTrack;
    for (const Track& t : videoTracks)
        if (!t.locked) byTrack.try_emplace(t.id);
    for (const Clip& c : clips) {
        auto it = byTrack.find(c.trackID);
        if (it != byTrack.end()) it->second.emplace_back(c.start, endOf(c));
    }

    std::optional<VideoSpot> best;
    std::vector<double> prefixMaxEnd;
    std::vector<double> candidates;
    for (const Track& t : videoTracks) {
        if (t.locked) continue;
        auto& spans = byTrack[t.id];
        std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        prefixMaxEnd.assign(spans.size(), 0);
        for (std::size_t k = 0; k < spans.size(); ++k)
            prefixMaxEnd[k] = k == 0 ? spans[k].second : std::max(prefixMaxEnd[k - 1], spans[k].second);

        candidates.assign(1, from);
        std::vector<double> ends;
        for (const auto& s : spans)
            if (s.second > from) ends.push_back(s.second);
        std::sort(ends.begin(), ends.end());
        candidates.insert(candidates.end(), ends.begin(), ends.end());

        // A clip overlaps s…s+d when it starts before s+d (less the
        // tolerance) and ends after s: among the clips starting early enough,
        // the latest end decides.
        std::optional<double> place;
        for (double s : candidates) {
            const double limit = s + duration - kOverlapTolerance;
            auto firstLate = std::lower_bound(spans.begin(), spans.end(), limit,
                                              [](const auto& span, double v) { return span.first < v; });
            const std::size_t early = static_cast<std::size_t>(firstLate - spans.begin());
            if (early == 0 || !(prefixMaxEnd[early - 1] > s + kOverlapTolerance)) {
                place = s;
                break;
            }
        }
        if (!place) continue;
        if (!best || *place < best->start - 1e-9) best = VideoSpot{t.id, *place};
    }
    return best;
}

std::optional<Uuid> Project::freeTrack(TrackKind kind, double start, double duration) const {
    edit_support::IdSet taken;
    for (const Clip& c : clips)
        if (overlapsSpan(c.start, endOf(c), start, start + duration)) taken.insert(c.trackID);
    const auto& tracks = kind == TrackKind::audio ? audioTracks : videoTracks;
    for (const Track& t : tracks)
        if (!t.locked && !taken.contains(t.id)) return t.id;
    return std::nullopt;
}

// ---- fitting clips to shorter media ----------------------------------------------------

void Project::fitClips(const std::set<Uuid>& toMedia) {
    if (toMedia.empty()) return;
    edit_support::IdMap<double> mediaLength;
    for (const MediaAsset& a : assets)
        if (toMedia.contains(a.id)) mediaLength.try_emplace(a.id, a.duration);  // the first asset with the id
    if (mediaLength.empty()) return;

    std::vector<char> doomed;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        if (!c.assetID || !usesSource(c.kind) || c.isFreeze()) continue;
        auto it = mediaLength.find(*c.assetID);
        if (it == mediaLength.end() || !(it->second > 0)) continue;
        const double media = it->second;

        auto sourceAfter = [&c](double after) {
            return c.ramp ? c.ramp->source(c.sourceStart, after, c.speed) : c.sourceStart + c.speed * after;
        };
        const double sourceLength =
            c.ramp ? c.ramp->source(c.sourceStart, c.duration, c.speed) - c.sourceStart : c.duration * c.speed;
        const double sourceEnd = c.sourceStart + sourceLength;
        if (!(sourceEnd > media + kMediaOverrun)) continue;

        if (c.sourceStart >= media - kMediaEndMargin) {
            doomed.resize(clips.size(), 0);
            doomed[i] = 1;
            continue;
        }
        double lo = c.start;
        double hi = endOf(c);
        for (int step = 0; step < kFitBisections; ++step) {
            const double mid = (lo + hi) * 0.5;
            if (sourceAfter(mid - c.start) < media)
                lo = mid;
            else
                hi = mid;
        }
        clips.at(i).trimTail(lo);
    }
    if (doomed.empty()) return;
    std::vector<std::size_t> kept;
    kept.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (!(i < doomed.size() && doomed[i])) kept.push_back(i);
    clips.reorder(kept);
}

// ---- cropping ------------------------------------------------------------------------

Project Project::cropped(TimeSpan to) const {
    const double a = to.start;
    const double b = to.end;
    Project copy = *this;
    auto allIds = [&copy] {
        std::set<Uuid> ids;
        for (const Clip& c : copy.clips) ids.insert(c.id);
        return ids;
    };
    copy.split(allIds(), a);
    copy.split(allIds(), b);

    copy.clips.eraseIf([&](const Clip& c) {
        return endOf(c) <= a + kOverlapTolerance || c.start >= b - kOverlapTolerance;
    });
    // A range from time 0 moves nothing, and the copy keeps sharing its clips.
    if (a != 0) copy.clips.mutateEach([&](Clip& c) { c.start = c.start - a; });

    if (copy.markers) {
        std::vector<Marker> inside;
        for (const Marker& m : *copy.markers) {
            if (!(a <= m.time && m.time <= b)) continue;
            Marker moved = m;
            moved.time = m.time - a;
            inside.push_back(std::move(moved));
        }
        copy.markers = CowVector<Marker>(std::move(inside));
    }
    copy.inPoint.reset();
    copy.outPoint.reset();
    return copy;
}

}  // namespace qf
