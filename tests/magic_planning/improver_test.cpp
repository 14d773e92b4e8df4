#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>

#include "magic/planning/improver_context.h"
#include "magic/local/music_bed.h"
#include "magic/planning/local_improver.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;
using K = MagicEdit::Kind;
using Analyses = std::map<Uuid, ClipAnalysis>;

// A project being improved: media and clips added by hand on the default
// tracks V1, V2, A1, A2.
struct Edit {
    Project p;
    Analyses analyses;
    Uuid v1, v2, a1, a2;
    Edit() {
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
    }
    MediaAsset& media(const std::string& name, MediaKind kind, double duration, bool sound = false) {
        p.assets.push_back(asset(name, kind, duration, sound));
        return p.assets.at(p.assets.size() - 1);
    }
    // A shot of `asset` on V1; with `luma` an analysis of even frames every 0.5 s.
    Clip& shot(const MediaAsset& a, double start, double duration, double source = 0, std::optional<double> luma = 0.45) {
        Clip c{.trackID = v1, .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video, .assetID = a.id,
               .start = start, .duration = duration, .sourceStart = source};
        p.clips.push_back(c);
        if (luma && !analyses.contains(a.id)) analyses[a.id] = evenClip(std::max(a.duration, 5.0), 0.5, *luma);
        return p.clips.at(p.clips.size() - 1);
    }
    Clip& clip(Clip c) {
        p.clips.push_back(c);
        return p.clips.at(p.clips.size() - 1);
    }
    std::optional<LocalImprover::Outcome> plan(const LocalRecipe& r, std::optional<MusicAnalysis> music = std::nullopt,
                                               std::optional<MediaAsset> song = std::nullopt) const {
        return LocalImprover::plan(p, analyses, music, r, song);
    }
};

std::vector<K> kinds(const LocalImprover::Outcome& o) {
    std::vector<K> v;
    for (const auto& t : o.plan.tasks) v.push_back(t.edit.kind());
    return v;
}

Project applied(const LocalImprover::Outcome& o) {
    Project p = o.plan.base;
    for (const auto& t : o.plan.tasks) t.edit.apply(p, 1);
    return p;
}

std::size_t count(const LocalImprover::Outcome& o, K kind) {
    const auto k = kinds(o);
    return std::size_t(std::count(k.begin(), k.end(), kind));
}

// ---- shot measures ---------------------------------------------------------------

TEST(ImproverMeasures, PacedLengthsAtTheThresholds) {
    Edit e;
    const struct {
        LocalRecipe::Pace pace;
        double d;
        double paced;
    } cases[] = {
        {LocalRecipe::Pace::calm, 6, 6},        {LocalRecipe::Pace::calm, 10, 8},      {LocalRecipe::Pace::fast, 2, 2},
        {LocalRecipe::Pace::fast, 2.1, 1.2},    {LocalRecipe::Pace::fast, 8, 2.5},     {LocalRecipe::Pace::unchanged, 3.5, 3.5},
        {LocalRecipe::Pace::unchanged, 5, 3},   {LocalRecipe::Pace::unchanged, 10, 4.5},
    };
    for (const auto& c : cases) {
        LocalRecipe r;
        r.pace = c.pace;
        ImproverContext ctx{e.p, e.analyses, [](const auto&) { return 0.5; }, r, {}};
        EXPECT_NEAR(ctx.paced(Clip{.duration = c.d}), c.paced, 1e-12) << int(c.pace) << " " << c.d;
    }
    LocalRecipe focused;
    focused.onlyAsked = true;
    ImproverContext ctx{e.p, e.analyses, [](const auto&) { return 0.5; }, focused, {}};
    EXPECT_EQ(ctx.paced(Clip{.duration = 10}), 10);
}

TEST(ImproverMeasures, FileLengthScoreAndBestWindow) {
    Edit e;
    const MediaAsset photo = e.media("p.jpg", MediaKind::image, 0);
    const MediaAsset movie = e.media("m.mov", MediaKind::video, 10);
    ImproverContext ctx{e.p, e.analyses, [](const ClipAnalysis::Sample& s) { return s.luma; }, LocalRecipe::plain, {}};
    EXPECT_EQ(ctx.fileLength(Clip{.kind = ClipKind::image, .assetID = photo.id, .duration = 3}), 30);
    EXPECT_NEAR(ctx.fileLength(Clip{.assetID = movie.id, .duration = 2, .speed = 0}), 1000, 1e-9) << "speed 0 divides by 0.01";
    EXPECT_NEAR(ctx.fileLength(Clip{.assetID = Uuid::random(), .duration = 2, .speed = 0.5}), 4, 1e-9);

    // No analysis: 0.5, and best keeps the clip's own start.
    const Clip plain{.assetID = movie.id, .duration = 4, .sourceStart = 1};
    EXPECT_EQ(ctx.shotScore(plain), 0.5);
    EXPECT_EQ(ctx.best(plain, 2).sourceStart, 1);

    // Brighter frames from 3 s to 4 s: the first 1 s stretch holding only
    // them starts at 2.8 (0.1 s steps from the shot's 0.5 s).
    e.analyses[movie.id] = evenClip(10, 0.25, 0.2);
    for (auto& s : e.analyses[movie.id].samples)
        if (s.time >= 3 && s.time <= 4) s.luma = 0.8;
    const Clip shot{.assetID = movie.id, .duration = 6, .sourceStart = 0.5};
    const auto b = ctx.best(shot, 1);
    EXPECT_NEAR(b.sourceStart, 2.8, 1e-9);
    EXPECT_NEAR(b.score, 0.8, 1e-9);
    EXPECT_EQ(ctx.best(shot, 7).sourceStart, 0.5) << "longer than the shot's source";
    EXPECT_TRUE(ImproverContext::named(movie, {"x", "M.M"}) == false);
    EXPECT_TRUE(ImproverContext::named(asset("Big Whoosh 2.wav", MediaKind::audio, 1), {"whoosh"}));
}

// ---- speed and levels ------------------------------------------------------------

TEST(Improver, SpeedRequestRetimesEveryShot) {
    Edit e;
    for (int i = 0; i < 3; ++i) e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 20), i * 10.0, 10);
    LocalRecipe r;
    r.speed = 2;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->summary, "set every clip to 200% speed (30.0s to 15.0s)");
    EXPECT_TRUE(o->focused);
    EXPECT_TRUE(o->notes.empty());
    EXPECT_FALSE(o->message);
    ASSERT_EQ(kinds(*o), std::vector<K>{K::change});
    EXPECT_EQ(o->plan.tasks[0].edit.as<MagicEdit::Change>()->label, "Speed \u00D72");

    r.speed = 1;  // what every shot already plays at
    EXPECT_FALSE(e.plan(r));
    r.look = "none";
    EXPECT_FALSE(e.plan(r)) << "look none adds nothing";
    r.look = "Warm";
    const auto looked = e.plan(r);
    ASSERT_TRUE(looked);
    EXPECT_EQ(looked->summary, "set every clip to 100% speed (30.0s to 30.0s), the Warm look on every shot");
}

