#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "magic/planning/auto_planner.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;
using Sample = ClipAnalysis::Sample;

// Eleven frames whose sharpness, colour and motion rise evenly, so each
// reference is the tenth of them.
std::vector<Sample> rising() {
    std::vector<Sample> v;
    for (int i = 0; i <= 10; ++i) v.push_back(frame(i, 0.3, 10.0 * i, 0.01 * i, 0.1 * i));
    return v;
}

TEST(AutoPlannerScoring, PercentileTakesTheValueAtTheTruncatedIndex) {
    const std::vector<double> eleven{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(AutoPlanner::percentile(eleven, 0.1), 1) << "the second smallest";
    EXPECT_EQ(AutoPlanner::percentile(eleven, 0.9), 9) << "the tenth";
    EXPECT_EQ(AutoPlanner::percentile({1, 2, 3, 4, 5, 6, 7, 8}, 0.15), 2) << "1.05 truncates, no interpolation";
    EXPECT_EQ(AutoPlanner::percentile({}, 0.5), 0);
    EXPECT_EQ(AutoPlanner::percentile({4, 1}, 1.0), 4);
}

TEST(AutoPlannerScoring, TermsAddUpAsDocumented) {
    const auto score = AutoPlanner::scorer(rising());
    // At or beyond the sharpness high and colour references, ideal light, a
    // face, still, and no aesthetics value.
    Sample best = frame(0, 0.45, 1000, 0, 5, 1);
    EXPECT_NEAR(score(best), 0.98, 1e-12);

    Sample screenshot = best;
    screenshot.utility = true;
    EXPECT_NEAR(score(best) - score(screenshot), 0.35, 1e-12);
    screenshot.utility = false;
    EXPECT_NEAR(score(screenshot), 0.98, 1e-12);

    Sample rated = best;
    rated.aesthetic = 1;
    EXPECT_NEAR(score(rated), 0.98 - 0.12 + 0.26, 1e-12);

    // The motion reference is 0.09 (the tenth of eleven rising values).
    const struct {
        double times;
        double loss;
    } motion[] = {{0.5, 0}, {1.1, 0}, {1.6, 0.15}, {2.1, 0.3}, {5, 0.3}};
    for (const auto& m : motion) {
        Sample moving = best;
        moving.motion = 0.09 * m.times;
        EXPECT_NEAR(score(best) - score(moving), m.loss, 1e-9) << m.times << " × the motion reference";
    }

    Sample dark = frame(0, 0.07, 1000, 0, 5, 1);
    EXPECT_NEAR(score(dark), 0.78, 1e-9) << "no exposure term at 0.07";
}

TEST(AutoPlannerScoring, OneSampleScorerDividesWithoutError) {
    const Sample only = frame(0, 0.45, 50, 0.5, 0.02);
    const auto score = AutoPlanner::scorer({only});
    const double v = score(only);
    ASSERT_TRUE(std::isfinite(v));
    // Sharpness at its own low (high lies 0.000001 above), colour 0.02 of a
    // 0.05 floor, motion at its own reference.
    EXPECT_NEAR(v, 0.2 + 0.14 * 0.4 + 0.12, 1e-9);
    EXPECT_TRUE(std::isfinite(AutoPlanner::scorer({})(only)));
}

TEST(AutoPlannerMoments, WindowsStartEveryQuarterSecondWithinTheLimit) {
    // Scores rise with time, so the best 10 s window is the latest one that fits.
    ClipAnalysis rise;
    rise.duration = 12;
    for (int i = 0; i <= 48; ++i) rise.samples.push_back(frame(i * 0.25, 0.1 + 0.007 * i));
    const auto score = [](const Sample& s) { return s.luma; };
    auto m = AutoPlanner::moments(rise, 12, 10, 5, score);
    ASSERT_EQ(m.size(), 1u) << "every 10 s window overlaps every other";
    EXPECT_DOUBLE_EQ(m[0].start, 2.0);
    EXPECT_DOUBLE_EQ(m[0].end, 12.0);

    // Equal scores: the earliest start wins.
    const auto flat = AutoPlanner::moments(evenClip(12, 0.25), 12, 10, 5, score);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_DOUBLE_EQ(flat[0].start, 0);

    // Longer than the clip: the whole usable span from 0, once.
    const auto whole = AutoPlanner::moments(evenClip(12, 0.25), 20, 30, 5, score);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].end, 12);

    EXPECT_TRUE(AutoPlanner::moments(evenClip(12), 12, 2, 0, score).empty());
    EXPECT_TRUE(AutoPlanner::moments(ClipAnalysis{12, {}, {}}, 12, 2, 5, score).empty());
}

