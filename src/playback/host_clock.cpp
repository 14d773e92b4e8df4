/*
 * Adds the highest recent offset to steady time, so block-wise readings come out as a smooth
 * clock; one lock guards the state.
 */
#include "playback/host_clock.h"

#include <algorithm>
#include <cmath>

namespace qf {

double SmoothHostClock::read(double steady, double host) {
    if (!std::isfinite(steady) || !std::isfinite(host)) return host;
    std::lock_guard g(lock_);
    if (last_ && host < *last_ - kRestart) {
        current_.reset();
        previous_.reset();
        last_.reset();
    }
    // The highest offset of the last kWindow seconds, kept in two halves.
    const double offset = host - steady;
    if (!current_ || steady - current_->start >= kWindow / 2) {
        // With kWindow 0.3, a span that began 0.15 s ago becomes the previous half; one that began
        // 0.3 s ago is too old and dropped.
        previous_ = current_ && steady - current_->start < kWindow ? current_ : std::nullopt;
        current_ = Span{steady, offset};
    } else {
        current_->offset = std::max(current_->offset, offset);
    }
    const double best = previous_ ? std::max(previous_->offset, current_->offset) : current_->offset;
    last_ = std::max(last_.value_or(steady + best), steady + best);
    return *last_;
}

}  // namespace qf