// A calmer pace eases only a shot longer than six seconds, to four fifths of its length (at
// least four seconds), and plays every shot at the speed it had; an edit with no such shot is
// said to be calm already, and nothing changes, whatever else the request asked or not.
TEST(Improver, ACalmPaceEasesTheLongestShotsAndSlowsNone) {
    struct Row {
        const char* what;
        std::vector<double> lengths;  // the shots, one after another; every third a photo
        bool takeOutFirst;            // the request also takes the first shot out
        std::vector<double> after;    // the lengths the shots left have
    };
    const std::vector<Row> rows{
        {"one long shot among short ones", {10, 4, 3}, false, {8, 4, 3}},
        {"a long shot just over the line", {6.5, 2, 3}, false, {5.2, 2, 3}},
        {"short shots only", {5, 4, 3}, false, {5, 4, 3}},
        {"a shot taken out beside", {5, 4, 3, 6}, true, {4, 3, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        double at = 0;
        std::vector<Uuid> assets;
        for (std::size_t i = 0; i < row.lengths.size(); ++i) {
            const bool photo = i % 3 == 2;
            const MediaAsset& a = e.media("m" + std::to_string(i) + (photo ? ".jpg" : ".mov"),
                                          photo ? MediaKind::image : MediaKind::video, photo ? 0 : 20);
            assets.push_back(a.id);
            e.shot(a, at, row.lengths[i]);
            at += row.lengths[i];
        }
        LocalRecipe r;
        r.pace = LocalRecipe::Pace::calm;
        r.onlyAsked = true;
        if (row.takeOutFirst) {
            r.takeOut = {assets.front()};
            r.mediaNames = {"m0.mov"};
        }
        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        const Project after = applied(*o);
        std::vector<Clip> shots;
        for (const Clip& c : after.clips)
            if (c.trackID == e.v1) shots.push_back(c);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(shots.size(), row.after.size());
        for (std::size_t i = 0; i < shots.size(); ++i) {
            EXPECT_NEAR(shots[i].duration, row.after[i], 1.0 / 30 + 1e-9) << i;
            EXPECT_EQ(shots[i].speed, 1) << "no shot is slowed: " << i;
        }
        const bool eased = row.after.size() == row.lengths.size() && row.after != row.lengths;
        const std::string said = o->message ? *o->message : o->summary;
        std::string notes;
        for (const std::string& n : o->notes) notes += n + "; ";
        EXPECT_EQ(said.find("slowed"), std::string::npos) << said;
        EXPECT_EQ(notes.find("already as long as a calm pace wants") != std::string::npos, !eased) << said << " | " << notes;
        if (!eased && !row.takeOutFirst) {
            EXPECT_TRUE(o->plan.tasks.empty()) << said;
            EXPECT_TRUE(o->message) << "the note stands alone";
        }
    }
}

TEST(Improver, LevelEditsAndTheLevelsOnlyRun) {
    Edit e;
    const MediaAsset talk = e.media("talk.wav", MediaKind::audio, 10, true);
    const Uuid a = e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = talk.id, .duration = 4}).id;
    const Uuid b = e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = talk.id, .start = 4, .duration = 4}).id;
    LocalRecipe r;
    r.levelAudio = true;

    auto o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->message, "There's no audio on the timeline to level.");
    EXPECT_TRUE(o->plan.tasks.empty());

    r.levelGains = {{a, 0.05}, {b, -0.05}};
    o = e.plan(r);
    EXPECT_EQ(o->message, "Your audio clips are already at the same level.");

    r.levelGains = {{a, 0.051}, {b, 0.05}};
    o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->message);
    EXPECT_EQ(kinds(*o), std::vector<K>{K::gain});
    EXPECT_EQ(o->summary, "set 1 audio clip to the same level");

    r.levelGains = {{a, -3}, {b, 2}};
    r.levelSilent = {"a.mov", "b.mov"};
    o = e.plan(r);
    EXPECT_EQ(o->summary,
              "set 2 audio clips to the same level (a.mov, b.mov have no sound, so they were left as they are)");
    r.levelSilent = {"a.mov"};
    o = e.plan(r);
    EXPECT_EQ(o->summary, "set 2 audio clips to the same level (a.mov has no sound, so it was left as it is)");
}

// ---- shot choice --------------------------------------------------------------------

TEST(Improver, RepeatsNeedMoreThanHalfTheShorterShotInCommon) {
    const struct {
        double secondSource;
        bool repeat;
    } cases[] = {{2, false}, {1.9, true}};
    for (const auto& c : cases) {
        Edit e;
        const MediaAsset m = e.media("m.mov", MediaKind::video, 30);
        e.shot(m, 0, 4, 0);
        e.shot(m, 4, 4, c.secondSource);  // overlaps [0, 4] by 2 s, or 2.1 s
        const auto o = e.plan(LocalRecipe::plain);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->summary.find("1 repeat out") != std::string::npos, c.repeat) << o->summary;
    }
}

TEST(Improver, WeakShotsGoOnlyFromLongerEdits) {
    for (int n : {4, 8}) {
        Edit e;
        for (int i = 0; i < n; ++i)
            e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 4), i * 3.0, 3, 0, i == 0 ? 0.0 : 0.45);
        const auto o = e.plan(LocalRecipe::plain);
        ASSERT_TRUE(o);
        const bool lost = o->summary.find("weak shot") != std::string::npos;
        // The 15th percentile less 0.05 lets at most the very darkest shot of eight through.
        EXPECT_EQ(lost, n == 8) << o->summary;
        if (n == 8) {
            // The shot taken out is named.
            EXPECT_NE(o->summary.find("1 weak shot out (c0.mov)"), std::string::npos) << o->summary;
        }
    }
}

TEST(Improver, TargetLengthDropsTheWeakestThenShortens) {
    Edit e;
    for (int i = 0; i < 12; ++i)
        e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 4), i * 4.0, 4, 0, 0.2 + 0.02 * i);
    LocalRecipe r;
    r.seconds = 10;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    const Project done = applied(*o);
    std::vector<Clip> left;
    for (const Clip& c : done.clips)
        if (c.trackID == e.v1) left.push_back(c);
    // Paced at 2.5 s each, 0.6 × 2.5 s × n ≤ 10 leaves six shots of 5/3 s.
    ASSERT_EQ(left.size(), 6u);
    double total = 0;
    for (const Clip& c : left) {
        EXPECT_GE(c.duration, 0.8 - 1e-9);
        total += c.duration;
    }
    EXPECT_NEAR(total, 10, 1.0 / 30);
    // The darkest shots went first.
    for (const Clip& c : left) EXPECT_GE(e.analyses.at(*c.assetID).samples[0].luma, 0.2 + 0.02 * 6 - 1e-9);
    EXPECT_NE(o->summary.find("6 weak shots out"), std::string::npos) << o->summary;
    EXPECT_EQ(o->summary.substr(0, 13), "48.0s to 10.0");
}

