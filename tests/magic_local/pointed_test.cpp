// Requests about the selection, the in/out range and the playhead, their
// apply steps, reordering shots and adding a shot by what it shows.

#include <gtest/gtest.h>

#include "local_fixtures.h"
#include "magic/local/local_pointed.h"

namespace qf {
namespace {

using namespace local_test;
using K = MagicEdit::Kind;
using Steps = LocalPointed::Steps;

LocalRecipe recipe(std::optional<double> speed, std::optional<std::string> look = std::nullopt) {
    LocalRecipe r;
    r.speed = speed;
    r.look = std::move(look);
    return r;
}

struct Selected : Edit {
    Clip a, b;
    MagicPointers pointers;
    Selected() {
        const auto m = media("a.mov", MediaKind::video, 20, true);
        a = shot(m, 0, 4, std::nullopt, 0, a1);
        b = shot(m, 4, 4, std::nullopt, 4, a1);
        pointers.selected = {a.id, b.id};
    }
};

TEST(LocalPointedTest, SelectionSpeedsAndLooks) {
    Selected s;
    {
        const auto o = LocalPointed::plan("remove the selected clips and slow them down", recipe(0.5), s.pointers, s.p);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->said, "Set the 2 selected clips to 50% speed.");
        EXPECT_EQ(kinds(*o), (std::vector<K>{K::change}));  // nothing removed
        const Project p = applied(*o);
        EXPECT_NEAR(p.clip(s.a.id)->speed, 0.5, 1e-9);
        EXPECT_NEAR(p.clip(s.a.id)->duration, 8, 1e-9);
    }
    s.p.clips.mutateWhere([&](const Clip& c) { return c.id == s.b.id; },
                          [](Clip& c) {
                              ColorGrade g;
                              g.look = "Warm film";
                              c.grade = g;
                          });
    {
        const auto o = LocalPointed::plan("speed up the selected clips, warm film", recipe(2, "Warm film"), s.pointers, s.p);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->said, "Set the 2 selected clips to 200% speed and gave them the Warm film look.");
        EXPECT_EQ(kinds(*o), (std::vector<K>{K::change, K::look}));
    }
    Selected plain;
    {
        const auto o = LocalPointed::plan("no look on the selected clips", recipe(std::nullopt, "none"), plain.pointers, plain.p);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->plan);
        EXPECT_EQ(o->said, "The 2 selected clips already have no look.");
    }
    {
        // The selection wins over the range.
        plain.pointers.range = MagicPointers::Range{2, 5};
        const auto o = LocalPointed::plan("remove the selection in the range", LocalRecipe{}, plain.pointers, plain.p);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->said, "Took out the 2 selected clips and closed the gap.");
        EXPECT_TRUE(applied(*o).clips.empty());  // linked sound went with them
    }
    EXPECT_FALSE(LocalPointed::plan("make it shorter", LocalRecipe{}, plain.pointers, plain.p));
    EXPECT_FALSE(LocalPointed::plan("delete the bad take", LocalRecipe{}, plain.pointers, plain.p));
    MagicPointers nothing;
    EXPECT_FALSE(LocalPointed::plan("remove this clip", LocalRecipe{}, nothing, plain.p));
    EXPECT_EQ(LocalPointed::plan("remove @selected", LocalRecipe{}, nothing, plain.p)->said,
              "Nothing was selected. Select clips on the timeline first, then ask again.");
}

TEST(LocalPointedTest, RangeLooksAndSpeeds) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 30);
    const auto c = e.shot(m, 0, 10);
    MagicPointers ptr;
    ptr.range = MagicPointers::Range{2, 5};
    const auto warm = LocalPointed::plan("warm up the range", recipe(std::nullopt, "Warm film"), ptr, e.p);
    ASSERT_TRUE(warm);
    EXPECT_EQ(warm->said, "Gave 2.0s to 5.0s the Warm film look.");
    const Project p = applied(*warm);
    const auto v1 = onTrack(p, e.v1);
    ASSERT_EQ(v1.size(), 3u);
    EXPECT_FALSE(v1[0].grade);
    EXPECT_EQ(v1[1].grade->look, "Warm film");
    EXPECT_FALSE(v1[2].grade);
    EXPECT_EQ(LocalPointed::plan("warm up the range", recipe(std::nullopt, "Warm film"), ptr, p)->said,
              "2.0s to 5.0s already looks like that.");

    const auto slow = LocalPointed::plan("slow down the range", recipe(0.01), ptr, e.p);
    EXPECT_EQ(slow->said, "Set 2.0s to 5.0s to 1% speed.");
    const auto slowed = onTrack(applied(*slow), e.v1);
    ASSERT_EQ(slowed.size(), 3u);
    EXPECT_NEAR(slowed[1].speed, 0.05, 1e-9);  // clamped when applied
    EXPECT_EQ(slowed[0].id, c.id);
}

