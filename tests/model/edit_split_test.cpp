#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace qf {
namespace {

using testing::Timeline;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Eases in from 0.5 over source 0…1, holds the clip's speed to 3, eases out to
// 2 over 3…4.
SpeedRamp exampleRamp() { return SpeedRamp{0, 1, 3, 4, 0.5, 2}; }

// ---- split ---------------------------------------------------------------------

TEST(Split, CutsOnlyMoreThanHalfAFrameInside) {
    // At 30 fps half a frame is 1/60 s; the test is strict at both edges.
    const double h = 1.0 / 60;
    struct Case {
        double at;
        bool cut;
    };
    const Case cases[] = {
        {0.5, true},      {0.01, false},        {0.99, false},
        {h, false},       {h + 1e-9, true},     {1 - h, false},
        {1 - h - 1e-9, true}, {0, false},       {1, false},
    };
    for (const auto& c : cases) {
        Timeline t;
        const Uuid id = t.video(t.v1, 0, 1);
        const auto pieces = t.p.split({id}, c.at);
        EXPECT_EQ(pieces.size(), c.cut ? 1u : 0u) << "at " << c.at;
        EXPECT_EQ(t.p.clips.size(), c.cut ? 2u : 1u) << "at " << c.at;
    }

    // A clip of one frame has no time more than half a frame inside it.
    Timeline t;
    const Uuid frame = t.video(t.v1, 0, 1.0 / 30);
    EXPECT_TRUE(t.p.split({frame}, 1.0 / 60).empty());
}

TEST(Split, LeftKeepsIdAndPlaceRightIsAppended) {
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 1);
    const Uuid other = t.video(t.v2, 0, 1);
    t.mut(id).fadeIn = 0.2;
    t.mut(id).fadeOut = 0.7;
    const auto pieces = t.p.split({id, Uuid::random()}, 0.5);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(t.p.clips.size(), 3u);
    EXPECT_EQ(t.p.clips[0].id, id);
    EXPECT_EQ(t.p.clips[1].id, other);
    const Clip& left = t.p.clips[0];
    const Clip& right = t.p.clips[2];
    EXPECT_EQ(right.id, *pieces.begin());
    EXPECT_EQ(left.start, 0);
    EXPECT_EQ(left.duration, 0.5);
    EXPECT_EQ(right.start, 0.5);
    EXPECT_EQ(right.duration, 0.5);
    // The cut has no fade; the outer fades stay, clamped to the new length.
    EXPECT_EQ(left.fadeIn, 0.2);
    EXPECT_EQ(left.fadeOut, 0);
    EXPECT_EQ(right.fadeIn, 0);
    EXPECT_EQ(right.fadeOut, 0.5);
}

TEST(Split, RightPieceContinuesTheSource) {
    Timeline t;
    const Uuid video = t.video(t.v1, 4, 4, 10, 2);
    const Uuid image = t.add(t.v2, 4, 4, ClipKind::image, 10);
    const Uuid freeze = t.video(t.v1, 20, 4, 10, 2);
    t.mut(freeze).freeze = true;
    t.p.split({video}, 5);
    t.p.split({image}, 5);
    t.p.split({freeze}, 21);
    EXPECT_EQ(t.p.clips[3].sourceStart, 12);  // one second in at speed 2
    EXPECT_EQ(t.p.clips[4].sourceStart, 10);  // an image shows no source time
    EXPECT_EQ(t.p.clips[5].sourceStart, 10);  // nor does a freeze frame
    EXPECT_EQ(t.p.clips[3].speed, 2);
}

TEST(Split, RampedPieceStartsWhereTheRampHasReached) {
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 6);
    t.mut(id).ramp = exampleRamp();
    t.p.split({id}, 2);
    const Clip right = t.p.clips[1];
    EXPECT_NEAR(right.sourceStart, exampleRamp().source(0, 2, 1), 1e-12);
    EXPECT_EQ(right.ramp, exampleRamp());  // both pieces keep the ramp record
    EXPECT_EQ(t.p.clips[0].ramp, exampleRamp());
}

TEST(Split, LinkedPiecesFormNewGroups) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 4);
    const Uuid a = t.audio(t.a1, 0, 4);
    t.link({v, a});
    const Uuid oldLink = *t.get(v).linkID;
    const auto pieces = t.p.split({v, a}, 2);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(t.get(v).linkID, oldLink);
    EXPECT_EQ(t.get(a).linkID, oldLink);
    const Clip r1 = t.get(*pieces.begin());
    const Clip r2 = t.get(*std::next(pieces.begin()));
    ASSERT_TRUE(r1.linkID);
    EXPECT_NE(*r1.linkID, oldLink);
    EXPECT_EQ(r1.linkID, r2.linkID);

    Timeline one;
    const Uuid v2 = one.video(one.v1, 0, 4);
    const Uuid a2 = one.audio(one.a1, 0, 4);
    one.link({v2, a2});
    const auto single = one.p.split({v2}, 2);
    const Clip right = one.get(*single.begin());
    EXPECT_NE(right.linkID, one.get(v2).linkID);
    EXPECT_EQ(one.get(a2).linkID, one.get(v2).linkID);
    EXPECT_EQ(one.p.linked({*single.begin()}), (std::set<Uuid>{*single.begin()}));
}