TEST(Improver, DoubledTitlesOnHigherTracksGo) {
    const struct {
        bool lockV3;
        bool focused;
        bool removed;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        Edit e;
        const MediaAsset m = e.media("m.mov", MediaKind::video, 10);
        e.shot(m, 0, 3);
        e.p.videoTracks.push_back(Track(TrackKind::video));
        const Uuid v3 = e.p.videoTracks[2].id;
        if (c.lockV3) e.p.videoTracks.mutateWhere([&](const Track& t) { return t.id == v3; }, [](Track& t) { t.locked = true; });
        Clip title{.trackID = e.v2, .kind = ClipKind::text, .duration = 2};
        title.text.string = "Hello";
        e.clip(title);
        title.id = Uuid::random();
        title.trackID = v3;
        title.start = 1;
        const Uuid upper = e.clip(title).id;
        LocalRecipe r;
        r.onlyAsked = c.focused;
        r.seconds = 2.5;  // something to do either way
        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        EXPECT_EQ(!done.clip(upper).has_value(), c.removed) << c.lockV3 << c.focused;
        EXPECT_EQ(o->summary.find("1 doubled title out") != std::string::npos, c.removed) << o->summary;
    }
}

// ---- music, looks and exposure ---------------------------------------------------

TEST(Improver, AddedSongOnABusyTrackGetsItsOwnTrackAndDucksTheShots) {
    Edit e;
    const MediaAsset m = e.media("m.mov", MediaKind::video, 20, true);
    std::vector<Uuid> sounds;
    for (int i = 0; i < 3; ++i) {
        const Uuid link = Uuid::random();
        Clip& s = e.shot(m, i * 4.0, 4, i * 5.0);
        s.linkID = link;
        sounds.push_back(e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = m.id, .start = i * 4.0,
                                     .duration = 4, .sourceStart = i * 5.0, .gainDB = -3, .linkID = link})
                             .id);
    }
    e.p.audioTracks.mutateWhere([&](const Track& t) { return t.id == e.a2; }, [](Track& t) { t.locked = true; });
    const MediaAsset song = e.media("song.m4a", MediaKind::audio, 60, true);
    LocalRecipe r;
    r.music = LocalRecipe::Music::add;
    r.onlyAsked = true;
    MusicAnalysis beat = steadySong(60, 120, 4);  // too few beats for the beat layout
    const auto o = e.plan(r, beat, song);
    ASSERT_TRUE(o);
    const auto k = kinds(*o);
    ASSERT_EQ(k.size(), 5u);
    EXPECT_EQ(o->plan.tasks[0].edit.as<MagicEdit::Change>()->label, "Add audio track");
    EXPECT_EQ(std::vector<K>(k.begin() + 1, k.end()), (std::vector<K>{K::place, K::fadeIn, K::fadeOut, K::gain}));
    EXPECT_EQ(o->plan.tasks[4].edit.as<MagicEdit::Gain>()->to, -2);
    EXPECT_EQ(o->summary, "music added");
    const Project done = applied(*o);
    EXPECT_EQ(done.audioTracks.size(), 3u);
    const auto placed = o->plan.tasks[1].edit.as<MagicEdit::Place>()->clips[0];
    EXPECT_EQ(placed.trackID, done.audioTracks[2].id);
    EXPECT_NEAR(placed.duration, 12, 1e-9);
    // Nobody talks, and the shots' sound keeps the level the user gave it: no track is set
    // to duck under the song.
    for (const Track& t : done.audioTracks) EXPECT_FALSE(t.duckUnder);
    for (const Uuid& id : sounds) EXPECT_EQ(done.clip(id)->gainDB, -3);

    // No bed and no song: the note becomes the message.
    Edit bare;
    bare.shot(bare.media("m.mov", MediaKind::video, 20), 0, 3);
    const auto none = bare.plan(r);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->message, "There's no music in your Media to add.");
    EXPECT_TRUE(none->plan.tasks.empty());
}

TEST(Improver, ExposureFollowsTheShotsLight) {
    const struct {
        double luma;
        std::optional<double> ev;
    } cases[] = {{0.1, 0.5}, {0.4, std::nullopt}, {0.9, -0.5}};
    for (const auto& c : cases) {
        Edit e;
        e.shot(e.media("m.mov", MediaKind::video, 10), 0, 3, 0, c.luma);
        const auto o = e.plan(LocalRecipe::plain);
        std::optional<double> ev;
        if (o)
            for (const auto& t : o->plan.tasks)
                if (auto g = t.edit.as<MagicEdit::Grade>()) ev = g->to;
        EXPECT_EQ(ev, c.ev) << "luma " << c.luma;
    }
}

TEST(Improver, MostCommonLookSpreadsAndNoneTakesLooksOff) {
    Edit e;
    for (int i = 0; i < 3; ++i) {
        Clip& s = e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 3), i * 3.0, 3);
        if (i < 2) {
            s.grade = ColorGrade{};
            s.grade->look = "Warm";
        }
    }
    auto o = e.plan(LocalRecipe::plain);
    ASSERT_TRUE(o);
    EXPECT_EQ(count(*o, K::look), 1u);
    EXPECT_NE(o->summary.find("the Warm look on 1 of the 3 shots (the others had it already)"), std::string::npos)
        << o->summary;

    LocalRecipe off;
    off.look = "none";
    o = e.plan(off);
    ASSERT_TRUE(o);
    EXPECT_NE(o->summary.find("looks off 2 of the 3 shots (the others had none)"), std::string::npos) << o->summary;
    const Project done = applied(*o);
    for (const Clip& c : done.clips) EXPECT_FALSE(c.grade) << "a grade left only for its look goes";
}

// ---- strong moments and sound effects ---------------------------------------------

TEST(ImproverMoments, CutsThatChangeThePictureAndSuddenMovement) {
    Edit e;
    const MediaAsset a = e.media("a.mov", MediaKind::video, 10), b = e.media("b.mov", MediaKind::video, 10);
    ClipAnalysis dark = evenClip(10, 1, 0.1), bright = evenClip(10, 1, 0.4);
    e.analyses[a.id] = dark;
    e.analyses[b.id] = bright;
    const std::vector<Clip> keep{Clip{.assetID = a.id, .duration = 3}, Clip{.assetID = b.id, .start = 3, .duration = 3},
                                 Clip{.assetID = a.id, .start = 6, .duration = 3}};
    auto m = LocalImprover::strongMoments(keep, {0, 3, 6, 9}, e.analyses);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[0].score, 3 * 0.3 + 0.1, 1e-9);
    EXPECT_EQ(m[0].kind, LocalImprover::MomentKind::cut);

    // Same file and look on both sides: no cut moment.
    const std::vector<Clip> same{Clip{.assetID = a.id, .duration = 3}, Clip{.assetID = a.id, .start = 3, .duration = 3, .sourceStart = 4}};
    EXPECT_TRUE(LocalImprover::strongMoments(same, {0, 3, 6}, e.analyses).empty());

    // Seven motion values: no motion moment however large.
    ClipAnalysis few = evenClip(6, 1, 0.3);
    few.samples[3].motion = 0.9;
    e.analyses[a.id] = few;
    const std::vector<Clip> one{Clip{.assetID = a.id, .duration = 6}};
    EXPECT_TRUE(LocalImprover::strongMoments(one, {0, 6}, e.analyses).empty());
    // An eighth value lets the sudden movement through.
    few.samples.push_back(frame(6.5, 0.3));
    e.analyses[a.id] = few;
    const std::vector<Clip> longer{Clip{.assetID = a.id, .duration = 7}};
    m = LocalImprover::strongMoments(longer, {0, 7}, e.analyses);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, LocalImprover::MomentKind::motion);
    EXPECT_NEAR(m[0].time, 3, 1e-9);
}

