#include <cmath>

#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace qf {
namespace {

using testing::Timeline;

constexpr double kFrame = 1.0 / 30;

// ---- remove --------------------------------------------------------------------

TEST(Remove, RippleClosesEachHoleOnItsTrack) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 2);
    const Uuid x = t.video(t.v1, 2, 2);
    const Uuid b = t.video(t.v1, 4, 2);
    const Uuid y = t.video(t.v1, 6, 3);
    const Uuid c = t.video(t.v1, 9, 1);
    const Uuid other = t.video(t.v2, 9, 1);
    t.p.remove({x, y}, true);
    EXPECT_FALSE(t.has(x));
    EXPECT_FALSE(t.has(y));
    EXPECT_EQ(t.get(a).start, 0);
    EXPECT_EQ(t.get(b).start, 2);  // left by the first hole
    EXPECT_EQ(t.get(c).start, 4);  // left by both
    EXPECT_EQ(t.get(other).start, 9);
}

TEST(Remove, WithoutRippleOrPartnersAndWithLocks) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 2);
    const Uuid a = t.audio(t.a1, 0, 2);
    const Uuid after = t.video(t.v1, 2, 2);
    const Uuid soundAfter = t.audio(t.a1, 2, 2);
    t.link({v, a});
    t.lock(t.v1);

    Project plain = t.p;
    plain.remove({v}, false);
    EXPECT_EQ(plain.clip(after)->start, 2);

    // Exactly the named clips go, and their track's lock is not consulted.
    t.p.remove({v, Uuid::random()}, true);
    EXPECT_FALSE(t.has(v));
    EXPECT_TRUE(t.has(a));
    EXPECT_EQ(t.get(after).start, 0);
    EXPECT_EQ(t.get(soundAfter).start, 2);
}

TEST(Remove, RippleNeverTakesAClipBeforeZero) {
    Timeline t;
    const Uuid early = t.video(t.v1, -1, 3);
    const Uuid next = t.video(t.v1, 2, 1);
    t.p.remove({early}, true);
    EXPECT_EQ(t.get(next).start, 0);
}

// ---- ripple remove -----------------------------------------------------------------

TEST(RippleRemove, CutsTheRangeOutOfTheTracks) {
    Timeline t;
    const Uuid wide = t.video(t.v1, 0, 10);
    const Uuid later = t.video(t.v1, 12, 2);
    const Uuid partner = t.audio(t.a1, 0, 10);
    t.link({wide, partner});
    t.p.rippleRemove(3, 5, {t.v1});

    const Clip left = t.get(wide);
    EXPECT_EQ(left.start, 0);
    EXPECT_EQ(left.duration, 3);
    ASSERT_EQ(t.p.clips.size(), 4u);
    const Clip right = t.p.clips[3];
    EXPECT_EQ(right.start, 3);
    EXPECT_EQ(right.duration, 5);
    EXPECT_EQ(right.sourceStart, 5);
    EXPECT_EQ(t.get(later).start, 10);
    EXPECT_EQ(t.get(partner).duration, 10);  // other tracks are not touched
}

TEST(RippleRemove, NearEdgesRemoveWholeAndNothingHappensWithoutRoom) {
    Timeline t;
    const Uuid near = t.video(t.v1, 3.01, 2);  // both edges within half a frame after 3 and 5
    const Uuid after = t.video(t.v1, 6, 1);
    Project untouched = t.p;
    t.p.rippleRemove(3, 5, {t.v1});
    EXPECT_FALSE(t.has(near));
    EXPECT_EQ(t.p.clips.size(), 1u);
    EXPECT_EQ(t.get(after).start, 4);

    Project empty = untouched;
    empty.rippleRemove(3, 3 + 0.5e-9, {t.v1});
    EXPECT_EQ(empty, untouched);
    Project locked = untouched;
    locked.videoTracks.at(0).locked = true;
    const Project lockedBefore = locked;
    locked.rippleRemove(3, 5, {t.v1});
    EXPECT_EQ(locked, lockedBefore);
}

// ---- pull left ---------------------------------------------------------------------

