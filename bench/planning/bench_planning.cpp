// The window searches of the automatic planners:
// - a first cut over 200 analysed clips of 60 s each (goal: under 50 ms);
// - the first cut's best-stretch searches over those clips, and the
//   improver's retime windows over a one-hour asset (36,000 windows of 0.1 s
//   steps), each against a direct window-by-window scan of the same samples
//   (goal: ratio at most 0.1).
// Each figure is the best of several runs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "magic/core/magic_plan.h"
#include "magic/planning/auto_planner.h"
#include "magic/planning/window_scan.h"

namespace {

using Clock = std::chrono::steady_clock;
using qf::ClipAnalysis;

double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

ClipAnalysis analysis(qf::SeededRandom& r, double duration, double every) {
    ClipAnalysis a;
    a.duration = duration;
    for (double t = every / 2; t < duration; t += every) {
        ClipAnalysis::Sample s;
        s.time = t;
        s.luma = 0.1 + 0.8 * r.next();
        s.sharpness = 500 * r.next();
        s.motion = 0.1 * r.next();
        s.color = r.next();
        s.faces = r.next() < 0.2 ? 1 : 0;
        a.samples.push_back(s);
    }
    return a;
}

struct Best {
    double start = -1;
    double value = -1e300;
};

// What the planners' scan replaces: every window looks at every sample.
Best directScan(const std::vector<double>& times, const std::vector<double>& scores, double first, double step,
                double length, double limit) {
    Best best;
    for (long i = 0;; ++i) {
        const double start = first + double(i) * step;
        if (start + length > limit) break;
        double sum = 0, low = 1e300;
        int n = 0;
        for (std::size_t k = 0; k < times.size(); ++k)
            if (times[k] >= start && times[k] <= start + length) {
                sum += scores[k];
                low = std::min(low, scores[k]);
                ++n;
            }
        if (n == 0) continue;
        const double v = 0.75 * sum / n + 0.25 * low;
        if (v > best.value + 1e-12) best = {start, v};
    }
    return best;
}

Best scanned(const std::vector<double>& times, const std::vector<double>& scores, double first, double step,
             double length, double limit) {
    qf::WindowScan scan(times, scores);
    Best best;
    for (long i = 0;; ++i) {
        const double start = first + double(i) * step;
        if (start + length > limit) break;
        if (auto r = scan.next(start, start + length); r && r->value > best.value) best = {start, r->value};
    }
    return best;
}

void report(const char* name, double ours, double peer) {
    std::fprintf(stderr, "BENCH %s ours=%.3fms peer=%.3fms ratio=%.4f\n", name, ours, peer, ours / peer);
}

}  // namespace

int main() {
    qf::SeededRandom random(34);

    // 200 clips of 60 s, measured about once a second as the analyser does.
    std::vector<std::pair<qf::MediaAsset, ClipAnalysis>> clips;
    for (int i = 0; i < 200; ++i) {
        qf::MediaAsset a;
        a.name = "clip" + std::to_string(i) + ".mov";
        a.duration = 60;
        a.hasAudio = true;
        clips.emplace_back(a, analysis(random, 60, 1.0));
    }
    qf::LocalRecipe recipe;
    recipe.seconds = 40;
    std::size_t shots = 0;
    const double decide = bestOf(5, [&] {
        const auto d = qf::AutoPlanner::decide(qf::Project(), clips, std::nullopt, qf::json::Date::now(), recipe);
        shots = d ? d->shots.size() : 0;
    });
    std::fprintf(stderr, "BENCH decide_200_clips_60s %.3fms\n", decide);
    if (shots == 0) std::fprintf(stderr, "BENCH decide found no cut\n");

    // Best 2.08 s stretches of every clip, the first cut's search.
    std::vector<std::vector<double>> times(clips.size()), scores(clips.size());
    std::vector<ClipAnalysis::Sample> all;
    for (const auto& c : clips) all.insert(all.end(), c.second.samples.begin(), c.second.samples.end());
    const auto scorer = qf::AutoPlanner::scorer(all);
    for (std::size_t i = 0; i < clips.size(); ++i)
        for (const auto& s : clips[i].second.samples) {
            times[i].push_back(s.time);
            scores[i].push_back(scorer(s));
        }
    std::vector<Best> a(clips.size()), b(clips.size());
    const double oursBest = bestOf(5, [&] {
        for (std::size_t i = 0; i < clips.size(); ++i) a[i] = scanned(times[i], scores[i], 0.05, 0.25, 2.08, 59.95);
    });
    const double peerBest = bestOf(5, [&] {
        for (std::size_t i = 0; i < clips.size(); ++i) b[i] = directScan(times[i], scores[i], 0.05, 0.25, 2.08, 59.95);
    });
    report("best_windows_200_clips", oursBest, peerBest);

    // The improver's retime windows over one hour: 36,000 starts 0.1 s apart.
    const ClipAnalysis hour = analysis(random, 3600, 1.0);
    std::vector<double> ht, hs;
    for (const auto& s : hour.samples) {
        ht.push_back(s.time);
        hs.push_back(scorer(s));
    }
    Best x, y;
    const double need = 4;  // a 4 s shot: starts 0, 0.1 … 3596, about 36,000 windows
    const double oursRetime = bestOf(5, [&] { x = scanned(ht, hs, 0, 0.1, need, 3600); });
    const double peerRetime = bestOf(3, [&] { y = directScan(ht, hs, 0, 0.1, need, 3600); });
    report("retime_windows_1h", oursRetime, peerRetime);

    bool same = std::abs(x.start - y.start) < 1e-9;
    for (std::size_t i = 0; i < clips.size(); ++i) same = same && std::abs(a[i].start - b[i].start) < 1e-9;
    if (!same) std::fprintf(stderr, "BENCH warning: the scans chose different windows\n");
    return same ? 0 : 1;
}