TEST(Improver, SoundEffectsOnTheCutsAtMostEight) {
    Edit e;
    for (int i = 0; i < 12; ++i) e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 3), i * 3.0, 3);
    e.media("Whoosh.wav", MediaKind::audio, 1.2);
    const MediaAsset boom = e.media("boom.wav", MediaKind::audio, 2);
    LocalRecipe r;
    r.soundEffects = true;
    r.onlyAsked = true;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    std::vector<Clip> placed;
    for (const auto& t : o->plan.tasks)
        if (auto p = t.edit.as<MagicEdit::Place>()) placed.push_back(p->clips[0]);
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed[0].assetID, boom.id) << "the opening impact";
    EXPECT_NEAR(placed[0].start, 0, 1e-9);
    for (const Clip& c : placed) {
        EXPECT_EQ(c.gainDB, -6);
        EXPECT_NEAR(c.fadeOut, std::min(0.15, c.duration / 3), 1e-12);
        EXPECT_EQ(c.trackID, e.a1);
    }
    // A whoosh leads into its cut: it starts 0.5 s before the cut at 3 s.
    EXPECT_NEAR(placed[1].start, 2.5, 1e-9);
    EXPECT_EQ(o->summary, "added 8 sound effects on the cuts");

    Edit silent;
    silent.shot(silent.media("c.mov", MediaKind::video, 3), 0, 3);
    const auto none = silent.plan(r);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->message, "There are no sound effects in your Media (sound files under 10 seconds).");
}


// Only the shot whose media has more to give grows; the ones after it only move along
// and are not said to be lengthened.
TEST(Improver, ALongerTargetCountsOnlyTheShotsThatGrew) {
    Edit e;
    e.shot(e.media("long.mov", MediaKind::video, 20), 0, 2, 0);
    e.shot(e.media("short1.mov", MediaKind::video, 2), 2, 2, 0);
    e.shot(e.media("short2.mov", MediaKind::video, 2), 4, 2, 0);
    LocalRecipe r;
    r.seconds = 12;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_NE(o->summary.find("1 shot lengthened"), std::string::npos) << o->summary;
}

TEST(Improver, ATrimCountsEveryShotThatGotShorterWhicheverEdgeMoved) {
    // A shot dark for its first half (its best part is its end, so only its opening goes),
    // a plain one, and a photo.
    Edit e;
    const MediaAsset& dusk = e.media("dusk.mov", MediaKind::video, 4);
    e.shot(dusk, 0, 4, 0, std::nullopt);
    ClipAnalysis dark = evenClip(4, 0.25);
    for (auto& s : dark.samples) s.luma = s.time < 2 ? 0.03 : 0.45;
    e.analyses[dusk.id] = dark;
    e.shot(e.media("plain.mov", MediaKind::video, 4), 4, 4);
    e.shot(e.media("photo.jpg", MediaKind::image, 3), 8, 3, 0, std::nullopt);
    e.analyses[e.p.assets.at(2).id] = photoAnalysis();
    LocalRecipe r;
    r.seconds = 7;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    const Project done = applied(*o);
    long shorter = 0;
    bool headOnly = false;
    for (const Clip& c : e.p.clips) {
        const auto now = done.clip(c.id);
        ASSERT_TRUE(now) << "every shot is kept";
        if (std::abs(now->duration - c.duration) > 0.5 / 30) ++shorter;
        if (c.assetID == dusk.id) headOnly = now->sourceStart > 1 && std::abs(now->sourceLength() + now->sourceStart - 4) < 0.05;
    }
    EXPECT_TRUE(headOnly) << "the dusk shot loses its opening and keeps its end";
    EXPECT_EQ(shorter, 3);
    EXPECT_NE(o->summary.find(std::to_string(shorter) + " shots trimmed"), std::string::npos) << o->summary;
}

// A shot whose speed changes inside it (a ramp) is shortened to its best
// stretch like any other; its head is found through its own ramp, so the trim
// stays inside the shot and the shots after it, linked sound and all, keep
// what they had. Before, the head was counted at the shot's middle speed and
// landed past the shot's end: the trims ran over the next shots and left a
// hole in the cut.
TEST(Improver, ARampedShotIsTrimmedInsideItselfAndSparesTheShotsAfterIt) {
    struct Case {
        const char* name;
        double speed;
        SpeedRamp ramp;
    };
    const std::vector<Case> cases{
        {"slowed in the middle", 0.25, SpeedRamp{.inFrom = 2.6, .inTo = 3, .outFrom = 3.5, .outTo = 3.9}},
        {"sped up in the middle", 4, SpeedRamp{.inFrom = 2.2, .inTo = 2.6, .outFrom = 9, .outTo = 9.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        // The ramped shot's best pictures lie late in its file.
        const MediaAsset& late = e.media("late.mov", MediaKind::video, 30, true);
        const Uuid link = Uuid::random();
        Clip& ramped = e.shot(late, 0, 5, 2, std::nullopt);
        ramped.speed = c.speed;
        ramped.ramp = c.ramp;
        ramped.linkID = link;
        Clip sound = ramped;
        sound.id = Uuid::random();
        sound.trackID = e.a1;
        sound.kind = ClipKind::audio;
        e.clip(sound);
        ClipAnalysis dark = evenClip(30, 0.25);
        for (auto& s : dark.samples) s.luma = s.time < 3.4 ? 0.03 : 0.45;
        e.analyses[late.id] = dark;
        std::vector<Uuid> after;
        for (int i = 0; i < 2; ++i) {
            const MediaAsset m = e.media("next" + std::to_string(i) + ".mov", MediaKind::video, 10, true);
            const Uuid l = Uuid::random();
            Clip& s = e.shot(m, 5 + i * 3.0, 3, 0);
            s.linkID = l;
            after.push_back(s.id);
            after.push_back(e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = m.id,
                                        .start = 5 + i * 3.0, .duration = 3, .linkID = l})
                                .id);
        }
        const auto o = e.plan(LocalRecipe{});
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        for (const Uuid& id : after) {
            const auto was = e.p.clip(id);
            const auto now = done.clip(id);
            ASSERT_TRUE(now) << "a shot after the ramped one is gone";
            EXPECT_NEAR(now->duration, was->duration, 1e-9) << "a shot after the ramped one was cut into";
            EXPECT_NEAR(now->sourceStart, was->sourceStart, 1e-9);
        }
        const auto shortened = done.clip(ramped.id);
        ASSERT_TRUE(shortened);
        EXPECT_LT(shortened->duration, 5 - 1e-9) << "the ramped shot is shortened";
        EXPECT_GE(shortened->sourceStart, 2 - 1e-9);
        EXPECT_LE(shortened->sourceStart + shortened->sourceLength(), 2 + e.p.clips[0].sourceLength() + 1e-6)
            << "it plays only what it played before";
        double at = 0;
        std::vector<Clip> v1;
        for (const Clip& k : done.clips)
            if (k.trackID == e.v1) v1.push_back(k);
        std::sort(v1.begin(), v1.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        for (const Clip& k : v1) {
            EXPECT_NEAR(k.start, at, 1e-6) << "the shots follow one another without a hole";
            at = k.end();
        }
    }
}

TEST(Improver, LongerTargetsReplaceTheShotsWithMoreOfTheirMedia) {
    Edit e;
    const Uuid link = Uuid::random();
    for (int i = 0; i < 3; ++i) {
        const MediaAsset m = e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 10, i == 0);
        Clip& s = e.shot(m, i * 2.0, 2, 4);
        if (i == 0) {
            s.linkID = link;
            e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = m.id, .duration = 2, .sourceStart = 4,
                        .linkID = link});
        }
    }
    // The first shot's sound lies on a locked track: it stays as it is.
    e.p.audioTracks.mutateWhere([&](const Track& t) { return t.id == e.a1; }, [](Track& t) { t.locked = true; });
    LocalRecipe r;
    r.seconds = 20;
    auto o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_EQ(count(*o, K::remove), 3u);
    EXPECT_EQ(count(*o, K::place), 3u);
    EXPECT_EQ(o->summary, "6.0s to 20.0s, 3 shots lengthened");
    EXPECT_TRUE(o->notes.empty());
    const Project done = applied(*o);
    double at = 0;
    for (const Clip& c : done.clips) {
        if (c.trackID != e.v1) continue;
        EXPECT_NEAR(c.start, at, 1e-9);
        EXPECT_LE(c.sourceStart + c.duration, 10 + 1e-9);
        at = c.end();
    }
    EXPECT_NEAR(at, 20, 1.0 / 30);
    EXPECT_EQ(std::count_if(done.clips.begin(), done.clips.end(), [&](const Clip& c) { return c.trackID == e.a1; }), 1);

    r.seconds = 40;  // more than the three 10 s files hold
    o = e.plan(r);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->notes.size(), 1u);
    EXPECT_EQ(o->notes[0], "it can't be 40 seconds long: all the footage in your shots only adds up to about 30");
}

