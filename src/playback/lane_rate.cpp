/*
 * Sums clip seconds per sample rate in a small list and picks the largest sum, without changing
 * the project or the media.
 */
#include "playback/lane_rate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "media/media_store.h"
#include "model/project.h"

namespace qf {

double laneRate(const Project& project, const MediaReads& media, const Uuid& trackID) {
    constexpr double kDefault = 48000, kLowest = 8000, kHighest = 192000;
    std::vector<std::pair<double, double>> sums;  // rate, seconds; in the order met
    for (const Clip& clip : project.clips.get()) {
        if (clip.kind != ClipKind::audio || clip.trackID != trackID || !clip.assetID) continue;
        const auto runtime = media.runtimes().find(*clip.assetID);
        // A rate that is not a number fails this test too, so it never becomes a key in the sums.
        if (runtime == media.runtimes().end() || !(runtime->second.audioRate > 0)) continue;
        const double rate = runtime->second.audioRate;
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == rate; });
        if (it == sums.end()) {
            sums.emplace_back(rate, clip.duration);
        } else {
            it->second += clip.duration;
        }
    }
    const std::pair<double, double>* best = nullptr;
    // The strict comparison keeps the earlier entry: 44100 met first with 10 s stays ahead of
    // 48000 with 10 s.
    for (const auto& s : sums)
        if (!best || s.second > best->second) best = &s;
    if (!best || best->first < kLowest || best->first > kHighest) return kDefault;
    return best->first;
}

}  // namespace qf