struct PullCase {
    const char* name;
    double gapFrames;
    double askFrames;
    double movedFrames;  // negative: the bisected distance, just past the gap
};

TEST(PullLeft, DistancesAtThirtyFps) {
    const PullCase cases[] = {
        {"exactly the gap", 2.5, 2.5, 2.5},
        {"whole frames", 3, 10, 3},
        {"rounds down to a frame", 2.3, 10, 2},
        {"bisected when the frame lies beyond", 2.7, 10, -1},
    };
    for (const auto& c : cases) {
        Timeline t;
        t.video(t.v1, 0, 1);
        const double start = 1 + c.gapFrames * kFrame;
        const Uuid pulled = t.video(t.v1, start, 1);
        const Uuid partner = t.audio(t.a1, start, 1);
        t.link({pulled, partner});
        const double moved = t.p.pullLeft(t.v1, start, c.askFrames * kFrame);
        if (c.movedFrames >= 0) {
            EXPECT_NEAR(moved, c.movedFrames * kFrame, 1e-12) << c.name;
        } else {
            EXPECT_GT(moved, c.gapFrames * kFrame) << c.name;
            EXPECT_LE(moved, c.gapFrames * kFrame + 1e-6) << c.name;
        }
        EXPECT_EQ(t.get(pulled).start, start - moved) << c.name;
        EXPECT_EQ(t.get(partner).start, start - moved) << c.name;
    }
}

TEST(PullLeft, StopsAtAPartnersNeighbourAndAtZero) {
    Timeline t;
    const Uuid v = t.video(t.v1, 5, 1);
    const Uuid a = t.audio(t.a1, 5, 1);
    t.audio(t.a1, 0, 4);  // the sound may come only 1 s closer
    t.link({v, a});
    const double moved = t.p.pullLeft(t.v1, 5, 5);
    EXPECT_NEAR(moved, 1, 1e-6);
    EXPECT_GE(t.get(a).start, 4 - 1e-6);

    Timeline z;
    const Uuid only = z.video(z.v1, 2, 1);
    // Bisected against the start test: as close to 0 as 30 halvings of 5 s get.
    const double toZero = z.p.pullLeft(z.v1, 2, 5);
    EXPECT_NEAR(toZero, 2, 5e-9);
    EXPECT_GE(z.get(only).start, -1e-9);
}

TEST(PullLeft, PartnersOnLockedTracksStayBehind) {
    Timeline t;
    const Uuid v = t.video(t.v1, 5, 1);
    const Uuid a = t.audio(t.a1, 5, 1);
    t.link({v, a});
    t.lock(t.a1);
    EXPECT_EQ(t.p.pullLeft(t.v1, 5, 2), 2);
    EXPECT_EQ(t.get(v).start, 3);
    EXPECT_EQ(t.get(a).start, 5);
}

TEST(PullLeft, NothingMovesOnALockedTrackOrForNoDistance) {
    Timeline t;
    t.video(t.v1, 5, 1);
    const Project before = t.p;
    EXPECT_EQ(t.p.pullLeft(t.v1, 5, 1e-9), 0);
    EXPECT_EQ(t.p.pullLeft(Uuid::random(), 5, 1), 0);
    t.lock(t.v1);
    const Project locked = t.p;
    EXPECT_EQ(t.p.pullLeft(t.v1, 5, 1), 0);
    EXPECT_EQ(t.p, locked);
    EXPECT_EQ(t.p.clips, before.clips);
}

// ---- closing gaps ------------------------------------------------------------------

TEST(CloseAllGaps, ClosesEveryGapButTheLeadingSpace) {
    Timeline t;
    const Uuid a = t.video(t.v1, 2, 1);
    const Uuid b = t.video(t.v1, 4, 1);
    const Uuid c = t.video(t.v1, 7.5, 2);
    t.p.closeAllGaps(t.v1);
    EXPECT_EQ(t.get(a).start, 2);
    EXPECT_EQ(t.get(b).start, 3);
    EXPECT_EQ(t.get(c).start, 4);
}