// A length asked for with a song added comes out at that length, each cut
// on a beat of the song as it plays, also where a song shorter than the edit
// plays again and its tempo is a little off the frame rate's grid.
TEST(Improver, ALengthCutToTheBeatOfAShortSongComesOutAtTheLengthAsked) {
    struct Case {
        const char* name;
        double bpm, firstBeat;
        int barPhase;
        double seconds;
    } cases[] = {
        {"on the grid", 120, 0, 0, 30},
        {"a little slow, from half a second in", 119.88, 0.489, 1, 30},
        {"a little fast", 120.2, 0.03, 0, 30},
        {"a slower song", 96.5, 0.2, 2, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        // Four 6 s movies and a photo, cut to 16.5 s.
        double at = 0;
        for (int i = 0; i < 4; ++i) {
            const MediaAsset m = e.media("m" + std::to_string(i) + ".mov", MediaKind::video, 6);
            at += e.shot(m, at, 3.5, 0).duration;
        }
        at += e.shot(e.media("photo.png", MediaKind::image, 0), at, 2.5).duration;
        const MediaAsset song = e.media("song.wav", MediaKind::audio, 10, true);
        MusicAnalysis beats;
        beats.duration = 10;
        beats.bpm = c.bpm;
        beats.barPhase = c.barPhase;
        for (double t = c.firstBeat; t < 10; t += 60 / c.bpm) {
            beats.beats.push_back(t);
            beats.energy.push_back(0.5f);
        }
        LocalRecipe r;
        r.seconds = c.seconds;
        r.pace = LocalRecipe::Pace::fast;
        r.beat = true;
        r.music = LocalRecipe::Music::add;
        const auto o = e.plan(r, beats, song);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        const auto pieces = MusicBed::songs(done);
        ASSERT_GE(pieces.size(), 2u) << "the song plays again: " << o->summary;
        double end = 0;
        std::vector<double> starts;
        for (const Clip& shot : done.clips)
            if (shot.trackID == e.v1) {
                end = std::max(end, shot.end());
                if (shot.start > 1e-6) starts.push_back(shot.start);
            }
        // The last cut falls on the bar start nearest the length asked.
        EXPECT_NEAR(end, c.seconds, 2 * 60 / c.bpm + 1e-6) << o->summary;
        for (const double cut : starts) {
            double off = 1e9;
            for (const Clip& piece : pieces)
                if (cut >= piece.start - 1e-6 && cut <= piece.end() + 1e-6)
                    for (double b : beats.beats) off = std::min(off, std::abs(piece.start + b - piece.sourceStart - cut));
            EXPECT_LE(off, 0.5 / 30 + 1e-6) << "a cut at " << cut << " off the beat: " << o->summary;
        }
        EXPECT_TRUE(o->notes.empty()) << o->notes.front();
    }
}

// Cut to the beat of the song under the edit, a talking shot keeps its words whole: the note
// says "cut to the beat" only when every cut between shots is on a beat, and otherwise names
// the cuts off it and why.
TEST(Improver, ANoteOfCutsToTheBeatNamesTheCutsOffIt) {
    struct Case {
        const char* name;
        double talkLength, talkEnds;  // the talking shot, and where its last word ends in its file
    } cases[] = {{"talk ending between beats", 6.3, 6.2}, {"talk ending on a beat", 6.0, 5.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        const MediaAsset talk = e.media("talk.mov", MediaKind::video, 8, true);
        double at = e.shot(talk, 0, c.talkLength).duration;
        for (int i = 0; i < 3; ++i) {
            const MediaAsset m = e.media("m" + std::to_string(i) + ".mov", MediaKind::video, 8);
            at += e.shot(m, at, 5).duration;
        }
        const MediaAsset song = e.media("song.wav", MediaKind::audio, 60, true);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = at});
        MusicAnalysis beats;
        beats.duration = 60;
        beats.bpm = 120;
        for (double t = 0; t < 60; t += 0.5) {
            beats.beats.push_back(t);
            beats.energy.push_back(0.5f);
        }
        LocalRecipe r;
        r.beat = true;
        r.onlyAsked = true;
        r.spoken = {{talk.id, {{0.2, 1.5}, {1.7, 3.1}, {3.3, c.talkEnds}}}};
        const auto o = e.plan(r, beats);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        std::vector<double> off;
        double end = 0;
        for (const Clip& shot : done.clips)
            if (shot.trackID == e.v1) end = std::max(end, shot.end());
        for (const Clip& shot : done.clips) {
            if (shot.trackID != e.v1 || shot.start < 1e-6) continue;
            const double gap = std::abs(std::remainder(shot.start, 0.5));
            if (gap > 1.0 / 30 + 1e-6) off.push_back(shot.start);
        }
        if (off.empty()) {
            EXPECT_NE(o->summary.find("cut to the beat"), std::string::npos) << o->summary;
        } else {
            EXPECT_EQ(o->summary.find("cut to the beat"), std::string::npos) << o->summary;
            for (double t : off) {
                char at[16];
                std::snprintf(at, sizeof at, "%.1fs", t);
                EXPECT_NE(o->summary.find(at), std::string::npos) << "the cut at " << t << ": " << o->summary;
            }
            EXPECT_NE(o->summary.find("where the talking before"), std::string::npos) << o->summary;
        }
    }
}

