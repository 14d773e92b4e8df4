// The first-cut check: the 128 bpm loop is the same on every run and is
// measured at its tempo from the file the check writes, and the judgements
// of a decision catch cuts off the beat, cuts off the bar, shots outside
// their media, repeated moments and a cut the choreographer built wrong.

#include <gtest/gtest.h>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "diagnostics/auto_plan_check.h"
#include "diagnostics/planner_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

TEST(AutoPlanCheck, TheLoopIsTheSameEveryTimeAndReadsBackAtItsTempo) {
    const std::vector<float> song = beat128();
    ASSERT_EQ(song.size(), static_cast<std::size_t>(kBeat128Frames));
    EXPECT_EQ(beat128(), song) << "the hi-hat noise must not change between runs";
    // The second half of a beat carries noise, the first half none of it.
    EXPECT_NE(song[static_cast<std::size_t>(0.3 * kBeat128Rate)], song[static_cast<std::size_t>(0.3 * kBeat128Rate) + 1]);
    EXPECT_NE(song[0], 0) << "each kick starts with its beater's click";

    const test::TempDir dir;
    const QString path = dir.file("beat128.caf");
    ASSERT_TRUE(writeBeat128(path));
    // What the music analysis reads: the media layer decodes the file at its own rate, unchanged.
    const auto read = MediaAnalyzer::readMono(path, kBeat128Rate);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), song.size());
    EXPECT_EQ(*read, song);

    // The tempo comes from the spacing of the tracked beats; where the beats
    // fall is left to the run's line (steady=), which shows it.
    const auto measured = MediaAnalyzer::beats(*read, kBeat128Rate);
    ASSERT_TRUE(measured);
    EXPECT_NEAR(measured->bpm, 128, 1.5);
    EXPECT_GT(measured->beats.size(), 80u);
}

TEST(AutoPlanCheck, SteadyBeatsKeepTheGapAndTheGrid) {
    std::vector<double> grid;
    for (int i = 0; i < 8; ++i) grid.push_back(i * kBeat128Beat);
    EXPECT_TRUE(steadyBeats({}));
    EXPECT_TRUE(steadyBeats(grid));
    auto late = grid;
    late[3] += 0.035;  // one gap 35 ms long, one 35 ms short
    EXPECT_FALSE(steadyBeats(late));
    auto shifted = grid;
    for (double& b : shifted) b += 0.045;  // every gap right, all off the grid
    EXPECT_FALSE(steadyBeats(shifted));
    for (double& b : shifted) b -= 0.01;
    EXPECT_TRUE(steadyBeats(shifted));
}

// A song of 16 beats on the grid, bars from beat `phase`.
MusicAnalysis song(int phase = 0) {
    MusicAnalysis m;
    m.bpm = 128;
    m.barPhase = phase;
    for (int i = 0; i < 32; ++i) m.beats.push_back(i * kBeat128Beat);
    return m;
}

EditDecision cut(std::vector<double> durations, double from = 0) {
    EditDecision d;
    const MediaAsset clip = video("clip");
    double source = 0;
    for (double length : durations) {
        d.shots.push_back({.asset = clip, .source = source, .duration = length});
        source += length;
    }
    d.music = EditDecision::Music{.asset = MediaAsset{}, .source = from, .duration = 0, .fadeOut = 0};
    return d;
}

TEST(AutoPlanCheck, CutsMustLandOnBeatsAndSpanWholeBars) {
    const double beat = kBeat128Beat;
    struct Case {
        const char* what;
        EditDecision decision;
        MusicAnalysis song;
        bool onBeat, onBar;
    };
    const Case cases[] = {
        {"two bars in bars of beats", cut({4 * beat, 2 * beat, 2 * beat}), song(), true, true},
        {"from the second bar", cut({4 * beat, 4 * beat}, 4 * beat), song(), true, true},
        {"on beats, but ending mid-bar", cut({4 * beat, 3 * beat}), song(), true, false},
        {"starting off the downbeat", cut({4 * beat}, beat), song(), true, false},
        {"a downbeat off the bar grid", cut({4 * beat}, beat), song(1), true, false},
        // Ending between beats: no beat to end on, so no bar either.
        {"ending between beats", cut({4 * beat, 3.5 * beat}), song(), false, false},
        {"within 2 ms of the beat", cut({4 * beat + 0.0015, 4 * beat - 0.0015}), song(), true, true},
        {"3 ms off the beat", cut({4 * beat + 0.003, 4 * beat - 0.003}), song(), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cutsOnBeats(c.decision, c.song.beats), c.onBeat) << c.what;
        EXPECT_EQ(onWholeBars(c.decision, c.song), c.onBar) << c.what;
    }
    EXPECT_FALSE(cutsOnBeats(cut({beat}), {})) << "shots but no beats";
    EXPECT_TRUE(cutsOnBeats(cut({}), {}));
    EditDecision silent = cut({4 * beat});
    silent.music.reset();
    EXPECT_FALSE(onWholeBars(silent, song()));
}

