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

// Two 4 s clips back to back on the picture track, cut from one 20 s file, with their sound on a1
// and both selected. The members a and b are copies taken when the clips were placed, so tests use
// their ids to find the clips in a changed project.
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

// Covers requests about selected clips: changes of speed and look, removal, and requests that must
// leave the selection alone.
TEST(LocalPointedTest, SelectionSpeedsAndLooks) {
    Selected s;
    {
        // A change to the clips wins over taking them out, and says so.
        const auto o = handled("remove the selected clips and slow them down", s.p, s.pointers);
        EXPECT_EQ(o.said, "Set the 2 selected clips to 50% speed. They stay in the edit, as the same request changes "
                          "them.");
        // One kind of step in the plan shows that the removal was dropped, not merely left out of
        // the sentence.
        EXPECT_EQ(kinds(o), (std::vector<K>{K::change}));  // nothing removed
        const Project p = applied(o);
        EXPECT_NEAR(p.clip(s.a.id)->speed, 0.5, 1e-9);
        // 4 s of footage at half speed takes 8 s on the timeline.
        EXPECT_NEAR(p.clip(s.a.id)->duration, 8, 1e-9);
    }
    // Only b gets the look beforehand. As a still lacks it, the look step is needed and the
    // sentence speaks of both clips.
    s.p.clips.mutateWhere([&](const Clip& c) { return c.id == s.b.id; },
                          [](Clip& c) {
                              ColorGrade g;
                              g.look = "Warm film";
                              c.grade = g;
                          });
    {
        const auto o = handled("speed up the selected clips, warm film", s.p, s.pointers);
        EXPECT_EQ(o.said, "Set the 2 selected clips to 200% speed and gave them the Warm film look.");
        EXPECT_EQ(kinds(o), (std::vector<K>{K::change, K::look}));
    }
    // A fresh edit, because the first one now holds a graded clip and would no longer answer that
    // there is no look.
    Selected plain;
    {
        const auto o = handled("no look on the selected clips", plain.p, plain.pointers);
        // When nothing would change there is no plan, only a sentence.
        EXPECT_FALSE(o.plan);
        EXPECT_EQ(o.said, "The 2 selected clips already have no look.");
    }
    {
        // The selection wins over the range.
        plain.pointers.range = MagicPointers::Range{2, 5};
        // If the range of 2 to 5 s won, 0 to 2 s and 5 to 8 s would be left over. The empty clip
        // list below shows that both clips went whole.
        const auto o = handled("remove the selection in the range", plain.p, plain.pointers);
        EXPECT_EQ(o.said, "Took out the 2 selected clips and closed the gap.");
        EXPECT_TRUE(applied(o).clips.empty());  // linked sound went with them
    }
    // A request about the whole edit, or one that doesn't point at the
    // selection, leaves the selection alone.
    EXPECT_FALSE(handled("make it shorter", plain.p, plain.pointers).plan);
    // Both clips are selected here, yet a take described in words is not assumed to be one of
    // them.
    EXPECT_FALSE(handled("delete the bad take", plain.p, plain.pointers).plan);
    MagicPointers nothing;
    EXPECT_FALSE(handled("remove this clip", plain.p, nothing).plan);
    // Naming the selection outright while it is empty gets an answer that tells the user what to
    // do, unlike "this clip" above, where only the lack of a plan is checked.
    EXPECT_EQ(handled("remove @selected", plain.p, nothing).said,
              "Nothing was selected. Select clips on the timeline first, then ask again.");
}

// What the selected clips already are, or what becomes of them, is said of one clip as of one
// and of two as of many.
TEST(LocalPointedTest, WhatTheSelectionAlreadyIsAgreesWithHowManyClipsItHolds) {
    struct Row {
        const char* request;
        // When false, only clip a stays selected, which calls for the singular wording.
        bool both;
        const char* said;
    };
    const std::vector<Row> rows{
        {"no look on the selected clips", true, "The 2 selected clips already have no look."},
        {"no look on the selected clip", false, "The 1 selected clip already has no look."},
        {"slow the selected clips down with no look", true,
         "Set the 2 selected clips to 50% speed. They already have no look."},
        {"slow the selected clip down with no look", false,
         "Set the 1 selected clip to 50% speed. It already has no look."},
        {"remove the selected clips and slow them down", false,
         "Set the 1 selected clip to 50% speed. It stays in the edit, as the same request changes it."},
    };
    for (const Row& row : rows) {
        // Each row starts from a new edit, so a selection narrowed to one clip can't carry over.
        Selected s;
        if (!row.both) s.pointers.selected = {s.a.id};
        EXPECT_EQ(handled(row.request, s.p, s.pointers).said, row.said) << row.request;
    }
}