TEST(CloseAllGaps, StopsAtAGapWhosePartnerIsBlocked) {
    Timeline t;
    t.video(t.v1, 0, 1);
    const Uuid b = t.video(t.v1, 2, 1);
    const Uuid c = t.video(t.v1, 4, 1);
    const Uuid sound = t.audio(t.a1, 2, 1);
    t.audio(t.a1, 0, 2);  // the sound of b cannot come earlier
    t.link({b, sound});
    t.p.closeAllGaps(t.v1);
    EXPECT_EQ(t.get(b).start, 2);
    EXPECT_EQ(t.get(c).start, 4);  // a later gap stays open as well
}

// ---- gap ---------------------------------------------------------------------------

TEST(Gap, AroundATime) {
    Timeline t;
    t.video(t.v1, 2, 2);
    t.video(t.v1, 6, 1);
    t.video(t.v1, 7 + 0.5e-6, 1);
    struct Case {
        double at;
        std::optional<Project::TimeSpan> expected;
    };
    const Case cases[] = {
        {1, Project::TimeSpan{0, 2}}, {3, std::nullopt},  {5, Project::TimeSpan{4, 6}},
        {4, Project::TimeSpan{4, 6}}, {7 + 0.2e-6, std::nullopt}, {9, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(t.p.gap(t.v1, c.at), c.expected) << "at " << c.at;
    EXPECT_FALSE(t.p.gap(Uuid::random(), 1));
}

// ---- fits --------------------------------------------------------------------------

TEST(Fits, ToleratesTinyOverlapsAndStartsJustBelowZero) {
    Timeline t;
    t.video(t.v1, 0, 5);
    const Uuid b = t.video(t.v1, 6, 2);
    struct Case {
        double start;
        bool fits;
    };
    const Case cases[] = {
        {5, true}, {5 - 0.5e-6, true}, {5 - 2e-6, false}, {3, false}, {-1e-10, true}, {-1e-6, false},
    };
    for (const auto& c : cases) {
        Clip moved = t.get(b);
        moved.start = c.start;
        if (c.start < 1) moved.trackID = t.v2;  // alone on its track: only the start test applies
        EXPECT_EQ(t.p.fits({{b, moved}}), c.fits) << c.start;
    }
    // An overlap already in the project does not fail a proposal elsewhere.
    Timeline o;
    o.video(o.v1, 0, 5);
    o.video(o.v1, 4, 5);
    const Uuid z = o.video(o.v1, 20, 1);
    Clip zMoved = o.get(z);
    zMoved.start = 15;
    EXPECT_TRUE(o.p.fits({{z, zMoved}}));
    // A proposal onto another track is tested there.
    zMoved.trackID = o.v2;
    zMoved.start = 0;
    EXPECT_TRUE(o.p.fits({{z, zMoved}}));
    Timeline p;
    p.video(p.v2, 0, 5);
    const Uuid w = p.video(p.v1, 0, 5);
    Clip across = p.get(w);
    across.trackID = p.v2;
    EXPECT_FALSE(p.p.fits({{w, across}}));
}

// ---- sticky ripple -------------------------------------------------------------------

TEST(Carried, ShrinkMovesTheTouchingChainOnly) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4);
    const Uuid b = t.video(t.v1, 4, 2);
    const Uuid c = t.video(t.v1, 6, 2);
    const Uuid d = t.video(t.v1, 10, 1);  // after a gap
    Clip shorter = t.get(a);
    shorter.duration = 3;
    const auto moved = t.p.carried({{a, shorter}});
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.at(b).start, 3);
    EXPECT_EQ(moved.at(c).start, 5);
    EXPECT_FALSE(moved.contains(d));
    EXPECT_FALSE(moved.contains(a));
}

