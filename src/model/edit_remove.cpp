// Taking clips or time out of a project and closing the holes: delete with and
// without ripple, cutting a range out of tracks, pulling clips left, closing
// gaps, finding a gap, testing proposed clip versions, and sticky ripple.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <ranges>
#include <unordered_map>
#include <unordered_set>

#include "model/clip_read_ahead.h"
#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

using edit_support::endOf;

namespace {

// Below this, a distance or a time difference is no movement at all.
constexpr double kNoMove = 1e-9;
// Bisection steps of a pull that does not fit whole; 30 halvings leave the
// distance within a billionth of the wanted one.
constexpr int kPullBisections = 30;
// A close-all-gaps run makes at most this many pulls.
constexpr int kMaxGapPulls = 500;
// Sticky ripple stops after this many end changes per clip; a cascade between
// overlapping linked clips could otherwise keep asking for more.
constexpr std::size_t kEndChangesPerClip = 4;

// One clip of the would-be list of a proposal, reduced to what the overlap
// test reads. `order` is its place in the clip list, which breaks ties
// between equal starts the way a stable sort of that list does.
struct Slot {
    double start;
    double end;
    std::size_t order;
    bool changed;
};

bool slotBefore(const Slot& a, const Slot& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.order < b.order;
}

// A proposal fails when, in start order, a changed clip and its neighbour
// overlap by more than the overlap tolerance. Pairs of two unchanged clips
// are never tested: an overlap already in the project does not count.
bool groupFits(const std::vector<Slot>& sorted) {
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
        const Slot& p = sorted[k];
        const Slot& n = sorted[k + 1];
        if (!p.changed && !n.changed) continue;
        if (n.start + kOverlapTolerance < p.end) return false;
    }
    return true;
}

// Answers fits() for the pulled clips moved left by x, for many x, without
// building clip copies: every pulled clip moves by the same x, so each
// track's clips are put in start order once and merged for each distance.
class PullTrial {
public:
    struct Moving {
        double start;
        double duration;
        std::size_t order;
    };
    static bool movingBefore(const Moving& a, const Moving& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.order < b.order;
    }

    // One track's clips that stay and that move, each in (start, order) order.
    void addTrack(std::vector<Slot> fixed, std::vector<Moving> moving) {
        for (const Moving& m : moving) minStart_ = std::min(minStart_, m.start);
        tracks_.push_back({std::move(fixed), std::move(moving)});
    }
    bool empty() const { return tracks_.empty(); }

    bool fits(double x) const {
        if (minStart_ - x < -kNoMove) return false;
        for (const Track& t : tracks_) {
            moved_.clear();
            bool reordered = false;
            for (const Moving& m : t.moving) {
                const double s = m.start - x;
                Slot slot{s, s + m.duration, m.order, true};
                // Subtraction can round two different starts to one; their
                // order then falls back to list order.
                if (!moved_.empty() && slotBefore(slot, moved_.back())) reordered = true;
                moved_.push_back(slot);
            }
            if (reordered) std::sort(moved_.begin(), moved_.end(), slotBefore);
            merged_.clear();
            std::merge(t.fixed.begin(), t.fixed.end(), moved_.begin(), moved_.end(), std::back_inserter(merged_),
                       slotBefore);
            if (!groupFits(merged_)) return false;
        }
        return true;
    }

private:
    struct Track {
        std::vector<Slot> fixed;
        std::vector<Moving> moving;
    };
    std::vector<Track> tracks_;
    double minStart_ = std::numeric_limits<double>::infinity();
    mutable std::vector<Slot> moved_;
    mutable std::vector<Slot> merged_;
};

