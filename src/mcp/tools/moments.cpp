/*
 * Rates a clip's frames against each other and picks the stretches worth showing. scorer() reads
 * all samples once to find the clip's own reference levels and returns a function that carries
 * them by value, so it can outlive the samples. moments() moves a window along the clip in
 * quarter-second steps and scores the frames inside it with that function. It then takes windows
 * greedily, best first, passing over those that overlap one already taken.
 */
#include "mcp/tools/moments.h"

#include <algorithm>
#include <cmath>

namespace qf::MomentFinder {
namespace {

constexpr double kStep = 0.25;
constexpr double kSlack = 0.000001;

}  // namespace

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    // Truncation picks a real sample: ten values at p 0.9 give trunc(8.1), so index 8, the ninth
    // smallest.
    const auto index = static_cast<std::size_t>(std::min(n - 1, std::trunc(p * (n - 1))));
    return values[index];
}

Scorer scorer(const std::vector<ClipAnalysis::Sample>& samples) {
    std::vector<double> sharp, motion, color;
    for (const auto& s : samples) {
        sharp.push_back(std::log(1 + s.sharpness));
        motion.push_back(s.motion);
        color.push_back(s.color);
    }
    const double low = percentile(sharp, 0.1);
    // The small margin keeps high above low, so a clip whose frames are equally sharp doesn't
    // divide by zero in the scorer.
    const double high = std::max(percentile(sharp, 0.9), low + 0.000001);
    const double colorRef = std::max(percentile(color, 0.9), 0.05);
    const double motionRef = std::max(percentile(motion, 0.9), 0.02);
    return [=](const ClipAnalysis::Sample& s) {
        const double r = (std::log(1 + s.sharpness) - low) / (high - low);
        double score = r >= 0 ? 0.36 * std::min(r, 1.0) : 0;
        score += 0.2 * (1 - std::min(std::fabs(s.luma - 0.45) / 0.38, 1.0));
        score += 0.14 * std::min(s.color / colorRef, 1.0);
        score += s.faces > 0 ? 0.16 : 0;
        score += s.aesthetic ? (*s.aesthetic + 1) * 0.26 * 0.5 : 0.12;
        score += s.utility.value_or(false) ? -0.35 : 0;
        const double m = s.motion / motionRef;
        // Motion up to 1.1 times the reference costs nothing; 1.5 times costs 0.12, and the cost
        // stops growing at 0.3.
        if (m > 1.1) score -= std::min((m - 1.1) * 0.3, 0.3);
        return score;
    };
}

std::vector<Moment> moments(const ClipAnalysis& analysis, double limit, double length, int count, const Scorer& score) {
    std::vector<Moment> windows;
    if (count <= 0) return windows;
    const double span = std::min(limit, analysis.duration);
    const double len = std::min(span, length);
    // A negative length makes windows that end before they start and hold no
    // frame: none, without walking the starts one by one.
    if (!(len >= 0)) return windows;
    for (int i = 0;; ++i) {
        const double start = i * kStep;
        if (!(start + len <= span + kSlack)) break;
        const double end = start + len;
        double sum = 0, lowest = 0;
        int n = 0, faces = 0;
        for (const auto& s : analysis.samples) {
            if (s.time < start || s.time > end) continue;
            const double v = score(s);
            lowest = n == 0 ? v : std::min(lowest, v);
            sum += v;
            faces = std::max(faces, s.faces);
            ++n;
        }
        if (n == 0) continue;
        // The worst frame has a quarter of the weight, so one bad frame pulls down a good average:
        // mean 0.6 and lowest 0.2 give 0.5.
        windows.push_back({start, end, 0.75 * (sum / n) + 0.25 * lowest, faces});
    }
    // Equal scores keep their time order, so the earlier window wins a tie.
    std::stable_sort(windows.begin(), windows.end(), [](const Moment& a, const Moment& b) { return a.score > b.score; });
    std::vector<Moment> picked;
    for (const Moment& w : windows) {
        if (static_cast<int>(picked.size()) >= count) break;
        const bool overlaps = std::any_of(picked.begin(), picked.end(),
                                          [&w](const Moment& p) { return w.start < p.end && p.start < w.end; });
        if (!overlaps) picked.push_back(w);
    }
    return picked;
}

}  // namespace qf::MomentFinder