TEST(AutoPlannerMoments, BestFirstWithoutOverlapAndWithTheirFaces) {
    ClipAnalysis a;
    a.duration = 10;
    for (int i = 0; i <= 40; ++i) a.samples.push_back(frame(i * 0.25, 0.2));
    // Two peaks one second apart at 4 s and 5 s, a lesser one at 8 s.
    for (auto& s : a.samples) {
        if (std::abs(s.time - 4) < 0.01) s.luma = 0.9, s.faces = 2;
        if (std::abs(s.time - 5) < 0.01) s.luma = 0.8;
        if (std::abs(s.time - 8.5) < 0.01) s.luma = 0.6;
    }
    const auto m = AutoPlanner::moments(a, 10, 2, 3, [](const Sample& s) { return s.luma; });
    ASSERT_EQ(m.size(), 3u);
    EXPECT_GT(m[0].score, m[1].score);
    EXPECT_GE(m[1].score, m[2].score);
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = i + 1; j < m.size(); ++j)
            EXPECT_FALSE(m[i].start < m[j].end && m[j].start < m[i].end) << "moments " << i << " and " << j;
    EXPECT_LE(m[0].start, 4);
    EXPECT_GE(m[0].end, 5) << "the best window holds both peaks";
    EXPECT_EQ(m[0].faces, 2);
}

// ---- the first cut ---------------------------------------------------------------

using Clips = std::vector<std::pair<MediaAsset, ClipAnalysis>>;
using Song = std::optional<std::pair<MediaAsset, MusicAnalysis>>;

Clips photos(int n) {
    Clips c;
    for (int i = 0; i < n; ++i) c.emplace_back(asset("photo" + std::to_string(i) + ".jpg", MediaKind::image, 0), photoAnalysis());
    return c;
}

Clips videos(int n, double duration, bool sound = false) {
    Clips c;
    for (int i = 0; i < n; ++i)
        c.emplace_back(asset("clip" + std::to_string(i) + ".mov", MediaKind::video, duration, sound), evenClip(duration));
    return c;
}

Song song(const MusicAnalysis& m) { return std::make_pair(asset("song.m4a", MediaKind::audio, m.duration, true), m); }

std::optional<EditDecision> decide(const Clips& clips, const Song& music, const LocalRecipe& recipe) {
    return AutoPlanner::decide(Project(), clips, music, json::Date::now(), recipe);
}