// The distance a pull moves: the whole wanted distance when it fits, else the
// largest fitting one found by bisection, preferring a whole frame not beyond
// it. 0 when nothing fits.
double pullDistance(const PullTrial& trial, double by, double fps) {
    if (trial.fits(by)) return by;
    double lo = 0;
    double hi = by;
    for (int step = 0; step < kPullBisections; ++step) {
        const double mid = (lo + hi) * 0.5;
        if (trial.fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    double c = roundToFrame(lo, fps);
    if (c > lo + kNoMove) c = lo;
    return trial.fits(c) ? c : lo;
}

// The trial of pulled ids straight from the clip list. Any clip list, even
// one where an id repeats: the version of a pulled id is the first clip with
// it, moved, and every list entry with that id stands for that version.
PullTrial listTrial(const CowVector<Clip>& clips, const std::set<Uuid>& pulled) {
    edit_support::IdMap<std::size_t> first;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (pulled.contains(clips[i].id)) first.emplace(clips[i].id, i);
    edit_support::IdMap<std::size_t> trackSlot;
    std::vector<std::pair<std::vector<Slot>, std::vector<PullTrial::Moving>>> tracks;
    for (const auto& [id, i] : first)
        if (trackSlot.emplace(clips[i].trackID, tracks.size()).second) tracks.emplace_back();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        auto f = first.find(clips[i].id);
        const Clip& v = f != first.end() ? clips[f->second] : clips[i];
        auto t = trackSlot.find(v.trackID);
        if (t == trackSlot.end()) continue;
        if (f != first.end())
            tracks[t->second].second.push_back({v.start, v.duration, i});
        else
            tracks[t->second].first.push_back({v.start, endOf(v), i, false});
    }
    PullTrial trial;
    for (auto& [fixed, moving] : tracks) {
        std::sort(fixed.begin(), fixed.end(), slotBefore);
        std::sort(moving.begin(), moving.end(), PullTrial::movingBefore);
        trial.addTrack(std::move(fixed), std::move(moving));
    }
    return trial;
}

// Pulls on a project whose clip ids are all distinct, keeping what one pull
// learns for the next: each clip's times, track and link group in compact
// arrays, and each track's clips in start order, which a pull disturbs only
// where rounding ties two starts. Close-all-gaps makes hundreds of pulls on
// one project, and each would otherwise hash and sort the whole timeline.
class PullContext {
public:
    explicit PullContext(const Project& project) : fps_(project.fps) {
        const auto& clips = project.clips.get();
        const std::size_t n = clips.size();
        edit_support::IdSet ids;
        ids.reserve(n);
        for (const Clip& c : clips)
            if (!ids.insert(c.id).second) return;  // a repeated id: not usable
        usable_ = true;
        const auto locked = edit_support::lockedTrackIds(project);
        edit_support::IdMap<int> links;
        start_.resize(n);
        duration_.resize(n);
        slot_.resize(n);
        group_.assign(n, -1);
        mark_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Clip& c = clips[i];
            start_[i] = c.start;
            duration_[i] = c.duration;
            auto [s, madeSlot] = slots_.try_emplace(c.trackID, static_cast<int>(slotLocked_.size()));
            if (madeSlot) slotLocked_.push_back(locked.contains(c.trackID));
            slot_[i] = s->second;
            if (c.linkID) {
                auto [g, madeGroup] = links.try_emplace(*c.linkID, static_cast<int>(groups_.size()));
                if (madeGroup) groups_.emplace_back();
                groups_[static_cast<std::size_t>(g->second)].push_back(i);
                group_[i] = g->second;
            }
        }
        orders_.resize(slotLocked_.size());
        dirty_.assign(slotLocked_.size(), 0);
        groupMark_.assign(groups_.size(), 0);
        slotMark_.assign(slotLocked_.size(), 0);
    }

    bool usable() const { return usable_; }

    // pullLeft once the track is known to exist and be unlocked, and the
    // distance to be more than nothing.
    double pull(Project& project, const Uuid& on, double from, double by) {
        const int onSlot = slotOf(on);
        if (onSlot < 0) return 0;
        const auto& onOrder = order(onSlot);
        auto first = std::lower_bound(onOrder.begin(), onOrder.end(), from - kOverlapTolerance,
                                      [&](std::size_t i, double t) { return start_[i] < t; });
        if (first == onOrder.end()) return 0;

        // The followers, widened by their link groups, less the clips on
        // locked tracks: unlocked(linked(followers)).
        ++epoch_;
        pulled_.clear();
        auto add = [&](std::size_t i) {
            if (mark_[i] == epoch_ || slotLocked_[static_cast<std::size_t>(slot_[i])]) return;
            mark_[i] = epoch_;
            pulled_.push_back(i);
        };
        for (auto it = first; it != onOrder.end(); ++it) add(*it);
        const std::size_t followerCount = pulled_.size();
        for (std::size_t k = 0; k < followerCount; ++k) {
            const int g = group_[pulled_[k]];
            if (g < 0 || groupMark_[static_cast<std::size_t>(g)] == epoch_) continue;
            groupMark_[static_cast<std::size_t>(g)] = epoch_;
            for (std::size_t j : groups_[static_cast<std::size_t>(g)]) add(j);
        }
        if (pulled_.empty()) return 0;

        PullTrial trial;
        touched_.clear();
        for (std::size_t i : pulled_) {
            const auto s = static_cast<std::size_t>(slot_[i]);
            if (slotMark_[s] == epoch_) continue;
            slotMark_[s] = epoch_;
            touched_.push_back(s);
        }
        for (std::size_t s : touched_) {
            std::vector<Slot> fixed;
            std::vector<PullTrial::Moving> moving;
            for (std::size_t i : order(static_cast<int>(s))) {
                if (mark_[i] == epoch_)
                    moving.push_back({start_[i], duration_[i], i});
                else
                    fixed.push_back({start_[i], start_[i] + duration_[i], i, false});
            }
            trial.addTrack(std::move(fixed), std::move(moving));
        }

        const double distance = pullDistance(trial, by, fps_);
        if (!(distance > kNoMove)) return 0;
        for (std::size_t i : pulled_) {
            start_[i] = start_[i] - distance;
            project.clips.at(i).start = start_[i];
        }
        for (std::size_t s : touched_) dirty_[s] = 1;
        return distance;
    }

    // The first gap of a track in start order: the pull that closes it
    // starts at the later clip and wants the whole gap.
    std::optional<std::pair<double, double>> firstGap(const Uuid& on) {
        const int s = slotOf(on);
        if (s < 0) return std::nullopt;
        const auto& ord = order(s);
        for (std::size_t k = 0; k + 1 < ord.size(); ++k) {
            const double previousEnd = start_[ord[k]] + duration_[ord[k]];
            const double nextStart = start_[ord[k + 1]];
            if (nextStart - previousEnd > kOverlapTolerance) return std::pair{nextStart, nextStart - previousEnd};
        }
        return std::nullopt;
    }

private:
    int slotOf(const Uuid& track) const {
        auto it = slots_.find(track);
        return it == slots_.end() ? -1 : it->second;
    }

    bool before(std::size_t a, std::size_t b) const {
        if (start_[a] != start_[b]) return start_[a] < start_[b];
        return a < b;
    }

    // The track's clips by start, then list position: a stable sort by start.
    const std::vector<std::size_t>& order(int slot) {
        const auto s = static_cast<std::size_t>(slot);
        if (!ordersBuilt_) {
            for (std::size_t i = 0; i < slot_.size(); ++i) orders_[static_cast<std::size_t>(slot_[i])].push_back(i);
            for (auto& o : orders_) std::sort(o.begin(), o.end(), [this](std::size_t a, std::size_t b) { return before(a, b); });
            ordersBuilt_ = true;
        }
        auto& o = orders_[s];
        if (dirty_[s]) {
            // A pull moves its clips by one distance, so the order holds but
            // for rounding ties: an insertion sort mends it in one pass.
            for (std::size_t k = 1; k < o.size(); ++k) {
                const std::size_t key = o[k];
                std::size_t j = k;
                for (; j > 0 && before(key, o[j - 1]); --j) o[j] = o[j - 1];
                o[j] = key;
            }
            dirty_[s] = 0;
        }
        return o;
    }

    double fps_;
    bool usable_ = false;
    std::vector<double> start_;
    std::vector<double> duration_;
    std::vector<int> slot_;
    std::vector<int> group_;
    std::vector<std::vector<std::size_t>> groups_;
    edit_support::IdMap<int> slots_;
    std::vector<char> slotLocked_;
    std::vector<std::vector<std::size_t>> orders_;
    std::vector<char> dirty_;
    bool ordersBuilt_ = false;
    std::uint32_t epoch_ = 0;
    std::vector<std::uint32_t> mark_;
    std::vector<std::uint32_t> groupMark_;
    std::vector<std::uint32_t> slotMark_;
    std::vector<std::size_t> pulled_;
    std::vector<std::size_t> touched_;
};

