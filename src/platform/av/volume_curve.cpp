#include "platform/av/volume_curve.h"

#include <algorithm>
#include <numeric>

namespace qf::av {

VolumeCurve::VolumeCurve(const AudioMixInputParameters& params) {
    const auto& ramps = params.ramps;
    for (const VolumeRamp& r : ramps)
        if (r.timeRange.end() > r.timeRange.start) spans_.push_back(r);
    std::sort(spans_.begin(), spans_.end(),
              [](const VolumeRamp& a, const VolumeRamp& b) { return a.timeRange.start < b.timeRange.start; });
    for (std::size_t k = 1; k < spans_.size(); ++k) {
        if (spans_[k].timeRange.start < spans_[k - 1].timeRange.end()) {
            // Which of two overlapping ramps wins depends on the order they
            // were set in: keep to the scan.
            overlapping_ = &params;
            spans_.clear();
            return;
        }
    }
    // Past every span, the latest end before a time sets the volume; of
    // ramps ending together, the one set first.
    std::vector<std::size_t> order(ramps.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ramps[a].timeRange.end() < ramps[b].timeRange.end();
    });
    for (std::size_t i : order) {
        const auto end = static_cast<double>(ramps[i].timeRange.end());
        if (ends_.empty() || ends_.back().end != end) ends_.push_back({end, ramps[i].endVolume});
    }
}

float VolumeCurve::at(double seconds) const {
    if (overlapping_) return overlapping_->volume(seconds);
    const double t = seconds * static_cast<double>(kTimescale);
    // The last span starting at or before t, if t lies inside it.
    auto s = std::upper_bound(spans_.begin(), spans_.end(), t, [](double x, const VolumeRamp& r) {
        return x < static_cast<double>(r.timeRange.start);
    });
    if (s != spans_.begin()) {
        const VolumeRamp& r = *std::prev(s);
        const auto start = static_cast<double>(r.timeRange.start);
        const auto end = static_cast<double>(r.timeRange.end());
        if (t >= start && t < end) {
            const double k = (t - start) / (end - start);
            return static_cast<float>(r.startVolume + (r.endVolume - r.startVolume) * k);
        }
    }
    auto e = std::upper_bound(ends_.begin(), ends_.end(), t, [](double x, const End& v) { return x < v.end; });
    // An end at -1 or before never counts, as in the scan.
    if (e == ends_.begin() || !(std::prev(e)->end > -1)) return 1;
    return std::prev(e)->volume;
}

}  // namespace qf::av