// ---- edge moves ----------------------------------------------------------------

TEST(Trim, HeadShiftsMovesAndTailFitsThem) {
    Timeline t;
    const Uuid id = t.video(t.v1, 10, 4);
    t.mut(id).transform = ClipTransform{.zoom = ZoomMove{.p1 = 1, .p2 = 2, .p3 = 4, .p4 = 4}};
    Clip c = t.get(id);
    c.trimHead(10.5);
    EXPECT_EQ(c.start, 10.5);
    EXPECT_EQ(c.duration, 3.5);
    EXPECT_EQ(c.sourceStart, 0.5);
    EXPECT_EQ(c.transform->zoom->p1, 0.5);
    EXPECT_EQ(c.transform->zoom->p2, 1.5);
    EXPECT_EQ(c.transform->zoom->p4, 3.5);
    c.trimTail(12);
    EXPECT_EQ(c.duration, 1.5);
    EXPECT_EQ(c.transform->zoom->p2, 1.5);
    EXPECT_EQ(c.transform->zoom->p3, 1.5);
    EXPECT_EQ(c.sourceStart, 0.5);

    // A head trim back before the media's start stops the source at 0.
    Clip early = t.get(id);
    early.trimHead(9);
    EXPECT_EQ(early.sourceStart, 0);
    EXPECT_EQ(early.duration, 5);
}

TEST(Trim, TailBeforeTheStartLeavesAClipTheRepairRemoves) {
    Timeline t;
    const Uuid id = t.video(t.v1, 5, 2);
    t.mut(id).fadeIn = 1;
    t.mut(id).trimTail(4);
    EXPECT_EQ(t.get(id).duration, -1);
    t.p.sanitize();
    EXPECT_FALSE(t.has(id));
}

// ---- trim limits -----------------------------------------------------------------

TEST(TrimLimits, StartEdge) {
    struct Case {
        const char* name;
        double fps;
        double sourceStart;
        bool ramp;
        double lower;
        double upper;
    };
    const Case cases[] = {
        {"media before the start limits", 30, 2, false, -2, 10 - 1.0 / 30},
        {"the neighbour limits", 30, 8, false, -5, 10 - 1.0 / 30},
        {"shortest length at 120 fps", 120, 2, false, -2, 10 - 1.0 / 60},
        {"ramped head room", 30, 1, true, -exampleRamp().span(0, 1, 1), 10 - 1.0 / 30},
    };
    for (const auto& c : cases) {
        Timeline t(c.fps);
        t.video(t.v1, 0, 15);  // ends 5 s before the clip
        const Uuid id = t.video(t.v1, 20, 10, c.sourceStart);
        if (c.ramp) t.mut(id).ramp = exampleRamp();
        const auto r = t.p.trimLimits(t.get(id), true, {});
        EXPECT_NEAR(r.lower, c.lower, 1e-12) << c.name;
        EXPECT_NEAR(r.upper, c.upper, 1e-12) << c.name;
    }
    EXPECT_NEAR(exampleRamp().span(0, 1, 1), 1.4557735, 1e-7);
}

TEST(TrimLimits, EndEdge) {
    Timeline t;
    const Uuid image = t.add(t.v1, 0, 2, ClipKind::image);
    const auto free = t.p.trimLimits(t.get(image), false, {});
    EXPECT_EQ(free.upper, kInf);
    EXPECT_DOUBLE_EQ(free.lower, 1.0 / 30 - 2);

    const Uuid video = t.video(t.v2, 0, 4, 1);
    t.video(t.v2, 9, 1);  // 5 s after the end
    t.media(8, {video});  // the media runs 3 s past the clip's end
    EXPECT_DOUBLE_EQ(t.p.trimLimits(t.get(video), false, {}).upper, 3);

    // With a ramp the room is the ramp's time over the rest of the media:
    // source 1…6 takes 2 + 0.7278867 + 1 s, of which 4 s are used.
    Timeline r;
    const Uuid ramped = r.video(r.v1, 0, 2, 1);
    r.mut(ramped).ramp = exampleRamp();
    r.media(6, {ramped});
    const double tail = exampleRamp().span(1, 6, 1);
    EXPECT_NEAR(tail, 4.1836602 - 1.4557735 + 1, 1e-6);
    EXPECT_NEAR(r.p.trimLimits(r.get(ramped), false, {}).upper, tail - 2, 1e-12);
}