void expectLengths(const EditDecision& d, const std::vector<double>& want) {
    ASSERT_EQ(d.shots.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(d.shots[i].duration, want[i], 1e-9) << "shot " << i;
}

TEST(AutoPlannerDecide, ShotLengthsFollowThePaceOrTheBeat) {
    LocalRecipe fast;
    fast.pace = LocalRecipe::Pace::fast;
    // Photos never grow, so the planned lengths show as they are.
    auto d = decide(photos(6), std::nullopt, fast);
    ASSERT_TRUE(d);
    expectLengths(*d, {1.32, 0.99, 1.155, 1.54, 0.935, 1.21});

    const auto beat = song(steadySong(30, 120, 60));
    d = decide(photos(8), beat, LocalRecipe::plain);
    ASSERT_TRUE(d);
    expectLengths(*d, {2, 1, 1, 2, 2, 1, 2, 1});
    ASSERT_TRUE(d->bpm);
    EXPECT_EQ(*d->bpm, 120);

    d = decide(photos(8), beat, fast);
    ASSERT_TRUE(d);
    expectLengths(*d, std::vector<double>(8, 1.0));
}

TEST(AutoPlannerDecide, TalkingShotsStartAndEndBetweenWordsAndTheSongFollows) {
    // Words of 0.55 s with pauses of 0.15 s through every file.
    std::vector<std::pair<double, double>> words;
    for (double t = 0.05; t + 0.55 <= 10; t += 0.7) words.emplace_back(t, t + 0.55);
    const auto inside = [&words](double t) {
        return std::any_of(words.begin(), words.end(),
                           [t](const auto& w) { return w.first + 1e-6 < t && t < w.second - 1e-6; });
    };
    const Clips talk = videos(4, 10, true);
    const auto beat = song(steadySong(60, 120, 120));
    for (const Song& music : {Song{}, beat}) {
        SCOPED_TRACE(music ? "under a song" : "without a song");
        LocalRecipe heard;
        for (const auto& [asset, analysis] : talk) heard.spoken[asset.id] = words;
        const auto deaf = decide(talk, music, LocalRecipe::plain);
        ASSERT_TRUE(deaf);
        EXPECT_TRUE(std::any_of(deaf->shots.begin(), deaf->shots.end(), [&](const EditDecision::Shot& s) {
            return inside(s.source) || inside(s.source + s.duration);
        })) << "without the words some cut falls inside one";
        const auto d = decide(talk, music, heard);
        ASSERT_TRUE(d);
        for (const EditDecision::Shot& s : d->shots) {
            EXPECT_FALSE(inside(s.source)) << s.source;
            EXPECT_FALSE(inside(s.source + s.duration)) << s.source + s.duration;
            EXPECT_LE(s.source + s.duration, 10 + 1e-9);
        }
        if (music) {
            ASSERT_TRUE(d->music && deaf->music);
            EXPECT_NEAR(d->music->duration - deaf->music->duration, d->length() - deaf->length(), 1e-9)
                << "the song runs as much longer or shorter as the cut";
        }
    }
}

TEST(AutoPlannerDecide, NothingWithoutUsableClipsOrRoomUnderTheSong) {
    EXPECT_FALSE(decide({}, std::nullopt, LocalRecipe::plain));
    Clips empty{{asset("a.mov", MediaKind::video, 10), ClipAnalysis{10, {}, {}}}};
    EXPECT_FALSE(decide(empty, std::nullopt, LocalRecipe::plain));
    EXPECT_FALSE(decide(videos(3, 10), song(steadySong(2, 120, 4)), LocalRecipe::plain)) << "a song of 2 s";
    EXPECT_TRUE(decide(videos(3, 10), song(steadySong(3, 120, 6)), LocalRecipe::plain));
    LocalRecipe zero;
    zero.seconds = 0;
    EXPECT_FALSE(decide(videos(3, 10), std::nullopt, zero));
}

TEST(AutoPlannerDecide, EveryClipOnceInRecordingOrder) {
    Clips c = videos(3, 10);
    // Recorded in reverse of the given order; the last one is poor.
    for (int i = 0; i < 3; ++i) c[std::size_t(i)].second.created = json::Date{1000.0 - i};
    for (auto& s : c[2].second.samples) s.luma = 0.02, s.sharpness = 0;
    LocalRecipe every;
    every.every = true;
    const auto d = decide(c, std::nullopt, every);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->shots.size(), 3u);
    EXPECT_EQ(d->shots[0].asset.id, c[2].first.id);
    EXPECT_EQ(d->shots[1].asset.id, c[1].first.id);
    EXPECT_EQ(d->shots[2].asset.id, c[0].first.id);
}

TEST(AutoPlannerDecide, ShotCountAndSecondsGivePerShotLengthsAndTheTrim) {
    LocalRecipe three;
    three.shots = 3;
    three.seconds = 12;
    auto d = decide(videos(3, 10), std::nullopt, three);
    ASSERT_TRUE(d);
    expectLengths(*d, {4.32, 3.76, 4.0});

    // `every` with 12 s: 12.08 s is within 0.15 s and stays.
    LocalRecipe every;
    every.every = true;
    every.seconds = 12;
    d = decide(videos(3, 10), std::nullopt, every);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->length(), 12.08, 1e-9);

    // Four clips: 12.24 s, brought back to exactly 12 by the last shot.
    d = decide(videos(4, 10), std::nullopt, every);
    ASSERT_TRUE(d);
    expectLengths(*d, {3.24, 2.82, 3.0, 3.18 - 0.24});
    EXPECT_NEAR(d->length(), 12, 1e-9);

    // A last shot already below 0.3 s is not shortened further.
    every.seconds = 1;
    d = decide(videos(12, 10), std::nullopt, every);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->shots.back().duration, 0.2, 1e-9);
    EXPECT_GT(d->length(), 1.15);
}

TEST(AutoPlannerDecide, WithoutBeatsEveryFourthShotDissolvesAndNoMusic) {
    LocalRecipe fast;
    fast.pace = LocalRecipe::Pace::fast;
    const Clips clips = photos(14);
    for (const Song& s : {Song{}, song(steadySong(30, 120, 0))}) {
        auto c = clips;
        for (auto& [a, _] : c) a.hasAudio = true;
        const auto d = decide(c, s, fast);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->shots.size(), 14u);
        EXPECT_FALSE(d->music);
        EXPECT_FALSE(d->bpm);
        for (std::size_t i = 0; i < d->shots.size(); ++i) {
            EXPECT_EQ(d->shots[i].dissolve, i > 0 && i % 4 == 0) << "shot " << i;
            EXPECT_EQ(d->shots[i].gainDB, 0);
        }
    }
}