// A song played three times under the edit, and the edit made shorter: the plays past the
// new end go, the one across it ends there, and only the last play left fades out; no
// play before it dips.
TEST(Improver, AShorterEditEndsASongPlayedAgainWithItsLastPlay) {
    Edit e;
    for (int i = 0; i < 9; ++i)
        e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 4), i * 4.0, 4, 0, 0.5);
    const MediaAsset song = e.media("loop.wav", MediaKind::audio, 12);
    for (int i = 0; i < 3; ++i)
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = i * 12.0, .duration = 12,
                    .fadeIn = i == 0 ? 0.3 : 0, .fadeOut = i == 2 ? 1.8 : 0, .gainDB = -2});
    LocalRecipe r;
    r.seconds = 20;
    r.onlyAsked = true;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    const Project done = applied(*o);
    double end = 0;
    for (const Clip& c : done.clips)
        if (c.trackID == e.v1) end = std::max(end, c.end());
    ASSERT_NEAR(end, 20, 1.0 / 30) << o->summary;
    std::vector<Clip> plays;
    for (const Clip& c : done.clips)
        if (c.assetID == song.id) plays.push_back(c);
    std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    ASSERT_EQ(plays.size(), 2u) << "the third play, past the end, goes";
    EXPECT_NEAR(plays[0].duration, 12, 1e-9);
    EXPECT_DOUBLE_EQ(plays[0].fadeOut, 0) << "no dip where it plays on";
    EXPECT_NEAR(plays[1].end(), end, 1e-6) << "the song ends with the picture";
    EXPECT_GT(plays[1].fadeOut, 0.4) << "and fades out there";
}

// A 42 s edit of seven 6 s shots with a song of `songLength` seconds laid on A2 from `from`
// to `to` at −4 dB: the laid song clip.
Clip songUnderSevenShots(Edit& e, double from, double to, double songLength) {
    for (int i = 0; i < 7; ++i)
        e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 12), i * 6.0, 6, 0, 0.5);
    const MediaAsset song = e.media("waltz.wav", MediaKind::audio, songLength);
    return e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = from,
                       .duration = to - from, .gainDB = -4});
}

// A song the user laid under part of the edit, and a whole-edit ask. A frame or a look
// leaves the song exactly as it was: no fade appears on it. A shorter edit moves it with
// the shots it plays under, cuts it where they now end (or with the picture, when it ended
// with it) with a fade out there, never drops it, and the note says where it now plays.
TEST(Improver, ASongUnderPartOfTheEditFollowsItsShotsAndIsOtherwiseLeftAlone) {
    struct Row {
        const char* what;
        double songFrom, songTo;  // where the song plays, in a 42 s edit of seven 6 s shots
        std::function<void(LocalRecipe&)> ask;
        bool changed;             // the song moved or was cut
    };
    const std::vector<Row> rows{
        {"vertical", 8, 25, [](LocalRecipe& r) { r.frame = LocalRecipe::Frame::vertical; }, false},
        {"square", 8, 25, [](LocalRecipe& r) { r.frame = LocalRecipe::Frame::square; }, false},
        {"a look on everything", 8, 25, [](LocalRecipe& r) { r.look = "Faded"; }, false},
        {"30 seconds, the song in the middle", 8, 25, [](LocalRecipe& r) { r.seconds = 30; }, true},
        {"30 seconds, the song under the end", 32, 42, [](LocalRecipe& r) { r.seconds = 30; }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        const Clip laid = songUnderSevenShots(e, row.songFrom, row.songTo, 40);
        const Uuid song = *laid.assetID;
        LocalRecipe r;
        r.onlyAsked = true;
        row.ask(r);
        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        std::vector<Clip> plays;
        for (const Clip& c : done.clips)
            if (c.assetID == song) plays.push_back(c);
        ASSERT_EQ(plays.size(), 1u) << "the song stays: " << o->summary;
        const Clip& now = plays.front();
        if (!row.changed) {
            EXPECT_EQ(now, laid) << o->summary;
            EXPECT_EQ(o->summary.find("waltz"), std::string::npos) << o->summary;
            continue;
        }
        // Where the shot it started under now is, and that shot's new place.
        std::vector<Clip> shots;
        for (const Clip& c : done.clips)
            if (c.trackID == e.v1) shots.push_back(c);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_FALSE(shots.empty());
        const double end = shots.back().end();
        EXPECT_NEAR(end, 30, 1.0) << o->summary;
        EXPECT_NEAR(now.sourceStart, 0, 1e-9) << "from its own start";
        EXPECT_DOUBLE_EQ(now.gainDB, -4);
        EXPECT_LE(now.end(), end + 1e-6) << "never past the picture";
        EXPECT_LE(now.duration, laid.duration + 1e-6);
        EXPECT_GT(now.fadeOut, 0.4) << "cut shorter, it fades out";
        if (row.songTo >= 42) EXPECT_NEAR(now.end(), end, 1e-6) << "it ended with the picture, and still does";
        else EXPECT_LT(now.start, row.songFrom - 0.5) << "moved up with its shots: " << o->summary;
        EXPECT_NE(o->summary.find("waltz.wav"), std::string::npos) << "the note says what became of it: " << o->summary;
    }
}

// "Make it 30 seconds but don't change the music": the song keeps where it starts and how long
// it plays; only a song the shorter picture ends inside is cut there, and one that would start
// past the new end still goes with its shots.
TEST(Improver, ASongSaidToStayKeepsItsPlaceThroughAShorterEdit) {
    struct Row {
        const char* what;
        double songFrom, songTo;  // in a 42 s edit of seven 6 s shots, cut to 30 s
        bool asWas;               // the song exactly as it was
    };
    const std::vector<Row> rows{
        {"under the middle", 8, 25, true},
        {"under the opening", 0, 20, true},
        {"under the whole edit", 0, 42, false},
        {"under the end, past the new end", 32, 42, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        const Clip laid = songUnderSevenShots(e, row.songFrom, row.songTo, 50);
        const Uuid song = *laid.assetID;
        LocalRecipe r;
        r.onlyAsked = true;
        r.seconds = 30;
        r.musicKept = true;
        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        std::vector<Clip> plays;
        for (const Clip& c : done.clips)
            if (c.assetID == song) plays.push_back(c);
        ASSERT_EQ(plays.size(), 1u) << o->summary;
        const Clip& now = plays.front();
        double end = 0;
        for (const Clip& c : done.clips)
            if (c.trackID == e.v1) end = std::max(end, c.end());
        EXPECT_NEAR(end, 30, 1.0) << o->summary;
        EXPECT_DOUBLE_EQ(now.gainDB, -4) << "its level as it was";
        EXPECT_LE(now.end(), end + 1e-6) << "never past the picture";
        if (row.asWas) {
            EXPECT_EQ(now, laid) << o->summary;
            continue;
        }
        if (row.songFrom < end) {
            EXPECT_NEAR(now.start, row.songFrom, 1e-6) << "where it started: " << o->summary;
            EXPECT_NEAR(now.end(), end, 1e-6) << "cut where the picture now ends";
        } else {
            EXPECT_LT(now.start, end) << "it still goes with its shots: " << o->summary;
        }
    }
}

TEST(Improver, MusicAddedThenTakenOutLeavesEveryLevelAsItWas) {
    Edit e;
    const MediaAsset talk = e.media("talk.mov", MediaKind::video, 20, true);
    const MediaAsset street = e.media("street.mov", MediaKind::video, 20, true);
    const MediaAsset song = e.media("song.m4a", MediaKind::audio, 60, true);
    std::map<Uuid, double> levels;
    double at = 0;
    for (const auto& [a, gain] : std::vector<std::pair<MediaAsset, double>>{{talk, 2}, {street, -5}, {talk, 2}}) {
        const Uuid link = Uuid::random();
        Clip& s = e.shot(a, at, 4, at);
        s.linkID = link;
        levels[e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = a.id, .start = at, .duration = 4,
                           .sourceStart = at, .gainDB = gain, .linkID = link})
                   .id] = gain;
        at += 4;
    }
    LocalRecipe add;
    add.music = LocalRecipe::Music::add;
    add.onlyAsked = true;
    add.spoken[talk.id] = {{0.5, 3.5}, {8.5, 11.5}};
    const auto added = e.plan(add, steadySong(60, 120, 4), song);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->summary, "music added, the voices kept above it");
    const auto songGain = [&](const LocalImprover::Outcome& o) {
        return MusicBed::songs(applied(o)).at(0).gainDB;
    };
    EXPECT_EQ(songGain(*added), -2);
    LocalRecipe quiet = add;
    quiet.musicQuiet = true;
    EXPECT_EQ(songGain(*e.plan(quiet, steadySong(60, 120, 4), song)), -12) << "softly underneath";
    Edit withSong = e;
    withSong.p = applied(*added);
    for (const auto& [id, gain] : levels) EXPECT_EQ(withSong.p.clip(id)->gainDB, gain) << "no clip's own level moves";

    LocalRecipe off;
    off.music = LocalRecipe::Music::off;
    off.onlyAsked = true;
    const auto out = withSong.plan(off);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->summary, "music out");
    const Project done = applied(*out);
    EXPECT_TRUE(MusicBed::songs(done).empty());
    for (const auto& [id, gain] : levels) EXPECT_EQ(done.clip(id)->gainDB, gain) << "not 0 dB: the level it had";
    for (const Track& t : done.audioTracks) EXPECT_FALSE(t.duckUnder) << "nothing ducks under a song that is gone";
}

