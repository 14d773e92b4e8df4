// The media, analyses, lookups and probes the planner checks feed the
// planners: the fixed values the checks' expected answers rest on, and the
// edge cases where a probe could answer the wrong thing quietly.

#include <gtest/gtest.h>

#include "diagnostics/planner_fixtures.h"

namespace qf::diagnostics {
namespace {

TEST(PlannerFixtures, MediaAndAnalysesHoldTheirFixedValues) {
    const MediaAsset a = video("a");
    EXPECT_EQ(a.path, "/tmp/a.mov");
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.kind, MediaKind::video);
    EXPECT_EQ(a.duration, 10);
    EXPECT_EQ(a.width, 1920);
    EXPECT_EQ(a.height, 1080);
    EXPECT_EQ(a.fps, 30);
    EXPECT_FALSE(a.hasAudio);
    EXPECT_FALSE(a.relativePath || a.playablePath || a.bookmark);
    // Ids are compared across two calls with the same name, so checks must keep the returned asset
    // and use its id; calling video("a") again gives one that matches no clip.
    EXPECT_NE(video("a").id, a.id) << "every fixture video is a new asset";

    // The 41 samples include both ends of the 10 s, which puts them 0.25 s apart: index 20 lands
    // on 5 s, where sharpness is 400 against -350 at either end. A planner that looks for the
    // sharpest moment therefore has a reason to prefer the middle.
    const ClipAnalysis look = analysis();
    ASSERT_EQ(look.samples.size(), 41u);
    EXPECT_EQ(look.duration, 10);
    EXPECT_EQ(look.samples.front().time, 0);
    EXPECT_EQ(look.samples.back().time, 10);
    EXPECT_EQ(look.samples[20].time, 5);
    EXPECT_EQ(look.samples[20].sharpness, 400);
    EXPECT_EQ(look.samples.front().sharpness, -350);
    EXPECT_EQ(look.samples.back().sharpness, -350);
    EXPECT_FALSE(look.created);