// Every cut and the cut's end fall on the song's beats, counted from the music's start.
void expectOnGrid(const EditDecision& d, const MusicAnalysis& m) {
    ASSERT_TRUE(d.music);
    auto onBeat = [&](double t) {
        for (double b : m.beats)
            if (std::abs(b - t) < 1e-9) return true;
        return false;
    };
    EXPECT_TRUE(onBeat(d.music->source));
    double t = d.music->source;
    for (const auto& s : d.shots) {
        t += s.duration;
        EXPECT_TRUE(onBeat(t)) << "cut at " << t;
    }
    const double tail = d.music->fadeOut - 0.6;
    EXPECT_NEAR(d.music->duration - tail, d.length(), 1e-9);
}

TEST(AutoPlannerDecide, CutsStayOnTheGridWhenTheSongIsShort) {
    LocalRecipe calm;
    calm.pace = LocalRecipe::Pace::calm;
    // 60 bpm, calm: shots of 4 and 2 beats, grown to whole bars (8 beats).
    // The bars start at beat 3, so 8 beats from there need one beat more
    // than the song has: the last shot ends on the last beat instead.
    const MusicAnalysis m = steadySong(11, 60, 11, 3);
    auto d = decide(photos(2), song(m), calm);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->shots.size(), 2u);
    EXPECT_DOUBLE_EQ(d->music->source, 3);
    expectLengths(*d, {4, 3});
    expectOnGrid(*d, m);

    // One shot longer than the whole song.
    const MusicAnalysis tiny = steadySong(6, 60, 4);
    d = decide(photos(1), song(tiny), calm);
    ASSERT_TRUE(d);
    expectLengths(*d, {3});
    expectOnGrid(*d, tiny);
    EXPECT_NEAR(d->music->duration, 3 + 1.2, 1e-9);
    EXPECT_NEAR(d->music->fadeOut, 1.8, 1e-9);
}

TEST(AutoPlannerDecide, ALengthLongerThanTheSongRepeatsItsWholeBarsWithTheCutsOnTheirBeats) {
    // 120 bpm, ten seconds, bars from beat 1: the whole bars run from 0.5 s
    // to 8.5 s, and the song plays again from 0.5 s every 8 s.
    const MusicAnalysis m = steadySong(10, 120, 20, 1);
    const auto plainLength = decide(videos(4, 20), song(m), LocalRecipe::plain);
    ASSERT_TRUE(plainLength);
    EXPECT_LE(plainLength->length(), m.duration) << "without a length asked for, the cut fits the song";
    EXPECT_FALSE(plainLength->music->loop);

    LocalRecipe thirty;
    thirty.seconds = 30;
    const auto d = decide(videos(4, 20), song(m), thirty);
    ASSERT_TRUE(d && d->music);
    EXPECT_GT(d->length(), m.duration + 4) << "the length asked for, not the song's";
    ASSERT_TRUE(d->music->loop);
    EXPECT_NEAR(*d->music->loop, 8, 1e-9);
    EXPECT_NEAR(d->music->source, 0.5, 1e-9);
    // Every cut falls on a beat of the song as it is played again and again.
    double t = 0;
    for (const auto& s : d->shots) {
        t += s.duration;
        const double inSong = std::fmod(t, *d->music->loop) + d->music->source;
        EXPECT_NEAR(std::remainder(inSong, 0.5), 0, 1e-9) << "cut at " << t;
    }
}