TEST(Improver, FrameShapeClearingAndMusicOff) {
    Edit e;
    e.shot(e.media("m.mov", MediaKind::video, 10), 0, 3);
    const MediaAsset song = e.media("song.m4a", MediaKind::audio, 30, true);
    const Uuid bed = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .duration = 3}).id;
    Clip title{.trackID = e.v2, .kind = ClipKind::text, .duration = 2};
    const Uuid titleId = e.clip(title).id;
    LocalRecipe r;
    r.frame = LocalRecipe::Frame::vertical;
    r.clearRest = true;
    r.music = LocalRecipe::Music::off;
    const auto o = e.plan(r);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->plan.tasks[0].edit.as<MagicEdit::Change>()->label, "Vertical");
    EXPECT_NE(o->summary.find("cleared everything else off the timeline, "), std::string::npos) << o->summary;
    EXPECT_NE(o->summary.find("music out"), std::string::npos) << o->summary;
    const std::string shape = "vertical, each shot filling the frame";
    EXPECT_EQ(o->summary.substr(o->summary.size() - shape.size()), shape);
    const Project done = applied(*o);
    EXPECT_EQ(done.width, 1080);
    EXPECT_EQ(done.height, 1920);
    EXPECT_TRUE(done.settingsLocked);
    EXPECT_FALSE(done.clip(bed));
    EXPECT_FALSE(done.clip(titleId));

    // A focused request for the frame the project already has, on shots
    // that follow one another, changes nothing.
    Edit plain;
    const MediaAsset m = plain.media("m.mov", MediaKind::video, 10);
    plain.shot(m, 0, 3);
    plain.shot(m, 3, 3, 5);
    LocalRecipe same;
    same.frame = LocalRecipe::Frame::horizontal;
    same.onlyAsked = true;
    EXPECT_FALSE(plain.plan(same));
}

TEST(Improver, SoundEffectsByJudgementGoOnStrongMoments) {
    Edit e;
    // Dark and bright shots in turn: every cut changes the picture a lot.
    for (int i = 0; i < 4; ++i) e.shot(e.media("c" + std::to_string(i) + ".mov", MediaKind::video, 3), i * 3.0, 3, 0, i % 2 ? 0.8 : 0.1);
    const MediaAsset whoosh = e.media("swish.wav", MediaKind::audio, 0.9);
    e.media("hit.wav", MediaKind::audio, 1);
    LocalRecipe r;
    r.soundEffects = true;
    r.askedJudgement = true;
    r.onlyAsked = true;
    auto o = e.plan(r);
    ASSERT_TRUE(o);
    std::vector<Clip> placed;
    for (const auto& t : o->plan.tasks)
        if (auto p = t.edit.as<MagicEdit::Place>()) placed.push_back(p->clips[0]);
    ASSERT_EQ(placed.size(), 3u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].assetID, whoosh.id);
        EXPECT_NEAR(placed[i].start, 3.0 * double(i + 1) - 0.5, 1e-9) << "leading into the cut";
    }

    // Even light everywhere: no strong moment, and the note says what to ask.
    Edit flat;
    for (int i = 0; i < 2; ++i) flat.shot(flat.media("c" + std::to_string(i) + ".mov", MediaKind::video, 3), i * 3.0, 3);
    flat.media("swish.wav", MediaKind::audio, 0.9);
    o = flat.plan(r);
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->message);
    EXPECT_EQ(o->message->rfind("Local could add your sound effects, but it doesn't see a strong moment", 0), 0u);
    EXPECT_TRUE(o->plan.tasks.empty());
}


// ---- cuts between words --------------------------------------------------------------------