TEST(LocalPointedTest, KeepingAndTakingOutTheRange) {
    Selected s;
    s.pointers.selected.clear();
    s.pointers.range = MagicPointers::Range{2, 5};
    struct Case {
        const char* request;
        const char* said;
        const char* label;
    } cases[] = {
        {"keep only the range", "Kept just 2.0s to 5.0s and took out the rest.", "Keep range"},
        {"keep only the range and remove the rest", "Took out 2.0s to 5.0s and closed the gap.", "Remove range"},
    };
    for (const auto& c : cases) {
        const auto o = LocalPointed::plan(c.request, LocalRecipe{}, s.pointers, s.p);
        ASSERT_TRUE(o) << c.request;
        EXPECT_EQ(o->said, c.said);
        ASSERT_EQ(o->plan->tasks.size(), 1u);
        EXPECT_EQ(o->plan->tasks[0].edit.as<MagicEdit::Change>()->label, c.label);
    }
    const Project kept = applied(*LocalPointed::plan("keep only the range", LocalRecipe{}, s.pointers, s.p));
    EXPECT_NEAR(kept.duration(), 3, 1e-9);

    s.pointers.range.reset();
    EXPECT_EQ(LocalPointed::plan("keep the marked range", LocalRecipe{}, s.pointers, s.p)->said,
              "There's no in/out range set. Mark one with I and O, then ask again.");
    EXPECT_EQ(LocalPointed::plan("remove from 0:20 to 0:30", LocalRecipe{}, s.pointers, s.p)->said,
              "That time is past the end of the edit.");
}

TEST(LocalPointedTest, RemoveRangeCutsClosesAndClearsTheRange) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 20);
    const auto c = e.shot(m, 1, 5, std::nullopt, 0);
    const auto locked = e.shot(m, 0, 8, e.v2, 0);
    e.lock(e.v2);
    e.p.inPoint = 2;
    e.p.outPoint = 5;
    Steps::removeRange(e.p, 2, 5);
    const auto v1 = onTrack(e.p, e.v1);
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_EQ(v1[0].id, c.id);
    EXPECT_NEAR(v1[0].start, 1, 1e-9);
    EXPECT_NEAR(v1[0].duration, 1, 1e-9);
    EXPECT_NEAR(v1[1].start, 2, 1e-9);
    EXPECT_NEAR(v1[1].duration, 1, 1e-9);
    EXPECT_NEAR(v1[1].sourceStart, 4, 1e-9);
    EXPECT_FALSE(e.p.inPoint);
    EXPECT_FALSE(e.p.outPoint);
    EXPECT_EQ(e.at(locked.id), locked);  // a locked track keeps its timing
}

TEST(LocalPointedTest, PlayheadStepsAndSentences) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 20);
    e.shot(m, 0, 3);
    e.shot(m, 3, 3);
    MagicPointers at4;
    at4.playhead = 4;
    struct Case {
        const char* request;
        double playhead;
        const char* said;
    } cases[] = {
        {"split after the playhead", 4, "Ended it at 4.0s, taking out everything after."},
        {"end the video at the playhead", 4,
         "At the playhead, Local can split the clips there, or end or start the video there. For anything more, use "
         "Claude or ChatGPT."},
        {"start here at the playhead", 0, "The playhead is at the start, so there's nothing before it."},
        {"split at the playhead", 4, "Split 1 clip at 4.0s."},
        {"split at the playhead", 3.0005, "There's no clip under the playhead to split."},
    };
    for (const auto& c : cases) {
        MagicPointers ptr;
        ptr.playhead = c.playhead;
        const auto o = LocalPointed::plan(c.request, LocalRecipe{}, ptr, e.p);
        ASSERT_TRUE(o) << c.request;
        EXPECT_EQ(o->said, c.said) << c.request;
    }
    Project start = e.p;
    Steps::startHere(start, 3);
    const auto v1 = onTrack(start, e.v1);
    ASSERT_EQ(v1.size(), 1u);
    EXPECT_NEAR(v1[0].start, 0, 1e-9);
    Project end = e.p;
    Steps::endHere(end, 4);
    EXPECT_NEAR(end.duration(), 4, 1e-9);
}

