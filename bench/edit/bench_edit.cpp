// The edit rules on a long timeline: split at the playhead, ripple delete,
// close all gaps, the overwrite rule after placing clips, and retiming 100
// clips, each timed on 10,000 clips and on 1,000, whose ratio shows how the
// time grows with the timeline (10 is linear, 100 quadratic).
//
// Each figure is the best of several runs on a fresh copy of the project
// whose clip list is already its own, so the one-off copy an undo snapshot
// costs is not counted against the rule.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/project.h"
#include "platform/core/allocator.h"

namespace {

using Clock = std::chrono::steady_clock;
using qf::Clip;
using qf::ClipKind;
using qf::Project;
using qf::Uuid;

// Runs per figure; QF_BENCH_RUNS raises it where a shared machine makes the
// best of five uneven.
const int kRuns = std::getenv("QF_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("QF_BENCH_RUNS"))) : 5;
// Rounds of those runs, the sizes in turn; each figure is the best of all.
constexpr int kRounds = 3;

// Picture clips on V1 with their linked sound on A1, titles on V2 and music
// on A2, 2 s each at 30 fps. Every `gapEvery`-th picture clip (0: none)
// follows a one-second gap, so close-all-gaps has work.
Project makeTimeline(int clipCount, int gapEvery) {
    Project p;
    p.fps = 30;
    qf::MediaAsset media{.path = "/media/long.mov", .name = "long", .kind = qf::MediaKind::video, .duration = 3600};
    p.assets.push_back(media);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    auto& clips = p.clips;
    clips.reserve(static_cast<std::size_t>(clipCount));
    const int pairs = clipCount * 2 / 5;  // 40 % pictures, 40 % their sound
    double at = 0;
    for (int i = 0; i < pairs; ++i) {
        if (gapEvery > 0 && i > 0 && i % gapEvery == 0) at += 1;
        const Uuid link = Uuid::random();
        const double source = (i % 50) * 2.0;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = media.id, .start = at, .duration = 2,
                             .sourceStart = source, .linkID = link});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = media.id, .start = at, .duration = 2,
                             .sourceStart = source, .linkID = link});
        at += 2;
    }
    const int rest = clipCount - 2 * pairs;
    for (int i = 0; i < rest; ++i) {
        const bool title = i % 2 == 0;
        clips.push_back(Clip{.trackID = title ? v2 : a2, .kind = title ? ClipKind::text : ClipKind::audio,
                             .assetID = title ? std::nullopt : std::optional<Uuid>(media.id),
                             .start = (i / 2) * 4.0, .duration = 3, .sourceStart = 0});
    }
    return p;
}

// Every `step`-th picture clip of V1, with its sound: what a selection of
// `count` clips in the editor turns into once widened by links.
std::set<Uuid> spreadSelection(const Project& p, int count) {
    std::vector<Uuid> pictures;
    for (const Clip& c : p.clips)
        if (c.trackID == p.videoTracks[0].id) pictures.push_back(c.id);
    std::set<Uuid> ids;
    const std::size_t step = std::max<std::size_t>(1, pictures.size() / static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < pictures.size() && ids.size() < static_cast<std::size_t>(count); i += step)
        ids.insert(pictures[i]);
    return p.linked(ids);
}

double bestMicros(const Project& base, const std::function<void(Project&)>& prepare,
                  const std::function<void(Project&)>& work) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        Project p = base;
        if (!p.clips.empty()) p.clips.at(0);  // detach before timing
        if (prepare) prepare(p);
        const auto t0 = Clock::now();
        work(p);
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return best;
}

struct Case {
    std::string name;
    int gapEvery;
    std::function<void(Project&)> prepare;  // untimed set-up on the copy
    std::function<void(Project&)> work;
};

void run(const Case& c) {
    double micros[2] = {1e300, 1e300};
    const int sizes[2] = {1000, 10000};
    const Project timelines[2] = {makeTimeline(sizes[0], c.gapEvery), makeTimeline(sizes[1], c.gapEvery)};
    // The two sizes take turns, so a stretch where the shared machine runs
    // slow can't fall on one size only and tilt the ratio.
    for (int round = 0; round < kRounds; ++round)
        for (int k = 0; k < 2; ++k) micros[k] = std::min(micros[k], bestMicros(timelines[k], c.prepare, c.work));
    std::fprintf(stderr, "BENCH edit_%s_10000 %.0fus\n", c.name.c_str(), micros[1]);
    std::fprintf(stderr, "BENCH edit_%s_1000 %.0fus\n", c.name.c_str(), micros[0]);
    std::fprintf(stderr, "BENCH edit_%s_growth ratio=%.1f\n", c.name.c_str(), micros[1] / std::max(micros[0], 1e-3));
}

}  // namespace

int main() {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    // Selections are made in the untimed set-up and handed to the timed work.
    static std::set<Uuid> selection;
    static double playhead = 0;

    const std::vector<Case> cases = {
        {"split", 0,
         [](Project& p) {
             playhead = p.duration() / 2 + 0.5;
             selection.clear();
             for (const Clip& c : p.clips)
                 if (c.start < playhead && playhead < c.end()) selection.insert(c.id);
         },
         [](Project& p) { p.split(selection, playhead); }},
        {"ripple_delete", 0, [](Project& p) { selection = spreadSelection(p, 100); },
         [](Project& p) { p.remove(selection, true); }},
        {"close_all_gaps", 0,
         [](Project& p) {
             // Fifty gaps whatever the length of the timeline.
             const auto ids = spreadSelection(p, 50);
             for (std::size_t i = 0; i < p.clips.size(); ++i)
                 if (ids.contains(p.clips[i].id)) p.clips.at(i).duration -= 0.5;
         },
         [](Project& p) { p.closeAllGaps(p.videoTracks[0].id); }},
        {"close_all_gaps_dense", 10, nullptr, [](Project& p) { p.closeAllGaps(p.videoTracks[0].id); }},
        {"resolve_overlaps", 0,
         [](Project& p) {
             // 100 linked picture and sound clips dropped over the timeline.
             selection.clear();
             const double length = p.duration();
             for (int i = 0; i < 100; ++i) {
                 const double at = length * (i + 0.37) / 100;
                 const Uuid link = Uuid::random();
                 Clip v{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[0].id,
                        .start = at, .duration = 1.5, .linkID = link};
                 Clip a = v;
                 a.id = Uuid::random();
                 a.trackID = p.audioTracks[0].id;
                 a.kind = ClipKind::audio;
                 selection.insert(v.id);
                 selection.insert(a.id);
                 p.clips.push_back(v);
                 p.clips.push_back(a);
             }
         },
         [](Project& p) { p.resolveOverlaps(selection); }},
        {"retime_100", 0, [](Project& p) { selection = spreadSelection(p, 50); },
         [](Project& p) { p.setSpeed(selection, 2, false); }},
        {"retime_100_sticky", 0, [](Project& p) { selection = spreadSelection(p, 50); },
         [](Project& p) { p.setSpeed(selection, 0.5, true); }},
    };
    const char* only = std::getenv("QF_BENCH_ONLY");
    for (const Case& c : cases)
        if (!only || c.name == only) run(c);
    return 0;
}
