// The edit rules as they read before the one-pass versions, kept as written
// then: the reference the rewritten rules must match clip for clip.

#include "edit_oracle.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "model/edit_constants.h"
#include "model/edit_support.h"

namespace qf::oracle {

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
        std::sort(moving.begin(), moving.end(), [](const PullTrial::Moving& a, const PullTrial::Moving& b) {
            if (a.start != b.start) return a.start < b.start;
            return a.order < b.order;
        });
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

}  // namespace

// ---- removing clips --------------------------------------------------------------

void Rules::remove(const std::set<Uuid>& ids, bool ripple) {
    if (ids.empty()) return;
    struct Removed {
        Uuid track;
        double start;
        double duration;
        double end;
    };
    std::vector<Removed> removed;
    for (const Clip& c : clips)
        if (ids.contains(c.id)) removed.push_back({c.trackID, c.start, c.duration, endOf(c)});
    if (removed.empty()) return;
    // Latest first, so each hole closes behind the ones already closed.
    std::stable_sort(removed.begin(), removed.end(), [](const Removed& a, const Removed& b) { return a.start > b.start; });

    clips.eraseIf([&](const Clip& c) { return ids.contains(c.id); });
    if (!ripple) return;
    const auto& list = clips;

    // Each hole is closed in turn on the track's starts, held side by side so
    // the passes over a long track stay in cache; the clips that moved are
    // written once at the end.
    struct TrackStarts {
        std::vector<std::size_t> index;
        std::vector<double> start;
    };
    edit_support::IdMap<TrackStarts> onTrack;
    for (const Removed& r : removed) onTrack.try_emplace(r.track);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto it = onTrack.find(list[i].trackID);
        if (it == onTrack.end()) continue;
        it->second.index.push_back(i);
        it->second.start.push_back(list[i].start);
    }
    for (const Removed& r : removed) {
        auto& starts = onTrack[r.track].start;
        const double edge = r.end - kOverlapTolerance;
        for (double& s : starts)
            if (s >= edge) s = std::max(s - r.duration, 0.0);
    }
    for (const auto& [track, t] : onTrack)
        for (std::size_t k = 0; k < t.index.size(); ++k)
            if (!(t.start[k] == list[t.index[k]].start)) clips.at(t.index[k]).start = t.start[k];
}

void Rules::rippleRemove(double from, double to, const std::set<Uuid>& tracks) {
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
    const auto& list = clips;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!onCut(list[i]) || !(list[i].start >= to - h)) continue;
        Clip& c = clips.at(i);
        c.start = std::max(c.start - (to - from), 0.0);
    }
}

// ---- pulling left and closing gaps -------------------------------------------------