// Close-all-gaps in one pass, for the timelines it suits (nearly all): every
// clip id distinct, no link group with two clips on the track being closed,
// and on that track and on each track holding a clip linked to it, clips in
// start order that do not overlap and are longer than the tolerance, with the
// linked clips in the same order as their partners on the closed track. Then
// each pull moves the tail of every such track past one boundary, so a pull
// is tested at those boundaries alone and each clip's shift is the sum of the
// pulls that carried it, written once at the end. Answers false, having
// changed nothing, when the timeline does not suit.
class GapRun {
public:
    GapRun(Project& project, const Uuid& on) : project_(project), on_(on) {}

    bool run() {
        if (!prepare()) return false;
        std::size_t left = 0;  // where the search for the first gap starts
        Lane& onLane = lanes_[0];
        const std::size_t count = onLane.order.size();
        for (int pull = 0; pull < kMaxGapPulls; ++pull) {
            std::optional<std::size_t> gapAt;
            for (std::size_t k = left; k + 1 < count; ++k) {
                if (now(onLane, k + 1) - endNow(onLane, k) > kOverlapTolerance) {
                    gapAt = k + 1;
                    break;
                }
            }
            if (!gapAt) break;
            left = *gapAt - 1;
            const std::size_t j = *gapAt;
            const double by = now(onLane, j) - endNow(onLane, j - 1);
            for (Lane& lane : lanes_) {
                while (lane.boundary < lane.order.size() && lane.partner[lane.boundary] < static_cast<long>(j)) {
                    lane.frozen[lane.boundary] = moved_;
                    ++lane.boundary;
                }
            }
            double distance = by;
            if (!fitsAtBoundaries(by)) {
                distance = pullDistance(exactTrial(), by, project_.fps);
                // A tail that would jump over a clip before it breaks the
                // order the run keeps; nothing is written yet, so the
                // pull-by-pull way takes over from the start.
                if (distance > kNoMove && !keepsOrder(distance)) return false;
            }
            if (!(distance > kNoMove)) break;
            moved_ += distance;
        }
        for (const Lane& lane : lanes_) {
            for (std::size_t k = 0; k < lane.order.size(); ++k) {
                const double shift = k < lane.boundary ? lane.frozen[k] : moved_;
                if (shift == 0) continue;
                const std::size_t i = lane.order[k];
                project_.clips.at(i).start = start_[i] - shift;
            }
        }
        return true;
    }

private:
    struct Lane {
        std::vector<std::size_t> order;  // the track's clips by start, then list position
        std::vector<long> partner;       // position on the closed track of each one's partner, -1: none
        std::vector<double> frozen;      // the shift of each clip the pulls have left behind
        std::size_t boundary = 0;        // the first clip the next pull carries
    };

    double now(const Lane& lane, std::size_t k) const {
        return start_[lane.order[k]] - (k < lane.boundary ? lane.frozen[k] : moved_);
    }
    double endNow(const Lane& lane, std::size_t k) const { return now(lane, k) + duration_[lane.order[k]]; }

