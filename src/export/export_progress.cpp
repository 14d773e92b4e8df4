#include "export/export_progress.h"

#include <algorithm>
#include <cmath>

namespace qf {

void TimeLeftEstimate::start() {
    progressFrom_.reset();
    samples_.clear();
    from_.reset();
    totals_ = steps_ = Fit{};
    reached_ = Reached{};
    refresh_ = false;
    finishAt_.reset();
    costsAwaited_ = false;
    costsCame_.reset();
    latest_.reset();
    share_ = nullptr;
    tail_ = 0;
}

void TimeLeftEstimate::expectCosts() { costsAwaited_ = true; }

void TimeLeftEstimate::setCosts(Share share) {
    costsAwaited_ = false;
    share_ = std::move(share);
    // The measure ran beside the export and took its share of the machine:
    // the speed before now says little of the speed without it. Before a
    // first figure, the stretch it is read from starts at the next progress.
    if (!from_) {
        samples_.clear();
        if (share_) costsCame_ = latest_;
        return;
    }
    // A figure shown so far went by seconds of timeline: the speed is
    // measured afresh from the last progress on, the costs counted, and the
    // figure counts down until that stretch is long enough to replace it.
    if (samples_.empty()) return;
    from_ = samples_.back();
    totals_ = steps_ = Fit{};
    reached_ = Reached{};
    refresh_ = true;
}

void TimeLeftEstimate::setTail(double seconds) { tail_ = std::max(seconds, 0.0); }

double TimeLeftEstimate::work(double progress) const {
    return share_ ? (progress + share_(progress)) / 2 : progress;
}

void TimeLeftEstimate::sample(double now, double progress) {
    latest_ = now;
    if (!(progress > 0)) return;
    if (!progressFrom_) progressFrom_ = now;
    if (now < *progressFrom_ + kWarmUp) return;
    if (!samples_.empty() && progress <= samples_.back().second) return;  // no news of the speed
    samples_.emplace_back(now, progress);
    if (!from_) {
        // The earliest sample inside the stretch (kept: the one just before it too).
        while (samples_.size() > 2 && samples_[1].first <= now - kSettling) samples_.pop_front();
        if (now - samples_.front().first < kFirstAfter) return;
        const double waited = now - (*progressFrom_ + kWarmUp);
        if (costsAwaited_ && waited < kLatestWithoutCosts) return;
        // After the costs came, the speed settles again (the measure beside
        // the export is over, its buffers fill up again) before it is read.
        const bool late = waited >= kLatestFirst && (!costsCame_ || now - *costsCame_ >= kLatestAfterCosts);
        if (!late && !settled()) return;
        from_ = samples_.front();
        for (const auto& [at, p] : samples_) add(at, p);
    } else {
        add(now, progress);
    }
    // From here on only the last sample is needed, to tell news of the speed.
    while (samples_.size() > 1) samples_.pop_front();
    // A stretch started afresh replaces the figure once it is long enough.
    if (refresh_) {
        if (now - from_->first < kFirstAfter) return;
        refresh_ = false;
        finishAt_.reset();
    }
    update(now, progress);
}

void TimeLeftEstimate::add(double now, double progress) {
    const auto [fromAt, fromProgress] = *from_;
    const double x = progress - fromProgress, t = now - fromAt;
    const double y = share_ ? share_(progress) - share_(fromProgress) : x;
    totals_.add(x, y, t);
    steps_.add(x - reached_.x, y - reached_.y, t - reached_.t);
    reached_ = {x, y, t};
}

void TimeLeftEstimate::update(double now, double progress) {
    std::optional<double> left = fittedLeft(progress);
    if (!left) {
        const auto [fromAt, fromProgress] = *from_;
        const double done = work(progress);
        double speed = (done - work(fromProgress)) / (now - fromAt);
        if (!(speed > 0)) return;
        // Read beside the measure, still running: the export goes faster once it is over.
        if (costsAwaited_) speed *= kBesideTheMeasure;
        left = (1 - done) / speed;
    }
    const double finish = now + *left + tail_;
    finishAt_ = finishAt_ ? *finishAt_ + kFollow * (finish - *finishAt_) : finish;
}

// The seconds taken since the speed settled, fitted by least squares as a
// times the share of the timeline written plus b times the share of the
// cost written (the sums are kept as the readings come). Over its first
// kStepsAfter seconds, each reading is counted from where it settled: one
// or two stretches, whose steps alone the two rates cannot be read from
// yet. After that, each step from one reading to the next is counted by
// itself. Running totals give the latest readings all the weight and carry
// every early stretch into them: where a stretch went quicker or slower
// than its cost says, the fit bends the rate per second of timeline to
// follow it, and an export whose last shots cost the most then reads low
// all through its second half, even with each stretch's cost known exactly
// (a tenth low, over the recorded exports of an edit whose last shot costs
// the most; fitted step by step, within a fiftieth).
// Where the stretches written all cost alike the two are one line and a is
// drawn towards b (the half and half of work()) by a small weight; a rate
// that comes out below nought is left out and the other fitted alone.
std::optional<double> TimeLeftEstimate::fittedLeft(double progress) const {
    const Fit& fit = reached_.t < kStepsAfter ? totals_ : steps_;
    if (!share_ || fit.count < 2) return std::nullopt;
    const auto& [count, xx, yy, xy, xt, yt] = fit;
    const double pull = kTowardsEven * (xx + yy);
    const double a11 = xx + pull, a12 = xy - pull, a22 = yy + pull;
    const double determinant = a11 * a22 - a12 * a12;
    if (!(determinant > 0)) return std::nullopt;
    double a = (xt * a22 - a12 * yt) / determinant, b = (a11 * yt - a12 * xt) / determinant;
    if (a < 0) a = 0, b = yy > 0 ? yt / yy : 0;
    if (b < 0) b = 0, a = xx > 0 ? xt / xx : 0;
    if (!(a + b > 0)) return std::nullopt;
    return a * (1 - progress) + b * (1 - share_(progress));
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