double Rules::pullLeft(const Uuid& on, double from, double by) {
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

void Rules::closeAllGaps(const Uuid& on) {
    // On a locked track the first pull moves nothing, which ends the run.
    if (!edit_support::trackExists(*this, on) || isLocked(on)) return;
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

// ---- testing proposals -----------------------------------------------------------

// ---- sticky ripple -----------------------------------------------------------------

std::vector<edit_support::CarriedStart> carriedStarts(const Project& project, const std::map<Uuid, Clip>& by) {
    const auto& list = project.clips.get();
    if (by.empty() || list.empty()) return {};
    const double h = touchingTolerance(project.fps);
    const auto locked = edit_support::lockedTrackIds(project);

    // Where each id first occurs, and where repeated ids occur again.
    edit_support::IdMap<std::size_t> first;
    first.reserve(list.size());
    edit_support::IdMap<std::vector<std::size_t>> repeats;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!first.emplace(list[i].id, i).second) repeats[list[i].id].push_back(i);
    edit_support::IdSet changed;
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
    edit_support::IdMap<std::vector<std::pair<double, std::size_t>>> byStart;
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
    edit_support::IdMap<std::vector<std::size_t>> byLink;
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

    std::vector<edit_support::CarriedStart> out;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (moved[k]) out.push_back({list[k].id, k, movedStart[k]});
    std::sort(out.begin(), out.end(), [](const edit_support::CarriedStart& a, const edit_support::CarriedStart& b) { return a.id < b.id; });
    return out;
}


std::map<Uuid, Clip> Rules::carried(const std::map<Uuid, Clip>& by) const {
    std::map<Uuid, Clip> result;
    for (const auto& m : carriedStarts(*this, by)) {
        Clip c = clips[m.index];
        c.start = m.start;
        result.emplace_hint(result.end(), m.id, std::move(c));
    }
    return result;
}


// ---- split ----

std::set<Uuid> Rules::split(const std::set<Uuid>& ids, double at) {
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

// ---- the overwrite rule ----

void Rules::resolveOverlaps(const std::set<Uuid>& keeping) {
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

    // Only the clips on a kept clip's track can be touched by it.
    edit_support::IdMap<std::vector<std::size_t>> onTrack;
    for (const Clip& k : kept) onTrack.try_emplace(k.trackID);
    for (std::size_t i = 0; i < original; ++i) {
        auto it = onTrack.find(clips[i].trackID);
        if (it != onTrack.end()) it->second.push_back(i);
    }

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
        auto& nodes = onTrack[k.trackID];
        const std::size_t count = nodes.size();
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = nodes[n];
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
                nodes.push_back(r);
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

// ---- retiming ----

namespace retime_detail {

constexpr double kSlowest = 0.05;
constexpr double kFastest = 100;
// Ease regions no wider than this (as a fraction of the source span) are no
// ramp at all.
constexpr double kNarrowestEase = 0.001;

double clampSpeed(double v) {
    if (v <= kSlowest) v = kSlowest;
    if (v > kFastest) v = kFastest;
    return v;
}

// A retimed length in whole frames, never shorter than one frame.
double wholeFrames(double seconds, double fps) {
    const double frame = oneFrame(fps);
    const double rounded = roundToFrame(seconds, fps);
    return rounded > frame ? rounded : frame;
}

// What one pass without sticky edges does, kept apart from the project so the
// sticky variant can use it without copying every clip.
struct PassResult {
    std::vector<std::pair<std::size_t, Clip>> versions;  // list index → new version, clips in ids
    std::vector<std::pair<std::size_t, double>> starts;  // list index → new start, other clips pushed
};

PassResult retimePass(const Project& project, const std::set<Uuid>& ids, const std::function<void(Clip&)>& change) {
    PassResult out;
    const auto& list = project.clips.get();
    edit_support::IdMap<std::vector<std::size_t>> byTrack;
    for (const Track& t : project.videoTracks) byTrack.try_emplace(t.id);
    for (const Track& t : project.audioTracks) byTrack.try_emplace(t.id);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto it = byTrack.find(list[i].trackID);
        if (it != byTrack.end()) it->second.push_back(i);
    }
    edit_support::IdMap<const MediaAsset*> assets;
    for (const MediaAsset& a : project.assets) assets.try_emplace(a.id, &a);
    auto mediaLength = [&](const std::optional<Uuid>& id) -> std::optional<double> {
        if (!id) return std::nullopt;
        auto it = assets.find(*id);
        if (it == assets.end()) return std::nullopt;
        return it->second->duration;
    };
    const double fps = project.fps;

    auto handle = [&](const Track& track) {
        auto it = byTrack.find(track.id);
        if (it == byTrack.end()) return;
        std::vector<std::size_t> order = std::move(it->second);
        byTrack.erase(it);  // a repeated track id is handled once
        const bool anyRetimable = std::any_of(order.begin(), order.end(), [&](std::size_t i) {
            return ids.contains(list[i].id) && list[i].playsSource();
        });
        if (!anyRetimable) return;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return list[a].start < list[b].start; });

        double shift = 0;
        double previousEnd = 0;
        for (std::size_t i : order) {
            const Clip& c = list[i];
            if (!ids.contains(c.id)) {
                double start = c.start;
                if (start <= previousEnd) start = previousEnd;
                previousEnd = start + c.duration;
                if (start != c.start) out.starts.emplace_back(i, start);
                continue;
            }
            Clip v = c;
            if (v.playsSource()) {
                const double oldLength = v.duration;
                const double sourceFrom = v.sourceStart;
                const double sourceTo = v.sourceStart + v.sourceLength();
                change(v);
                double length = wholeFrames(v.timelineSpan(sourceFrom, sourceTo), fps);
                // A constant speed must not run past the media; a ramp keeps the
                // length its integral gives.
                if (!v.isRamped()) {
                    if (auto media = mediaLength(v.assetID); media && *media + kOverlapTolerance < v.sourceStart + length * v.speed)
                        length = wholeFrames((*media - v.sourceStart) / v.speed, fps);
                }
                v.duration = length;
                edit_support::fitFades(v);
                v.start += shift;
                shift += length - oldLength;
            } else {
                v.start += shift;
            }
            if (v.start <= previousEnd) v.start = previousEnd;
            previousEnd = v.start + v.duration;
            out.versions.emplace_back(i, std::move(v));
        }
    };
    for (const Track& t : project.videoTracks) handle(t);
    for (const Track& t : project.audioTracks) handle(t);
    return out;
}

}  // namespace retime_detail