    bool prepare() {
        const auto& clips = project_.clips;
        const std::size_t n = clips.size();
        // One visit to each clip: on a long timeline every visit is a miss in
        // the cache, and the passes below read only these copies.
        edit_support::IdSet ids;
        ids.reserve(n);
        std::vector<Uuid> track(n);
        std::vector<std::optional<Uuid>> link(n);
        start_.resize(n);
        duration_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kClipReadAhead < n) readAhead(clips[i + kClipReadAhead]);
            const Clip& c = clips[i];
            if (!ids.insert(c.id).second) return false;
            track[i] = c.trackID;
            link[i] = c.linkID;
            start_[i] = c.start;
            duration_[i] = c.duration;
        }
        auto byStart = [this](std::size_t a, std::size_t b) {
            if (start_[a] != start_[b]) return start_[a] < start_[b];
            return a < b;
        };

        lanes_.emplace_back();
        for (std::size_t i = 0; i < n; ++i)
            if (track[i] == on_) lanes_[0].order.push_back(i);
        std::sort(lanes_[0].order.begin(), lanes_[0].order.end(), byStart);
        std::vector<long> position(n, -1);
        for (std::size_t k = 0; k < lanes_[0].order.size(); ++k) position[lanes_[0].order[k]] = static_cast<long>(k);
        lanes_[0].partner.resize(lanes_[0].order.size());
        for (std::size_t k = 0; k < lanes_[0].order.size(); ++k) lanes_[0].partner[k] = static_cast<long>(k);

        // Each clip's partner on the closed track, through its link group.
        edit_support::IdMap<long> groupPartner;
        for (std::size_t i = 0; i < n; ++i) {
            if (!link[i] || position[i] < 0) continue;
            if (!groupPartner.emplace(*link[i], position[i]).second) return false;
        }
        const auto locked = edit_support::lockedTrackIds(project_);
        edit_support::IdMap<std::size_t> laneOf;
        std::vector<long> partnerOf(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (!link[i] || track[i] == on_ || locked.contains(track[i])) continue;
            auto g = groupPartner.find(*link[i]);
            if (g == groupPartner.end()) continue;
            partnerOf[i] = g->second;
            if (laneOf.emplace(track[i], lanes_.size()).second) lanes_.emplace_back();
        }
        if (!laneOf.empty()) {
            for (std::size_t i = 0; i < n; ++i) {
                auto l = laneOf.find(track[i]);
                if (l != laneOf.end()) lanes_[l->second].order.push_back(i);
            }
        }
        for (std::size_t l = 1; l < lanes_.size(); ++l) {
            Lane& lane = lanes_[l];
            std::sort(lane.order.begin(), lane.order.end(), byStart);
            lane.partner.resize(lane.order.size());
            for (std::size_t k = 0; k < lane.order.size(); ++k) {
                lane.partner[k] = partnerOf[lane.order[k]];
                if (k > 0 && lane.partner[k] < lane.partner[k - 1]) return false;
            }
        }
        // Clips that overlap, nearly overlap or are nearly empty could be
        // reordered by a pull; they take the pull-by-pull way.
        constexpr double kMargin = 1e-9;
        for (Lane& lane : lanes_) {
            lane.frozen.assign(lane.order.size(), 0);
            for (std::size_t k = 0; k < lane.order.size(); ++k) {
                const std::size_t i = lane.order[k];
                if (!(duration_[i] > 2 * kOverlapTolerance) || !std::isfinite(start_[i])) return false;
                if (k > 0) {
                    const std::size_t before = lane.order[k - 1];
                    if (!(start_[i] + kOverlapTolerance - (start_[before] + duration_[before]) >= kMargin)) return false;
                }
            }
        }
        return true;
    }

    // fits() for a pull by x: each moving tail against the clip before it,
    // and no clip before time 0.
    bool fitsAtBoundaries(double x) const {
        double minStart = std::numeric_limits<double>::infinity();
        for (const Lane& lane : lanes_) {
            if (lane.boundary >= lane.order.size()) continue;
            const double first = now(lane, lane.boundary);
            minStart = std::min(minStart, first);
            if (lane.boundary > 0 && (first - x) + kOverlapTolerance < endNow(lane, lane.boundary - 1)) return false;
        }
        return !(minStart - x < -kNoMove);
    }

    bool keepsOrder(double x) const {
        for (const Lane& lane : lanes_) {
            if (lane.boundary == 0 || lane.boundary >= lane.order.size()) continue;
            if (!(now(lane, lane.boundary) - x > now(lane, lane.boundary - 1))) return false;
        }
        return true;
    }

    // The full test, for a pull that does not fit whole.
    PullTrial exactTrial() const {
        PullTrial trial;
        for (const Lane& lane : lanes_) {
            if (lane.boundary >= lane.order.size()) continue;
            std::vector<Slot> fixed;
            std::vector<PullTrial::Moving> moving;
            for (std::size_t k = 0; k < lane.order.size(); ++k) {
                const std::size_t i = lane.order[k];
                if (k < lane.boundary)
                    fixed.push_back({now(lane, k), endNow(lane, k), i, false});
                else
                    moving.push_back({now(lane, k), duration_[i], i});
            }
            std::sort(fixed.begin(), fixed.end(), slotBefore);
            std::sort(moving.begin(), moving.end(), PullTrial::movingBefore);
            trial.addTrack(std::move(fixed), std::move(moving));
        }
        return trial;
    }

    Project& project_;
    Uuid on_;
    std::vector<double> start_;
    std::vector<double> duration_;
    std::vector<Lane> lanes_;  // the closed track first
    double moved_ = 0;         // how far the pulls so far carried the clips not left behind
};

}  // namespace

