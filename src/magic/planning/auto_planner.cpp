/*
 * Picks the best stretches of a clip from its analysed samples. A scorer is first fitted to a set
 * of samples, so that sharpness, colour and motion are judged relative to that set; the moments
 * are then found by rating sliding windows with it and taking the highest that do not overlap.
 */
#include "magic/planning/auto_planner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "magic/planning/window_scan.h"

namespace qf {

namespace {

using Sample = ClipAnalysis::Sample;

// Seconds between window starts of a clip's best moments.
constexpr double kMomentStep = 0.25;
// Windows end on the limit within this much.
constexpr double kLimitSlack = 0.000001;

}  // namespace

// Takes an existing value without interpolating: for ten values and p 0.9, 0.9 × 9 = 8.1 gives
// index 8, the second largest. An empty list gives 0.
double AutoPlanner::percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t last = values.size() - 1;
    const double at = p * double(last);
    const std::size_t index = at <= 0 ? 0 : std::min(last, static_cast<std::size_t>(at));
    return values[index];
}

SampleScorer AutoPlanner::scorer(const std::vector<Sample>& samples) {
    std::vector<double> sharpness, motion, color;
    sharpness.reserve(samples.size());
    motion.reserve(samples.size());
    color.reserve(samples.size());
    for (const Sample& s : samples) {
        sharpness.push_back(std::log1p(s.sharpness));
        motion.push_back(s.motion);
        color.push_back(s.color);
    }
    // The lower bounds keep the divisors above zero when all samples are alike, and stop faint
    // colour or motion from counting as strong just because the rest has less.
    const double low = percentile(sharpness, 0.1);
    const double high = std::max(percentile(sharpness, 0.9), low + 0.000001);
    const double colorRef = std::max(percentile(color, 0.9), 0.05);
    const double motionRef = std::max(percentile(motion, 0.9), 0.02);

    // Captures the references by value, so the scorer may outlive the samples it was fitted to.
    return [=](const Sample& s) {
        const double r = (std::log1p(s.sharpness) - low) / (high - low);
        const double sharp = r >= 0 ? 0.36 * std::min(r, 1.0) : 0;
        const double exposure = 0.2 * (1 - std::min(std::abs(s.luma - 0.45) / 0.38, 1.0));
        const double colour = 0.14 * std::min(s.color / colorRef, 1.0);
        const double face = s.faces > 0 ? 0.16 : 0;
        // A missing rating counts 0.12, close to the 0.13 that a rating of 0 gives.
        const double aesthetic = s.aesthetic ? (*s.aesthetic + 1) * 0.26 * 0.5 : 0.12;
        const double utility = s.utility.value_or(false) ? -0.35 : 0;
        const double sum = sharp + exposure + colour + face + aesthetic + utility;
        const double m = s.motion / motionRef;
        // Motion costs nothing up to 1.1 times the reference; at 1.6 times it takes off 0.15, and
        // from 2.1 times the full 0.3.
        return m > 1.1 ? sum - std::min((m - 1.1) * 0.3, 0.3) : sum;
    };
}

std::vector<AutoPlanner::Moment> AutoPlanner::moments(const ClipAnalysis& analysis, double limit, double length,
                                                      int count, const SampleScorer& score) {
    std::vector<Moment> selected;
    if (count <= 0 || analysis.samples.empty()) return selected;
    const double usable = std::min(limit, analysis.duration);
    const double span = std::min(usable, length);
    // A negative or undefined length holds no frame; walking the starts up
    // to where such a window would end could take for ever.
    if (!(span >= 0)) return selected;

    std::vector<double> times, scores;
    times.reserve(analysis.samples.size());
    scores.reserve(analysis.samples.size());
    for (const Sample& s : analysis.samples) {
        times.push_back(s.time);
        scores.push_back(score(s));
    }
    WindowScan scan(times, scores);
    std::vector<Moment> windows;
    for (long i = 0;; ++i) {
        const double start = double(i) * kMomentStep;
        // With 10 s usable and a 3 s span the starts run from 0 to 7 s; the slack keeps that last
        // window despite rounding.
        if (start + span > usable + kLimitSlack) break;
        if (auto rating = scan.next(start, start + span)) windows.push_back({start, start + span, rating->value, 0});
    }
    // Stable, so of equally rated windows the earlier one is taken first.
    std::stable_sort(windows.begin(), windows.end(), [](const Moment& a, const Moment& b) { return a.score > b.score; });
    for (const Moment& w : windows) {
        if (int(selected.size()) >= count) break;
        // Strict comparisons let windows touch: 0–3 s and 3–6 s can both be chosen.
        const bool overlaps = std::any_of(selected.begin(), selected.end(),
                                          [&](const Moment& m) { return w.start < m.end && m.start < w.end; });
        if (overlaps) continue;
        Moment m = w;
        for (const Sample& s : analysis.samples)
            if (s.time >= m.start && s.time <= m.end) m.faces = std::max(m.faces, s.faces);
        selected.push_back(m);
    }
    return selected;
}

}  // namespace qf
