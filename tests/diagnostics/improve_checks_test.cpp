// The improver's checks: the music edit they start from, the measures that
// judge an improved edit (tried on edits made by hand, so a measure that
// lets a wrong edit through shows), the line and its dependence on the
// mentions verdict, and the whole family against the real improver.

#include <gtest/gtest.h>

#include "diagnostics/improve_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/planner_fixtures.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"

namespace qf::diagnostics {
namespace {

// The music edit with its clips replaced.
Project withClips(const MusicEdit& e, std::vector<Clip> clips) {
    // Works on a copy, so one music edit serves many variants in a test; tracks and assets stay as
    // they were and only the clips change.
    Project p = e.project;
    p.clips = CowVector<Clip>(std::move(clips));
    return p;
}

Clip on(const MusicEdit& e, const MediaAsset& asset, double start, double duration, double src = 0) {
    // Borrows the planner fixture's own shot builder and hands it just the track, with an empty
    // project and no pointers. The last value is where in the footage the shot begins.
    return PlannerFixture{.track = e.v1, .project = {}, .pointers = {}}.shot(asset, start, duration, src);
}

Clip songClip(const MusicEdit& e, double duration, double fadeOut, std::optional<Uuid> track = std::nullopt) {
    // Starts at 0 on the song's usual track unless another is named, so its duration is also the
    // second at which it ends.
    return Clip{.trackID = track.value_or(e.a1), .kind = ClipKind::audio, .assetID = e.song.id, .start = 0,
                .duration = duration, .fadeOut = fadeOut};
}

Clip title(const MusicEdit& e) { return Clip{.trackID = e.v2, .kind = ClipKind::text, .start = 0, .duration = 2}; }

// The starting edit has to contain the faults the improver is asked to mend; if the fixture lost
// one, the measures further down would have nothing to prove.
TEST(ImproveChecks, TheMusicEditHoldsARepeatLongShotsAnUnfadedSongAndTwoTitles) {
    const MusicEdit e = musicEdit();
    const Project& p = e.project;
    ASSERT_EQ(p.videoTracks.size(), 3u);
    EXPECT_EQ(p.videoTracks[2].id, e.v3);
    ASSERT_EQ(p.clips.size(), 7u);
    // The third shot is the repeat: it shows a from 0.5 to 5.5 s, over the 0 to 5 s seen in the
    // first. The second shot of b starts at 6 s, past the part already used.
    const std::vector<std::tuple<Uuid, double, double, double>> shots = {
        {e.a.id, 0, 5, 0}, {e.b.id, 5, 5, 0}, {e.a.id, 10, 5, 0.5}, {e.b.id, 15, 2, 6}};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const auto& [asset, start, duration, src] = shots[i];
        EXPECT_EQ(p.clips[i].trackID, e.v1);
        EXPECT_EQ(p.clips[i].assetID, asset);
        EXPECT_EQ(p.clips[i].start, start);
        EXPECT_EQ(p.clips[i].duration, duration);
        EXPECT_EQ(p.clips[i].sourceStart, src);
    }
    // Index 4 relies on the clip order: four shots, the song, then the titles. The song runs to 30
    // s although the picture ends at 15 + 2 = 17 s.
    EXPECT_EQ(p.clips[4].assetID, e.song.id);
    EXPECT_EQ(p.clips[4].duration, 30);
    EXPECT_EQ(p.clips[4].fadeOut, 0);
    EXPECT_EQ(p.clips[5].trackID, e.v2);
    EXPECT_EQ(p.clips[6].trackID, e.v3);
    // The titles show the same words on two tracks, but they are two clips and not one listed
    // twice.
    EXPECT_NE(p.clips[5].id, p.clips[6].id);
    for (std::size_t i : {5u, 6u}) EXPECT_EQ(p.clips[i].text.string, "Hi");
    EXPECT_EQ(e.song.path, "/tmp/song.m4a");
    // These numbers fit a beat every half second from 0: 119 × 0.5 = 59.5.
    EXPECT_EQ(e.songAnalysis.beats.size(), 120u);
    EXPECT_EQ(e.songAnalysis.beats.back(), 59.5);
    // Footage analyses only; the song's is kept apart in songAnalysis.
    EXPECT_EQ(e.analyses().size(), 2u);
    EXPECT_FALSE(e.analyses().contains(e.song.id));
}

// Starts from an edit that meets all the rules and breaks it in one place at a time, so each
// failure points to the flag that should have caught it.
TEST(ImproveChecks, TheBeatCutMeasures) {
    const MusicEdit e = musicEdit();
    // Clip positions matter below: 0 to 2 are shots, 3 is the song, 4 the title. The second shot
    // of b begins at 5 s of its footage, after the 0 to 4 s already shown, so it is no repeat. The
    // song ends with the picture.
    const auto good = [&](double lastLength) {
        return std::vector<Clip>{on(e, e.a, 0, 4), on(e, e.b, 4, 4), on(e, e.b, 8, lastLength, 5),
                                 songClip(e, 8 + lastLength, 1.5), title(e)};
    };
    EXPECT_TRUE(measureBeatCut(withClips(e, good(4)), e).holds());
    // The cuts are the ends of the shots, so the picture's own end at 12 is among them.
    EXPECT_EQ(measureBeatCut(withClips(e, good(4)), e).text(),
              " | gapless=true beats=true bar=true repeats=true trimmed=true song=true title=true "
              "cuts=[4.0, 8.0, 12.0]");

    // A picture ending at 17 s is on a beat but not on a bar.
    auto odd = good(4);
    // The last shot now ends at 8 + 4.5 = 12.5 s: on the half-second beat, off the bar. The song
    // is lengthened along with it so that its flag stays true.
    odd[2].duration = 4.5;
    odd[3].duration = 12.5;
    const BeatCut offBar = measureBeatCut(withClips(e, odd), e);
    EXPECT_TRUE(offBar.beats && offBar.trimmed && offBar.song);
    EXPECT_FALSE(offBar.bar);
    odd[2].duration = 4.6;  // and now off the beat, and too long
    odd[3].duration = 12.6;
    EXPECT_FALSE(measureBeatCut(withClips(e, odd), e).beats);
    EXPECT_FALSE(measureBeatCut(withClips(e, odd), e).trimmed);

    auto repeated = good(4);
    // Both of the first two shots now show a from 0 to 4 s. Like the other flags, repeats is true
    // when the rule is kept.
    repeated[1].assetID = e.a.id;
    EXPECT_FALSE(measureBeatCut(withClips(e, repeated), e).repeats);

    auto gap = good(4);
    // A hundredth of a second is enough to count as a gap.
    gap[1].start = 4.01;
    EXPECT_FALSE(measureBeatCut(withClips(e, gap), e).gapless);
    auto late = good(4);
    // All three shots move together, so they still touch one another and the late start is what
    // fails.
    for (int i = 0; i < 3; ++i) late[static_cast<std::size_t>(i)].start += 0.5;
    EXPECT_FALSE(measureBeatCut(withClips(e, late), e).gapless) << "the picture must start at 0";

    auto unfaded = good(4);
    unfaded[3].fadeOut = 0;
    EXPECT_FALSE(measureBeatCut(withClips(e, unfaded), e).song);
    auto early = good(4);
    // The song stops 0.01 s before the picture's end at 12 s.
    early[3].duration = 11.99;
    EXPECT_FALSE(measureBeatCut(withClips(e, early), e).song);
    // Only the first song clip in project order is judged.
    auto twoSongs = good(4);
    // Goes in at the front, unfaded and 30 s long; the well-made song clip is still there behind
    // it and doesn't rescue the flag.
    twoSongs.insert(twoSongs.begin(), songClip(e, 30, 0, e.project.audioTracks[1].id));
    EXPECT_FALSE(measureBeatCut(withClips(e, twoSongs), e).song);

    // One title is wanted: a second one fails, and so does having none.
    auto twoTitles = good(4);
    twoTitles.push_back(title(e));
    EXPECT_FALSE(measureBeatCut(withClips(e, twoTitles), e).title);
    auto noTitle = good(4);
    noTitle.pop_back();
    EXPECT_FALSE(measureBeatCut(withClips(e, noTitle), e).title);

    // Without shots, the rules about single cuts and shots have nothing to break and come out
    // true. The start at 0, the repeats and the song still fail, so an edit emptied of its picture
    // is not taken for a good one.
    const BeatCut empty = measureBeatCut(withClips(e, {songClip(e, 30, 1), title(e)}), e);
    EXPECT_FALSE(empty.gapless);
    EXPECT_TRUE(empty.beats);
    EXPECT_TRUE(empty.bar);
    EXPECT_FALSE(empty.repeats);
    EXPECT_TRUE(empty.trimmed);
    EXPECT_FALSE(empty.song);
    EXPECT_TRUE(empty.cuts.empty());
    EXPECT_TRUE(empty.text().ends_with(" cuts=[]"));
}

TEST(ImproveChecks, TheFourSecondAndLongerMeasures) {
    const MusicEdit e = musicEdit();
    // Gives each variant the Mono look and the upright frame, so a case fails for the one thing it
    // changes and not for lacking these. The look is set on the clips passed in; ones added later
    // don't have it.
    const auto vertical = [&](std::vector<Clip> clips) {
        for (Clip& c : clips) {
            c.grade = ColorGrade{};
            c.grade->look = "Mono";
        }
        Project p = withClips(e, std::move(clips));
        p.width = 1080;
        p.height = 1920;
        return p;
    };
    struct Case {
        const char* what;
        double from, to;
        bool holds;
    };
    // Two shots fill the span, the first 1 s long: for 4.05 that is 1 + 3.05. The upper limit lies
    // between 4.05 and 4.06 s, the lower one above 1.9 and at most 2 s. The third case starts at 1
    // s, which does no harm here.
    for (const Case& c : std::vector<Case>{{"4.05 s", 0, 4.05, true},
                                           {"4.06 s", 0, 4.06, false},
                                           {"2 s from 1 s", 1, 3, true},
                                           {"1.9 s", 0, 1.9, false}})
        EXPECT_EQ(fourSecondsHolds(vertical({on(e, e.a, c.from, 1), on(e, e.b, c.from + 1, c.to - c.from - 1)}), e),
                  c.holds)
            << c.what;
    EXPECT_FALSE(fourSecondsHolds(vertical({}), e)) << "no picture is 0 s long";
    Project lower = vertical({on(e, e.a, 0, 4)});
    // The look's name is compared with its case.
    lower.clips.at(0).grade->look = "mono";
    EXPECT_FALSE(fourSecondsHolds(lower, e));
    Project wide = vertical({on(e, e.a, 0, 4)});
    std::swap(wide.width, wide.height);
    EXPECT_FALSE(fourSecondsHolds(wide, e));
    Project scored = vertical({on(e, e.a, 0, 4)});
    // The song fits the picture and sits on the other audio track, so it is its presence that
    // fails.
    scored.clips.push_back(songClip(e, 4, 1, e.project.audioTracks[1].id));
    EXPECT_FALSE(fourSecondsHolds(scored, e)) << "music was asked off";

    // Three touching shots, with the third starting at 18 s and taking up the slack: an end of 25
    // makes it 7 s long, from 0.5 to 7.5 s of its footage.
    const auto longer = [&](double end) {
        return withClips(e, {on(e, e.a, 0, 9), on(e, e.b, 9, 9), on(e, e.a, 18, end - 18, 0.5)});
    };
    EXPECT_TRUE(longerHolds(longer(25), e, {}));
    // 23 s is the shortest end that passes, as 22.99 below shows.
    EXPECT_TRUE(longerHolds(longer(23), e, {}));
    EXPECT_TRUE(longerHolds(longer(27), e, {})) << "the third shot may run to 9.5 s of its footage";
    EXPECT_FALSE(longerHolds(longer(22.99), e, {}));
    // The clips are the ones that passed above; a single message in the last argument is enough to
    // fail them.
    EXPECT_FALSE(longerHolds(longer(25), e, {"The footage is too short."}));
    // The third shot is shifted as well, so the one gap is the 0.01 s after the first shot.
    EXPECT_FALSE(longerHolds(withClips(e, {on(e, e.a, 0, 9), on(e, e.b, 9.01, 9), on(e, e.a, 18.01, 7)}), e, {}));
    EXPECT_FALSE(longerHolds(withClips(e, {on(e, e.a, 0, 9), on(e, e.b, 9, 9), on(e, e.a, 18, 7, 3.5)}), e, {}))
        << "footage to 10.5 s";
    // Gapless and 25 s long like the passing edit, but cut into four shots: the right length and
    // no gaps are not enough.
    EXPECT_FALSE(longerHolds(
        withClips(e, {on(e, e.a, 0, 6), on(e, e.b, 6, 6), on(e, e.a, 12, 6), on(e, e.b, 18, 7)}), e, {}));
}

// With b dropped, the two shots of a must close up: the one that stood at 10 s moves to 5 s and
// keeps its 5 s length and its footage start of 0.5. Each failing case departs from that in one
// way: a foreign shot, a gap, a late start, a shortened shot, a title left over or a song left
// over.
TEST(ImproveChecks, TheKeepOnlyMeasures) {
    const MusicEdit e = musicEdit();
    const auto kept = [&](std::vector<Clip> clips) { return keepOnlyHolds(withClips(e, std::move(clips)), e); };
    EXPECT_TRUE(kept({on(e, e.a, 0, 5), on(e, e.a, 5, 5, 0.5)}));
    EXPECT_FALSE(kept({on(e, e.a, 0, 5), on(e, e.b, 5, 5)}));
    EXPECT_FALSE(kept({on(e, e.a, 0, 5), on(e, e.a, 5.1, 5, 0.5)}));
    EXPECT_FALSE(kept({on(e, e.a, 0.5, 5), on(e, e.a, 5.5, 5, 0.5)}));
    EXPECT_FALSE(kept({on(e, e.a, 0, 5), on(e, e.a, 5, 4.5, 0.5)}));
    EXPECT_FALSE(kept({on(e, e.a, 0, 5), on(e, e.a, 5, 5, 0.5), title(e)}));
    EXPECT_FALSE(kept({on(e, e.a, 0, 5), on(e, e.a, 5, 5, 0.5), songClip(e, 10, 1)}));

    // The reading is judged apart from the edit: the set must name a alone, and clearRest must be
    // on too. Either one missing its mark fails.
    LocalRecipe keep;
    keep.keepOnly = {e.a.id};
    keep.clearRest = true;
    EXPECT_TRUE(keepOnlyRead(keep, e));
    keep.clearRest = false;
    EXPECT_FALSE(keepOnlyRead(keep, e));
    keep.clearRest = true;
    keep.keepOnly.insert(e.b.id);
    EXPECT_FALSE(keepOnlyRead(keep, e));
}

TEST(ImproveChecks, TheSoundEffectMeasures) {
    const MusicEdit e = musicEdit();
    // An id that belongs to none of the edit's assets, so the effects are told from the song by id
    // and not by being sound.
    const Uuid whoosh = Uuid::random();
    const Uuid own = e.project.audioTracks[1].id;
    // Effects last 1 s, so one starting at 4.5 reaches over the cut at 5 to 5.5.
    const auto effect = [&](double start, Uuid track) {
        return Clip{.trackID = track, .kind = ClipKind::audio, .assetID = whoosh, .start = start, .duration = 1};
    };
    // Cuts at 5, 10 and 15; the picture ends at 17.
    const std::vector<Clip> shots{on(e, e.a, 0, 5), on(e, e.b, 5, 5), on(e, e.a, 10, 5), on(e, e.b, 15, 2)};
    // The song is added to every variant on its usual track, which is why effects placed there can
    // be refused.
    const auto holds = [&](std::vector<Clip> effects) {
        std::vector<Clip> all = shots;
        all.insert(all.end(), effects.begin(), effects.end());
        all.push_back(songClip(e, 17, 1));
        return effectsHold(withClips(e, all), e, whoosh);
    };
    EXPECT_TRUE(holds({effect(4.5, own), effect(9.5, own), effect(14.5, own)}));
    // The end may touch the cut (4 + 1 = 5) but the start may not: an effect has to begin before
    // the cut it leads into.
    EXPECT_TRUE(holds({effect(4, own), effect(9, own), effect(14, own)})) << "ending exactly at the cut";
    EXPECT_FALSE(holds({effect(5, own), effect(9.5, own), effect(14.5, own)})) << "starting exactly at the cut";
    // Three cuts want three effects; the picture's end at 17 s is no cut and needs none.
    EXPECT_FALSE(holds({effect(4.5, own), effect(9.5, own)}));
    EXPECT_FALSE(holds({}));
    EXPECT_FALSE(holds({effect(4.5, own), effect(9.5, e.a1), effect(14.5, own)})) << "two tracks";
    EXPECT_FALSE(holds({effect(4.5, e.a1), effect(9.5, e.a1), effect(14.5, e.a1)})) << "beside the song";
}

TEST(ImproveChecks, RequestCheckerKeepsOnlyWhatTheWordsSupport) {
    EXPECT_TRUE(requestCheckHolds());
    EXPECT_TRUE(lengthsHold());
}

TEST(ImproveChecks, TheLineStandsOnTheMentionsVerdict) {
    ImproveNote note{.text = "summary | check=true lengths=true", .verdict = true};
    // Begins as true, so the false expected after the first call must have been written by it.
    bool ok = true;
    EXPECT_EQ(improveLine(note, std::nullopt, &ok), "LOCAL IMPROVE FAIL summary | check=true lengths=true");
    EXPECT_FALSE(ok) << "no mentions line counts as a failed one";
    EXPECT_EQ(improveLine(note, false, &ok), "LOCAL IMPROVE FAIL summary | check=true lengths=true");
    EXPECT_EQ(improveLine(note, true, &ok), "LOCAL IMPROVE OK summary | check=true lengths=true");
    EXPECT_TRUE(ok);
    // The other way round: a passing mentions line can't lift a failed note.
    note.verdict = false;
    EXPECT_TRUE(improveLine(note, true, &ok).starts_with("LOCAL IMPROVE FAIL "));
    EXPECT_FALSE(ok);
}

// The real improver and request checker on the music edit: every group holds,
// with the four-second recipe planned without the song (as the run does) and
// with it, since asking for no music must drop the song either way.
TEST(ImproveChecks, TheImproverKeepsItsRulesOnTheMusicEdit) {
    const ImproveNote note = improveNote();
    EXPECT_TRUE(note.verdict) << note.text;
    // The search moves forward from the last find, so the groups have to stand in this order as
    // well as be there.
    std::size_t at = 0;
    for (const char* piece : {" | gapless=true", " | recipe=true", " | longer=true", " | only=true read=true",
                              " | sfx=true placed=", " | typed: effects=true lengths=true recipe=true",
                              " | check=true lengths=true"}) {
        const auto found = note.text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in " << note.text;
        at = found;
    }
    EXPECT_TRUE(note.text.ends_with(" | check=true lengths=true"));

    const MusicEdit e = musicEdit();
    // Starts with an empty text and a true verdict, so what is read afterwards comes from this one
    // call.
    ImproveNote withSong{.text = "", .verdict = true};
    recipeAndLonger(e, withSong, e.songAnalysis);
    EXPECT_TRUE(withSong.verdict) << withSong.text;
    EXPECT_TRUE(withSong.text.starts_with(" | recipe=true length=")) << withSong.text;
}

// The family in a run: its parts run before the mentions line, its line after
// it, standing on the verdict that line leaves (a stand-in here).
TEST(ImproveChecks, TheLineFollowsTheMentionsLineInARun) {
    std::vector<std::string> lines;
    // The sink writes into the local list, so it has to be taken out again before the test ends.
    setLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    // Runs the family with a mentions verdict of the caller's choice, or with no mentions entry at
    // all, and returns the run's status.
    const auto run = [&](std::optional<bool> mentions) {
        CheckTable family;
        addAutoImproveChecks(family);
        CheckTable table;
        // The first cut needs the run's media; it is tried elsewhere.
        for (const CheckEntry& e : family.entries())
            if (e.name != "AUTO PLAN") {
                EXPECT_TRUE(table.add(e)) << e.name;
            }
        // Added last, yet its line is expected first: the improver's line has to wait for this
        // entry whatever the table's order.
        if (mentions)
            table.add({"MENTIONS", "MENTIONS", "", {}, inOneTurn([ok = *mentions](SelfTestRun& r) {
                           SelfTest::log(ok ? "MENTIONS OK" : "MENTIONS FAIL");
                           // Two separate records: mentionsVerdict is what the improver's line
                           // stands on, while the join counts towards the whole run.
                           r.mentionsVerdict = ok;
                           r.verdict.join(ok);
                       })});
        lines.clear();
        // -1 marks a run that hasn't ended. If the wait reaches its bound it is returned as it is,
        // and matches neither of the statuses expected below.
        auto status = std::make_shared<int>(-1);
        SelfTest::runChecks(std::make_shared<SelfTestRun>(), std::move(table), [status](int s) { *status = s; });
        waitUntil([&] { return *status != -1; }, 60000);
        return *status;
    };

    EXPECT_EQ(run(true), 0);
    // Three lines in all, so the family's parts that run beforehand print nothing of their own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "MENTIONS OK");
    EXPECT_TRUE(lines[1].starts_with("LOCAL IMPROVE OK ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" | check=true lengths=true")) << lines[1];
    EXPECT_EQ(lines[2], "SELFTEST OK");

    // The improver's work is the same as before; the lacking mentions verdict alone turns its line
    // and the whole run to a failure.
    EXPECT_EQ(run(std::nullopt), 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("LOCAL IMPROVE FAIL ")) << "no mentions line to stand on";
    EXPECT_EQ(lines[1], "SELFTEST FAIL");
    setLogSinkForTesting({});
}

}  // namespace
}  // namespace qf::diagnostics
