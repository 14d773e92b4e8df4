#include "export/export_progress.h"

#include <algorithm>
#include <cmath>

namespace qf {

void TimeLeftEstimate::start() {
    progressFrom_.reset();
    processor_.reset();
    afterWarmUp_.reset();
    samples_.clear();
    recent_.clear();
    first_.reset();
    processors_ = 0;
    alone_.reset();
    from_.reset();
    totals_ = steps_ = Fit{};
    reached_ = Reached{};
    refresh_ = false;
    finishAt_.reset();
    workLeft_.reset();
    costsAwaited_ = false;
    costsCame_.reset();
    latest_.reset();
    share_ = nullptr;
    costSeconds_.reset();
    perCost_ = kProcessorPerCost;
    renderedDone_ = kRenderedDone;
    shots_.clear();
    ahead_ = 0;
    shotWorth_ = 0;
    shot_.reset();
    tail_ = 0;
}

void TimeLeftEstimate::expectCosts() { costsAwaited_ = true; }

double TimeLeftEstimate::processorPerCost(av::VideoEncoding::Codec codec) {
    return codec == av::VideoEncoding::Codec::proRes ? kProcessorPerCostIntra : kProcessorPerCost;
}

double TimeLeftEstimate::renderedDone(av::VideoEncoding::Codec codec) {
    return codec == av::VideoEncoding::Codec::proRes ? kRenderedDoneIntra : kRenderedDone;
}

void TimeLeftEstimate::setCodec(av::VideoEncoding::Codec codec) {
    perCost_ = processorPerCost(codec);
    renderedDone_ = renderedDone(codec);
}

void TimeLeftEstimate::setProcessors(int processors) { processors_ = std::max(processors, 0); }

void TimeLeftEstimate::setCosts(Share share, std::optional<double> processorSeconds, double measuring) {
    costsAwaited_ = false;
    share_ = std::move(share);
    costSeconds_ = share_ && processorSeconds && *processorSeconds > 0 ? processorSeconds : std::nullopt;
    // What the export got beside the measure, where other work held part of
    // the machine and the measure's share came out of it.
    alone_.reset();
    if (share_ && processor_ && *processor_ && processors_ > 0 && measuring > 0 && first_ && !recent_.empty()) {
        const double elapsed = recent_.back().at - first_->at, spent = recent_.back().effort - first_->effort;
        if (elapsed > 0 && spent > measuring && spent < kOwnMachine * processors_ * elapsed)
            alone_ = (spent - measuring) / elapsed;
    }
    // The measure's own processor time is the process's too: the share the
    // export gets is read from here on.
    while (recent_.size() > 1) recent_.pop_front();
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

void TimeLeftEstimate::setShots(std::vector<double> edges, double duration) {
    shots_.clear();
    shot_.reset();
    if (!(duration > 0)) return;
    shots_.push_back(0);
    std::sort(edges.begin(), edges.end());
    for (double e : edges) {
        const double at = e / duration;
        if (at > shots_.back() && at < 1) shots_.push_back(at);
    }
    shots_.push_back(1);
    ahead_ = kAhead / duration;
    shotWorth_ = kShotWorth / duration;
}

std::optional<std::size_t> TimeLeftEstimate::shotAt(double progress) const {
    const auto above = std::upper_bound(shots_.begin(), shots_.end(), progress);
    if (above == shots_.begin() || above == shots_.end()) return std::nullopt;
    return static_cast<std::size_t>(above - shots_.begin()) - 1;
}

double TimeLeftEstimate::shotRate(const Sample& s, std::size_t index, double perCost) {
    if (!shot_ || shot_->index != index) {
        // Read from kAhead into the shot, once the work ahead of the
        // progress is all of it.
        shot_.reset();
        if (s.progress >= shots_[index] + ahead_) shot_ = Shot{index, s, std::nullopt, 0};
        return perCost;
    }
    // Read while the work is still within the shot.
    if (s.progress + ahead_ <= shots_[index + 1]) {
        const double written = work(s.progress) - work(shot_->from.progress);
        const double spent = s.effort - shot_->from.effort;
        if (written > 0 && spent > 0) shot_->seen = spent / (*costSeconds_ * written), shot_->written = written;
    }
    if (!shot_->seen) return perCost;
    return (perCost * shotWorth_ + *shot_->seen * shot_->written) / (shotWorth_ + shot_->written);
}

void TimeLeftEstimate::setTail(double seconds) { tail_ = std::max(seconds, 0.0); }

double TimeLeftEstimate::fixedShare() const { return processor_ && *processor_ ? kFixedOfProcessor : 0.5; }

double TimeLeftEstimate::work(double progress) const {
    if (!share_) return progress;
    const double fixed = fixedShare();
    return fixed * progress + (1 - fixed) * share_(progress);
}

void TimeLeftEstimate::sample(double now, double progress, std::optional<double> processor,
                              std::optional<double> handedOver, std::optional<double> rendered) {
    // The pictures the encoder holds, and those rendered for it, are partly
    // done. Before the first is written, the encoder is still filling up and
    // nothing counts.
    if (progress > 0) {
        const double handed = std::max(handedOver.value_or(progress), progress);
        const double ready = std::max(rendered.value_or(handed), handed);
        progress += kHeldDone * (handed - progress) + renderedDone_ * (ready - handed);
    }
    if (!processor_) processor_ = processor.has_value();
    if (*processor_ != processor.has_value()) return;  // not of the kind the export's effort is counted in
    latest_ = now;
    const Sample s{now, progress, processor.value_or(now)};
    if (!first_) first_ = s;
    // The share of the processor the process gets is read from every
    // reading, from the start on.
    if (recent_.empty() || now > recent_.back().at) recent_.push_back(s);
    while (recent_.size() > 2 && recent_[1].at <= now - kShareOver) recent_.pop_front();
    if (!(progress > 0)) return;
    if (!progressFrom_) progressFrom_ = now;
    if (now < *progressFrom_ + kWarmUp) return;
    if (!samples_.empty() && progress <= samples_.back().progress) return;  // no news of the speed
    samples_.push_back(s);
    if (!afterWarmUp_) afterWarmUp_ = s;
    if (!from_) {
        // The earliest sample inside the stretch (kept: the one just before it too).
        while (samples_.size() > 2 && samples_[1].at <= now - kSettling) samples_.pop_front();
        if (now - samples_.front().at < kFirstAfter) return;
        const double waited = now - (*progressFrom_ + kWarmUp);
        if (costsAwaited_ && waited < kLatestWithoutCosts) return;
        // After the costs came, the speed settles again (the measure beside
        // the export is over, its buffers fill up again) before it is read.
        const bool late = waited >= kLatestFirst && (!costsCame_ || now - *costsCame_ >= kLatestAfterCosts);
        if (!late && !settled()) return;
        if (costsAwaited_) {
            // Given up waiting for the costs: the speed beside the measure
            // is read over all of the export since the warm-up, as a few
            // seconds of it swing with the machine's other work far more
            // than the whole.
            from_ = afterWarmUp_;
            add(s);
        } else {
            from_ = samples_.front();
            for (const Sample& each : samples_) add(each);
        }
    } else {
        add(s);
    }
    // From here on only the last sample is needed, to tell news of the speed.
    while (samples_.size() > 1) samples_.pop_front();
    // A stretch started afresh replaces the figure once it is long enough.
    if (refresh_) {
        if (now - from_->at < kFirstAfter) return;
        refresh_ = false;
        finishAt_.reset();
    }
    update(s);
}

void TimeLeftEstimate::add(const Sample& s) {
    const double x = s.progress - from_->progress, t = s.effort - from_->effort;
    const double y = share_ ? share_(s.progress) - share_(from_->progress) : x;
    totals_.add(x, y, t);
    steps_.add(x - reached_.x, y - reached_.y, t - reached_.t);
    reached_ = {x, y, t, s.at - from_->at};
}

// Seconds on the clock per processor second of the process over the last
// kShareOver seconds: the share of the machine it gets now, whatever it got
// before; until that much has been read since the measure, with what the
// export got beside it (kAloneWorth).
std::optional<double> TimeLeftEstimate::secondsPerEffort() const {
    if (!*processor_) return 1.0;
    if (recent_.size() < 2) return std::nullopt;
    const Sample &from = recent_.front(), &to = recent_.back();
    const double effort = to.effort - from.effort, seconds = to.at - from.at;
    if (!(effort > 0)) return std::nullopt;
    const double worth = alone_ ? kAloneWorth * std::max(0.0, 1 - seconds / kShareOver) : 0;
    return (seconds + worth) / (effort + worth * alone_.value_or(0));
}

void TimeLeftEstimate::update(const Sample& s) {
    // Beside the measure, still running, the process's processor time is
    // the measure's too, and its share of late says little of what the
    // export will get: the share is that of the whole stretch measured.
    const std::optional<double> perEffort =
        costsAwaited_ && s.effort > from_->effort ? (s.at - from_->at) / (s.effort - from_->effort) : secondsPerEffort();
    if (!perEffort) return;
    std::optional<double> left;
    if (*processor_ && costSeconds_) {
        // In processor seconds, with the whole cost measured: the work left
        // is the cost still to be written (work()) at the processor seconds
        // the export spends per processor second measured. Until the export
        // has written much of it, that is perCost_; then the rate
        // it has been spending at since the speed settled, each counting by
        // how much it rests on (kPerCostWorth of the cost for the one, the
        // cost written for the other), the first counting the less the
        // farther the other has gone from it, against how far it may stray
        // over what has been written (kPerCostSpread, kPerCostSpreadEarly).
        const double written = std::max(work(s.progress) - work(from_->progress), 0.0);
        const double spent = s.effort - from_->effort;
        double perCost = perCost_;
        if (written > 0 && spent > 0) {
            const double seen = spent / (*costSeconds_ * written);
            const double spread = std::sqrt(kPerCostSpread * kPerCostSpread + kPerCostSpreadEarly / written);
            const double off = std::log(seen / perCost_) / spread;
            const double worth = kPerCostWorth * std::exp(-off * off / 2);
            perCost = (perCost_ * worth + seen * written) / (worth + written);
        }
        // The rest of the shot being written at its own rate, the shots after it at the export's.
        const std::optional<std::size_t> shot = shotAt(s.progress);
        const double here = shot ? shotRate(s, *shot, perCost) : perCost;
        const double shotEnd = shot ? shots_[*shot + 1] : 1.0;
        left = *costSeconds_ * (here * (work(shotEnd) - work(s.progress)) + perCost * (1 - work(shotEnd)));
    } else {
        left = fittedLeft(s.progress);
    }
    if (!left) {
        const double done = work(s.progress);
        double speed = (done - work(from_->progress)) / (s.effort - from_->effort);
        if (!(speed > 0)) return;
        // Read beside the measure, still running: the export goes faster once it is over.
        if (costsAwaited_) speed *= kBesideTheMeasure;
        left = (1 - done) / speed;
    }
    workLeft_ = *left;
    const double finish = s.at + *left * *perEffort + tail_;
    finishAt_ = finishAt_ ? *finishAt_ + kFollow * (finish - *finishAt_) : finish;
}

// The effort taken since the speed settled (processor seconds of the
// process, or seconds on the clock), fitted by least squares as a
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
// drawn towards the split of work() by a small weight; a rate
// that comes out below nought is left out and the other fitted alone.
std::optional<double> TimeLeftEstimate::fittedLeft(double progress) const {
    const Fit& fit = reached_.seconds < kStepsAfter ? totals_ : steps_;
    if (!share_ || fit.count < 2) return std::nullopt;
    const auto& [count, xx, yy, xy, xt, yt] = fit;
    // The weight holds a near `towards` times b, the split of work().
    const double towards = fixedShare() / (1 - fixedShare());
    const double pull = kTowardsEven * (xx + yy);
    const double a11 = xx + pull, a12 = xy - pull * towards, a22 = yy + pull * towards * towards;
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
    const Sample &from = samples_.front(), &to = samples_.back();
    const double middle = (from.at + to.at) / 2;
    // The last sample at or before the middle splits the stretch.
    Sample split = from;
    for (const Sample& s : samples_)
        if (s.at <= middle) split = s;
    const double first = split.at - from.at, second = to.at - split.at;
    if (first < (to.at - from.at) / 4 || second < (to.at - from.at) / 4) return false;
    const double early = (work(split.progress) - work(from.progress)) / first;
    const double late = (work(to.progress) - work(split.progress)) / second;
    return late > 0 && std::abs(early - late) <= kSettled * late;
}

std::optional<double> TimeLeftEstimate::workLeft() const { return workLeft_; }

std::optional<double> TimeLeftEstimate::reading(double now) const {
    if (!finishAt_) return std::nullopt;
    return std::max(*finishAt_ - now, 0.0);
}

}  // namespace qf