// ---- removing clips --------------------------------------------------------------

void Project::remove(const std::set<Uuid>& ids, bool ripple) {
    if (ids.empty()) return;
    struct Removed {
        Uuid track;
        double start;
        double duration;
        double end;
    };
    // One visit to each clip, which on a long timeline is a miss in the
    // cache: what stays is noted with the track and start the ripple reads.
    const edit_support::IdSet gone(ids.begin(), ids.end());
    std::vector<Removed> removed;
    std::vector<std::size_t> kept;
    std::vector<Uuid> keptTrack;
    std::vector<double> keptStart;
    kept.reserve(clips.size());
    if (ripple) {
        keptTrack.reserve(clips.size());
        keptStart.reserve(clips.size());
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i + kClipReadAhead < clips.size()) readAhead(clips[i + kClipReadAhead]);
        const Clip& c = clips[i];
        if (gone.contains(c.id)) {
            removed.push_back({c.trackID, c.start, c.duration, endOf(c)});
            continue;
        }
        kept.push_back(i);
        if (ripple) {
            keptTrack.push_back(c.trackID);
            keptStart.push_back(c.start);
        }
    }
    if (removed.empty()) return;
    // Latest first, so each hole closes behind the ones already closed.
    std::stable_sort(removed.begin(), removed.end(), [](const Removed& a, const Removed& b) { return a.start > b.start; });

    clips.reorder(kept);
    if (!ripple) return;

    // Each hole is closed in turn on the track's starts, held side by side so
    // the passes over a long track stay in cache; the clips that moved are
    // written once at the end.
    struct TrackStarts {
        std::vector<std::size_t> index;
        std::vector<double> start;
    };
    edit_support::IdMap<TrackStarts> onTrack;
    for (const Removed& r : removed) onTrack.try_emplace(r.track);
    for (std::size_t i = 0; i < keptTrack.size(); ++i) {
        auto it = onTrack.find(keptTrack[i]);
        if (it == onTrack.end()) continue;
        it->second.index.push_back(i);
        it->second.start.push_back(keptStart[i]);
    }
    // Each track's holes, latest first. Where they do not overlap, a clip
    // past a hole's edge is past the edge of every earlier hole once that hole
    // closed, so it moves by the sum of the holes from the first whose edge
    // it passes: one search per clip. Overlapping holes close one by one.
    edit_support::IdMap<std::vector<const Removed*>> holes;
    for (const Removed& r : removed) holes[r.track].push_back(&r);
    for (auto& [track, list] : holes) {
        auto& starts = onTrack[track].start;
        bool apart = true;
        for (std::size_t k = 0; k + 1 < list.size() && apart; ++k) apart = list[k]->start >= list[k + 1]->end;
        if (!apart) {
            for (const Removed* r : list) {
                const double edge = r->end - kOverlapTolerance;
                for (double& s : starts)
                    if (s >= edge) s = std::max(s - r->duration, 0.0);
            }
            continue;
        }
        // edges[k] falls as k grows; after[k]: the holes from k on, summed.
        std::vector<double> edges(list.size());
        std::vector<double> after(list.size() + 1, 0);
        for (std::size_t k = list.size(); k-- > 0;) {
            edges[k] = list[k]->end - kOverlapTolerance;
            after[k] = after[k + 1] + list[k]->duration;
        }
        for (double& s : starts) {
            const auto first = std::lower_bound(edges.begin(), edges.end(), s, std::greater<>()) - edges.begin();
            const auto k = static_cast<std::size_t>(first);
            if (k < list.size()) s = std::max(s - after[k], 0.0);
        }
    }
    std::vector<std::pair<std::size_t, double>> moving;
    for (const auto& [track, t] : onTrack)
        for (std::size_t k = 0; k < t.index.size(); ++k)
            if (!(t.start[k] == keptStart[t.index[k]])) moving.emplace_back(t.index[k], t.start[k]);
    clips.detach(moving | std::views::keys);
    for (const auto& [i, start] : moving) clips.at(i).start = start;
}

void Project::rippleRemove(double from, double to, const std::set<Uuid>& tracks) {
    edit_support::IdSet cut;
    for (const Uuid& t : tracks)
        if (!isLocked(t)) cut.insert(t);
    if (!(to - from > kNoMove) || cut.empty()) return;
    auto onCut = [&](const Clip& c) { return cut.contains(c.trackID); };

    auto crossing = [&](double t) {
        std::set<Uuid> ids;
        for (const Clip& c : clips)
            if (onCut(c) && c.start < t && t < endOf(c)) ids.insert(c.id);
        return ids;
    };
    split(crossing(from), from);
    split(crossing(to), to);

    const double h = touchingTolerance(fps);
    auto inside = [&](const Clip& c) { return onCut(c) && c.start >= from - h && endOf(c) <= to + h; };
    clips.eraseIf(inside);
    clips.mutateWhere([&](const Clip& c) { return onCut(c) && c.start >= to - h; },
                      [&](Clip& c) { c.start = std::max(c.start - (to - from), 0.0); });
}

// ---- pulling left and closing gaps -------------------------------------------------