    // The number passed in drives the name, the path and the creation time, 100 s per step, so 4
    // gives 400 and a set of these has a known shooting order. Samples come every 0.5 s and stop
    // short of the end: the twelfth is at 5.5 s of 6.
    const auto [m4, a4] = numberedMedia(4);
    EXPECT_EQ(m4.path, "/tmp/m4.mov");
    EXPECT_EQ(m4.name, "m4");
    EXPECT_EQ(m4.duration, 6);
    EXPECT_FALSE(m4.hasAudio);
    ASSERT_TRUE(a4.created);
    EXPECT_DOUBLE_EQ(a4.created->unixSeconds(), 400);
    ASSERT_EQ(a4.samples.size(), 12u);
    for (const auto& s : a4.samples) EXPECT_DOUBLE_EQ(s.luma, 0.5) << s.time;
    EXPECT_EQ(a4.samples[11].time, 5.5);
    EXPECT_EQ(a4.samples[11].sharpness, 61);
    EXPECT_DOUBLE_EQ(a4.samples[7].motion, 0.03);
    EXPECT_DOUBLE_EQ(numberedMedia(0).second.samples[0].luma, 0.4);
    // Number 0 still carries a creation time, the epoch itself, which must not be mistaken for a
    // missing one.
    EXPECT_DOUBLE_EQ(numberedMedia(0).second.created->unixSeconds(), 0);
}

TEST(PlannerFixtures, LookupsAnswerForEveryId) {
    const Uuid said = Uuid::random(), other = Uuid::random();
    Transcript t;
    t.words = {{0, 0.5, "hello"}};
    t.language = "en-US";
    const auto transcripts = transcriptLookup(said, t);
    EXPECT_EQ(transcripts(said), t);
    // Another file said nothing: an empty transcript, not a missing one.
    EXPECT_EQ(transcripts(other), Transcript{});

    // Unlike the transcript lookup, this one answers an unknown id with nothing at all, so callers
    // have to test the result before reading tags from it.
    const auto shows = sceneTagLookup({{said, SceneTags{{sceneTag("dog")}}}});
    ASSERT_TRUE(shows(said));
    EXPECT_EQ(shows(said)->tags, (std::vector<SceneTags::Tag>{{"dog", 0.9, {1.0}}}));
    EXPECT_FALSE(shows(other));
}

TEST(PlannerFixtures, DecisionSummaryListsEachShot) {
    EditDecision d;
    d.shots.resize(2);
    d.shots[0].source = 1.5;
    d.shots[0].duration = 2;
    d.shots[1].source = 0;
    d.shots[1].duration = 3.25;
    EXPECT_EQ(decisionSummary(d), "1.50+2.00,0.00+3.25");
    // No decision and a decision without shots both give an empty text, so a check that must tell
    // them apart cannot rely on the summary.
    EXPECT_EQ(decisionSummary(std::nullopt), "");
    EXPECT_EQ(decisionSummary(EditDecision{}), "");
}

TEST(PlannerFixtures, EarliestClipKeepsTheFirstOfEqualStarts) {
    // The late clip leads both lists, so returning the front element would fail, and swapping the
    // two equal starts shows that list position breaks the tie.
    const Clip late{.start = 4}, first{.start = 1}, second{.start = 1};
    EXPECT_FALSE(earliest({}));
    EXPECT_EQ(earliest({late, first, second})->id, first.id);
    EXPECT_EQ(earliest({late, second, first})->id, second.id);
}

TEST(PlannerFixtures, SpeedProbesReadTheRampOverTheSourceSpan) {
    // Source 10…: eases from 1 up to the clip's 2 over 10…11, holds, and eases
    // down to 0.5 over 14…15, holding 0.5 after.
    const SpeedRamp ramp{.inFrom = 10, .inTo = 11, .outFrom = 14, .outTo = 15, .startSpeed = 1, .endSpeed = 0.5};
    // Without a ramp this clip uses 4 × 2 = 8 s of source, from 10 to 18. The variants below copy
    // it and keep its speed of 2, the value a probe falls back to when the ramp does not apply.
    const Clip plain{.kind = ClipKind::video, .duration = 4, .sourceStart = 10, .speed = 2};
    Clip ramped = plain;
    ramped.ramp = ramp;
    Clip frozen = ramped;
    frozen.freeze = true;
    Clip title = ramped;
    title.kind = ClipKind::text;

    struct Case {
        const char* what;
        Clip clip;
        double end, middle;
    };
    // e is the source time reached after 4 s of ramped play and m the source span covered. The
    // speed never exceeds 2, so e is at most 18; with e above 15 the midpoint lies between 12.5
    // and 14, inside the hold at full speed. The end is read 0.001 s before e, still in the clip.
    const double e = ramp.source(10, 4, 2), m = e - 10;
    ASSERT_GT(e, 15) << "the clip plays past the ease-out";
    const Case cases[] = {
        {"no ramp", plain, 2, 2},
        {"ramped", ramped, ramp.speed(10 + m - 0.001, 2), ramp.speed(10 + m * 0.5, 2)},
        {"a freeze frame plays no media", frozen, 2, 2},
        {"a title plays no media", title, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(endSpeed(c.clip), c.end) << c.what;
        EXPECT_DOUBLE_EQ(middleSpeed(c.clip), c.middle) << c.what;
    }
    // The table takes its ramped answers from the ramp itself, so these two literals pin them: 0.5
    // in the hold after the ease-out, 2 in the hold between the eases.
    EXPECT_DOUBLE_EQ(endSpeed(ramped), 0.5);
    EXPECT_DOUBLE_EQ(middleSpeed(ramped), 2);
}

TEST(PlannerFixtures, PredicatesCompareWithTheirReference) {
    const Uuid track = Uuid::random(), other = Uuid::random(), media = Uuid::random();
    const Clip placed{.trackID = track, .assetID = media};
    const Clip sameMedia{.trackID = track, .assetID = media};
    const Clip otherMedia{.trackID = track, .assetID = Uuid::random()};
    const Clip noMedia{.trackID = track, .kind = ClipKind::text};
    // This clip also has different media, so only its track can make sameTrackAs turn it down.
    const Clip elsewhere{.trackID = other, .assetID = Uuid::random()};

    const auto sameTrack = sameTrackAs({placed}, media);
    EXPECT_FALSE(sameTrack(sameMedia));
    EXPECT_TRUE(sameTrack(otherMedia));
    EXPECT_TRUE(sameTrack(noMedia)) << "a clip without media is another file";
    EXPECT_FALSE(sameTrack(elsewhere));
    EXPECT_FALSE(sameTrackAs({}, media)(otherMedia)) << "nothing placed";

    Clip mono = otherMedia;
    mono.grade = ColorGrade{};
    EXPECT_FALSE(monoOther(Uuid::random())(mono)) << "a grade without the look";
    mono.grade->look = "Mono";
    EXPECT_TRUE(monoOther(Uuid::random())(mono));
    // The look matches here, so the refusal comes from the id alone.
    EXPECT_FALSE(monoOther(mono.id)(mono)) << "the reference clip itself";

    EXPECT_TRUE(onTrack(track)(noMedia));
    EXPECT_FALSE(onTrack(track)(elsewhere));
    EXPECT_TRUE(videoOnTrack(track)(otherMedia));
    EXPECT_FALSE(videoOnTrack(track)(noMedia));
    EXPECT_TRUE(sameId(media)(media));
    EXPECT_FALSE(sameId(media)(other));

    std::vector<CaptionBlock> before(2);
    before[0].start = 0;
    before[1].start = 2;
    const auto fromSecond = fromSecondBlock(before);
    CaptionBlock b;
    // The reference is the second block's start, 2. A start 1e-10 below it still counts, so
    // rounding in a recomputed time does not drop the block, while 1.99 is clearly earlier.
    for (const auto& [start, holds] : std::vector<std::pair<double, bool>>{{2, true}, {2 - 1e-10, true}, {1.99, false},
                                                                            {5, true}}) {
        b.start = start;
        EXPECT_EQ(fromSecond(b), holds) << start;
    }
}

// Two shots a and b back to back on the fixture track, a title over the
// start of a on the same track.
PlannerFixture twoShots() {
    PlannerFixture f;
    const Track v(TrackKind::video);
    // The track id has to be set before the shot calls below, because shot puts the fixture's
    // current track on each clip it makes.
    f.track = v.id;
    f.project.videoTracks = CowVector<Track>{v};
    const MediaAsset a = video("alpha"), b = video("bravo");
    f.project.assets = CowVector<MediaAsset>{a, b};
    Clip title{.trackID = f.track, .kind = ClipKind::text, .start = 0, .duration = 3};
    // The list deliberately differs from play order: b, starting at 4, comes before a, starting at
    // 0. Anything that forgets to sort by start shows up as b first.
    f.project.clips = CowVector<Clip>{f.shot(b, 4, 4, 1), f.shot(a, 0, 4, 0), title};
    return f;
}

TEST(PlannerFixtures, ShotsAndTheTrackSelector) {
    PlannerFixture f = twoShots();
    const Clip s = f.shot(f.project.assets[0], 2, 3, 1.5);
    EXPECT_EQ(s.trackID, f.track);
    EXPECT_EQ(s.assetID, f.project.assets[0].id);
    EXPECT_EQ(s.start, 2);
    EXPECT_EQ(s.duration, 3);
    EXPECT_EQ(s.sourceStart, 1.5);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.text, TextStyle{});
    EXPECT_FALSE(s.ramp || s.grade || s.linkID || s.transitionIn);

    // The title starts with a; equal starts keep project order.
    const auto on = f.trackClips(f.project);
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].assetID, f.project.assets[0].id);
    EXPECT_EQ(on[1].kind, ClipKind::text);
    EXPECT_EQ(on[2].assetID, f.project.assets[1].id);
}

TEST(PlannerFixtures, OrderPlaysThePointedPlanAndSkipsClipsWithoutMedia) {
    const PlannerFixture f = twoShots();
    const Uuid a = f.project.assets[0].id, b = f.project.assets[1].id;
    // The request finds the shots by their asset names. The project has three clips but two ids
    // come back, since the title has no asset to report.
    EXPECT_EQ(f.order("swap alpha and bravo"), (std::vector<Uuid>{b, a}));
    EXPECT_TRUE(f.order("qwerty zxcvb").empty()) << "a request the planner does not take";
    // An empty order could also come from a plan that leaves no media clips; run returning nothing
    // shows that no plan was made.
    EXPECT_FALSE(f.run("qwerty zxcvb"));
}

}  // namespace
}  // namespace qf::diagnostics