// A grade asked of the whole edit is said as on every shot, never as a bare count that leaves
// it to be guessed whether some shot was left as it was.
TEST(LocalPointedTest, AGradeOfEveryShotSaysEveryShot) {
    // Three shots from three files, back to back from 0 to 12 s, with no selection or range passed
    // along. The requests can therefore only mean the whole edit.
    Edit e;
    const MediaAsset a = e.media("a.mp4", MediaKind::video, 6, true);
    const MediaAsset b = e.media("b.mp4", MediaKind::video, 6, true);
    const MediaAsset c = e.media("c.mp4", MediaKind::video, 6, true);
    e.shot(a, 0, 4);
    e.shot(b, 4, 4);
    e.shot(c, 8, 4);
    EXPECT_EQ(handled("make everything brighter", e.p).said, "Made every shot brighter (+0.5 stops).");
    EXPECT_EQ(handled("more contrast on every shot", e.p).said, "Gave every shot more contrast (+15).");
    EXPECT_EQ(handled("make everything more colourful", e.p).said,
              "Made the colours of every shot stronger (saturation +25).");
}

// The shots run 0 to 4, 4 to 7, 7 to 12 and 12 to 14 s. Taking out the silent one closes 3 s, and
// although it has no sound of its own, the sound of later shots must move by the same 3 s or it
// would drift from its picture.
TEST(LocalPointedTest, TakingOutAShotWithNoSoundKeepsTheLaterShotsSoundWithThem) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
    const auto mural = e.media("mural.mov", MediaKind::video, 20, false);
    const auto first = e.shot(talk, 0, 4, std::nullopt, 0, e.a1);
    const auto silent = e.shot(mural, 4, 3, std::nullopt, 0);
    const auto later = e.shot(talk, 7, 5, std::nullopt, 6, e.a1);
    const auto locked = e.shot(talk, 12, 2, std::nullopt, 12, e.a2);
    // Locked after the shot is placed, so its sound is already on the track that must not move.
    e.lock(e.a2);
    MagicPointers pointers;
    pointers.selected = {silent.id};
    const auto o = handled("remove the selected clip", e.p, pointers);
    EXPECT_EQ(o.said, "Took out the 1 selected clip and closed the gap.");
    const Project p = applied(o);
    EXPECT_FALSE(p.clip(silent.id));
    EXPECT_NEAR(p.clip(first.id)->start, 0, 1e-9);
    EXPECT_NEAR(p.clip(later.id)->start, 4, 1e-9);
    // Only the sound track is locked, so this picture still moves from 12 to 9 s while its sound
    // stays at 12.
    EXPECT_NEAR(p.clip(locked.id)->start, 9, 1e-9);
    const auto a1 = onTrack(p, e.a1);
    ASSERT_EQ(a1.size(), 2u);
    EXPECT_NEAR(a1[0].start, 0, 1e-9);
    EXPECT_NEAR(a1[1].start, 4, 1e-9) << "the later shot's sound moved up with its picture";
    // The link must survive the move, as it is what ties the sound to its picture.
    EXPECT_EQ(a1[1].linkID, p.clip(later.id)->linkID);
    const auto a2 = onTrack(p, e.a2);
    ASSERT_EQ(a2.size(), 1u);
    EXPECT_NEAR(a2[0].start, 12, 1e-9) << "sound on a locked track stays";
}