namespace words_test {

// Words of 0.55 s with pauses of 0.15 s, from 0.05 s to the end of the file.
std::vector<std::pair<double, double>> steadyTalk(double duration) {
    std::vector<std::pair<double, double>> out;
    for (double t = 0.05; t + 0.55 <= duration; t += 0.7) out.emplace_back(t, t + 0.55);
    return out;
}

// The word a source time falls inside, beyond half a frame of its edges.
std::optional<std::pair<double, double>> wordAt(double source, const std::vector<std::pair<double, double>>& words) {
    const double half = 0.5 / 30;
    for (const auto& w : words)
        if (w.first + half < source && source < w.second - half) return w;
    return std::nullopt;
}

}  // namespace words_test

TEST(Improver, ShotsAndATalkingBedAreCutInThePausesBetweenWords) {
    using words_test::steadyTalk;
    using words_test::wordAt;
    struct Case {
        const char* name;
        std::optional<double> seconds;
        LocalRecipe::Pace pace;
        bool bed;  // a talking recording under the shots, as the music bed
    };
    const std::vector<Case> cases{
        {"a shorter target trims heads and tails", 9.0, LocalRecipe::Pace::unchanged, false},
        {"a fast pace keeps what is said whole", std::nullopt, LocalRecipe::Pace::fast, true},
        {"a longer target takes more of each file", 26.0, LocalRecipe::Pace::unchanged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        LocalRecipe r;
        r.seconds = c.seconds;
        r.pace = c.pace;
        for (int i = 0; i < 3; ++i) {
            const MediaAsset m = e.media("talk" + std::to_string(i) + ".mov", MediaKind::video, 10, true);
            const Uuid link = Uuid::random();
            Clip& s = e.shot(m, i * 5.0, 5, 0.6 + i * 0.7);
            s.linkID = link;
            e.clip(Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = m.id, .start = i * 5.0, .duration = 5,
                        .sourceStart = 0.6 + i * 0.7, .linkID = link});
            r.spoken[m.id] = steadyTalk(10);
        }
        std::optional<Uuid> bed;
        if (c.bed) {
            const MediaAsset voice = e.media("voice.wav", MediaKind::audio, 30, true);
            bed = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = voice.id, .duration = 15}).id;
            r.spoken[voice.id] = steadyTalk(30);
        }

        // Without the words the planner cuts inside them: the fixture shows the fault.
        LocalRecipe deaf = r;
        deaf.spoken.clear();
        const auto heard = e.plan(deaf);
        ASSERT_TRUE(heard);
        bool insideWithoutWords = false;
        for (const Clip& k : applied(*heard).clips)
            if (k.trackID == e.v1)
                insideWithoutWords = insideWithoutWords || wordAt(k.sourceStart, steadyTalk(10)) ||
                                     wordAt(k.sourceStart + k.duration, steadyTalk(10));
        EXPECT_TRUE(insideWithoutWords) << "the case cuts somewhere when words are unknown";

        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        const Project done = applied(*o);
        double at = -1;
        int shots = 0;
        for (const Clip& k : done.clips) {
            if (k.trackID != e.v1 && k.trackID != e.a1) continue;
            const double from = k.sourceStart, to = k.sourceStart + k.duration * k.speed;
            EXPECT_FALSE(wordAt(from, steadyTalk(10))) << "a head cuts a word at " << from;
            EXPECT_FALSE(wordAt(to, steadyTalk(10))) << "a tail cuts a word at " << to;
            if (k.trackID != e.v1) continue;
            ++shots;
            if (at >= 0) {
                EXPECT_NEAR(k.start, at, 1e-6) << "the shots still follow one another";
            }
            at = k.end();
        }
        EXPECT_GT(shots, 0);
        if (c.seconds) {
            EXPECT_NEAR(at, *c.seconds, 1.0) << "each shot's length moves by less than half a word";
        } else {
            EXPECT_NEAR(at, 15, 1e-6) << "without a length, talking that fills its shots is not cut";
        }
        if (bed) {
            const auto cut = done.clip(*bed);
            ASSERT_TRUE(cut);
            if (!c.seconds) {
                EXPECT_EQ(cut->end(), 15) << "the edit keeps its length, and the bed with it";
                continue;
            }
            EXPECT_LT(cut->end(), 15) << "the bed is cut to the edit";
            EXPECT_FALSE(wordAt(cut->sourceStart + cut->duration, steadyTalk(30)))
                << "the bed ends at " << cut->end() << ", inside a word";
            EXPECT_LE(cut->end(), at + 1e-6);
        }
    }
}

// A talking shot cut short by a length: the note says it kept some of the talking,
// ending between sentences, only where words were recognised in it; where only the
// sound measured as a voice (a rumble can), it says how much of the clip it kept.
TEST(Improver, TheNoteSpeaksOfTalkingOnlyWhereWordsWereRecognised) {
    using words_test::steadyTalk;
    struct Case {
        bool recognised;
        const char* said;
        const char* unsaid;
    };
    for (const Case& c : {Case{true, "of the talking in talk.mov, ending between sentences", "in its sound"},
                          Case{false, "of talk.mov, ending in a pause in its sound", "talking"}}) {
        SCOPED_TRACE(c.said);
        Edit e;
        const MediaAsset talk = e.media("talk.mov", MediaKind::video, 10, true);
        const MediaAsset beach = e.media("beach.mov", MediaKind::video, 10, true);
        e.shot(talk, 0, 8);
        e.shot(beach, 8, 4);
        LocalRecipe r;
        r.seconds = 6;
        r.onlyAsked = true;
        r.spoken[talk.id] = steadyTalk(10);
        if (c.recognised) r.transcribed.insert(talk.id);
        const auto o = e.plan(r);
        ASSERT_TRUE(o);
        EXPECT_NE(o->summary.find(c.said), std::string::npos) << o->summary;
        EXPECT_EQ(o->summary.find(c.unsaid), std::string::npos) << o->summary;
    }
}

TEST(ImproverMeasures, AStretchMovesOutOfWordsWithinItsBounds) {
    const std::vector<std::pair<double, double>> words{{1, 2}, {2.5, 3.5}, {4, 5}};
    struct Case {
        const char* name;
        double head, end, lo, hi;
        std::optional<std::pair<double, double>> is;
    };
    const std::vector<Case> cases{
        {"in pauses already", 2.2, 3.8, 0, 10, std::pair{2.2, 3.8}},
        {"halfway, a head keeps its word and a tail finishes it", 1.5, 4.5, 0, 10, std::pair{1.0, 5.0}},
        {"otherwise the nearer edge", 1.8, 4.2, 0, 10, std::pair{2.0, 4.0}},
        {"a head before the bounds drops the word", 1.3, 3.8, 1.2, 10, std::pair{2.0, 3.8}},
        {"a tail past the bounds ends before the word", 2.2, 4.7, 0, 4.8, std::pair{2.2, 4.0}},
        {"on a word's edge is between words", 2.5, 4.0, 0, 10, std::pair{2.5, 4.0}},
        {"inside one word, nothing is left", 1.2, 1.8, 1.1, 1.9, std::nullopt},
        {"no words, no change", 7, 8, 0, 10, std::pair{7.0, 8.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(betweenWords(c.head, c.end, c.lo, c.hi, words, 0.1), c.is);
    }
}

}  // namespace
}  // namespace qf