TEST(Carried, GrowthIsAbsorbedByAGap) {
    // Clip 0…4 grows by d; the next clip starts at 4 + g (g above half a frame).
    struct Case {
        double g;
        double d;
        std::optional<double> nextStart;
    };
    const Case cases[] = {
        {1, 0.5, std::nullopt},
        {1, 1, std::nullopt},
        {0.5, 1, 5},
        {0.3 * kFrame, 0.1 * kFrame, 4 + 0.1 * kFrame},  // within half a frame: always to the new end
        {0.3 * kFrame, 1, 5},
    };
    for (const auto& c : cases) {
        Timeline t;
        const Uuid a = t.video(t.v1, 0, 4);
        const Uuid n = t.video(t.v1, 4 + c.g, 1);
        Clip longer = t.get(a);
        longer.duration = 4 + c.d;
        const auto moved = t.p.carried({{a, longer}});
        if (!c.nextStart) {
            EXPECT_FALSE(moved.contains(n)) << c.g << " " << c.d;
        } else {
            ASSERT_TRUE(moved.contains(n)) << c.g << " " << c.d;
            EXPECT_DOUBLE_EQ(moved.at(n).start, *c.nextStart) << c.g << " " << c.d;
        }
    }
    // A follower within half a frame comes to the new end when the clip shrinks, too.
    Timeline s;
    const Uuid a = s.video(s.v1, 0, 4);
    const Uuid n = s.video(s.v1, 4 + 0.3 * kFrame, 1);
    Clip shorter = s.get(a);
    shorter.duration = 3;
    EXPECT_EQ(s.p.carried({{a, shorter}}).at(n).start, 3);
}

TEST(Carried, RollEditAndLinkedPartners) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4);
    const Uuid b = t.video(t.v1, 4, 4);
    const Uuid c = t.video(t.v1, 8, 4);
    Clip aLonger = t.get(a);
    aLonger.duration = 5;
    Clip bShorter = t.get(b);
    bShorter.trimHead(5);
    EXPECT_TRUE(t.p.carried({{a, aLonger}, {b, bShorter}}).empty());
    (void)c;

    // A partner moves with its carried clip even on a locked track, but the
    // followers of the locked track are not looked for.
    Timeline l;
    const Uuid grow = l.video(l.v1, 0, 2);
    const Uuid follower = l.video(l.v1, 2, 2);
    const Uuid sound = l.audio(l.a1, 2, 2);
    const Uuid soundAfter = l.audio(l.a1, 4, 2);
    l.link({follower, sound});
    l.lock(l.a1);
    Clip longer = l.get(grow);
    longer.duration = 3;
    const auto moved = l.p.carried({{grow, longer}});
    EXPECT_EQ(moved.at(follower).start, 3);
    EXPECT_EQ(moved.at(sound).start, 3);
    EXPECT_FALSE(moved.contains(soundAfter));
}

TEST(Carried, FarthestRightWins) {
    // b follows a on V1 and its partner follows c on V2; c grows more.
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 2);
    const Uuid b = t.video(t.v1, 2, 2);
    const Uuid c = t.video(t.v2, 0, 2);
    const Uuid bPartner = t.video(t.v2, 2, 2);
    t.link({b, bPartner});
    Clip aLonger = t.get(a);
    aLonger.duration = 2.5;
    Clip cLonger = t.get(c);
    cLonger.duration = 3;
    const auto moved = t.p.carried({{a, aLonger}, {c, cLonger}});
    EXPECT_EQ(moved.at(b).start, 3);
    EXPECT_EQ(moved.at(bPartner).start, 3);
}

TEST(Carried, CascadeBetweenOverlappingPartnersEnds) {
    // Two linked clips where each begins just before the other ends: every
    // round asks for a little more, which used to run without end.
    Timeline t;
    const Uuid grow = t.video(t.v1, 0, 2);
    const Uuid f = t.video(t.v1, 2, 2);
    const Uuid g = t.video(t.v1, 3.99, 2);  // starts 0.01 s before f ends
    t.link({f, g});
    Clip longer = t.get(grow);
    longer.duration = 2.5;
    const auto moved = t.p.carried({{grow, longer}});
    ASSERT_TRUE(moved.contains(f));
    ASSERT_TRUE(moved.contains(g));
    EXPECT_GE(moved.at(f).start, 2.5);
    EXPECT_GT(moved.at(g).start, moved.at(f).start);
}

}  // namespace
}  // namespace qf
