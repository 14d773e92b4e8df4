#pragma once

// A clip's best moments from its frame measurements: each frame scored
// against the clip's own spread of sharpness, colour and motion, and the
// best non-overlapping windows of a length.
//
// The automatic planner scores frames by the same rule; once it is in the
// tree, analyze_media calls its scorer and moment finder and this copy goes.

#include <functional>
#include <vector>

#include "analysis/clip_analysis.h"

namespace qf::MomentFinder {

struct Moment {
    double start = 0;
    double end = 0;
    double score = 0;
    int faces = 0;
};

using Scorer = std::function<double(const ClipAnalysis::Sample&)>;

// The value at fraction p of the sorted values, without interpolation; 0 for none.
double percentile(std::vector<double> values, double p);
Scorer scorer(const std::vector<ClipAnalysis::Sample>& samples);
// At most `count` non-overlapping windows of `length` seconds within the
// first `limit` seconds, best first.
std::vector<Moment> moments(const ClipAnalysis& analysis, double limit, double length, int count, const Scorer& score);

}  // namespace qf::MomentFinder