TEST(TrimLimits, ExcludedAndOwnEntriesDoNotLimit) {
    Timeline t;
    const Uuid before = t.add(t.v1, 0, 5, ClipKind::image);
    const Uuid c = t.add(t.v1, 5, 2, ClipKind::image);
    const Uuid after = t.add(t.v1, 7, 3, ClipKind::image);
    EXPECT_EQ(t.p.trimLimits(t.get(c), true, {}).lower, 0);
    EXPECT_EQ(t.p.trimLimits(t.get(c), true, {before}).lower, -5);
    EXPECT_EQ(t.p.trimLimits(t.get(c), false, {}).upper, 0);
    EXPECT_EQ(t.p.trimLimits(t.get(c), false, {after}).upper, kInf);
    // A neighbour that straddles the edge does not limit it.
    Timeline s;
    s.add(s.v1, 4, 2, ClipKind::image);
    const Uuid d = s.add(s.v1, 5, 2, ClipKind::image);
    EXPECT_EQ(s.p.trimLimits(s.get(d), true, {}).lower, -5);
}

TEST(TrimLimits, RangesStayOrdered) {
    // A clip shorter than the shortest length: the start edge's lower bound
    // comes down to the upper one, the end edge's upper bound goes up to the lower.
    Timeline t;
    t.add(t.v1, 0, 5, ClipKind::image);
    const Uuid c = t.add(t.v1, 5, 0.01, ClipKind::image);
    const auto head = t.p.trimLimits(t.get(c), true, {});
    EXPECT_EQ(head.lower, head.upper);
    EXPECT_DOUBLE_EQ(head.upper, 0.01 - 1.0 / 30);
    t.add(t.v1, 5.01, 1, ClipKind::image);
    const auto tail = t.p.trimLimits(t.get(c), false, {});
    EXPECT_EQ(tail.lower, tail.upper);
}

TEST(TrimBlockers, ReportsEachEdgeOnce) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 5);
    const Uuid b = t.video(t.v1, 5, 5);
    const Uuid c = t.video(t.v1, 10, 5);

    Clip bIn = t.get(b);
    bIn.start = 4.5;
    bIn.duration = 5.5;
    EXPECT_EQ(t.p.trimBlockers({{b, bIn}}), (std::vector<Project::TrimBlocker>{{a, true}}));

    Clip bBarely = t.get(b);
    bBarely.start = 5 - 0.5e-6;
    EXPECT_TRUE(t.p.trimBlockers({{b, bBarely}}).empty());

    Clip aOut = t.get(a);
    aOut.duration = 5.5;
    EXPECT_EQ(t.p.trimBlockers({{a, aOut}}), (std::vector<Project::TrimBlocker>{{b, false}}));
    EXPECT_EQ(t.p.trimBlockers({{a, aOut}, {b, bIn}}),
              (std::vector<Project::TrimBlocker>{{a, true}, {b, false}}));

    // b runs into both neighbours: b's start and end are reported by two pairs,
    // each clip only once.
    Clip bWide = t.get(b);
    bWide.start = 4;
    bWide.duration = 7;
    const auto both = t.p.trimBlockers({{b, bWide}});
    EXPECT_EQ(both.size(), 2u);
    EXPECT_NE(std::find(both.begin(), both.end(), Project::TrimBlocker{a, true}), both.end());
    EXPECT_NE(std::find(both.begin(), both.end(), Project::TrimBlocker{c, false}), both.end());
    EXPECT_TRUE(t.p.trimBlockers({{Uuid::random(), bWide}}).empty());
}

// ---- head and tail room --------------------------------------------------------------

TEST(Room, HeadAndTail) {
    Timeline t;
    const Uuid title = t.add(t.v1, 0, 2, ClipKind::text);
    const Uuid freeze = t.video(t.v1, 2, 2, 4);
    t.mut(freeze).freeze = true;
    const Uuid missing = t.video(t.v2, 0, 2, 3, 2);
    const Uuid past = t.video(t.v2, 2, 4, 3);
    const Uuid fine = t.audio(t.a1, 0, 2, 1);
    const Uuid ramped = t.video(t.v1, 10, 2, 1);
    t.mut(ramped).ramp = exampleRamp();
    t.media(5, {past, fine, ramped});

    EXPECT_EQ(t.p.headRoom(t.get(title)), kInf);
    EXPECT_EQ(t.p.headRoom(t.get(freeze)), kInf);
    EXPECT_EQ(t.p.tailRoom(t.get(freeze)), kInf);
    EXPECT_EQ(t.p.headRoom(t.get(missing)), 1.5);
    EXPECT_EQ(t.p.tailRoom(t.get(missing)), kInf);
    EXPECT_FALSE(t.p.sourceLimit(t.get(missing)));
    EXPECT_EQ(t.p.sourceLimit(t.get(past)), 5);
    EXPECT_EQ(t.p.tailRoom(t.get(past)), 0);  // runs 2 s past its media
    EXPECT_EQ(t.p.tailRoom(t.get(fine)), 2);
    EXPECT_NEAR(t.p.headRoom(t.get(ramped)), 1.4557735, 1e-7);
    const Clip r = t.get(ramped);
    const double end = 1 + r.sourceLength();
    EXPECT_NEAR(t.p.tailRoom(r), exampleRamp().span(end, 5, 1), 1e-12);

    Clip negative = t.get(fine);
    negative.sourceStart = -1;
    EXPECT_EQ(t.p.headRoom(negative), -1);  // not clamped
}

}  // namespace
}  // namespace qf
