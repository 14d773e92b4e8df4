#include "export/export_progress.h"

#include <algorithm>

namespace qf {

void TimeLeftEstimate::start(double now) {
    startedAt_ = now;
    samples_.clear();
    finishAt_.reset();
}

void TimeLeftEstimate::sample(double now, double progress) {
    if (now < startedAt_ + kWarmUp) return;
    if (!samples_.empty() && progress <= samples_.back().second) return;  // no news of the speed
    samples_.emplace_back(now, progress);
    const auto [firstAt, firstProgress] = samples_.front();
    if (now - firstAt < kFirstAfter) return;
    // The earliest sample inside the window (kept: the one just before it too).
    while (samples_.size() > 2 && samples_[1].first <= now - kWindow) samples_.pop_front();
    const auto [fromAt, fromProgress] = samples_.front();
    const double speed = (progress - fromProgress) / (now - fromAt);
    if (!(speed > 0)) return;
    const double finish = now + (1 - progress) / speed;
    finishAt_ = finishAt_ ? *finishAt_ + kFollow * (finish - *finishAt_) : finish;
}

std::optional<double> TimeLeftEstimate::reading(double now) const {
    if (!finishAt_) return std::nullopt;
    return std::max(*finishAt_ - now, 0.0);
}

}  // namespace qf