TEST(AutoPlannerDecide, ALengthAskedForHoldsOnTheBeatWhenTheFootageAllows) {
    // A 12-second song at 100 bpm, bars from beat 1. The cuts between shots
    // fall on its beats; the last shot ends at the length asked, whatever the
    // beats and the bars made of the shots before it, and a shorter cut
    // comes only of footage running out.
    const MusicAnalysis m = steadySong(12, 100, 20, 1);
    struct Row {
        int clips;
        double each;  // seconds of footage per clip
        double asked;
        LocalRecipe::Pace pace;
        double length;  // what the cut comes out at
    };
    const double frame = 1.0 / 30;
    for (const Row& r : {Row{4, 20, 15, LocalRecipe::Pace::fast, 15}, Row{4, 10, 15, LocalRecipe::Pace::fast, 15},
                         Row{2, 15, 20, LocalRecipe::Pace::unchanged, 20}, Row{3, 30, 45, LocalRecipe::Pace::calm, 45},
                         Row{6, 8, 10, LocalRecipe::Pace::unchanged, 10}, Row{2, 8, 20, LocalRecipe::Pace::unchanged, 15.85},
                         Row{2, 5, 20, LocalRecipe::Pace::unchanged, 9.85}}) {
        SCOPED_TRACE(std::to_string(r.clips) + " clips of " + std::to_string(r.each) + " s, " + std::to_string(r.asked) +
                     " s asked");
        LocalRecipe recipe;
        recipe.seconds = r.asked;
        recipe.pace = r.pace;
        const auto d = decide(videos(r.clips, r.each), song(m), recipe);
        ASSERT_TRUE(d && d->music);
        EXPECT_NEAR(d->length(), r.length, r.length < r.asked ? 0.3 : frame);
        double t = 0;
        for (std::size_t k = 0; k + 1 < d->shots.size(); ++k) {
            const auto& s = d->shots[k];
            EXPECT_LE(s.source + s.duration, r.each - 0.02) << "inside its media";
            t += s.duration;
            double inSong = t + d->music->source;
            if (d->music->loop) inSong = std::fmod(t, *d->music->loop) + d->music->source;
            EXPECT_NEAR(std::remainder(inSong, 0.6), 0, 1e-9) << "cut " << k << " at " << t;
        }
        EXPECT_LE(d->shots.back().source + d->shots.back().duration, r.each - 0.02) << "inside its media";
        EXPECT_GE(d->music->duration, d->length() - 1e-9) << "the song lasts the cut";
    }
}

TEST(AutoPlannerDecide, SongUnderTheCutLeavesTheShotsOwnLevel) {
    const MusicAnalysis m = steadySong(120, 120, 240);
    const auto d = decide(videos(4, 20, true), song(m), LocalRecipe::plain);
    ASSERT_TRUE(d);
    expectOnGrid(*d, m);
    // The song's bed ducks the shots' sound under it; their own level stays.
    for (const auto& s : d->shots) EXPECT_EQ(s.gainDB, 0);
    // Whole bars: the cut spans a multiple of four beats.
    const double beats = d->length() / 0.5;
    EXPECT_NEAR(std::fmod(beats + 1e-6, 4), 0, 1e-5);
    for (std::size_t i = 1; i < d->shots.size(); ++i) EXPECT_NE(d->shots[i].asset.id, d->shots[i - 1].asset.id);
}

