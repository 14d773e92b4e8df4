#include "magic/planning/window_scan.h"

#include <algorithm>
#include <numeric>

namespace qf {

WindowScan::WindowScan(const std::vector<double>& times, const std::vector<double>& scores) {
    const std::size_t n = std::min(times.size(), scores.size());
    times_.assign(times.begin(), times.begin() + long(n));
    scores_.assign(scores.begin(), scores.begin() + long(n));
    if (!std::is_sorted(times_.begin(), times_.end())) {
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
        for (std::size_t i = 0; i < n; ++i) {
            times_[i] = times[order[i]];
            scores_[i] = scores[order[i]];
        }
    }
    prefix_.resize(n + 1);
    prefix_[0] = 0;
    for (std::size_t i = 0; i < n; ++i) prefix_[i + 1] = prefix_[i] + scores_[i];
    minima_.resize(n);
}

void WindowScan::reset() { lo_ = hi_ = head_ = tail_ = 0; }

std::optional<WindowScan::Rating> WindowScan::next(double start, double end) {
    while (hi_ < times_.size() && times_[hi_] <= end) {
        while (tail_ > head_ && scores_[minima_[tail_ - 1]] >= scores_[hi_]) --tail_;
        minima_[tail_++] = hi_;
        ++hi_;
    }
    // A sample before the start lies before the end too, so it has been taken in.
    while (lo_ < hi_ && times_[lo_] < start) ++lo_;
    while (tail_ > head_ && minima_[head_] < lo_) ++head_;
    if (lo_ >= hi_) return std::nullopt;
    const std::size_t count = hi_ - lo_;
    const double mean = (prefix_[hi_] - prefix_[lo_]) / double(count);
    // Rounded to 1e-12 so two stretches of equal worth compare equal although
    // their sums came from different prefixes: ties then go to the earlier
    // start. Adding and taking away 1.5 × 2^52 rounds to a whole number
    // without a library call (values here are far below 2^51 × 1e-12).
    const double value = 0.75 * mean + 0.25 * scores_[minima_[head_]];
    constexpr double kRounder = 0x1.8p52;
    const double whole = (value * 1e12 + kRounder) - kRounder;
    return Rating{whole / 1e12, count};
}

}  // namespace qf
