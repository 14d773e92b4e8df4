// The two hot paths of Magic plans on a 1,000-clip project:
// - the show rebuilds the timeline from the plan's base on every display
//   frame, applying every started task; with a 200-task plan at its end that
//   is 200 edits at progress 1 (goal: under 4 ms, a quarter of a 60 Hz frame);
// - when an agent run ends, its 300 edits become a clean result plan
//   (goal: under 100 ms).
// Each figure is the best of several runs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "magic/core/draft_plans.h"

namespace {

using Clock = std::chrono::steady_clock;
using qf::Clip;
using qf::ClipKind;
using qf::MagicEdit;
using qf::MagicGradeKey;
using qf::Project;
using qf::Uuid;

// Linked picture and sound clips on V1 and A1, titles on V2, music on A2,
// 2 s each at 30 fps.
Project makeProject(int clipCount) {
    Project p;
    qf::MediaAsset media{.path = "/media/long.mov", .name = "long.mov", .kind = qf::MediaKind::video, .duration = 3600};
    p.assets.push_back(media);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    const int pairs = clipCount * 2 / 5;
    for (int i = 0; i < pairs; ++i) {
        const Uuid link = Uuid::random();
        const double at = i * 2.0, source = (i % 50) * 2.0;
        p.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = media.id, .start = at,
                               .duration = 2, .sourceStart = source, .linkID = link});
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = media.id, .start = at,
                               .duration = 2, .sourceStart = source, .linkID = link});
    }
    for (int i = 0; i < clipCount - 2 * pairs; ++i) {
        const bool title = i % 2 == 0;
        p.clips.push_back(Clip{.trackID = title ? v2 : a2, .kind = title ? ClipKind::text : ClipKind::audio,
                               .assetID = title ? std::nullopt : std::optional<Uuid>(media.id),
                               .start = (i / 2) * 4.0, .duration = 3});
    }
    return p;
}

// A repeatable mix of what agents and planners do: level, fade and colour
// settings, trims and moves of linked pairs, cuts, removals and placements.
std::vector<MagicEdit> makeEdits(const Project& base, int count) {
    qf::SeededRandom random(count);
    Project work = base;
    std::vector<MagicEdit> edits;
    const Uuid v2 = base.videoTracks[1].id;
    while (static_cast<int>(edits.size()) < count) {
        const Clip c = work.clips[static_cast<std::size_t>(random.next() * double(work.clips.size()))];
        std::vector<Uuid> group{c.id};
        if (c.linkID)
            for (const Clip& o : work.clips)
                if (o.linkID == c.linkID && o.id != c.id) group.push_back(o.id);
        const double frame = 1.0 / 30;
        MagicEdit e = MagicEdit::gain(c.id, c.gainDB, -6);
        switch (static_cast<int>(random.next() * 9)) {
        case 0: e = MagicEdit::gain(c.id, c.gainDB, std::round(random.next() * -20)); break;
        case 1: e = MagicEdit::fadeIn(c.id, 0.5); break;
        case 2: e = MagicEdit::grade(c.id, MagicGradeKey::exposure, 0.5); break;
        case 3: e = MagicEdit::look(c.id, "Warm"); break;
        case 4: e = MagicEdit::trimTail(group, c.end(), c.end() - 10 * frame); break;
        case 5: e = MagicEdit::trimHead(group, c.start, c.start + 6 * frame); break;
        case 6: {
            std::map<Uuid, Uuid> pieces;
            for (const Uuid& id : group) pieces[id] = Uuid::random();
            e = MagicEdit::blade(group, c.start + 30 * frame, pieces, Uuid::random());
            break;
        }
        case 7: e = MagicEdit::remove(group, false); break;
        default:
            e = MagicEdit::place({Clip{.trackID = v2, .kind = ClipKind::solid, .start = c.start, .duration = 1}},
                                 std::nullopt);
        }
        e.apply(work, 1);
        edits.push_back(std::move(e));
    }
    return edits;
}

template <class F>
double bestMillis(int runs, F work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main() {
    const Project base = makeProject(1000);

    const qf::MagicPlan plan = qf::MCPDraftPlanning::plan(base, makeEdits(base, 200));
    const double apply = bestMillis(30, [&] {
        Project p = base;
        for (const qf::MagicTask& t : plan.tasks) t.edit.apply(p, 1);
    });
    std::fprintf(stderr, "BENCH magic_plan_apply_200_tasks_1000_clips %.2fms\n", apply);
    std::fprintf(stderr, "  goal under 4 ms: %s\n", apply < 4 ? "met" : "missed");

    const std::vector<MagicEdit> agent = makeEdits(base, 300);
    std::size_t tasks = 0;
    const double result = bestMillis(5, [&] { tasks = qf::MCPDraftPlanning::resultPlan(base, agent).tasks.size(); });
    std::fprintf(stderr, "BENCH magic_result_plan_300_edits_1000_clips %.1fms\n", result);
    std::fprintf(stderr, "  goal under 100 ms: %s\n", result < 100 ? "met" : "missed");
    std::fprintf(stderr, "  (%zu tasks in the result plan)\n", tasks);
    return 0;
}
