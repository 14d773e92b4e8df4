#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "magic/local/local_recipe.h"
#include "magic/planning/local_improver.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;

// The first two clips of one track that overlap, in words; empty when none do.
std::string firstOverlap(const Project& p) {
    std::vector<Clip> clips(p.clips.begin(), p.clips.end());
    std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < clips.size(); ++i)
        for (std::size_t j = i + 1; j < clips.size(); ++j)
            if (clips[i].trackID == clips[j].trackID && clips[j].start < clips[i].end() - 1e-6) {
                std::ostringstream said;
                said << clips[i].start << "–" << clips[i].end() << " and " << clips[j].start << "–" << clips[j].end();
                return said.str();
            }
    return "";
}

// An edit of five shots with their sound, maybe a song under it on A2, then
// worked over the way agents do it through their tools (moves, trims,
// duplicates, deletions with and without ripple) before the whole-edit
// improver runs on it, with and without a song to add. Whatever the agents
// left, the improved edit never holds two clips at once on one track, neither
// applied as planned nor in the steps the show plays it in.
TEST(ImproveAfterAgentEdits, NoTrackEverHoldsOverlappingClips) {
    int improved = 0;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const auto draw = [&](std::size_t n) { return std::size_t(rng() % n); };
        const auto time = [&] { return double(draw(101)) / 10; };  // 0…10 s in tenths, as agents give them
        Project p;
        p.fps = draw(2) ? 24 : 25;
        std::map<Uuid, ClipAnalysis> analyses;
        std::vector<MediaAsset> shots;
        for (int i = 0; i < 3; ++i) {
            shots.push_back(asset("c" + std::to_string(i) + ".mp4", MediaKind::video, 2 + i * 2, true));
            p.assets.push_back(shots.back());
            analyses[shots.back().id] = evenClip(shots.back().duration, 0.5, 0.3 + 0.1 * i);
        }
        const MediaAsset blue = asset("Blue.wav", MediaKind::audio, 6 + double(draw(20)));
        p.assets.push_back(blue);
        double at = 0;
        for (int i = 0; i < 5; ++i) {
            const MediaAsset& m = shots[draw(shots.size())];
            const Uuid link = Uuid::random();
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = m.id,
                                   .start = at, .duration = m.duration, .linkID = link});
            p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = m.id,
                                   .start = at, .duration = m.duration, .linkID = link});
            at += m.duration;
        }
        if (draw(2)) {
            const Clip song{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = blue.id, .start = 0,
                            .duration = std::min(blue.duration, at), .fadeIn = 0.3, .fadeOut = 0.6};
            p.clips.push_back(song);
            if (draw(2) && at > blue.duration) {
                Clip again = song;
                again.id = Uuid::random();
                again.start = blue.duration;
                again.duration = std::min(blue.duration, at - blue.duration);
                p.clips.push_back(again);
            }
        }
        const int edits = int(draw(6));
        for (int k = 0; k < edits && !p.clips.empty(); ++k) {
            const Clip c = p.clips[draw(p.clips.size())];
            const std::set<Uuid> group = p.linked({c.id});
            const std::vector<Uuid> ids(group.begin(), group.end());
            const double t = p.snapFrame(time());
            switch (draw(5)) {
            case 0: MagicEdit::move(ids, c.start, t).apply(p, 1); break;
            case 1:
                if (t > c.start + 0.1) MagicEdit::trimTail(ids, c.end(), std::min(t, c.end())).apply(p, 1);
                break;
            case 2:
                if (t < c.end() - 0.1) MagicEdit::trimHead(ids, c.start, std::max(t, c.start)).apply(p, 1);
                break;
            case 3: {
                const Uuid link = Uuid::random();
                std::vector<Clip> copies;
                for (const Clip& o : p.clips)
                    if (group.contains(o.id)) {
                        Clip copy = o;
                        copy.id = Uuid::random();
                        if (copy.linkID) copy.linkID = link;
                        copy.start = std::max(0.0, t + (o.start - c.start));
                        copies.push_back(copy);
                    }
                MagicEdit::place(copies, c.assetID).apply(p, 1);
                break;
            }
            default: MagicEdit::remove(ids, draw(2)).apply(p, 1); break;
            }
            p.sanitize();
        }
        // Only edits an agent can leave: nothing before the start, nothing overlapping.
        if (!firstOverlap(p).empty() ||
            std::any_of(p.clips.begin(), p.clips.end(), [](const Clip& c) { return c.start < -1e-9; }))
            continue;
        for (const bool withSong : {false, true}) {
            const MusicAnalysis beats = steadySong(blue.duration, 120, int(blue.duration * 2));
            const auto o = LocalImprover::plan(p, analyses, withSong ? std::optional(beats) : std::nullopt,
                                               LocalRecipe::plain, withSong ? std::optional(blue) : std::nullopt);
            if (!o || o->plan.tasks.empty()) continue;
            ++improved;
            Project whole = o->plan.base;
            for (const MagicTask& task : o->plan.tasks) task.edit.apply(whole, 1);
            EXPECT_EQ(firstOverlap(whole), "") << o->summary;
            const MagicPlan steps = o->plan.inSteps();
            Project stepped = steps.base;
            for (const MagicTask& task : steps.tasks) task.edit.apply(stepped, 1);
            EXPECT_EQ(firstOverlap(stepped), "") << "in steps: " << o->summary;
        }
    }
    EXPECT_GT(improved, 1000) << "most edits are improved";
}

}  // namespace
}  // namespace qf
