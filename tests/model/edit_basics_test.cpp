/*
 * Checks the project model's repair, lookup, link, touching and snapping rules on timelines of a
 * few clips with times worked out by hand. Most tests build a Timeline, keep the ids it returns,
 * call one rule on its project and then read the clips back by id. Reading through get gives a
 * copy, so a clip has to be fetched again after the rule has run. Clips sit in the project in the
 * order the test adds them, and several expected results depend on that order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "edit_fixtures.h"
#include "model/edit_constants.h"

namespace qf {
namespace {

using testing::Timeline;

TEST(EditConstants, ShortestClipIsAFrameButNeverUnderASixtieth) {
    EXPECT_DOUBLE_EQ(shortestClipLength(30), 1.0 / 30);
    // A frame at 120 fps lasts 1/120 s, which is below the floor, so the floor of 1/60 s comes
    // back instead.
    EXPECT_DOUBLE_EQ(shortestClipLength(120), 1.0 / 60);
    // Two clips count as touching within half a frame, which is 1/60 s at 30 fps.
    EXPECT_DOUBLE_EQ(touchingTolerance(30), 1.0 / 60);
    // Halves go away from zero, never to the even neighbour.
    EXPECT_DOUBLE_EQ(roundToFrame(2.5 / 30, 30), 3.0 / 30);
    EXPECT_DOUBLE_EQ(roundToFrame(-2.5 / 30, 30), -3.0 / 30);
}

// ---- sanitize ----------------------------------------------------------------

TEST(Sanitize, DropsClipsOffTracksAndEmptyClipsKeepingOrder) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 1);
    const Uuid lost = t.video(Uuid::random(), 0, 1);
    const Uuid empty = t.video(t.v1, 2, 1e-6);
    // With the clip above, this brackets the cut-off for an empty clip: a length of 1e-6 s is
    // dropped and 2e-6 s survives.
    const Uuid tiny = t.video(t.v1, 3, 2e-6);
    const Uuid b = t.audio(t.a1, 0, 1);
    t.p.sanitize();
    ASSERT_EQ(t.p.clips.size(), 3u);
    EXPECT_EQ(t.p.clips[0].id, a);
    EXPECT_EQ(t.p.clips[1].id, tiny);
    EXPECT_EQ(t.p.clips[2].id, b);
    EXPECT_FALSE(t.has(lost));
    EXPECT_FALSE(t.has(empty));

    // With no tracks left, the three surviving clips all point at tracks that do not exist, so
    // none may stay.
    Project noTracks = t.p;
    noTracks.videoTracks = CowVector<Track>{};
    noTracks.audioTracks = CowVector<Track>{};
    noTracks.sanitize();
    EXPECT_TRUE(noTracks.clips.empty());
}

TEST(Sanitize, RepairsStartFadesAndMoves) {
    Timeline t;
    // A start before zero moves the whole clip to 0. It is not trimmed, so the length stays 3
    // rather than becoming 1.
    const Uuid early = t.video(t.v1, -2, 3);
    // The two fades may not add up to more than the clip. The fade in is served first and keeps
    // its 5 s of the 6, which leaves 1 s for the fade out.
    const Uuid fades = t.video(t.v1, 10, 6);
    t.mut(fades).fadeIn = 5;
    t.mut(fades).fadeOut = 5;
    const Uuid negative = t.video(t.v2, 0, 6);
    t.mut(negative).fadeIn = -1;
    t.mut(negative).fadeOut = -2;
    const Uuid zoomed = t.video(t.v2, 10, 4);
    // Move points are limited to the clip's 4 s and may not run backwards, so each is raised to at
    // least the one before it. For the zoom, 3, 1, 9, 2 becomes 3, 3, 4, 4. For the x move, -1, 5,
    // 2, 3 becomes 0, 4, 4, 4.
    t.mut(zoomed).transform = ClipTransform{.zoom = ZoomMove{.p1 = 3, .p2 = 1, .p3 = 9, .p4 = 2},
                                            .xMove = AxisMove{.p1 = -1, .p2 = 5, .p3 = 2, .p4 = 3}};
    // NaN compares false with everything, so a plain test for a start below zero would let it
    // through. It has to end up at 0 as well.
    const Uuid notNumber = t.video(t.v2, std::nan(""), 1);
    t.p.sanitize();

    EXPECT_EQ(t.get(early).start, 0);
    EXPECT_EQ(t.get(early).duration, 3);
    EXPECT_EQ(t.get(fades).fadeIn, 5);
    EXPECT_EQ(t.get(fades).fadeOut, 1);
    EXPECT_EQ(t.get(negative).fadeIn, 0);
    EXPECT_EQ(t.get(negative).fadeOut, 0);
    const ZoomMove z = *t.get(zoomed).transform->zoom;
    EXPECT_EQ((std::array{z.p1, z.p2, z.p3, z.p4}), (std::array{3.0, 3.0, 4.0, 4.0}));
    const AxisMove x = *t.get(zoomed).transform->xMove;
    EXPECT_EQ((std::array{x.p1, x.p2, x.p3, x.p4}), (std::array{0.0, 4.0, 4.0, 4.0}));
    EXPECT_EQ(t.get(notNumber).start, 0);
}

TEST(Sanitize, KeepsCaptionsOnlyWhileSomeClipIsCaptioned) {
    Timeline t;
    const Uuid c = t.video(t.v1, 0, 2);
    t.p.captions = CaptionTrack{};
    t.p.captionFixes = json::UuidMap<std::vector<CaptionFix>>{{c, {CaptionFix{.start = 0, .text = "hi"}}}};
    // The flag is set on a copy, so t.p still has no captioned clip for the second half. There the
    // fixes go too, although the clip they belong to still exists.
    Project marked = t.p;
    marked.clips.at(0).captioned = true;
    marked.sanitize();
    EXPECT_TRUE(marked.captions.has_value());
    EXPECT_TRUE(marked.captionFixes.has_value());

    t.p.sanitize();
    EXPECT_FALSE(t.p.captions.has_value());
    EXPECT_FALSE(t.p.captionFixes.has_value());
}

TEST(Sanitize, LeavesASoundProjectSharingItsClipsWithItsSnapshot) {
    Timeline t;
    t.video(t.v1, 0, 2);
    t.audio(t.a1, 0, 2);
    const Project snapshot = t.p;
    t.p.sanitize();
    // Equality alone would not notice a needless copy. Sanitize must not touch the clip list for
    // writing when there is nothing to repair, or the storage shared with the snapshot would
    // split.
    EXPECT_TRUE(t.p.clips.sharesStorageWith(snapshot.clips));
    EXPECT_EQ(t.p, snapshot);
}

// ---- derived values and lookups --------------------------------------------------

TEST(ProjectValues, DurationSizeAndHdr) {
    Timeline t;
    EXPECT_EQ(t.p.duration(), 0);
    t.video(t.v1, 0, 0.5);
    t.audio(t.a1, 0, 0.5);
    // The duration is the latest clip end, not the sum of the lengths: two clips of 0.5 s side by
    // side give 0.5.
    EXPECT_EQ(t.p.duration(), 0.5);
    t.video(t.v2, -3, 1);  // ends before 0: the duration never goes negative
    EXPECT_EQ(t.p.duration(), 0.5);
    EXPECT_EQ(t.p.size(), (Project::FrameSize{1920, 1080}));
    EXPECT_FALSE(t.p.isHDR());
    t.p.hdr = false;
    EXPECT_FALSE(t.p.isHDR());
    t.p.hdr = true;
    EXPECT_TRUE(t.p.isHDR());
}

TEST(ClipValues, DerivedFlags) {
    Clip c{.kind = ClipKind::video};
    EXPECT_TRUE(c.playsSource());
    EXPECT_TRUE(c.isTransformable());
    // A freeze set to false must act like one never set. Testing only whether a value is present
    // would get this wrong.
    c.freeze = false;
    EXPECT_TRUE(c.playsSource());
    c.freeze = true;
    EXPECT_FALSE(c.playsSource());
    EXPECT_TRUE(c.isFreeze());
    EXPECT_FALSE(Clip{.kind = ClipKind::text}.isTransformable());
    EXPECT_FALSE(Clip{.kind = ClipKind::audio}.isTransformable());
    EXPECT_FALSE(Clip{.kind = ClipKind::image}.playsSource());
    Clip r;
    EXPECT_FALSE(r.isReversed());
    // Having a reverse source and playing backwards are separate facts: the source alone makes
    // isReversed true, while playsBackwards also waits for the reversed flag here.
    r.reversedFrom = ReverseSource{};
    EXPECT_TRUE(r.isReversed());
    EXPECT_FALSE(r.playsBackwards());
    r.reversed = true;
    EXPECT_TRUE(r.playsBackwards());
    EXPECT_EQ((Clip{.start = 2, .duration = 3}.end()), 5);
}

TEST(Lookups, FirstMatchWinsAndCopiesAreIndependent) {
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 1);
    // The twin is a copy with the same id, so the list now holds that id twice, at start 0 and at
    // start 9. Lookup must give the earlier entry.
    Clip twin = t.get(id);
    twin.start = 9;
    t.p.clips.push_back(twin);
    EXPECT_EQ(t.p.clip(id)->start, 0);
    auto copy = t.p.clip(id);
    copy->start = 5;
    EXPECT_EQ(t.p.clip(id)->start, 0);
    EXPECT_FALSE(t.p.clip(Uuid::random()));
    EXPECT_FALSE(t.p.asset(std::nullopt));
}

TEST(Lookups, DisplayNames) {
    Timeline t;
    Clip title{.kind = ClipKind::text};
    title.text.string = "two\nwords";
    EXPECT_EQ(t.p.name(title), "two words");
    title.text.string = "";
    EXPECT_EQ(t.p.name(title), "Text");
    EXPECT_EQ(t.p.name(Clip{.kind = ClipKind::solid}), "Solid");
    const Uuid v = t.video(t.v1, 0, 1);
    EXPECT_EQ(t.p.name(t.get(v)), "Missing");
    t.media(5, {v});
    EXPECT_EQ(t.p.name(t.get(v)), "clip");
    // The clip still holds its asset id, but the id no longer leads anywhere. That reads the same
    // as having no asset at all.
    t.p.assets = CowVector<MediaAsset>{};
    EXPECT_EQ(t.p.name(t.get(v)), "Missing");
}

TEST(Tracks, LocksAndAudibility) {
    Timeline t;
    EXPECT_FALSE(t.p.isLocked(t.v1));
    EXPECT_FALSE(t.p.isLocked(Uuid::random()));
    t.lock(t.a2);
    EXPECT_TRUE(t.p.isLocked(t.a2));

    // Mute beats solo on the same track. This track is a local copy, so its solo is not in the
    // project yet and the second audio track stays audible until the project's own track is soloed
    // below.
    Track muted = t.p.audioTracks[0];
    muted.muted = true;
    muted.solo = true;
    EXPECT_FALSE(t.p.isAudible(muted));
    EXPECT_TRUE(t.p.isAudible(t.p.audioTracks[1]));
    t.p.audioTracks.at(0).solo = true;
    EXPECT_FALSE(t.p.isAudible(t.p.audioTracks[1]));
    EXPECT_TRUE(t.p.isAudible(t.p.audioTracks[0]));
    // A soloed video track does not silence the audio tracks.
    Timeline u;
    u.p.videoTracks.at(0).solo = true;
    EXPECT_TRUE(u.p.isAudible(u.p.audioTracks[0]));
}

TEST(LinksAndLocks, WidenNarrowAndUnlink) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 2);
    const Uuid a = t.audio(t.a1, 0, 2);
    const Uuid lone = t.video(t.v2, 0, 2);
    const Uuid ghost = Uuid::random();
    t.link({v, a});

    EXPECT_EQ(t.p.linked({lone, ghost}), (std::set<Uuid>{lone, ghost}));
    EXPECT_EQ(t.p.linked({v, ghost}), (std::set<Uuid>{v, a, ghost}));

    // An id with no clip passes through while no track is locked, but is dropped once one is, as
    // the check after the lock shows.
    EXPECT_EQ(t.p.unlocked({v, ghost}), (std::set<Uuid>{v, ghost}));
    t.lock(t.a1);
    EXPECT_EQ(t.p.unlocked({v, a, ghost}), (std::set<Uuid>{v}));

    t.p.unlink({v});
    EXPECT_FALSE(t.get(v).linkID);
    // Unlinking one clip frees its partner too, even though the partner's track is locked at this
    // point.
    EXPECT_FALSE(t.get(a).linkID);
}

TEST(Touching, NeighboursWithinHalfAFrameButNeverSound) {
    Timeline t;  // 30 fps: half a frame is 1/60 s
    const Uuid c = t.video(t.v1, 10, 2);
    t.audio(t.v1, 8, 2);                         // sound never counts
    const Uuid before = t.video(t.v1, 8, 2.01);  // ends 0.01 s after c's start
    // This one ends exactly at 10, closer than the 0.01 s overlap above, yet the earlier clip in
    // the list wins. The search takes the first match, not the nearest.
    t.video(t.v1, 8.5, 1.5);                     // also touches, but listed later
    const Uuid after = t.video(t.v1, 11.99, 1);
    EXPECT_EQ(t.p.previousTouching(t.get(c))->id, before);
    EXPECT_EQ(t.p.nextTouching(t.get(c))->id, after);

    Timeline gap;
    const Uuid d = gap.video(gap.v1, 10, 2);
    // It ends at 10 - 1/30, a gap of about 0.033 s, twice the tolerance of about 0.017 s.
    gap.video(gap.v1, 9 - 1.0 / 30, 1);  // one frame short of the start
    EXPECT_FALSE(gap.p.previousTouching(gap.get(d)));
}

// ---- snapping and edit points ----------------------------------------------------

TEST(Snapping, TargetsInOrderWithDuplicates) {
    Timeline t;
    const Uuid c = t.video(t.v1, 2, 3);
    t.p.markers = CowVector<Marker>{Marker{.time = 3, .name = "m"}};
    t.p.inPoint = 1;
    // The order is zero, markers, in point, then each clip's start and end, unsorted. Clips passed
    // in are left out, so a dragged clip would not snap to itself.
    EXPECT_EQ(t.p.snapTargets({}), (std::vector<double>{0, 3, 1, 2, 5}));
    EXPECT_EQ(t.p.snapTargets({c}), (std::vector<double>{0, 3, 1}));

    Timeline touching;
    touching.video(touching.v1, 0, 4);
    touching.video(touching.v1, 4, 2);
    // Zero appears once for the timeline start and once for the first clip, and 4 is both an end
    // and a start. Edit points list each time once.
    EXPECT_EQ(touching.p.snapTargets({}), (std::vector<double>{0, 0, 4, 4, 6}));
    EXPECT_EQ(touching.p.editPoints(), (std::vector<double>{0, 4, 6}));
    EXPECT_EQ(Timeline().p.editPoints(), (std::vector<double>{0}));
    EXPECT_EQ(Timeline().p.snapTargets({}), (std::vector<double>{0}));
}

TEST(Snapping, FramesRoundHalvesAwayFromZero) {
    struct Case {
        double fps;
        double t;
        double expected;
    };
    // At 30 fps, 0.25 s is frame 7.5 and goes to 8, which rounding to even would also give. At 4
    // fps, 1.625 s is exactly frame 6.5 and must go to 7, or 1.75 s, where rounding to even would
    // give 6.
    const Case cases[] = {
        {30, 0.25, 8.0 / 30}, {30, -0.25, -8.0 / 30}, {30, 0.04, 1.0 / 30}, {4, 1.625, 1.75}, {4, -1.625, -1.75},
    };
    for (const auto& c : cases) {
        Timeline t(c.fps);
        EXPECT_DOUBLE_EQ(t.p.snapFrame(c.t), c.expected) << c.t << " at " << c.fps;
    }
}

TEST(Snapping, MarkersInStableTimeOrder) {
    Timeline t;
    EXPECT_TRUE(t.p.markerList().empty());
    t.p.markers = CowVector<Marker>{Marker{.time = 3, .name = "A"}, Marker{.time = 1, .name = "B"},
                                    Marker{.time = 3, .name = "C"}};
    std::string order;
    for (const Marker& m : t.p.markerList()) order += m.name;
    // A and C share time 3 and must keep their list order, so an unstable sort could break this.
    EXPECT_EQ(order, "BAC");
}

TEST(Snapping, PlayRange) {
    struct Case {
        std::optional<double> in;
        std::optional<double> out;
        std::optional<Project::TimeSpan> expected;
        double fps = 30;
    };
    // A missing in point counts as 0 and a missing out point as the project's end, 9 here; the two
    // are then put in order. With neither set there is no range at all, rather than the whole
    // timeline. The 4 fps rows use times that binary floating point holds exactly, so the
    // one-frame limit of 0.25 s is tested without rounding error.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {10, 4, Project::TimeSpan{4, 10}},
        {std::nullopt, 8, Project::TimeSpan{0, 8}},
        {2, std::nullopt, Project::TimeSpan{2, 9}},
        {12, std::nullopt, Project::TimeSpan{9, 12}},  // in point past the end
        {2, 2 + 0.5 / 30, std::nullopt},
        {2, 2, std::nullopt},
        {2, 2.25, Project::TimeSpan{2, 2.25}, 4},  // exactly one frame counts
        {2, 2.125, std::nullopt, 4},
    };
    for (const auto& c : cases) {
        Timeline t(c.fps);
        t.video(t.v1, 0, 9);
        t.p.inPoint = c.in;
        t.p.outPoint = c.out;
        // In the failure message, -1 stands for a point that is not set.
        EXPECT_EQ(t.p.playRange(), c.expected) << c.in.value_or(-1) << " " << c.out.value_or(-1);
    }
}

}  // namespace
}  // namespace qf