// A range inside one shot is cut out as a piece of its own before it is changed. The range 2 to 5
// s of a 10 s shot leaves three pieces, and only the middle one may differ.
TEST(LocalPointedTest, RangeLooksAndSpeeds) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 30);
    const auto c = e.shot(m, 0, 10);
    MagicPointers ptr;
    ptr.range = MagicPointers::Range{2, 5};
    // Warmer colours in the range: its white balance alone, the rest of the grade as it was.
    const auto warm = handled("warm up the range", e.p, ptr);
    EXPECT_EQ(warm.said,
              "Made the colours of 2.0s to 5.0s warmer (white balance 6500 K \u2192 7470 K), the rest of the grade "
              "as it was.");
    const Project p = applied(warm);
    const auto v1 = onTrack(p, e.v1);
    ASSERT_EQ(v1.size(), 3u);
    EXPECT_FALSE(v1[0].grade);
    ASSERT_TRUE(v1[1].grade);
    EXPECT_EQ(v1[1].grade->kelvin, 7470);
    ColorGrade onlyWarmer;
    onlyWarmer.kelvin = 7470;
    // Compares with a grade that has nothing but the white balance set, so any other field filled
    // in along the way would fail.
    EXPECT_EQ(*v1[1].grade, onlyWarmer);
    EXPECT_FALSE(v1[2].grade);
    // Asked again, it goes warmer again from where it is.
    const auto again = applied(handled("warm up the range", p, ptr));
    // Asks only for a higher value than before, leaving the size of the second step open.
    EXPECT_GT(*onTrack(again, e.v1)[1].grade->kelvin, 7470);
    // A look named by its name is that look.
    const Project film = applied(handled("give the range the warm film look", e.p, ptr));
    // This starts from the ungraded edit again, so the look can't come from the warmer steps
    // before it.
    EXPECT_EQ(onTrack(film, e.v1)[1].grade->look, "Warm film");

    const auto slow = handled("play the range at 1% speed", e.p, ptr);
    // The sentence gives the speed that is really applied, 5%, not the 1% that was asked for.
    EXPECT_EQ(slow.said, "Set 2.0s to 5.0s to 5% speed.");  // the slowest there is
    const auto slowed = onTrack(applied(slow), e.v1);
    ASSERT_EQ(slowed.size(), 3u);
    EXPECT_NEAR(slowed[1].speed, 0.05, 1e-9);  // clamped when applied
    // The piece before the range keeps the id of the original shot.
    EXPECT_EQ(slowed[0].id, c.id);

    // A stretch where only a photo plays has no speed: nothing is cut or slowed, and the note
    // says so; beside a look asked of it, the look is given and the speed said not changed.
    Edit stills;
    const auto photo = stills.media("photo.png", MediaKind::image, 0);
    stills.shot(photo, 0, 6);
    const auto still = handled("slow down the range", stills.p, ptr);
    EXPECT_FALSE(still.plan);
    EXPECT_EQ(still.said, "Nothing from 2.0s to 5.0s plays at a speed (only a photo, a title or a solid is there), "
                          "so no speed was changed.");
    // The look can still be given, so there is a plan this time, and the loop below checks that it
    // left the speed of every clip at 1.
    const auto both = handled("slow down the range and make it black and white", stills.p, ptr);
    ASSERT_TRUE(both.plan);
    EXPECT_NE(both.said.find("no speed was changed"), std::string::npos) << both.said;
    for (const Clip& k : applied(both).clips) EXPECT_DOUBLE_EQ(k.speed, 1);
}

TEST(LocalPointedTest, KeepingAndTakingOutTheRange) {
    Selected s;
    // A selection would win over the range, so it has to be emptied for these requests to reach
    // the range.
    s.pointers.selected.clear();
    // The range crosses the cut at 4 s, so each request has to deal with parts of both shots.
    s.pointers.range = MagicPointers::Range{2, 5};
    struct Case {
        const char* request;
        const char* said;
        const char* label;
    } cases[] = {
        {"keep only the range", "Kept just 2.0s to 5.0s and took out the rest.", "Keep range"},
        // "The rest" is what keeping the range takes out.
        {"keep only the range and remove the rest", "Kept just 2.0s to 5.0s and took out the rest.", "Keep range"},
        {"take out the range", "Took out 2.0s to 5.0s and closed the gap.", "Remove range"},
    };
    for (const auto& c : cases) {
        const auto o = handled(c.request, s.p, s.pointers);
        EXPECT_EQ(o.said, c.said) << c.request;
        // The plan must exist before the lines below read its first task, hence the asserts that
        // end the test early.
        ASSERT_TRUE(o.plan) << c.request;
        ASSERT_EQ(o.plan->tasks.size(), 1u);
        EXPECT_EQ(o.plan->tasks[0].edit.as<MagicEdit::Change>()->label, c.label);
    }
    const Project kept = applied(handled("keep only the range", s.p, s.pointers));
    // Keeping 2 to 5 s leaves 3 s, so the part before the range has been closed up as well.
    EXPECT_NEAR(kept.duration(), 3, 1e-9);

    // Without a marked range, words that point at one get a hint on how to set it.
    s.pointers.range.reset();
    EXPECT_EQ(handled("keep the marked range", s.p, s.pointers).said,
              "There's no in/out range set. Mark one with I and O, then ask again.");
    // Times written in the request stand in for a marked range. This edit ends at 8 s, so 0:20
    // lies beyond it.
    EXPECT_EQ(handled("remove from 0:20 to 0:30", s.p, s.pointers).said,
              "That time is past the end of the edit.");
}

