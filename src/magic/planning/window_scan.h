#pragma once

// Rating stretches of a sampled clip. A stretch [start, end] is worth
// 0.75 × the mean + 0.25 × the minimum of the scores of the samples whose
// time lies in it (both ends included). The planners try every stretch of one
// length at a fixed step, so the stretches only ever move forward: the scan
// keeps prefix sums and a queue of rising minima, and a one-hour asset costs
// one pass over its samples rather than one pass per stretch.

#include <cstddef>
#include <optional>
#include <vector>

namespace qf {

class WindowScan {
public:
    // times and scores run in parallel; times need not be sorted.
    WindowScan(const std::vector<double>& times, const std::vector<double>& scores);

    struct Rating {
        double value = 0;
        std::size_t count = 0;  // samples in the stretch
    };
    // The next stretch; neither its start nor its end may lie before the
    // previous call's. None when no sample lies in it.
    std::optional<Rating> next(double start, double end);
    // Back to the first stretch.
    void reset();

private:
    std::vector<double> times_;  // ascending
    std::vector<double> scores_;
    std::vector<double> prefix_;
    std::size_t lo_ = 0, hi_ = 0;  // samples [lo_, hi_) lie in the stretch
    // Indexes of rising scores, the stretch's minimum first: a queue over a
    // fixed array, since each sample enters it at most once.
    std::vector<std::size_t> minima_;
    std::size_t head_ = 0, tail_ = 0;
};

}  // namespace qf
