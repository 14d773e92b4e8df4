/*
 * Checks where a transition lies around a cut, what each clip must show for it, and how clips are
 * trimmed when the media leaves too little room. makeCut builds two clips that meet at 5 s and
 * sets their source positions from the wanted head and tail room; the transition is stored on the
 * incoming clip. The span tests read that cut directly, the plan tests split it into each clip's
 * share, and roomFixture extends it with linked sound and a following clip for the trimming tests.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "model/project.h"
#include "model/transition_plan.h"

namespace qf {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMedia = 100;  // every test asset is 100 s long
constexpr double kCut = 5;

// Two clips meeting at 5 s on V1 of a 30 fps project. A room of +∞ makes that
// side an image, which has unlimited media.
struct Side {
    double duration;
    double room;  // head room of the incoming clip, tail room of the outgoing one
    // Ignored when the room is infinite, since the clip then becomes an image.
    ClipKind kind = ClipKind::video;
};

struct Cut {
    Project project;
    // These are copies of the clips in the project; changing them has no effect there until
    // p.clips is assigned again.
    Clip out;
    Clip in;
};

Cut makeCut(Side a, Side b, std::optional<Transition> transition) {
    Cut cut;
    Project& p = cut.project;
    const MediaAsset asset{.path = "/media/a.mov", .name = "a", .kind = MediaKind::video, .duration = kMedia};
    p.assets = std::vector<MediaAsset>{asset};
    const Uuid v1 = p.videoTracks[0].id;

    auto make = [&](const Side& s, double start, double sourceStart) {
        Clip c{.trackID = v1, .kind = s.room == kInf ? ClipKind::image : s.kind, .start = start,
               .duration = s.duration, .sourceStart = sourceStart};
        if (c.kind == ClipKind::audio) c.trackID = p.audioTracks[0].id;
        if (c.kind != ClipKind::solid) c.assetID = asset.id;
        return c;
    };
    // The source position leaves exactly the wanted room at speed 1. For {5, 3} the outgoing clip
    // starts at source 100 - 5 - 3 = 92 and ends at 97, 3 s before the media does. The incoming
    // clip's head room is its source start itself.
    cut.out = make(a, kCut - a.duration, a.room == kInf ? 0 : kMedia - a.duration - a.room);
    cut.in = make(b, kCut, b.room == kInf ? 0 : b.room);
    cut.in.transitionIn = transition;
    p.clips = std::vector<Clip>{cut.out, cut.in};
    return cut;
}

Transition dissolve(double d) { return {TransitionKind::dissolve, d}; }
Transition dip(double d) { return {TransitionKind::dipToBlack, d}; }
Transition wipe(double d) { return {TransitionKind::wipe, d}; }

TEST(TransitionSpan, PlacesEachKindBeforeAfterOrAcrossTheCut) {
    struct Case {
        const char* name;
        Side a;
        Side b;
        std::optional<Transition> transition;
        std::optional<TransitionSpan> expected;
    };
    // A dip takes equal halves on both sides, limited by the shorter clip: min(0.5, 0.3, 2) = 0.3
    // gives 4.7 to 5.3. A dissolve or wipe lies on one side: before the cut if the head room is
    // enough, else after it if the tail room is, else shortened on the roomier side. Tail 0.6
    // against head 0.4 gives 5 to 5.6. The shorter clip also caps it, so 10 s asked with a 2 s
    // clip becomes 3 to 5.
    const Case cases[] = {
        {"no transition", {5, 3}, {5, 3}, std::nullopt, std::nullopt},
        {"outgoing audio", {5, 3, ClipKind::audio}, {5, 3}, dissolve(1), std::nullopt},
        {"incoming audio", {5, 3}, {5, 3, ClipKind::audio}, dissolve(1), std::nullopt},
        {"dip, each half at most its clip", {0.3, 0}, {2, 0}, dip(1), TransitionSpan{4.7, 5.3, false}},
        {"dip, full length", {3, 0}, {3, 0}, dip(1), TransitionSpan{4.5, 5.5, false}},
        {"dip under one frame", {0.01, 0}, {0.01, 0}, dip(1), std::nullopt},
        {"dissolve before the cut", {5, 0}, {5, 2}, dissolve(1), TransitionSpan{4, 5, true}},
        {"dissolve after the cut", {5, 3}, {5, 0.4}, dissolve(1), TransitionSpan{5, 6, false}},
        {"wipe after the cut", {5, 3}, {5, 0.4}, wipe(1), TransitionSpan{5, 6, false}},
        {"shortened after the cut", {5, 0.6}, {5, 0.4}, dissolve(1), TransitionSpan{5, 5.6, false}},
        {"shortened, a tie goes before", {5, 0.5}, {5, 0.5}, dissolve(1), TransitionSpan{4.5, 5, true}},
        {"both rooms under a frame", {5, 0.02}, {5, 0.02}, dissolve(1), std::nullopt},
        {"incoming image has endless head room", {2, 0}, {3, kInf}, dissolve(10), TransitionSpan{3, 5, true}},
        {"cut to the shorter clip", {2, 0}, {3, 50}, dissolve(10), TransitionSpan{3, 5, true}},
        {"zero length is still placed", {5, 0}, {5, 0}, dissolve(0), TransitionSpan{5, 5, true}},
    };
    for (const auto& c : cases) {
        const Cut cut = makeCut(c.a, c.b, c.transition);
        const auto span = cut.project.transitionSpan(cut.out, cut.in);
        ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.name;
        // The assertion above has matched the two, so both are empty here and both can be
        // dereferenced below.
        if (!span) continue;
        EXPECT_NEAR(span->start, c.expected->start, 1e-9) << c.name;
        EXPECT_NEAR(span->end, c.expected->end, 1e-9) << c.name;
        EXPECT_EQ(span->fromHead, c.expected->fromHead) << c.name;
    }
}

TEST(TransitionPlanTest, DissolveBeforeTheCutGivesTheIncomingClipAHead) {
    const Cut cut = makeCut({5, 0}, {5, 2}, dissolve(1));
    const TransitionPlan in = cut.project.transitionPlan(cut.in);
    EXPECT_EQ(in.head, 1);
    EXPECT_EQ(in.tail, 0);
    EXPECT_EQ(in.reveal, (TransitionEdge{4, 5, TransitionKind::dissolve}));
    EXPECT_FALSE(in.conceal);

    const TransitionPlan out = cut.project.transitionPlan(cut.out);
    // The span 4 to 5 lies inside the outgoing clip's own time, so that clip needs no extra media
    // and no effect of its own.
    EXPECT_TRUE(out.isEmpty());
}

TEST(TransitionPlanTest, DissolveAfterTheCutGivesTheOutgoingClipATail) {
    const Cut cut = makeCut({5, 3}, {5, 0.4}, wipe(1));
    const TransitionPlan out = cut.project.transitionPlan(cut.out);
    // The head room of 0.4 s is too short for 1 s, so the span is 5 to 6 and the outgoing clip
    // plays on for 1 s under the reveal.
    EXPECT_EQ(out.tail, 1);
    EXPECT_EQ(out.head, 0);
    EXPECT_FALSE(out.conceal);
    EXPECT_FALSE(out.reveal);

    const TransitionPlan in = cut.project.transitionPlan(cut.in);
    EXPECT_EQ(in.head, 0);
    EXPECT_EQ(in.reveal, (TransitionEdge{5, 6, TransitionKind::wipe}));
}

TEST(TransitionPlanTest, DipSplitsIntoConcealAndReveal) {
    const Cut cut = makeCut({3, 0}, {3, 0}, dip(1));
    const TransitionPlan out = cut.project.transitionPlan(cut.out);
    EXPECT_EQ(out.conceal, (TransitionEdge{4.5, 5, TransitionKind::dipToBlack}));
    // Each half stays inside its own clip, so a dip extends neither of them.
    EXPECT_EQ(out.tail, 0);
    EXPECT_FALSE(out.reveal);

    const TransitionPlan in = cut.project.transitionPlan(cut.in);
    EXPECT_EQ(in.reveal, (TransitionEdge{5, 5.5, TransitionKind::dipToBlack}));
    EXPECT_EQ(in.head, 0);
    EXPECT_FALSE(in.conceal);
}

TEST(TransitionPlanTest, ExplicitNeighboursAndSoundClips) {
    const Cut cut = makeCut({5, 0}, {5, 2}, dissolve(1));
    // Without the neighbour passed, nothing is planned on that side.
    EXPECT_TRUE(cut.project.transitionPlan(cut.in, std::nullopt, std::nullopt).isEmpty());
    // The neighbours are passed in the order previous, next; the form with one argument takes them
    // from the project.
    EXPECT_EQ(cut.project.transitionPlan(cut.in, cut.out, std::nullopt).head, 1);

    Clip sound = cut.in;
    sound.kind = ClipKind::audio;
    EXPECT_TRUE(cut.project.transitionPlan(sound, cut.out, std::nullopt).isEmpty());
    EXPECT_TRUE(cut.project.transitionPlan(sound).isEmpty());
}

// V1: out 0…5, in 5…10 (dissolve 1 s), follower 10…12; A1: in's linked sound
// and the follower's linked sound. 30 fps, head room 0.2 s, tail room 0.3 s.
struct RoomFixture {
    Project project;
    Uuid out, in, inSound, follower, followerSound;
};

RoomFixture roomFixture(double speed = 1) {
    Cut cut = makeCut({5, 0.3}, {5, 0.2}, dissolve(1));
    RoomFixture f;
    Project& p = cut.project;
    cut.in.speed = speed;
    // Head room is timeline time but sourceStart is media time: 0.2 s of room at speed 2 needs 0.4
    // s of source.
    cut.in.sourceStart = 0.2 * speed;
    cut.in.linkID = Uuid::random();
    cut.in.fadeIn = 0.5;
    cut.in.fadeOut = 4.8;
    // Copied after speed, source, link and fades are set, so the sound matches the picture. It
    // needs its own id, and it drops the transition, which belongs to the picture.
    Clip inSound = cut.in;
    inSound.id = Uuid::random();
    inSound.kind = ClipKind::audio;
    inSound.trackID = p.audioTracks[0].id;
    inSound.transitionIn.reset();
    Clip follower{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 10, .duration = 2};
    follower.linkID = Uuid::random();
    Clip followerSound{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 10, .duration = 2};
    followerSound.linkID = follower.linkID;
    followerSound.assetID = cut.in.assetID;
    // The cases in LeavesClipsThatDoNotQualify rely on this order: index 0 is the outgoing clip, 1
    // the incoming.
    p.clips = std::vector<Clip>{cut.out, cut.in, inSound, follower, followerSound};
    f.project = p;
    f.out = cut.out.id;
    f.in = cut.in.id;
    f.inSound = inSound.id;
    f.follower = follower.id;
    f.followerSound = followerSound.id;
    return f;
}

TEST(MakeRoomForTransitions, TrimsTheIncomingGroupAndClosesTheGap) {
    RoomFixture f = roomFixture(2);
    Project& p = f.project;
    const Clip outBefore = *p.clip(f.out);
    p.makeRoomForTransitions({f.in});

    const Clip in = *p.clip(f.in);
    EXPECT_EQ(in.start, 5);
    EXPECT_NEAR(in.duration, 4.2, 1e-9);
    // The dissolve needs 1 s and has 0.2 s, so 0.8 s of timeline is trimmed. At speed 2 that is
    // 1.6 s of source, from 0.4 to 2.0, which gives 1 s of head room.
    EXPECT_NEAR(in.sourceStart, 0.4 + 0.8 * 2, 1e-9);
    EXPECT_EQ(in.fadeIn, 0.5);
    EXPECT_NEAR(in.fadeOut, 4.2 - 0.5, 1e-9);  // refitted into the shorter clip
    const Clip sound = *p.clip(f.inSound);
    EXPECT_EQ(sound.start, 5);
    EXPECT_NEAR(sound.duration, 4.2, 1e-9);
    EXPECT_NEAR(sound.sourceStart, 0.4 + 0.8 * 2, 1e-9);
    // What followed moves 0.8 s left, its linked sound with it.
    EXPECT_NEAR(p.clip(f.follower)->start, 9.2, 1e-9);
    EXPECT_NEAR(p.clip(f.followerSound)->start, 9.2, 1e-9);
    EXPECT_EQ(p.clip(f.out), outBefore);

    // Now the dissolve fits before the cut at nearly full length.
    const auto span = p.transitionSpan(*p.clip(f.out), in);
    ASSERT_TRUE(span);
    EXPECT_TRUE(span->fromHead);
    EXPECT_NEAR(span->start, 4, 1e-9);
}

TEST(MakeRoomForTransitions, LeavesClipsThatDoNotQualify) {
    struct Case {
        const char* name;
        std::function<void(RoomFixture&)> setup;
    };
    // Each setup spoils one condition for trimming. Moving the outgoing clip to start at 1 makes
    // it end at 6, so no clip ends at the cut.
    const Case cases[] = {
        {"enough tail room", [](RoomFixture& f) {
             // Tail room of exactly the needed 1 s, less the tolerance.
             f.project.clips.at(0).sourceStart = kMedia - 5 - 1 + 1e-7;
         }},
        {"dip to black", [](RoomFixture& f) { f.project.clips.at(1).transitionIn = dip(1); }},
        {"ramped", [](RoomFixture& f) { f.project.clips.at(1).ramp = SpeedRamp{0, 1, 2, 3, 1, 1}; }},
        {"freeze frame", [](RoomFixture& f) { f.project.clips.at(1).freeze = true; }},
        {"image", [](RoomFixture& f) { f.project.clips.at(1).kind = ClipKind::image; }},
        {"locked track", [](RoomFixture& f) { f.project.videoTracks.at(0).locked = true; }},
        {"no outgoing clip", [](RoomFixture& f) { f.project.clips.at(0).start = 1; }},
        {"outgoing is sound", [](RoomFixture& f) { f.project.clips.at(0).kind = ClipKind::audio; }},
        {"unknown id only", [](RoomFixture& f) { f.in = Uuid::random(); }},
    };
    for (const auto& c : cases) {
        RoomFixture f = roomFixture();
        c.setup(f);
        // Taken after the setup, so the comparison sees only what the call itself does.
        const Project before = f.project;
        f.project.makeRoomForTransitions({f.in});
        EXPECT_EQ(f.project, before) << c.name;
    }
}

TEST(MakeRoomForTransitions, HandlesSeveralCutsLatestFirst) {
    // V1: 0…5, 5…10, 10…15; both later clips dissolve in with 0.2 s of head
    // room, and each earlier one has 0.3 s of tail room.
    Cut cut = makeCut({5, 0.3}, {5, 0.2}, dissolve(1));
    Project& p = cut.project;
    // The middle clip shows source 0.2 to 5.2, so media of 5.5 s leaves it 0.3 s of tail room. On
    // the 100 s asset it would have plenty, and the third clip would not be trimmed.
    const MediaAsset shortMedia{.path = "/media/b.mov", .name = "b", .kind = MediaKind::video, .duration = 5.5};
    p.assets.push_back(shortMedia);
    Clip second = cut.in;
    second.assetID = shortMedia.id;
    Clip third = cut.in;
    third.id = Uuid::random();
    third.start = 10;
    // The list is deliberately out of time order, so the result cannot depend on clips being
    // stored from left to right.
    p.clips = std::vector<Clip>{cut.out, third, second};
    p.makeRoomForTransitions({second.id, third.id});

    EXPECT_EQ(p.clip(second.id)->start, 5);
    EXPECT_NEAR(p.clip(second.id)->duration, 4.2, 1e-9);
    // Trimming the third clip's own head leaves it at 10; the 0.8 s cut from the second one then
    // pulls it to 9.2, where the second now ends.
    EXPECT_NEAR(p.clip(third.id)->start, 9.2, 1e-9);
    EXPECT_NEAR(p.clip(third.id)->duration, 4.2, 1e-9);
    EXPECT_NEAR(p.clip(third.id)->sourceStart, 1.0, 1e-9);
}

}  // namespace
}  // namespace qf
