/*
 * Checks what retiming does to a clip's length and to the clips after it. setSpeed and setRamp
 * take a set of clip ids, work out each new length from the source the clip covers and round it to
 * whole frames; a constant speed is also kept within the media where its length is known. The
 * sticky flag then decides how the clips behind react. The tests lay out a Timeline, register
 * media lengths where they matter, retime and read the clips back, so the media call has to come
 * before the retiming.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace qf {
namespace {

using testing::Timeline;

// Positions are in the media's own time, not counted from the clip's start. The middle speed is
// missing here because the clip's speed supplies it.
SpeedRamp exampleRamp() { return SpeedRamp{0, 1, 3, 4, 0.5, 2}; }

// ---- whole frames --------------------------------------------------------------

TEST(Retime, NewLengthsInWholeFrames) {
    struct Case {
        const char* name;
        double fps;
        double duration;  // at speed 1, so also the source it covers
        double speed;
        double expected;
    };
    // The frame count is duration / speed * fps: 1 / 0.7 * 25 = 35.71 gives 36, and 0.625 * 4 =
    // 2.5 gives 3 frames, or 0.75 s. A call at speed 1 still rounds the length. No media length is
    // registered, so rounding up is not held back by a file's end.
    const Case cases[] = {
        {"twice as fast", 30, 10, 2, 5},
        {"half speed", 30, 10, 0.5, 20},
        {"35.71 frames become 36", 25, 1, 0.7, 36.0 / 25},
        {"2.5 frames become 3", 25, 0.1, 1, 3.0 / 25},
        {"an exact half frame goes up, not to even", 4, 0.625, 1, 0.75},
        {"3.5 frames become 4", 25, 0.14, 1, 4.0 / 25},
        {"never under a frame", 30, 0.01, 100, 1.0 / 30},
    };
    for (const auto& c : cases) {
        Timeline t(c.fps);
        const Uuid id = t.video(t.v1, 0, c.duration, 3);
        t.p.setSpeed({id}, c.speed, false);
        EXPECT_DOUBLE_EQ(t.get(id).duration, c.expected) << c.name;
        EXPECT_EQ(t.get(id).sourceStart, 3) << c.name;
        EXPECT_EQ(t.get(id).speed, c.speed) << c.name;
    }
}

TEST(Retime, SpeedsAreClamped) {
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 1);
    t.p.setSpeed({id}, 0, false);
    EXPECT_EQ(t.get(id).speed, 0.05);
    t.p.setSpeed({id}, 1000, false);
    EXPECT_EQ(t.get(id).speed, 100);
}

TEST(Retime, CutsAConstantSpeedAtTheMediaEnd) {
    Timeline t;
    // The media registered below is 10 s long, so only 0.5 s is left from 9.5 and the 2 s clip is
    // cut to that.
    const Uuid id = t.video(t.v1, 0, 2, 9.5);
    t.mut(id).fadeIn = 1;
    t.mut(id).fadeOut = 1;
    const Uuid ramped = t.video(t.v2, 0, 2, 9.5);
    t.mut(ramped).ramp = SpeedRamp{0, 0, 20, 20, 1, 1};
    // Gets no media length, so there is no end to cut it at.
    const Uuid missing = t.video(t.a2, 0, 2, 9.5);
    t.media(10, {id, ramped});
    t.p.setSpeed({id, ramped, missing}, 1, false);
    EXPECT_DOUBLE_EQ(t.get(id).duration, 0.5);
    // The fade in is served first and takes the whole 0.5 s, which leaves nothing for the fade
    // out.
    EXPECT_EQ(t.get(id).fadeIn, 0.5);
    EXPECT_EQ(t.get(id).fadeOut, 0);
    EXPECT_DOUBLE_EQ(t.get(ramped).duration, 2);  // a ramp keeps the length it gives
    EXPECT_DOUBLE_EQ(t.get(missing).duration, 2);
}

TEST(Retime, ARetimedClipNeverReadsPastTheEndOfAFileThatEndsBetweenFrames) {
    // At 25 fps the third case gives 5.013 / 3 * 25 = 41.775 frames. Rounding to 42 would read
    // 5.04 s of the 5.013 s there are, so 41 is the most that fits.
    struct Case {
        double fps, media, source, speed;
    } cases[] = {
        {30, 9.5, 0, 2},        // 142.5 frames: the nearest frame is past the end
        {30, 5.05, 0, 1.5},
        {25, 7.013, 2, 3},
        {24, 4.0417, 0.5, 2.5},
        {30, 3.3, 0, 0.5},      // slower: its source stays where it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.media) + " s at " + std::to_string(c.speed) + "x");
        Timeline t(c.fps);
        const Uuid id = t.video(t.v1, 0, c.media - c.source, c.source);
        t.media(c.media, {id});
        t.p.setSpeed({id}, c.speed, false);
        const Clip& now = t.get(id);
        EXPECT_LE(now.sourceStart + now.sourceLength(), c.media + 1e-6) << "read past the file's end";
        // One timeline frame reads speed / fps seconds of source, so a larger shortfall would mean
        // that a frame which still fitted was dropped.
        EXPECT_GT(now.sourceStart + now.sourceLength(), c.media - c.speed / c.fps - 1e-6) << "no more than a frame short";
        EXPECT_NEAR(now.duration * c.fps, std::round(now.duration * c.fps), 1e-6) << "whole frames";
    }
}

// ---- placing the clips after ---------------------------------------------------------

struct Row {
    double a, b, c;  // starts of A, B, C
    double bLength;
};

// Three touching clips of 10 s each. C is never among the retimed ids, so its start shows how an
// unselected follower reacts. The long media keeps the file's end from affecting any length.
Row runABC(std::set<char> which, double speed, bool sticky) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 10);
    const Uuid b = t.video(t.v1, 10, 10);
    const Uuid c = t.video(t.v1, 20, 10);
    t.media(1000, {a, b, c});
    std::set<Uuid> ids;
    if (which.contains('A')) ids.insert(a);
    if (which.contains('B')) ids.insert(b);
    t.p.setSpeed(ids, speed, sticky);
    return {t.get(a).start, t.get(b).start, t.get(c).start, t.get(b).duration};
}

TEST(Retime, ClipsAfterFollowTheRules) {
    struct Case {
        const char* name;
        std::set<char> which;
        double speed;
        bool sticky;
        Row expected;
    };
    // In the running shift A shrinks by 5 s, so B starts at 10 - 5 = 5 and ends at 10, while the
    // unselected C stays at 20. With sticky edges C follows B's end instead, from 20 to 15.
    const Case cases[] = {
        {"shrink leaves a gap", {'B'}, 2, false, {0, 10, 20, 5}},
        {"growth pushes", {'B'}, 0.5, false, {0, 10, 30, 20}},
        {"running shift", {'A', 'B'}, 2, false, {0, 5, 20, 5}},
        {"sticky follower rides along", {'B'}, 2, true, {0, 10, 15, 5}},
        {"sticky growth pushes", {'B'}, 0.5, true, {0, 10, 30, 20}},
    };
    for (const auto& c : cases) {
        const Row r = runABC(c.which, c.speed, c.sticky);
        EXPECT_DOUBLE_EQ(r.a, c.expected.a) << c.name;
        EXPECT_DOUBLE_EQ(r.b, c.expected.b) << c.name;
        EXPECT_DOUBLE_EQ(r.c, c.expected.c) << c.name;
        EXPECT_DOUBLE_EQ(r.bLength, c.expected.bLength) << c.name;
    }
}

TEST(Retime, SelectedStillsMoveButKeepTheirLength) {
    Timeline t;
    const Uuid v1 = t.video(t.v1, 0, 10);
    const Uuid image = t.add(t.v1, 10, 4, ClipKind::image);
    const Uuid freeze = t.video(t.v1, 14, 4);
    t.mut(freeze).freeze = true;
    const Uuid v2 = t.video(t.v1, 18, 10);
    t.media(100, {v1, freeze, v2});
    int calls = 0;
    // The callback sets the new speed and runs once for each clip that plays its source. The image
    // and the freeze frame are skipped, hence two calls for four ids.
    t.p.retime({v1, image, freeze, v2}, false, [&](Clip& c) {
        ++calls;
        EXPECT_EQ(c.speed, 1);  // the clip as it was
        c.speed = 2;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t.get(v1).duration, 5);
    // The first clip became 5 s shorter, and the selected stills behind it move up by those 5 s:
    // 10 to 5, and 14 to 9.
    EXPECT_EQ(t.get(image).start, 5);
    EXPECT_EQ(t.get(image).duration, 4);
    EXPECT_EQ(t.get(freeze).start, 9);
    EXPECT_EQ(t.get(freeze).speed, 1);
    EXPECT_EQ(t.get(v2).start, 13);
    EXPECT_EQ(t.get(v2).duration, 5);

    // A track holding only selected stills is left alone.
    Timeline s;
    const Uuid still = s.add(s.v1, 3, 4, ClipKind::image);
    s.video(s.v1, 0, 5);  // overlapping, unselected
    const Project before = s.p;
    // Even the overlap with the 0…5 clip stays, because without a retimed clip the track is not
    // laid out again.
    s.p.setSpeed({still}, 2, false);
    EXPECT_EQ(s.p, before);
    s.p.setSpeed({}, 2, true);
    EXPECT_EQ(s.p, before);
}

TEST(Retime, OverlapsOnAHandledTrackAreUndone) {
    for (bool sticky : {false, true}) {
        Timeline t;
        const Uuid a = t.video(t.v1, 0, 5);
        const Uuid b = t.video(t.v1, 3, 5);  // overlapped before the call
        const Uuid c = t.video(t.v1, 6, 2);
        t.media(100, {a, b, c});
        // Speed 1 leaves both lengths as they are, so what moves here moves only to clear the
        // overlap: b goes from 3 to a's end at 5 and then ends at 10.
        t.p.setSpeed({a, b}, 1, sticky);
        EXPECT_EQ(t.get(b).start, 5) << sticky;
        // Without sticky edges the unselected clip is pushed to b's end; with
        // them only sticky ripple moves it, and it starts before b's old end,
        // so no end change reaches it.
        EXPECT_EQ(t.get(c).start, sticky ? 6 : 10) << sticky;
    }
}

TEST(Retime, LinkedPairsLocksAndPartners) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 3, 1);
    const Uuid a = t.audio(t.a1, 0, 3, 1);
    const Uuid lone = t.audio(t.a2, 0, 3, 1);
    t.link({v, a, lone});
    t.mut(v).ramp = exampleRamp();
    t.mut(a).ramp = exampleRamp();
    t.lock(t.a1);
    // Both ids have the same source, ramp and length, so they must come out equally long or
    // picture and sound would drift apart. The lock on the sound's track does not keep it from
    // being retimed.
    t.p.setSpeed({v, a}, 1.5, false);
    EXPECT_EQ(t.get(v).duration, t.get(a).duration);
    // Without this the test would also pass if neither clip had changed.
    EXPECT_NE(t.get(v).duration, 3);
    EXPECT_EQ(t.get(lone).duration, 3);  // a partner not in ids is not retimed
}

// ---- ramps ---------------------------------------------------------------------------

TEST(Retime, SetSpeedOnARampKeepsItsShape) {
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 6);
    t.mut(id).ramp = exampleRamp();
    t.media(100, {id});
    const Clip before = t.get(id);
    // The source end has to be taken at the old speed, before the call. The 6 s reach beyond the
    // ramp: 4 + (6 - 4.1836602) * 2 = 7.63. The new length is the time up to that same point with
    // a middle speed of 2.
    const double s1 = before.sourceStart + before.sourceLength();
    t.p.setSpeed({id}, 2, false);
    const Clip after = t.get(id);
    EXPECT_EQ(after.ramp, exampleRamp());
    EXPECT_EQ(after.speed, 2);
    EXPECT_DOUBLE_EQ(after.duration, std::round(exampleRamp().span(0, s1, 2) * 30) / 30);
}

TEST(Retime, BuildingARamp) {
    struct Case {
        const char* name;
        std::array<double, 4> points;
        std::optional<SpeedRamp> expected;  // over source 2…10 with speeds 0.5, 1, 3
    };
    // Points are fractions of the source the clip covers, so 0.25 means 2 + 0.25 * 8 = 4. They are
    // limited to 0…1, and an ease out cannot begin before the ease in ends. An ease passed without
    // width moves to its end of the clip and takes the middle speed: {0.9, 0.9} becomes 10, 10 at
    // speed 1. Points {2, 3} also land on 10, 10 but keep the end speed 3.
    const Case cases[] = {
        {"no widths", {0, 0, 1, 1}, std::nullopt},
        {"widths of exactly 0.001", {0, 0.001, 0, 0.001}, std::nullopt},
        {"both eases", {0, 0.25, 0.75, 1}, SpeedRamp{2, 4, 8, 10, 0.5, 3}},
        {"out starts before in ends", {0, 0.5, 0.25, 1}, SpeedRamp{2, 6, 6, 10, 0.5, 3}},
        {"clamped points", {-1, 0.5, 2, 3}, SpeedRamp{2, 6, 10, 10, 0.5, 3}},
        {"ease in only", {0, 0.5, 0.9, 0.9}, SpeedRamp{2, 6, 10, 10, 0.5, 1}},
        {"ease out only", {0.2, 0.2, 0.5, 1}, SpeedRamp{2, 2, 6, 10, 1, 3}},
    };
    for (const auto& c : cases) {
        Timeline t;
        const Uuid id = t.video(t.v1, 0, 8, 2);
        t.media(100, {id});
        t.p.setRamp({id}, 1, c.points, 0.5, 3, false);
        const Clip clip = t.get(id);
        EXPECT_EQ(clip.ramp, c.expected) << c.name;
        EXPECT_EQ(clip.speed, 1) << c.name;
        EXPECT_EQ(clip.sourceStart, 2) << c.name;
        // The clip still covers the same source, in whole frames.
        const double span = clip.ramp ? clip.ramp->span(2, 10, 1) : 8;
        EXPECT_DOUBLE_EQ(clip.duration, std::round(span * 30) / 30) << c.name;
    }
    // Speeds of a ramp are clamped like any speed.
    Timeline t;
    const Uuid id = t.video(t.v1, 0, 8, 2);
    // Both eases need a width here, since one without would take the middle speed and hide how its
    // own speed is clamped.
    t.p.setRamp({id}, 500, {0, 0.5, 0.5, 1}, 0, 1e9, false);
    EXPECT_EQ(t.get(id).speed, 100);
    EXPECT_EQ(t.get(id).ramp->startSpeed, 0.05);
    EXPECT_EQ(t.get(id).ramp->endSpeed, 100);
}

}  // namespace
}  // namespace qf
