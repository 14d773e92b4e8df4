/*
 * These tests turn an EditDecision into a MagicPlan through Choreographer::plan and check both the
 * task list and the project it leads to. Some read the tasks directly: kind, dependencies, delay
 * and the edit's own times. Others run the plan through applied() and look at the clips that
 * result, so they hold however the tasks are arranged. The plan is built from seeded draws, so
 * exact numbers can be expected, but clip and track ids must be read from the plan at hand. Times
 * are in seconds, and many expected values are whole frames divided by the project's fps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "magic/planning/choreographer.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;
using K = MagicEdit::Kind;

// Sets just the three fields that place a shot in its media; tests that need a dissolve, exposure
// or gain set it on the decision afterwards.
EditDecision::Shot shot(const MediaAsset& a, double source, double duration) {
    EditDecision::Shot s;
    s.asset = a;
    s.source = source;
    s.duration = duration;
    return s;
}

// The worked example: three shots of 10 s videos with sound, at 30 fps, in
// a project holding three assets, with a title at the start.
struct Example {
    // The shots play 1–3 s, 1–2.5 s and 5–7.5 s of 10 s media, so there is at least 1 s spare
    // before each and 2.5 s after. The largest pad expected below is 22 frames, about 0.73 s, so
    // the media's ends never shorten a pad here.
    Project project;
    EditDecision decision;
    Example() {
        project.fps = 30;
        for (int i = 0; i < 3; ++i) project.assets.push_back(asset("clip" + std::to_string(i) + ".mov", MediaKind::video, 10, true));
        decision.shots = {shot(project.assets[0], 1.0, 2.0), shot(project.assets[1], 1.0, 1.5),
                          shot(project.assets[2], 5.0, 2.5)};
        decision.title = "Summer";
    }
};

// Works on a copy of the plan's base and applies the edits in list order, ignoring `after` and
// `delay`. That is valid because a task's dependencies stand before it in the list, which
// TheSongDucksUnderTheTalkingShotOfTheCut checks for its plan.
Project applied(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& t : plan.tasks) t.edit.apply(p, 1);
    return p;
}

TEST(Choreographer, WorkedExampleGivesTheGoldenTasks) {
    // The seed's first draws, as the example lists them.
    SeededRandom r(23760);
    // Draws one, three and five lead to the head pads by the 0.35 + 0.45 r rule used further down:
    // 0.38772 gives 0.5245 s, or 15.7 frames, floored to 15; 0.23927 gives 13 and 0.10632 gives
    // 11. The last three agree with the delays of the place tasks as 0.25 r plus 0.09 per earlier
    // shot placed: 0.20152 gives 0.05038, and 0.65958 gives 0.1649 + 0.09.
    const double draws[] = {0.38772, 0.82432, 0.23927, 0.67315, 0.10632, 0.51711,
                            0.80487, 0.35604, 0.20152, 0.65958, 0.07113};
    for (double d : draws) EXPECT_NEAR(r.next(), d, 0.000005);

    Example ex;
    const auto plan = Choreographer::plan(ex.project, ex.decision);
    ASSERT_TRUE(plan);
    const auto& t = plan->tasks;
    // `after` holds indexes into this same list, so inserting or removing a task shifts every
    // later reference. Rows 0–4 handle the second shot, 5–8 the first, 9–12 the third and 13–14
    // the title; the remaining rows are fades that wait for the typing or for a shot's move.
    const struct {
        K kind;
        std::vector<int> after;
        double delay;
    } golden[] = {
        {K::place, {}, 0.05038},    {K::blade, {0}, 0},        {K::remove, {1}, 0.03},    {K::trimTail, {1, 2}, 0.02},
        {K::move, {1, 2, 3}, 0},    {K::place, {}, 0.25489},   {K::trimHead, {5}, 0},     {K::trimTail, {5, 6}, 0.02},
        {K::move, {5, 6, 7}, 0},    {K::place, {}, 0.19778},   {K::trimHead, {9}, 0},     {K::trimTail, {9, 10}, 0.02},
        {K::move, {9, 10, 11}, 0},  {K::place, {4}, 0},        {K::type, {13}, 0},        {K::fadeIn, {14}, 0},
        {K::fadeOut, {14}, 0.05},   {K::fadeIn, {8}, 0.08},    {K::fadeOut, {4}, 0.08},   {K::fadeIn, {12}, 0.08},
        {K::fadeOut, {12}, 0.12},
    };
    // Must stop the test on a mismatch, since the loop indexes `golden` by the size of `t`.
    ASSERT_EQ(t.size(), std::size(golden));
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].edit.kind(), golden[i].kind) << "task " << i;
        EXPECT_EQ(t[i].after, golden[i].after) << "task " << i;
        EXPECT_NEAR(t[i].delay, golden[i].delay, 0.00001) << "task " << i;
    }

    // Pads 15/13/11 and 22/20/18 frames show in the trims and moves.
    const double third = 1.0 / 3;
    // The rough clips lie one after another in the order they are placed: second shot, first,
    // third. The second therefore starts at 0, and its 13 frame head pad ends at 13/30, where the
    // blade cuts it off instead of a head trim.
    EXPECT_NEAR(t[1].edit.as<MagicEdit::Blade>()->at, 13.0 / 30, 1e-9);
    // The rough clip is 13 + 45 + 20 = 78 frames, ending at 2.6 s. Taking off the 20 frame tail
    // leaves 58 frames, or 1.9333 s, written as 1.9 plus one frame (third / 10).
    EXPECT_NEAR(t[3].edit.as<MagicEdit::TrimTail>()->from, 2.6, 1e-9);
    EXPECT_NEAR(t[3].edit.as<MagicEdit::TrimTail>()->to, 1.9 + third / 10, 1e-9);
    const auto* move1 = t[4].edit.as<MagicEdit::Move>();
    EXPECT_NEAR(move1->from, 13.0 / 30, 1e-9);
    EXPECT_NEAR(move1->to, 2.0, 1e-9);
    const Uuid picture1 = t[0].edit.as<MagicEdit::Place>()->clips[0].id;
    // Blading gives the part that stays an id of its own, and `pieces` maps the placed clip's id
    // to it. A move that named the placed id would not take hold of the piece that is kept.
    EXPECT_EQ(move1->ids[0], t[1].edit.as<MagicEdit::Blade>()->pieces.at(picture1)) << "the move takes the pieces";
    // Rough lengths: head + cut length + tail, in frames.
    const struct {
        int task;
        int frames;
    } rough[] = {{5, 15 + 60 + 22}, {0, 13 + 45 + 20}, {9, 11 + 75 + 18}};
    for (const auto& r : rough)
        EXPECT_NEAR(t[std::size_t(r.task)].edit.as<MagicEdit::Place>()->clips[0].duration * 30, r.frames, 1e-9);
    // The ids run picture first, then sound, and each has its own target track, so a shot's two
    // clips land on V1 and A1 in one move.
    EXPECT_EQ(move1->tracks.at(move1->ids[0]), plan->base.videoTracks[0].id);
    EXPECT_EQ(move1->tracks.at(move1->ids[1]), plan->base.audioTracks[0].id);
    const auto* head0 = t[6].edit.as<MagicEdit::TrimHead>();
    // The first shot follows at 2.6 s: 15 frames of head bring it to 3.1. Its 97 frames end at
    // 5.8333, and dropping 22 gives 5.1. The third starts there: 11 frames of head give 6.2, its
    // 104 frames end at 9.3, and dropping 18 gives 8.7.
    EXPECT_NEAR(head0->from, 2.6, 1e-9);
    EXPECT_NEAR(head0->to, 3.1, 1e-9);
    EXPECT_NEAR(t[7].edit.as<MagicEdit::TrimTail>()->from, 5.8 + third / 10, 1e-9);
    EXPECT_NEAR(t[7].edit.as<MagicEdit::TrimTail>()->to, 5.1, 1e-9);
    EXPECT_NEAR(t[8].edit.as<MagicEdit::Move>()->to, 0, 1e-9);
    EXPECT_NEAR(t[10].edit.as<MagicEdit::TrimHead>()->to, 6.2, 1e-9);
    EXPECT_NEAR(t[11].edit.as<MagicEdit::TrimTail>()->from, 9.3, 1e-9);
    EXPECT_NEAR(t[11].edit.as<MagicEdit::TrimTail>()->to, 8.7, 1e-9);
    EXPECT_NEAR(t[12].edit.as<MagicEdit::Move>()->to, 3.5, 1e-9);
    const auto* title = t[13].edit.as<MagicEdit::Place>();
    EXPECT_NEAR(title->clips[0].duration, 2, 1e-9);
    EXPECT_EQ(title->clips[0].text.size, 130);
    EXPECT_EQ(title->clips[0].text.string, "");
    EXPECT_EQ(t[14].edit.as<MagicEdit::Type>()->text, "Summer");

    // Only the ids differ between calls.
    const auto again = Choreographer::plan(ex.project, ex.decision);
    ASSERT_EQ(again->tasks.size(), t.size());
    // Compared exactly, without a tolerance, because the same project and decision must repeat the
    // same draws.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(again->tasks[i].delay, t[i].delay);
}

TEST(Choreographer, AppliedInOrderTheShotsLieEndToEndOnV1) {
    Example ex;
    // A locked track and a marker in the project; music and a look in the cut.
    ex.project.videoTracks.mutateWhere([](const Track&) { return true; }, [](Track& t) { t.locked = true; });
    // The markers are optional, so a list has to be set before one can be added.
    ex.project.markers = CowVector<Marker>{};
    Marker mark;
    mark.time = 1;
    ex.project.markers->push_back(mark);
    ex.project.inPoint = 1;
    // An old clip on V1 that the new cut must not keep.
    ex.project.clips.push_back(Clip{.trackID = ex.project.videoTracks[0].id, .duration = 3});
    MediaAsset song = asset("song.m4a", MediaKind::audio, 20, true);
    ex.project.assets.push_back(song);
    ex.decision.music = EditDecision::Music{song, 2.0, 7.2, 1.8};
    ex.decision.look = "Warm";
    ex.decision.shots[1].dissolve = true;
    ex.decision.shots[2].exposure = -0.2;
    for (auto& s : ex.decision.shots) s.gainDB = -16;

    const auto plan = Choreographer::plan(ex.project, ex.decision);
    ASSERT_TRUE(plan);
    const Project& base = plan->base;
    // The base starts from a cleared timeline: the old clip, the in point and the locks are gone.
    // Markers and assets stay, and the placed clips refer to those assets by id.
    EXPECT_TRUE(base.clips.empty());
    EXPECT_FALSE(base.inPoint);
    EXPECT_EQ(base.videoTracks.size(), 2u);
    EXPECT_EQ(base.audioTracks.size(), 3u);
    for (const Track& t : base.videoTracks) EXPECT_FALSE(t.locked);
    EXPECT_EQ(base.markers, ex.project.markers);
    EXPECT_EQ(base.assets, ex.project.assets);
    EXPECT_EQ(plan->tasks[0].edit.kind(), K::place) << "the music comes first";

    const Project done = applied(*plan);
    const Uuid v1 = base.videoTracks[0].id, v2 = base.videoTracks[1].id;
    // The song on A2, the first audio track the shots' sound leaves free.
    const Uuid a1 = base.audioTracks[0].id, a2 = base.audioTracks[1].id;
    std::vector<Clip> pictures, sounds, titles, music;
    for (const Clip& c : done.clips) {
        // Each track may hold just one sort of clip at the end. A picture still on V2, or anything
        // on the third audio track, falls through to the failure.
        if (c.trackID == v1) pictures.push_back(c);
        else if (c.trackID == a1) sounds.push_back(c);
        else if (c.trackID == v2 && c.kind == ClipKind::text) titles.push_back(c);
        else if (c.trackID == a2) music.push_back(c);
        else ADD_FAILURE() << "a clip left on the rough tracks";
    }
    // Shots need not be placed in cut order, as the worked example shows, so the pictures are
    // sorted before k is used to match them with the decision's shots.
    std::sort(pictures.begin(), pictures.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    ASSERT_EQ(pictures.size(), 3u);
    ASSERT_EQ(sounds.size(), 3u);
    ASSERT_EQ(titles.size(), 1u);
    ASSERT_EQ(music.size(), 1u);
    const double starts[] = {0, 2.0, 3.5}, sources[] = {1.0, 1.0, 5.0};
    for (int k = 0; k < 3; ++k) {
        const Clip& c = pictures[std::size_t(k)];
        EXPECT_EQ(c.assetID, ex.decision.shots[std::size_t(k)].asset.id);
        EXPECT_NEAR(c.start, starts[k], 1e-9);
        EXPECT_NEAR(c.duration, ex.decision.shots[std::size_t(k)].duration, 1e-9);
        // The rough clip begins earlier in the media by its head pad, so this also shows that
        // cutting the head moved the source start forward to the chosen point.
        EXPECT_NEAR(c.sourceStart, sources[k], 1e-6);
        EXPECT_EQ(c.grade ? c.grade->look : std::nullopt, std::optional<std::string>("Warm")) << "shot " << k;
    }
    EXPECT_TRUE(pictures[1].transitionIn);
    EXPECT_NEAR(pictures[2].fadeOut, 0.6, 1e-9);
    EXPECT_NEAR(pictures[2].grade->exposure, -0.2, 1e-9);
    for (const Clip& s : sounds) EXPECT_EQ(s.gainDB, -16);
    // The song ends with the picture, not with the tail the decision gave it.
    EXPECT_NEAR(music[0].duration, pictures.back().end(), 1e-9);
    EXPECT_LT(music[0].duration, 7.2);
    EXPECT_NEAR(music[0].sourceStart, 2.0, 1e-9);
    // The last picture ends at 3.5 + 2.5 = 6 s, so the song is cut from 7.2 to 6 s. A third of
    // that is 2 s, which leaves the wanted 1.8 s fade as it is; a shorter cut would shorten the
    // fade.
    EXPECT_NEAR(music[0].fadeOut, std::min(1.8, music[0].duration / 3), 1e-9);
    EXPECT_NEAR(music[0].gainDB, -2, 1e-9);
    EXPECT_EQ(titles[0].text.string, "Summer");
}

// The song of a new cut goes under it through the music bed: with a talking
// shot among the cut, the song ducks under the voices' track and the other
// shots' sound leaves that track to go down under the song, once every shot
// has landed; every task waits only for tasks before it.
TEST(Choreographer, TheSongDucksUnderTheTalkingShotOfTheCut) {
    Example ex;
    MediaAsset song = asset("song.m4a", MediaKind::audio, 20, true);
    ex.project.assets.push_back(song);
    ex.decision.music = EditDecision::Music{song, 2.0, 7.2, 1.8};
    // The second shot plays 1.0–2.5 s of its media, where someone talks.
    ex.decision.spoken[ex.project.assets[1].id] = {{1.2, 2.3}};
    const auto plan = Choreographer::plan(ex.project, ex.decision);
    ASSERT_TRUE(plan);
    for (std::size_t i = 0; i < plan->tasks.size(); ++i)
        for (int a : plan->tasks[i].after) EXPECT_LT(a, int(i)) << "task " << i;
    EXPECT_EQ(plan->tasks[0].edit.kind(), K::place) << "the music comes first";
    const Project done = applied(*plan);
    const Uuid a1 = done.audioTracks[0].id, a2 = done.audioTracks[1].id;
    const auto songs = std::count_if(done.clips.begin(), done.clips.end(), [&](const Clip& c) {
        return c.trackID == a2 && c.assetID == song.id;
    });
    EXPECT_EQ(songs, 1);
    const Track& songTrack = *std::find_if(done.audioTracks.begin(), done.audioTracks.end(),
                                           [&](const Track& t) { return t.id == a2; });
    EXPECT_EQ(songTrack.duckUnder, a1);
    std::vector<const Clip*> talk, others;
    // The link tells a shot's sound from the song, which is also audio but has no picture to be
    // linked to.
    for (const Clip& c : done.clips)
        if (c.kind == ClipKind::audio && c.linkID) (c.assetID == ex.project.assets[1].id ? talk : others).push_back(&c);
    ASSERT_EQ(talk.size(), 1u);
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(talk[0]->trackID, a1);
    EXPECT_EQ(talk[0]->gainDB, 0);
    // The other shots' sound stays beside the voices, which never duck, and goes down itself.
    for (const Clip* c : others) {
        EXPECT_EQ(c->trackID, a1);
        EXPECT_EQ(c->gainDB, -16);
    }
    EXPECT_FALSE(done.audioTracks[0].duckUnder);
    // The project passed in must hold a clip of the song.
    const auto songGain = [&](const Project& p) {
        return std::find_if(p.clips.begin(), p.clips.end(), [&](const Clip& c) { return c.assetID == song.id; })->gainDB;
    };
    EXPECT_EQ(songGain(done), -2);
    // A quiet song goes softly underneath.
    ex.decision.music->quiet = true;
    EXPECT_EQ(songGain(applied(*Choreographer::plan(ex.project, ex.decision))), -12);
}

TEST(Choreographer, CutTimingRoundsTheRunningSum) {
    Example ex;
    ex.decision.title.clear();
    // 1.01 s is 30.3 frames, so the cuts fall at 30.3 and 60.6 frames and round to 30 and 61.
    // Rounding each length by itself would put the third shot at frame 60, and the error would
    // grow with every shot.
    for (auto& s : ex.decision.shots) s.duration = 1.01;
    const auto plan = Choreographer::plan(ex.project, ex.decision);
    const Project done = applied(*plan);
    std::vector<double> starts;
    for (const Clip& c : done.clips)
        if (c.trackID == plan->base.videoTracks[0].id) starts.push_back(c.start);
    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 0, 1e-9);
    EXPECT_NEAR(starts[1], 1.0, 1e-9);
    EXPECT_NEAR(starts[2], 61.0 / 30, 1e-9);
}

TEST(Choreographer, PadsAreFlooredToFramesAndLimitedBySource) {
    Project p;
    p.fps = 25;
    MediaAsset movie = asset("a.mov", MediaKind::video, 10);
    EditDecision d;
    d.shots = {shot(movie, 0, 2)};  // no head material
    auto plan = Choreographer::plan(p, d);
    ASSERT_TRUE(plan);
    for (const auto& t : plan->tasks) EXPECT_NE(t.edit.kind(), K::trimHead);
    const auto* place = plan->tasks[0].edit.as<MagicEdit::Place>();
    ASSERT_EQ(place->clips.size(), 1u) << "no sound without hasAudio";
    // The tail pad is a whole number of 25 fps frames.
    const double tail = place->clips[0].duration - 2;
    EXPECT_NEAR(tail * 25, std::round(tail * 25), 1e-9);

    d.shots = {shot(movie, 8, 2)};  // the shot runs to the media's end
    plan = Choreographer::plan(p, d);
    for (const auto& t : plan->tasks) EXPECT_NE(t.edit.kind(), K::trimTail);

    // The same drawn pads at 30 and 25 fps: 0.35 + 0.45 r floored.
    SeededRandom r(7919 + 0);
    const double h = 0.35 + 0.45 * r.next();
    d.shots = {shot(movie, 5, 2)};
    plan = Choreographer::plan(p, d);
    const auto* head = plan->tasks[1].edit.as<MagicEdit::TrimHead>();
    ASSERT_TRUE(head);
    // Flooring depends on the frame rate: a drawn pad of 0.5245 s would be 13 frames at 25 fps, or
    // 0.52 s, but 15 frames at 30 fps, or 0.5 s.
    EXPECT_NEAR(head->to - head->from, std::floor(h * 25) / 25, 1e-9);

    // A photo keeps its drawn pads and has no sound.
    d.shots = {shot(asset("p.jpg", MediaKind::image, 0), 0, 2)};
    plan = Choreographer::plan(p, d);
    place = plan->tasks[0].edit.as<MagicEdit::Place>();
    EXPECT_EQ(place->clips[0].kind, ClipKind::image);
    EXPECT_EQ(place->clips[0].sourceStart, 0);
    // A decision without shots gives no plan, so the result has to be tested before its tasks are
    // read.
    EXPECT_FALSE(Choreographer::plan(p, EditDecision{}));
}

TEST(Choreographer, TitleLengthFollowsTheCut) {
    // The lengths fit 12 % of the cut, held between 2 and 3 s: 20 s gives 2.4, while 10 s would
    // give 1.2 and 30 s would give 3.6.
    const struct {
        double cut;
        double title;
    } cases[] = {{10, 2}, {20, 2.4}, {30, 3}};
    for (const auto& c : cases) {
        Project p;
        EditDecision d;
        // A photo has no media length to run out of, so a single shot can fill the whole cut.
        d.shots = {shot(asset("p.jpg", MediaKind::image, 0), 0, c.cut)};
        d.title = "T";
        d.titleAtEnd = true;
        const auto plan = Choreographer::plan(p, d);
        const MagicTask* place = nullptr;
        for (const auto& t : plan->tasks)
            if (t.edit.kind() == K::place && t.edit.as<MagicEdit::Place>()->clips[0].kind == ClipKind::text) place = &t;
        ASSERT_TRUE(place);
        const Clip& title = place->edit.as<MagicEdit::Place>()->clips[0];
        EXPECT_NEAR(title.duration, c.title, 1e-9) << c.cut << " s cut";
        // The title ends exactly with the cut: for 20 s it starts at 17.6.
        EXPECT_NEAR(title.start, c.cut - c.title, 1e-9) << "at the end";
    }
}

}  // namespace
}  // namespace qf