TEST(AutoPlanCheck, ShotsStayInsideTheirMediaAndNeverRepeatAMoment) {
    EditDecision d = cut({4, 4});  // 0–4 and 4–8 of a 10 s clip: touching, not overlapping
    EXPECT_TRUE(shotsInside(d));
    EXPECT_FALSE(sourcesClash(d));
    d.shots[1].source = 3.9;
    EXPECT_TRUE(sourcesClash(d));
    d.shots[1].asset = video("other");
    EXPECT_FALSE(sourcesClash(d)) << "the same moment of two files";
    d.shots[1].source = 6.0005;
    EXPECT_TRUE(shotsInside(d)) << "within a millisecond of the end";
    d.shots[1].source = 6.002;
    EXPECT_FALSE(shotsInside(d));
    d.shots[1].source = -0.01;
    EXPECT_FALSE(shotsInside(d));
}

TEST(AutoPlanCheck, TheLineNeedsTheTempoAndMoreThanOneShot) {
    AutoPlanFindings f{.bpm = 128.04, .beats = 85, .steady = true, .shots = 5, .onBeat = true, .onBar = true,
                       .inside = true, .clash = false, .built = true};
    EXPECT_EQ(f.line(), "AUTO PLAN OK bpm=128.0 beats=85 steady=true shots=5 onBeat=true onBar=true inside=true "
                        "clash=false built=true");
    f.shots = 1;
    EXPECT_FALSE(f.ok()) << "a single shot";
    f.shots = 5;
    f.bpm = 126.4;
    EXPECT_FALSE(f.ok());
    f.bpm = 129.4;
    EXPECT_TRUE(f.ok());
    f.clash = true;
    EXPECT_FALSE(f.ok());
    EXPECT_TRUE(f.line().starts_with("AUTO PLAN FAIL bpm=129.4 "));
}

TEST(AutoPlanCheck, TitlePhrasesAreRead) { EXPECT_TRUE(titlePhrasesRead()); }

TEST(AutoPlanCheck, TheBuiltCutMatchesTheDecision) {
    Project built;
    const Uuid v1 = built.videoTracks[0].id;
    const MediaAsset a = video("a"), songFile{.name = "song", .kind = MediaKind::audio};
    EditDecision d = cut({2, 3});
    d.look = "Warm";
    d.title = "Summer";
    const PlannerFixture on{.track = v1, .project = {}, .pointers = {}};
    Clip first = on.shot(a, 0, 2, 0), second = on.shot(a, 2, 3, 2);
    first.grade = second.grade = ColorGrade{};
    first.grade->look = second.grade->look = "Warm";
    Clip title{.trackID = built.videoTracks[1].id, .kind = ClipKind::text, .duration = 2};
    title.text.string = "Summer";
    const Clip music{.trackID = built.audioTracks[0].id, .kind = ClipKind::audio, .assetID = songFile.id,
                     .duration = 5};
    built.clips = CowVector<Clip>{second, first, title, music};
    EXPECT_TRUE(builtAsDecided(built, d, songFile.id));
    EXPECT_FALSE(builtAsDecided(built, d, Uuid::random())) << "no song";

    Project gap = built;
    gap.clips.at(0).start = 2.1;
    EXPECT_FALSE(builtAsDecided(gap, d, songFile.id));
    EditDecision untitled = d;
    untitled.title = "";
    EXPECT_FALSE(builtAsDecided(built, untitled, songFile.id)) << "a title nobody decided";
    EditDecision plain = d;
    plain.look = "";
    EXPECT_FALSE(builtAsDecided(built, plain, songFile.id));
    Project ungraded = built;
    ungraded.clips.at(0).grade.reset();
    ungraded.clips.at(1).grade.reset();
    EXPECT_TRUE(builtAsDecided(ungraded, plain, songFile.id)) << "no grade is the empty look";
    EditDecision three = d;
    three.shots.push_back(three.shots.back());
    EXPECT_FALSE(builtAsDecided(built, three, songFile.id));
}

}  // namespace
}  // namespace qf::diagnostics