double Project::pullLeft(const Uuid& on, double from, double by) {
    // A track id that names no track is an unlocked track without clips.
    if (!edit_support::trackExists(*this, on)) return 0;
    if (isLocked(on) || !(by > kNoMove)) return 0;
    PullContext context(*this);
    if (context.usable()) return context.pull(*this, on, from, by);

    // Repeated clip ids: follow the rule through the id sets themselves.
    std::set<Uuid> followers;
    for (const Clip& c : clips)
        if (c.trackID == on && c.start >= from - kOverlapTolerance) followers.insert(c.id);
    if (followers.empty()) return 0;
    // Link partners on unlocked tracks ride along; partners on locked tracks stay.
    const std::set<Uuid> pulled = unlocked(linked(followers));
    if (pulled.empty()) return 0;
    const PullTrial trial = listTrial(clips, pulled);
    if (trial.empty()) return 0;
    const double distance = pullDistance(trial, by, fps);
    if (!(distance > kNoMove)) return 0;
    const auto first = edit_support::firstIndexById(clips);
    for (const Uuid& id : pulled) {
        auto it = first.find(id);
        if (it == first.end()) continue;
        Clip& c = clips.at(it->second);
        c.start = c.start - distance;
    }
    return distance;
}

void Project::closeAllGaps(const Uuid& on) {
    // On a locked track the first pull moves nothing, which ends the run.
    if (!edit_support::trackExists(*this, on) || isLocked(on)) return;
    if (GapRun(*this, on).run()) return;
    PullContext context(*this);
    if (context.usable()) {
        for (int pull = 0; pull < kMaxGapPulls; ++pull) {
            const auto next = context.firstGap(on);
            if (!next) return;
            if (context.pull(*this, on, next->first, next->second) < kNoMove) return;
        }
        return;
    }

    struct Edge {
        double start;
        double end;
    };
    std::vector<Edge> track;
    for (int pull = 0; pull < kMaxGapPulls; ++pull) {
        track.clear();
        for (const Clip& c : clips)
            if (c.trackID == on) track.push_back({c.start, endOf(c)});
        std::stable_sort(track.begin(), track.end(), [](const Edge& a, const Edge& b) { return a.start < b.start; });
        // The time before the first clip is no gap.
        std::optional<Edge> previous;
        std::optional<Edge> next;
        for (std::size_t k = 0; k + 1 < track.size(); ++k) {
            if (track[k + 1].start - track[k].end > kOverlapTolerance) {
                previous = track[k];
                next = track[k + 1];
                break;
            }
        }
        if (!next) return;
        // A gap that cannot narrow at all ends the run, even with later gaps left.
        if (pullLeft(on, next->start, next->start - previous->end) < kNoMove) return;
    }
}

std::optional<Project::TimeSpan> Project::gap(const Uuid& on, double at) const {
    if (!edit_support::trackExists(*this, on)) return std::nullopt;
    std::optional<double> gapStart;
    std::optional<double> gapEnd;
    for (const Clip& c : clips) {
        if (c.trackID != on) continue;
        const double e = endOf(c);
        if (c.start <= at && at < e) return std::nullopt;
        if (e <= at + kNoMove && (!gapStart || e > *gapStart)) gapStart = e;
        if (c.start >= at - kNoMove && (!gapEnd || c.start < *gapEnd)) gapEnd = c.start;
    }
    // The open time after the last clip is no gap.
    if (!gapEnd) return std::nullopt;
    const double start = gapStart.value_or(0.0);
    if (!(*gapEnd - start > kOverlapTolerance)) return std::nullopt;
    return TimeSpan{start, *gapEnd};
}

// ---- testing proposals -----------------------------------------------------------

bool Project::fits(const std::map<Uuid, Clip>& changed) const {
    for (const auto& [id, v] : changed)
        if (v.start < -kNoMove) return false;
    const auto& list = clips.get();
    // Only tracks that receive a changed clip can hold a pair with one in it.
    edit_support::IdMap<std::vector<Slot>> groups;
    for (const Clip& c : list) {
        auto it = changed.find(c.id);
        if (it != changed.end()) groups.try_emplace(it->second.trackID);
    }
    if (groups.empty()) return true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto it = changed.find(list[i].id);
        const bool isChanged = it != changed.end();
        const Clip& v = isChanged ? it->second : list[i];
        auto g = groups.find(v.trackID);
        if (g != groups.end()) g->second.push_back({v.start, endOf(v), i, isChanged});
    }
    for (auto& [track, group] : groups) {
        std::sort(group.begin(), group.end(), slotBefore);
        if (!groupFits(group)) return false;
    }
    return true;
}

// ---- sticky ripple -----------------------------------------------------------------