// Calls the step directly on the project, without a request or a plan. The shot runs from 1 to 6
// s, so removing 2 to 5 s leaves 1 s at each side.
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
    // The second piece began at 5 s on the timeline, 4 s after the shot's start, so its footage
    // must go on from 4 s. A smaller value would replay part of what was removed.
    EXPECT_NEAR(v1[1].sourceStart, 4, 1e-9);
    // The marks pointed at the stretch that is now gone, so they are cleared along with it.
    EXPECT_FALSE(e.p.inPoint);
    EXPECT_FALSE(e.p.outPoint);
    // Compares the whole clip, so a change to any compared field of it fails, not just a new
    // start.
    EXPECT_EQ(e.at(locked.id), locked);  // a locked track keeps its timing
}

// Two 3 s shots meet at 3 s. A playhead at 4 s is inside the second shot, and one at 3.0005 s is
// so near the cut that there is nothing to split.
TEST(LocalPointedTest, PlayheadStepsAndSentences) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 20);
    e.shot(m, 0, 3);
    e.shot(m, 3, 3);
    MagicPointers at4;
    at4.playhead = 4;
    // "Split after" is taken as ending the video there, while a plain split only cuts. A request
    // that Local can't do at the playhead gets a sentence listing what it can.
    struct Case {
        const char* request;
        double playhead;
        const char* said;
    } cases[] = {
        {"split after the playhead", 4, "Ended it at 4.0s, taking out everything after."},
        {"end the video at the playhead", 4, "Ended it at 4.0s, taking out everything after."},
        {"make it black and white at the playhead", 4,
         "At the playhead, Local can split the clips there, or end or start the video there. For anything more, use "
         "Claude or ChatGPT."},
        {"start here at the playhead", 0, "The playhead is at the start, so there's nothing before it."},
        {"split at the playhead", 4, "Split 1 clip at 4.0s."},
        {"split at the playhead", 3.0005, "There's no clip under the playhead to split."},
    };
    for (const auto& c : cases) {
        MagicPointers ptr;
        ptr.playhead = c.playhead;
        EXPECT_EQ(handled(c.request, e.p, ptr).said, c.said) << c.request;
    }
    // Each step works on its own copy, since it changes the project it is given.
    Project start = e.p;
    Steps::startHere(start, 3);
    const auto v1 = onTrack(start, e.v1);
    ASSERT_EQ(v1.size(), 1u);
    // The first shot ended exactly at 3 s and is gone, and the second has moved up to the start.
    EXPECT_NEAR(v1[0].start, 0, 1e-9);
    Project end = e.p;
    Steps::endHere(end, 4);
    EXPECT_NEAR(end.duration(), 4, 1e-9);
}

// Beach runs 0 to 4 s and dog 6 to 10 s, with a 2 s gap between. After the swap dog takes 0 to 4 s
// and beach follows at 4 s, so the gap is not carried over.
TEST(LocalReorderTest, SwapClosesTheGapAndLinkedSoundFollows) {
    Edit e;
    const auto beach = e.media("beach.mov", MediaKind::video, 10, true);
    const auto dog = e.media("dog.mov", MediaKind::video, 10, true);
    const auto b = e.shot(beach, 0, 4, std::nullopt, 0, e.a1);
    const auto d = e.shot(dog, 6, 4, std::nullopt, 0, e.a2);
    // With dog's sound track locked, the test can tell sound that follows its picture from sound
    // that must stay put.
    e.lock(e.a2);
    const auto o = handled("swap the beach and the dog shots", e.p);
    EXPECT_EQ(o.said, "Swapped beach.mov and dog.mov.");
    const Project p = applied(o);
    EXPECT_NEAR(p.clip(d.id)->start, 0, 1e-9);
    EXPECT_NEAR(p.clip(b.id)->start, 4, 1e-9);
    EXPECT_NEAR(onTrack(p, e.a1)[0].start, 4, 1e-9);  // beach's sound moved with it
    EXPECT_NEAR(onTrack(p, e.a2)[0].start, 6, 1e-9);  // the locked sound stays

    // Asks about the original edit, not the swapped one, so beach is still the first shot.
    const auto again = handled("move beach to the start", e.p);
    EXPECT_FALSE(again.plan);
    EXPECT_EQ(again.said, "Moved beach.mov to the start \u2014 it was already there, so nothing changed.");
    EXPECT_FALSE(asksOf("swap beach", e.p).first(Ask::What::order)) << "one shot can't be swapped";
    EXPECT_EQ(handled("put beach after dog", e.p).said, "Put beach.mov after dog.mov.");
}

