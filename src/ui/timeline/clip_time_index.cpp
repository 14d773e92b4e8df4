#include "ui/timeline/clip_time_index.h"

#include <algorithm>

namespace qf::timeline {

ClipTimeIndex::ClipTimeIndex(const Project& project) : project_(project) {
    const auto& clips = project_.clips;
    std::unordered_map<Uuid, std::size_t> laneOf;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        auto [lane, made] = laneOf.try_emplace(c.trackID, lanes_.size());
        if (made) lanes_.emplace_back();
        lanes_[lane->second].byStart.push_back(i);
        if (c.transitionIn) {
            anyTransition_ = true;
            longestTransition_ = std::max(longestTransition_, c.transitionIn->duration);
        }
        if (c.kind == ClipKind::video && c.linkID) lastPicture_[*c.linkID] = i;
    }
    for (Lane& lane : lanes_) {
        std::stable_sort(lane.byStart.begin(), lane.byStart.end(),
                         [&clips](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
        lane.starts.reserve(lane.byStart.size());
        lane.latestEnd.reserve(lane.byStart.size());
        for (std::size_t i : lane.byStart) {
            lane.starts.push_back(clips[i].start);
            const double end = clips[i].end();
            lane.latestEnd.push_back(lane.latestEnd.empty() ? end : std::max(lane.latestEnd.back(), end));
        }
    }
    crossfades_ = std::make_shared<const CrossfadeIndex>(project_);
}

bool ClipTimeIndex::isFor(const Project& project) const {
    return project.clips.sharesStorageWith(project_.clips) && project.fps == project_.fps;
}

std::vector<std::size_t> ClipTimeIndex::within(double from, double to) const {
    std::vector<std::size_t> out;
    for (const Lane& lane : lanes_) {
        // Clips starting before `to`, from the last back while one before
        // could still reach past `from`.
        const auto upTo = std::upper_bound(lane.starts.begin(), lane.starts.end(), to) - lane.starts.begin();
        for (auto k = upTo; k-- > 0;) {
            const auto at = static_cast<std::size_t>(k);
            if (lane.latestEnd[at] < from) break;
            if (project_.clips[lane.byStart[at]].end() >= from) out.push_back(lane.byStart[at]);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

const Clip* ClipTimeIndex::previousTouching(const Clip& clip) const { return crossfades_->touchingPicture(clip, true); }

const Clip* ClipTimeIndex::lastPictureLinkedTo(const Uuid& link) const {
    auto it = lastPicture_.find(link);
    return it == lastPicture_.end() ? nullptr : &project_.clips[it->second];
}

AudioCrossfade ClipTimeIndex::crossfade(const Clip& sound) const {
    return crossfades_->of(sound);
}

}  // namespace qf::timeline