namespace {

// Sticky ripple on a timeline whose clip ids are all distinct (nearly every
// one): the same walk as the general rule, on positions instead of ids. Each
// clip's track, times and link partners (in id order) are looked up once, so
// the thousands of end changes a long cascade makes cost no hashing each.
// Nothing when an id repeats.
std::optional<std::vector<edit_support::CarriedStart>> carriedDistinct(const Project& project,
                                                                       const std::map<Uuid, Clip>& by) {
    using edit_support::CarriedStart;
    const auto& list = project.clips.get();
    const std::size_t n = list.size();
    const double h = touchingTolerance(project.fps);
    const auto locked = edit_support::lockedTrackIds(project);

    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // One pass over the clips gathers all the walk reads of them: on a long
    // timeline each visit to a clip is a miss in the cache.
    edit_support::IdMap<std::size_t> first;
    first.reserve(n);
    std::vector<Uuid> ids(n);
    std::vector<double> start(n);
    std::vector<double> end(n);
    std::vector<std::size_t> slot(n);
    std::vector<std::size_t> linkSlot(n, kNone);
    edit_support::IdMap<std::size_t> trackSlots;
    edit_support::IdMap<std::size_t> links;
    std::vector<char> slotLocked;
    std::vector<std::size_t> linkCount;
    for (std::size_t i = 0; i < n; ++i) {
        const Clip& c = list[i];
        if (!first.emplace(c.id, i).second) return std::nullopt;
        ids[i] = c.id;
        start[i] = c.start;
        end[i] = endOf(c);
        const auto [s, madeSlot] = trackSlots.try_emplace(c.trackID, slotLocked.size());
        if (madeSlot) slotLocked.push_back(locked.contains(c.trackID) ? 1 : 0);
        slot[i] = s->second;
        if (c.linkID) {
            const auto [g, madeGroup] = links.try_emplace(*c.linkID, linkCount.size());
            if (madeGroup) linkCount.push_back(0);
            linkSlot[i] = g->second;
            ++linkCount[g->second];
        }
    }
    // Each link group's clips laid out flat, in id order: a set of ids would
    // visit them so.
    std::vector<std::size_t> groupFrom(linkCount.size() + 1, 0);
    for (std::size_t g = 0; g < linkCount.size(); ++g) groupFrom[g + 1] = groupFrom[g] + linkCount[g];
    std::vector<std::size_t> members(groupFrom.back());
    {
        std::vector<std::size_t> next(groupFrom.begin(), groupFrom.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            if (linkSlot[i] != kNone) members[next[linkSlot[i]]++] = i;
    }
    for (std::size_t g = 0; g < linkCount.size(); ++g) {
        const auto b = members.begin() + static_cast<std::ptrdiff_t>(groupFrom[g]);
        const auto e = members.begin() + static_cast<std::ptrdiff_t>(groupFrom[g + 1]);
        if (e - b > 1) std::sort(b, e, [&](std::size_t x, std::size_t y) { return ids[x] < ids[y]; });
    }

    std::vector<char> isChanged(n, 0);
    struct EndChange {
        std::size_t slot;
        double oldEnd;
        double newEnd;
    };
    std::deque<EndChange> queue;
    for (const auto& [id, version] : by) {
        auto it = first.find(id);
        if (it == first.end()) continue;
        const std::size_t i = it->second;
        isChanged[i] = 1;
        queue.push_back({slot[i], end[i], endOf(version)});
    }

    // Each track's clips by start, then list order; sorted when first asked.
    std::vector<std::vector<std::pair<double, std::size_t>>> orders(slotLocked.size());
    for (std::size_t i = 0; i < n; ++i) orders[slot[i]].emplace_back(start[i], i);
    std::vector<char> sorted(slotLocked.size(), 0);

    std::vector<double> movedStart(n, 0);
    std::vector<char> moved(n, 0);
    const std::size_t maxEndChanges = kEndChangesPerClip * n;
    std::vector<std::size_t> earliest;
    for (std::size_t handled = 0; !queue.empty() && handled < maxEndChanges; ++handled) {
        const EndChange change = queue.front();
        queue.pop_front();
        const double delta = change.newEnd - change.oldEnd;
        if (std::abs(delta) <= kNoMove || slotLocked[change.slot]) continue;

        auto& order = orders[change.slot];
        if (!sorted[change.slot]) {
            std::sort(order.begin(), order.end());
            sorted[change.slot] = 1;
        }
        auto from = std::lower_bound(order.begin(), order.end(), change.oldEnd - h,
                                     [](const std::pair<double, std::size_t>& e, double t) { return e.first < t; });
        if (from == order.end()) continue;
        const double firstStart = from->first;
        earliest.clear();
        bool editedDirectly = false;
        for (auto it = from; it != order.end() && it->first <= firstStart + kNoMove; ++it) {
            if (isChanged[it->second]) editedDirectly = true;
            earliest.push_back(it->second);
        }
        if (editedDirectly) continue;
        std::sort(earliest.begin(), earliest.end());

        for (std::size_t i : earliest) {
            const bool touching = std::abs(start[i] - change.oldEnd) <= h;
            const bool isCarried = delta > 0 ? (touching || start[i] < change.newEnd - kNoMove) : touching;
            if (!isCarried) continue;
            const double shift = change.newEnd - start[i];
            auto carry = [&](std::size_t k) {
                if (isChanged[k]) return;
                const double target = start[k] + shift;
                if (moved[k] && movedStart[k] >= target - kNoMove) return;
                moved[k] = 1;
                movedStart[k] = target;
                queue.push_back({slot[k], end[k], end[k] + shift});
            };
            if (linkSlot[i] == kNone) {
                carry(i);
                continue;
            }
            const std::size_t g = linkSlot[i];
            for (std::size_t m = groupFrom[g]; m < groupFrom[g + 1]; ++m) carry(members[m]);
        }
    }

    std::vector<CarriedStart> out;
    for (std::size_t k = 0; k < n; ++k)
        if (moved[k]) out.push_back({ids[k], k, movedStart[k]});
    std::sort(out.begin(), out.end(), [](const CarriedStart& a, const CarriedStart& b) { return a.id < b.id; });
    return out;
}

}  // namespace

namespace edit_support {

std::vector<CarriedStart> carriedStarts(const Project& project, const std::map<Uuid, Clip>& by, bool* idsDistinct) {
    if (idsDistinct) *idsDistinct = false;
    const auto& list = project.clips.get();
    if (by.empty() || list.empty()) return {};
    if (auto distinct = carriedDistinct(project, by)) {
        if (idsDistinct) *idsDistinct = true;
        return std::move(*distinct);
    }
    const double h = touchingTolerance(project.fps);
    const auto locked = lockedTrackIds(project);

    // Where each id first occurs, and where repeated ids occur again.
    IdMap<std::size_t> first;
    first.reserve(list.size());
    IdMap<std::vector<std::size_t>> repeats;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!first.emplace(list[i].id, i).second) repeats[list[i].id].push_back(i);
    IdSet changed;
    for (const auto& [id, version] : by) changed.insert(id);