using namespace retime_detail;

void Rules::retime(const std::set<Uuid>& ids, bool sticky, const std::function<void(Clip&)>& change) {
    if (ids.empty()) return;
    PassResult pass = retimePass(*this, ids, change);

    if (!sticky) {
        // A selected clip the pass left as it was (a still before any change,
        // a speed it already had) stays shared with the undo history.
        for (auto& [i, v] : pass.versions)
            if (!(clips[i] == v)) clips.at(i) = std::move(v);
        for (const auto& [i, start] : pass.starts) clips.at(i).start = start;
        return;
    }

    // Sticky edges: the clips in ids take their places from the pass; every
    // other clip moves only as sticky ripple carries it.
    std::unordered_map<std::size_t, const Clip*> versionAt;
    for (const auto& [i, v] : pass.versions) versionAt.emplace(i, &v);
    std::map<Uuid, Clip> changed;
    const auto& list = clips.get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!ids.contains(list[i].id) || changed.contains(list[i].id)) continue;
        auto v = versionAt.find(i);
        changed.emplace(list[i].id, v != versionAt.end() ? *v->second : list[i]);
    }
    if (changed.empty()) return;
    const auto moved = carriedStarts(*this, changed);
    edit_support::IdMap<const Clip*> changedVersion;
    for (const auto& [id, v] : changed) changedVersion.emplace(id, &v);
    edit_support::IdMap<const edit_support::CarriedStart*> movedVersion;
    for (const auto& m : moved) movedVersion.emplace(m.id, &m);

    // Every entry with an id takes that id's version, a repeated id too.
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Uuid id = clips[i].id;
        if (auto c = changedVersion.find(id); c != changedVersion.end()) {
            if (!(clips[i] == *c->second)) clips.at(i) = *c->second;
        } else if (auto m = movedVersion.find(id); m != movedVersion.end()) {
            const auto& [movedId, first, start] = *m->second;
            if (first != i) clips.at(i) = clips[first];
            clips.at(i).start = start;
        }
    }
}

void Rules::setSpeed(const std::set<Uuid>& ids, double speed, bool sticky) {
    const double clamped = clampSpeed(speed);
    retime(ids, sticky, [clamped](Clip& c) { c.speed = clamped; });
}

void Rules::setRamp(const std::set<Uuid>& ids, double speed, const std::array<double, 4>& points, double start,
                      double end, bool sticky) {
    const double mid = clampSpeed(speed);
    const double startSpeed = clampSpeed(start);
    const double endSpeed = clampSpeed(end);
    retime(ids, sticky, [=](Clip& c) {
        // The ramp lies on the source span the clip covers now, which the
        // retime pass keeps.
        const double s0 = c.sourceStart;
        const double length = c.sourceLength();
        c.speed = mid;
        const double inWidth = points[1] - points[0];
        const double outWidth = points[3] - points[2];
        if (!(std::max(inWidth, outWidth) > kNarrowestEase && (s0 + length) - s0 > 0)) {
            c.ramp.reset();
            return;
        }
        auto unit = [](double p) { return p < 0 ? 0.0 : (p > 1 ? 1.0 : p); };
        SpeedRamp ramp;
        if (inWidth > kNarrowestEase) {
            ramp.inFrom = s0 + unit(points[0]) * length;
            ramp.inTo = s0 + unit(points[1]) * length;
            ramp.startSpeed = startSpeed;
        } else {
            ramp.inFrom = s0;
            ramp.inTo = s0;
            ramp.startSpeed = mid;
        }
        if (outWidth > kNarrowestEase) {
            ramp.outFrom = std::max(ramp.inTo, s0 + unit(points[2]) * length);
            ramp.outTo = std::max(ramp.inTo, s0 + unit(points[3]) * length);
            ramp.endSpeed = endSpeed;
        } else {
            ramp.outFrom = s0 + length;
            ramp.outTo = s0 + length;
            ramp.endSpeed = mid;
        }
        c.ramp = ramp;
    });
}

}  // namespace qf::oracle
