#include "export/export_progress.h"

#include <algorithm>
#include <cmath>

namespace qf {

void TimeLeftEstimate::start() {
    progressFrom_.reset();
    samples_.clear();
    from_.reset();
    finishAt_.reset();
}

void TimeLeftEstimate::sample(double now, double progress) {
    if (!(progress > 0)) return;
    if (!progressFrom_) progressFrom_ = now;
    if (now < *progressFrom_ + kWarmUp) return;
    if (!samples_.empty() && progress <= samples_.back().second) return;  // no news of the speed
    samples_.emplace_back(now, progress);
    if (!from_) {
        // The earliest sample inside the stretch (kept: the one just before it too).
        while (samples_.size() > 2 && samples_[1].first <= now - kSettling) samples_.pop_front();
        if (now - samples_.front().first < kFirstAfter) return;
        if (now < *progressFrom_ + kWarmUp + kLatestFirst && !settled()) return;
        from_ = samples_.front();
    }
    // From here on only the last sample is needed, to tell news of the speed.
    while (samples_.size() > 1) samples_.pop_front();
    const auto [fromAt, fromProgress] = *from_;
    const double speed = (progress - fromProgress) / (now - fromAt);
    if (!(speed > 0)) return;
    const double finish = now + (1 - progress) / speed;
    finishAt_ = finishAt_ ? *finishAt_ + kFollow * (finish - *finishAt_) : finish;
}

// Whether the speed over the first half of the stretch measured is within
// kSettled of the speed over its second half.
bool TimeLeftEstimate::settled() const {
    const auto [fromAt, fromProgress] = samples_.front();
    const auto [toAt, toProgress] = samples_.back();
    const double middle = (fromAt + toAt) / 2;
    // The last sample at or before the middle splits the stretch.
    auto split = samples_.front();
    for (const auto& s : samples_)
        if (s.first <= middle) split = s;
    const double first = split.first - fromAt, second = toAt - split.first;
    if (first < (toAt - fromAt) / 4 || second < (toAt - fromAt) / 4) return false;
    const double early = (split.second - fromProgress) / first;
    const double late = (toProgress - split.second) / second;
    return late > 0 && std::abs(early - late) <= kSettled * late;
}

std::optional<double> TimeLeftEstimate::reading(double now) const {
    if (!finishAt_) return std::nullopt;
    return std::max(*finishAt_ - now, 0.0);
}

}  // namespace qf