    struct EndChange {
        Uuid track;
        double oldEnd;
        double newEnd;
    };
    std::deque<EndChange> queue;
    for (const auto& [id, version] : by) {
        auto it = first.find(id);
        if (it == first.end()) continue;
        const Clip& c = list[it->second];
        queue.push_back({c.trackID, endOf(c), endOf(version)});
    }

    // Each track's clips by start (then list order), built when first asked.
    IdMap<std::vector<std::pair<double, std::size_t>>> byStart;
    auto trackOrder = [&](const Uuid& track) -> const std::vector<std::pair<double, std::size_t>>& {
        auto [it, made] = byStart.try_emplace(track);
        if (made) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].trackID == track) it->second.emplace_back(list[i].start, i);
            std::sort(it->second.begin(), it->second.end());
        }
        return it->second;
    };
    // linked() of one id: the id and every clip sharing a link with a clip
    // that has it, in id order as a set of ids would give them.
    IdMap<std::vector<std::size_t>> byLink;
    bool linkIndexBuilt = false;
    std::vector<Uuid> group;
    auto partnersOf = [&](const Uuid& id) -> const std::vector<Uuid>& {
        if (!linkIndexBuilt) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].linkID) byLink[*list[i].linkID].push_back(i);
            linkIndexBuilt = true;
        }
        group.assign(1, id);
        auto addLinksOf = [&](std::size_t i) {
            if (!list[i].linkID) return;
            for (std::size_t k : byLink[*list[i].linkID]) group.push_back(list[k].id);
        };
        if (auto f = first.find(id); f != first.end()) addLinksOf(f->second);
        if (auto r = repeats.find(id); r != repeats.end())
            for (std::size_t i : r->second) addLinksOf(i);
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        return group;
    };

    // The result so far: a new start per first position of an id.
    std::vector<double> movedStart(list.size(), 0);
    std::vector<char> moved(list.size(), 0);

    const std::size_t maxEndChanges = kEndChangesPerClip * list.size();
    std::vector<std::size_t> earliest;
    for (std::size_t handled = 0; !queue.empty() && handled < maxEndChanges; ++handled) {
        const EndChange change = queue.front();
        queue.pop_front();
        const double delta = change.newEnd - change.oldEnd;
        if (std::abs(delta) <= kNoMove || locked.contains(change.track)) continue;

        const auto& order = trackOrder(change.track);
        auto from = std::lower_bound(order.begin(), order.end(), change.oldEnd - h,
                                     [](const std::pair<double, std::size_t>& e, double t) { return e.first < t; });
        if (from == order.end()) continue;
        const double firstStart = from->first;
        earliest.clear();
        bool editedDirectly = false;
        for (auto it = from; it != order.end() && it->first <= firstStart + kNoMove; ++it) {
            if (changed.contains(list[it->second].id)) editedDirectly = true;
            earliest.push_back(it->second);
        }
        // The clip right after the edge is being edited itself.
        if (editedDirectly) continue;
        std::sort(earliest.begin(), earliest.end());

        for (std::size_t i : earliest) {
            const Clip& f = list[i];
            const bool touching = std::abs(f.start - change.oldEnd) <= h;
            const bool isCarried = delta > 0 ? (touching || f.start < change.newEnd - kNoMove) : touching;
            if (!isCarried) continue;
            const double shift = change.newEnd - f.start;
            for (const Uuid& id : partnersOf(f.id)) {
                if (changed.contains(id)) continue;
                auto at = first.find(id);
                if (at == first.end()) continue;
                const std::size_t k = at->second;
                const Clip& c = list[k];
                const double target = c.start + shift;
                if (moved[k] && movedStart[k] >= target - kNoMove) continue;
                moved[k] = 1;
                movedStart[k] = target;
                queue.push_back({c.trackID, endOf(c), endOf(c) + shift});
            }
        }
    }

    std::vector<CarriedStart> out;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (moved[k]) out.push_back({list[k].id, k, movedStart[k]});
    std::sort(out.begin(), out.end(), [](const CarriedStart& a, const CarriedStart& b) { return a.id < b.id; });
    return out;
}

}  // namespace edit_support

std::map<Uuid, Clip> Project::carried(const std::map<Uuid, Clip>& by) const {
    std::map<Uuid, Clip> result;
    for (const auto& m : edit_support::carriedStarts(*this, by)) {
        Clip c = clips[m.index];
        c.start = m.start;
        result.emplace_hint(result.end(), m.id, std::move(c));
    }
    return result;
}

}  // namespace qf
