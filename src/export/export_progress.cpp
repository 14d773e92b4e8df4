#include "export/export_progress.h"

#include <algorithm>
#include <cmath>

namespace qf {

void TimeLeftEstimate::start() {
    progressFrom_.reset();
    samples_.clear();
    from_.reset();
    finishAt_.reset();
    costsAwaited_ = false;
    share_ = nullptr;
    tail_ = 0;
}

void TimeLeftEstimate::expectCosts() { costsAwaited_ = true; }

void TimeLeftEstimate::setCosts(Share share) {
    costsAwaited_ = false;
    share_ = std::move(share);
    // A figure shown so far went by seconds of timeline: it starts afresh
    // from the costs, at the last progress.
    if (!from_ || samples_.empty()) return;
    finishAt_.reset();
    update(samples_.back().first, samples_.back().second);
}

void TimeLeftEstimate::setTail(double seconds) { tail_ = std::max(seconds, 0.0); }

double TimeLeftEstimate::work(double progress) const { return share_ ? share_(progress) : progress; }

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
        const bool late = now >= *progressFrom_ + kWarmUp + kLatestFirst;
        if (!late && (costsAwaited_ || !settled())) return;
        from_ = samples_.front();
    }
    // From here on only the last sample is needed, to tell news of the speed.
    while (samples_.size() > 1) samples_.pop_front();
    update(now, progress);
}

void TimeLeftEstimate::update(double now, double progress) {
    const auto [fromAt, fromProgress] = *from_;
    const double done = work(progress);
    const double speed = (done - work(fromProgress)) / (now - fromAt);
    if (!(speed > 0)) return;
    const double finish = now + (1 - done) / speed + tail_;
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
    const double early = (work(split.second) - work(fromProgress)) / first;
    const double late = (work(toProgress) - work(split.second)) / second;
    return late > 0 && std::abs(early - late) <= kSettled * late;
}

std::optional<double> TimeLeftEstimate::reading(double now) const {
    if (!finishAt_) return std::nullopt;
    return std::max(*finishAt_ - now, 0.0);
}

}  // namespace qf
