#include "magic/planning/window_scan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qf {

WindowScan::WindowScan(const std::vector<double>& times, const std::vector<double>& scores) {
    const std::size_t n = std::min(times.size(), scores.size());
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    times_.reserve(n);
    scores_.reserve(n);
    prefix_.reserve(n + 1);
    prefix_.push_back(0);
    for (std::size_t i : order) {
        times_.push_back(times[i]);
        scores_.push_back(scores[i]);
        prefix_.push_back(prefix_.back() + scores[i]);
    }
}

void WindowScan::reset() {
    lo_ = hi_ = 0;
    minima_.clear();
}

std::optional<WindowScan::Rating> WindowScan::next(double start, double end) {
    while (hi_ < times_.size() && times_[hi_] <= end) {
        while (!minima_.empty() && scores_[minima_.back()] >= scores_[hi_]) minima_.pop_back();
        minima_.push_back(hi_);
        ++hi_;
    }
    // A sample before the start lies before the end too, so it has been taken in.
    while (lo_ < hi_ && times_[lo_] < start) ++lo_;
    while (!minima_.empty() && minima_.front() < lo_) minima_.pop_front();
    if (lo_ >= hi_) return std::nullopt;
    const std::size_t count = hi_ - lo_;
    const double mean = double((prefix_[hi_] - prefix_[lo_]) / static_cast<long double>(count));
    // Rounded to 1e-12 so two stretches of equal worth compare equal although
    // their sums came from different prefixes: ties then go to the earlier start.
    const double value = 0.75 * mean + 0.25 * scores_[minima_.front()];
    return Rating{std::round(value * 1e12) / 1e12, count};
}

}  // namespace qf