TEST(LocalReorderTest, SwapClosesTheGapAndLinkedSoundFollows) {
    Edit e;
    const auto beach = e.media("beach.mov", MediaKind::video, 10, true);
    const auto dog = e.media("dog.mov", MediaKind::video, 10, true);
    const auto b = e.shot(beach, 0, 4, std::nullopt, 0, e.a1);
    const auto d = e.shot(dog, 6, 4, std::nullopt, 0, e.a2);
    e.lock(e.a2);
    const auto o = LocalPointed::reorder("swap the beach and the dog shots", e.p);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->said, "Swapped beach.mov and dog.mov.");
    const Project p = applied(*o);
    EXPECT_NEAR(p.clip(d.id)->start, 0, 1e-9);
    EXPECT_NEAR(p.clip(b.id)->start, 4, 1e-9);
    EXPECT_NEAR(onTrack(p, e.a1)[0].start, 4, 1e-9);  // beach's sound moved with it
    EXPECT_NEAR(onTrack(p, e.a2)[0].start, 6, 1e-9);  // the locked sound stays

    const auto again = LocalPointed::reorder("move beach to the start", e.p);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->plan);
    EXPECT_EQ(again->said, "Moved beach.mov to the start \u2014 it was already there, so nothing changed.");
    EXPECT_FALSE(LocalPointed::reorder("swap beach", e.p));
    EXPECT_EQ(LocalPointed::reorder("put beach after dog", e.p)->said, "Put beach.mov after dog.mov.");
}

TEST(LocalShownTest, CentresThePieceOnTheMiddleMomentAndRoundsTheSentence) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 30);
    const auto lake = e.media("lake.mov", MediaKind::video, 30);
    e.shot(a, 0, 5);
    LocalRecipe r;
    r.shown = {lake.id};
    r.asked = "lake";
    r.seconds = 3;
    r.moments[lake.id] = {4, 9, 20};
    const auto o = LocalPointed::addShown("add a shot of the lake", r, e.p, std::nullopt);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->said, "Added a 3-second clip of the lake from lake.mov at the end.");
    const auto v1 = onTrack(applied(*o), e.v1);
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_NEAR(v1[1].start, 5, 1e-9);
    EXPECT_NEAR(v1[1].sourceStart, 7.5, 1e-9);

    r.seconds = 2.5;
    r.asked = "";
    const auto o2 = LocalPointed::addShown("add a shot of the lake", r, e.p, std::nullopt);
    EXPECT_EQ(o2->said, "Added a 3-second clip of lake.mov at the end.");  // 2.5 s, said as 3

    // At the playhead inside a shot with linked sound: split and push both tracks.
    Edit inside;
    const auto base = inside.media("base.mov", MediaKind::video, 30, true);
    const auto item = inside.media("lake.mov", MediaKind::video, 30, true);
    const auto cut = inside.shot(base, 2, 6, std::nullopt, 0, inside.a1);
    LocalRecipe lakeRecipe;
    lakeRecipe.shown = {item.id};
    lakeRecipe.seconds = 3;
    const auto placed = LocalPointed::addShown("add the lake here", lakeRecipe, inside.p, 5.0);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->said, "Added a 3-second clip of lake.mov at the playhead.");
    EXPECT_EQ(kinds(*placed), (std::vector<K>{K::blade, K::move, K::place}));
    const Project after = applied(*placed);
    for (const Uuid& track : {inside.v1, inside.a1}) {
        const auto clips = onTrack(after, track);
        ASSERT_EQ(clips.size(), 3u);
        EXPECT_NEAR(clips[0].end(), 5, 1e-9);
        EXPECT_EQ(clips[1].assetID, item.id);
        EXPECT_NEAR(clips[1].start, 5, 1e-9);
        EXPECT_NEAR(clips[2].start, 8, 1e-9);
        EXPECT_NEAR(clips[2].end(), 11, 1e-9);
    }
    EXPECT_EQ(after.clip(cut.id)->duration, 3);

    Edit none;
    const auto lakeItem = none.media("lake.mov", MediaKind::video, 30);
    none.p.videoTracks = std::vector<Track>{};
    r.shown = {lakeItem.id};
    const auto o3 = LocalPointed::addShown("add a shot of the lake", r, none.p, 0.0);
    ASSERT_TRUE(o3);
    EXPECT_FALSE(o3->plan);
    EXPECT_EQ(o3->said, "There's no video track to add lake.mov to.");
}

}  // namespace
}  // namespace qf