// Builds the ask by hand instead of from a sentence, which lets the moments and the length be set
// exactly.
TEST(LocalShownTest, CentresThePieceOnTheMiddleMomentAndRoundsTheSentence) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 30);
    const auto lake = e.media("lake.mov", MediaKind::video, 30);
    e.shot(a, 0, 5);
    Ask r;
    r.what = Ask::What::shown;
    r.target.kind = AskTarget::Kind::files;
    r.target.files = {lake.id};
    r.value = "lake";
    r.amount = AskAmount::absolute(3);
    r.times = {4, 9, 20};
    // With no playhead given, the piece goes after the last shot, at 5 s.
    const auto o = LocalPointed::addShown(r, e.p, std::nullopt);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->said, "Added a 3-second clip of the lake from lake.mov at the end.");
    const auto v1 = onTrack(applied(*o), e.v1);
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_NEAR(v1[1].start, 5, 1e-9);
    // The middle of the moments 4, 9 and 20 is 9, and half of the 3 s piece lies before it: 9 -
    // 1.5 = 7.5.
    EXPECT_NEAR(v1[1].sourceStart, 7.5, 1e-9);

    r.amount = AskAmount::absolute(2.5);
    // Without a value there is no thing to mention, so the sentence names only the file.
    r.value = "";
    const auto o2 = LocalPointed::addShown(r, e.p, std::nullopt);
    EXPECT_EQ(o2->said, "Added a 3-second clip of lake.mov at the end.");  // 2.5 s, said as 3

    // At the playhead inside a shot with linked sound: split and push both tracks.
    Edit inside;
    const auto base = inside.media("base.mov", MediaKind::video, 30, true);
    const auto item = inside.media("lake.mov", MediaKind::video, 30, true);
    // Runs from 2 to 8 s, so the playhead at 5 s falls in the middle and leaves 3 s on each side.
    const auto cut = inside.shot(base, 2, 6, std::nullopt, 0, inside.a1);
    Ask lakeAsk;
    lakeAsk.what = Ask::What::shown;
    lakeAsk.target.files = {item.id};
    lakeAsk.amount = AskAmount::absolute(3);
    const auto placed = LocalPointed::addShown(lakeAsk, inside.p, 5.0);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->said, "Added a 3-second clip of lake.mov at the playhead.");
    // The order matters: the shot is cut first, then its second half moves away, and only then is
    // there room to place the new piece.
    EXPECT_EQ(kinds(*placed), (std::vector<K>{K::blade, K::move, K::place}));
    const Project after = applied(*placed);
    // Picture and sound must end up with the same layout: old shot to 5 s, new piece from 5 to 8
    // s, and the rest from 8 to 11 s. Pushing only the picture would leave the old sound under the
    // new piece.
    for (const Uuid& track : {inside.v1, inside.a1}) {
        const auto clips = onTrack(after, track);
        ASSERT_EQ(clips.size(), 3u);
        EXPECT_NEAR(clips[0].end(), 5, 1e-9);
        EXPECT_EQ(clips[1].assetID, item.id);
        EXPECT_NEAR(clips[1].start, 5, 1e-9);
        EXPECT_NEAR(clips[2].start, 8, 1e-9);
        EXPECT_NEAR(clips[2].end(), 11, 1e-9);
    }
    // The half before the cut keeps the original id and is 3 s long, down from 6.
    EXPECT_EQ(after.clip(cut.id)->duration, 3);

    Edit none;
    const auto lakeItem = none.media("lake.mov", MediaKind::video, 30);
    // With every video track gone there is nowhere to put the picture, so the outcome holds a
    // sentence and no plan.
    none.p.videoTracks = std::vector<Track>{};
    r.target.files = {lakeItem.id};
    const auto o3 = LocalPointed::addShown(r, none.p, 0.0);
    ASSERT_TRUE(o3);
    EXPECT_FALSE(o3->plan);
    EXPECT_EQ(o3->said, "There's no video track to add lake.mov to.");
}

}  // namespace
}  // namespace qf
