#include "ui/timeline/clip_time_index.h"

#include <algorithm>
#include <cmath>

#include "model/clip_read_ahead.h"
#include "model/edit_constants.h"

namespace qf::timeline {

ClipTimeIndex::ClipTimeIndex(const Project& project) : project_(project) {
    const auto& clips = project_.clips;
    const std::size_t n = clips.size();
    // One visit to each clip, which on a long cut is a miss in the cache:
    // what the lanes sort on is copied out side by side.
    struct Entry {
        double start;
        double end;
        std::size_t index;
    };
    std::vector<std::vector<Entry>> entries;
    nextLinked_.assign(n, kNone);
    std::size_t lastLane = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kClipReadAhead < n) readAhead(clips[i + kClipReadAhead]);
        const Clip& c = clips[i];
        // A cut has a handful of tracks and runs of clips on one: a look at
        // the last lane, then a short scan, beats hashing every clip's track.
        if (lastLane >= lanes_.size() || lanes_[lastLane].track != c.trackID) {
            lastLane = 0;
            while (lastLane < lanes_.size() && lanes_[lastLane].track != c.trackID) ++lastLane;
            if (lastLane == lanes_.size()) {
                lanes_.push_back(Lane{c.trackID, {}, {}, {}});
                entries.emplace_back();
            }
        }
        entries[lastLane].push_back({c.start, c.end(), i});
        if (c.transitionIn) {
            anyTransition_ = true;
            longestTransition_ = std::max(longestTransition_, c.transitionIn->duration);
        }
        if (c.linkID) {
            auto [chain, made] = links_.try_emplace(*c.linkID, LinkChain{i, i});
            if (!made) {
                nextLinked_[chain->second.last] = i;
                chain->second.last = i;
            }
        }
    }
    for (std::size_t l = 0; l < lanes_.size(); ++l) {
        std::vector<Entry>& list = entries[l];
        // Entries are in list order, so a stable sort by start keeps list
        // order among equal starts; a track laid out in order needs none.
        const auto byStart = [](const Entry& a, const Entry& b) { return a.start < b.start; };
        if (!std::is_sorted(list.begin(), list.end(), byStart)) std::stable_sort(list.begin(), list.end(), byStart);
        Lane& lane = lanes_[l];
        lane.byStart.reserve(list.size());
        lane.starts.reserve(list.size());
        lane.latestEnd.reserve(list.size());
        for (const Entry& e : list) {
            lane.byStart.push_back(e.index);
            lane.starts.push_back(e.start);
            lane.latestEnd.push_back(lane.latestEnd.empty() ? e.end : std::max(lane.latestEnd.back(), e.end));
        }
    }
}

bool ClipTimeIndex::isFor(const Project& project) const {
    return project.clips.sharesStorageWith(project_.clips) && project.fps == project_.fps;
}

template <class Visit>
void ClipTimeIndex::eachWithin(const Lane& lane, double from, double to, const Visit& visit) {
    // Clips starting before `to`, from the last back while one before could
    // still reach past `from`.
    const auto upTo = std::upper_bound(lane.starts.begin(), lane.starts.end(), to) - lane.starts.begin();
    for (auto k = upTo; k-- > 0;) {
        const auto at = static_cast<std::size_t>(k);
        if (lane.latestEnd[at] < from) break;
        visit(at);
    }
}

std::vector<std::size_t> ClipTimeIndex::within(double from, double to) const {
    std::vector<std::size_t> out;
    for (const Lane& lane : lanes_)
        eachWithin(lane, from, to, [&](std::size_t at) {
            if (project_.clips[lane.byStart[at]].end() >= from) out.push_back(lane.byStart[at]);
        });
    std::sort(out.begin(), out.end());
    return out;
}

const ClipTimeIndex::Lane* ClipTimeIndex::laneOf(const Uuid& track) const {
    for (const Lane& lane : lanes_)
        if (lane.track == track) return &lane;
    return nullptr;
}

template <class Pick>
const Clip* ClipTimeIndex::firstLinked(const std::optional<Uuid>& link, const Pick& pick) const {
    if (!link) return nullptr;
    const auto it = links_.find(*link);
    if (it == links_.end()) return nullptr;
    for (std::size_t i = it->second.first; i != kNone; i = nextLinked_[i])
        if (pick(project_.clips[i])) return &project_.clips[i];
    return nullptr;
}

const Clip* ClipTimeIndex::lastPictureLinkedTo(const Uuid& link) const {
    const Clip* last = nullptr;
    firstLinked(link, [&last](const Clip& c) {
        if (c.kind == ClipKind::video) last = &c;
        return false;
    });
    return last;
}

const Clip* ClipTimeIndex::pictureLinkedTo(const Clip& sound) const {
    return firstLinked(sound.linkID, [](const Clip& c) { return c.kind == ClipKind::video; });
}

const Clip* ClipTimeIndex::soundLinkedTo(const Clip& picture, const Uuid& onTrack) const {
    return firstLinked(picture.linkID,
                       [&onTrack](const Clip& c) { return c.kind == ClipKind::audio && c.trackID == onTrack; });
}

const Clip* ClipTimeIndex::touchingPicture(const Clip& v, bool before) const {
    const Lane* lane = laneOf(v.trackID);
    if (!lane) return nullptr;
    const double half = touchingTolerance(project_.fps);
    const double target = before ? v.start : v.end();
    // A little wider than the tolerance, so rounding in the subtraction the
    // test below makes cannot leave a candidate out: a neighbour before ends
    // near the target (and so starts before it), one after starts near it.
    const double reach = half * (1 + 1e-9) + 1e-12 * (1 + std::abs(target));
    const Clip* best = nullptr;
    std::size_t bestIndex = 0;
    auto consider = [&](std::size_t index) {
        const Clip& c = project_.clips[index];
        if (c.id == v.id || c.kind == ClipKind::audio) return;
        const double gap = before ? c.end() - v.start : c.start - v.end();
        if (!(std::abs(gap) <= half)) return;
        if (!best || index < bestIndex) {
            best = &c;
            bestIndex = index;
        }
    };
    if (before) {
        eachWithin(*lane, target - reach, target + reach, [&](std::size_t at) { consider(lane->byStart[at]); });
    } else {
        auto k = std::lower_bound(lane->starts.begin(), lane->starts.end(), target - reach) - lane->starts.begin();
        for (auto at = static_cast<std::size_t>(k); at < lane->starts.size() && lane->starts[at] <= target + reach; ++at)
            consider(lane->byStart[at]);
    }
    return best;
}

}  // namespace qf::timeline