TEST(AutoPlannerDecide, RecipeTitleLookAndRequestedMoments) {
    LocalRecipe r = LocalRecipe::plain;
    r.title.emplace();
    r.look.emplace("none");
    auto d = decide(videos(2, 10), std::nullopt, r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Title");
    EXPECT_EQ(d->look, "");
    r.title.emplace("Summer");
    r.look.emplace("Warm");
    r.titleAtEnd = true;
    d = decide(videos(2, 10), std::nullopt, r);
    EXPECT_EQ(d->title, "Summer");
    EXPECT_EQ(d->look, "Warm");
    EXPECT_TRUE(d->titleAtEnd);

    // The asked moment at 7 s wins over the better light early in the clip.
    Clips one = videos(1, 10);
    for (auto& s : one[0].second.samples) s.luma = s.time < 3 ? 0.45 : 0.2;
    LocalRecipe asked;
    asked.shots = 1;
    asked.seconds = 2;
    asked.moments[one[0].first.id] = {7};
    d = decide(one, std::nullopt, asked);
    ASSERT_TRUE(d);
    // The stretch sought is the shot plus 0.08 s, with 0.3 s margins.
    EXPECT_LE(d->shots[0].source + 0.3, 7);
    EXPECT_GE(d->shots[0].source + d->shots[0].duration + 0.08 - 0.3, 7 - 1e-9);
    asked.moments.clear();
    d = decide(one, std::nullopt, asked);
    EXPECT_LT(d->shots[0].source, 1);
}

TEST(AutoPlannerDecide, ExposureAimsAtMidGreyInTenths) {
    Clips dark{{asset("dark.mov", MediaKind::video, 10), evenClip(10, 0.5, 0.1)}};
    Clips bright{{asset("bright.mov", MediaKind::video, 10), evenClip(10, 0.5, 0.9)}};
    Clips fine{{asset("fine.mov", MediaKind::video, 10), evenClip(10, 0.5, 0.4)}};
    const struct {
        const Clips* clips;
        double exposure;
    } cases[] = {{&dark, 0.5}, {&bright, -0.5}, {&fine, 0.1}};
    for (const auto& c : cases) {
        const auto d = decide(*c.clips, std::nullopt, LocalRecipe::plain);
        ASSERT_TRUE(d);
        EXPECT_DOUBLE_EQ(d->shots[0].exposure, c.exposure) << c.clips->front().first.name;
    }
}

TEST(AutoPlannerDecide, VideoShotsStayInsideTheirMediaAndApart) {
    const auto d = decide(videos(2, 30), std::nullopt, LocalRecipe::plain);
    ASSERT_TRUE(d);
    for (const auto& s : d->shots) {
        EXPECT_GE(s.source, 0);
        EXPECT_LE(s.source + s.duration, s.asset.duration - 0.02 + 1e-9);
    }
    for (std::size_t i = 0; i < d->shots.size(); ++i)
        for (std::size_t j = i + 1; j < d->shots.size(); ++j) {
            const auto &a = d->shots[i], &b = d->shots[j];
            if (a.asset.id != b.asset.id) continue;
            EXPECT_TRUE(a.source + a.duration <= b.source || b.source + b.duration <= a.source)
                << "shots " << i << " and " << j << " overlap in their media";
        }
}

// Two short talking clips and a length more than one passage of each can
// fill: each gives its passages one after another, in the order said, none
// twice and no pause played twice; a passage the clip's end cuts off is left
// out; a length the talking cannot fill without its sound being cut short
// takes the rest from the picture.
TEST(AutoPlannerDecide, ShortTalkingClipsGiveTheirPassagesInOrderUpToTheLength) {
    using Stretches = std::vector<std::pair<double, double>>;
    const MediaAsset host = asset("host.mov", MediaKind::video, 10, true);
    const MediaAsset guest = asset("guest.mov", MediaKind::video, 9, true);
    const MediaAsset street = asset("street.mov", MediaKind::video, 20, true);
    const std::map<Uuid, Stretches> said{
        {host.id, {{0.5, 2.4}, {3.2, 5.0}, {5.7, 7.5}, {8.3, 9.99}}},  // the last runs into the clip's end
        {guest.id, {{0.4, 2.2}, {2.9, 4.6}, {5.3, 7.9}}},
    };
    for (const double seconds : {12.0, 20.0}) {
        SCOPED_TRACE(seconds);
        LocalRecipe r;
        r.seconds = seconds;
        for (const auto& [id, stretches] : said) r.spoken[id] = stretches;
        const auto decision = AutoPlanner::decide(
            Project{}, {{host, evenClip(10)}, {guest, evenClip(9)}, {street, evenClip(20)}}, std::nullopt, {}, r);
        ASSERT_TRUE(decision);
        std::map<Uuid, int> shots, lastPassage;
        std::map<Uuid, double> lastEnd;
        for (const auto& shot : decision->shots) {
            const auto words = said.find(shot.asset.id);
            if (words == said.end()) continue;
            ++shots[shot.asset.id];
            const double from = shot.source, to = shot.source + shot.duration;
            SCOPED_TRACE(shot.asset.name + " " + std::to_string(from) + "-" + std::to_string(to));
            EXPECT_GE(from, lastEnd[shot.asset.id] - 1e-9) << "a pause played twice, or the clip going back";
            lastEnd[shot.asset.id] = to;
            for (std::size_t i = 0; i < words->second.size(); ++i) {
                const auto [a, b] = words->second[i];
                EXPECT_FALSE(a < from && from < b) << "starts inside a passage";
                EXPECT_FALSE(a < to && to < b) << "ends inside a passage";
                if (!(a < to && from < b)) continue;
                EXPECT_GT(int(i), lastPassage.contains(shot.asset.id) ? lastPassage[shot.asset.id] : -1)
                    << "a passage out of order, or twice";
                lastPassage[shot.asset.id] = int(i);
            }
        }
        EXPECT_GE(shots[host.id], 2) << "the host goes on after the first passage";
        EXPECT_GE(shots[guest.id], 2) << "the guest goes on after the first passage";
        EXPECT_NEAR(decision->length(), seconds, 2.5);
    }
}

}  // namespace
}  // namespace qf
