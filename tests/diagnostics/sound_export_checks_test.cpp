// The sound and export checks' verdicts, fixtures and lines, fed with the
// figures a faulty mixer, meter or exporter would give.

#include <gtest/gtest.h>

#include "diagnostics/log.h"
#include "diagnostics/self_test.h"
#include "diagnostics/self_test_run.h"
#include "diagnostics/sound_export_checks.h"
#include "diagnostics/waits.h"

namespace qf::diagnostics {
namespace {

// Judges the sound and export checks from made-up readings and small projects built in memory, so
// each threshold can be met from both sides without a real mixer or exporter. The tests go check
// by check: the project a check would play or export, then the function that turns its reading
// into a verdict, then the exact log line. Tables of cases mostly spoil one figure at a time, so a
// failing row points at one rule. The last two tests instead run real check entries through
// SelfTest::runChecks with too little media and read the skip lines from the log sink.
MediaAsset asset(MediaKind kind, double duration, bool sound) {
    MediaAsset a;
    a.kind = kind;
    a.path = "/tmp/fixture";
    a.duration = duration;
    a.hasAudio = sound;
    return a;
}

TEST(SoundChecksTest, DuckLineListsSpansWithTwoDecimals) {
    EXPECT_EQ(duckLine({}), "DUCK spans=[]");
    // Times are rounded, not cut: 4.126 is written as 4.13, and 3.0 is padded to 3.00.
    EXPECT_EQ(duckLine({{0.35, 3.0}, {4.126, 5.5}}), "DUCK spans=[\"0.35-3.00\", \"4.13-5.50\"]");
}

// The project passed in is const and must come back unchanged, since other checks build on the
// same one. The indexes rely on a default Project having at least two audio tracks.
TEST(SoundChecksTest, DuckedProjectDucksTheSecondTrackUnderTheFirstOnACopy) {
    const Project shared;
    const Project ducked = duckedProject(shared);
    EXPECT_EQ(ducked.audioTracks[1].duckUnder, shared.audioTracks[0].id);
    EXPECT_EQ(ducked.audioTracks[1].duckDB, -18);
    EXPECT_FALSE(shared.audioTracks[1].duckUnder);
    EXPECT_FALSE(ducked.audioTracks[0].duckUnder);
}

TEST(SoundChecksTest, BurstProjectIsAQuietBedAndAShortFullBurst) {
    Project shared;
    // The video has sound and still does not do: the burst is cut from an asset of kind audio. The
    // sound file added further down has hasAudio false and is accepted, so the kind alone decides.
    shared.assets = CowVector<MediaAsset>{asset(MediaKind::video, 10, true)};
    EXPECT_FALSE(burstProject(shared)) << "no sound file: no burst";

    struct Case {
        double soundLength, bedLength;
    };
    // The bed lasts 4 s or as long as the sound, whichever is less: 5 s gives 4, 3 s gives 3.
    for (const Case c : {Case{5, 4}, Case{3, 3}}) {
        shared.assets = CowVector<MediaAsset>{asset(MediaKind::video, 10, true), asset(MediaKind::audio, c.soundLength, false)};
        const auto burst = burstProject(shared);
        ASSERT_TRUE(burst);
        ASSERT_EQ(burst->clips.size(), 2u);
        const Clip& bed = burst->clips[0];
        const Clip& hit = burst->clips[1];
        EXPECT_EQ(bed.assetID, shared.assets[1].id);
        EXPECT_EQ(bed.trackID, burst->audioTracks[0].id);
        EXPECT_EQ(bed.duration, c.bedLength) << "a sound shorter than 4 s sets the bed's length";
        EXPECT_EQ(bed.gainDB, -24);
        EXPECT_EQ(hit.trackID, burst->audioTracks[1].id);
        // From 2 s to 2.1 s the hit falls inside even the 3 s bed, and it lies on another track,
        // so the two sound together.
        EXPECT_EQ(hit.start, 2);
        EXPECT_EQ(hit.duration, 0.1);
        EXPECT_EQ(hit.gainDB, 0);
        EXPECT_EQ(burst->assets.size(), 2u);
    }
}

TEST(SoundChecksTest, BurstLineShowsWherePlainGainWouldPeak) {
    // The gain needed is -14 - (-47.7) = 33.7 dB, and -32.55 + 33.7 = +1.15. The true peak is
    // used, not the plain one, which would give +0.70. In the second reading 6 dB takes -9.5 to
    // -3.5.
    EXPECT_EQ(burstLine({.lufs = -47.7, .peakDB = -33, .truePeakDB = -32.55}),
              "LOUDNESS burst before: -47.70 LUFS, true peak -32.55 (plain gain to -14 would peak at +1.15)");
    EXPECT_EQ(burstLine({.lufs = -20, .peakDB = -10, .truePeakDB = -9.5}),
              "LOUDNESS burst before: -20.00 LUFS, true peak -9.50 (plain gain to -14 would peak at -3.50)");
}

TEST(SoundChecksTest, ScrubWaitCountsWholeFiftyMillisecondPauses) {
    struct Case {
        int readyAfter;  // pauses; -1 never
        int waited;
        int pauses;
    };
    // Readiness is asked before the first pause, so a player that is ready at once waits 0 ms. The
    // wait stops after 100 pauses; ready at the hundredth and never ready both return 5000, so the
    // returned time alone does not tell success from giving up.
    for (const Case c : {Case{0, 0, 0}, Case{1, 50, 1}, Case{3, 150, 3}, Case{100, 5000, 100}, Case{-1, 5000, 100}}) {
        int pauses = 0;
        // The second callback stands in for a real pause and only raises the counter that the
        // first one reads, so the test itself takes no time.
        const int waited = scrubWait([&] { return c.readyAfter >= 0 && pauses >= c.readyAfter; }, [&] { ++pauses; });
        EXPECT_EQ(waited, c.waited) << "ready after " << c.readyAfter;
        EXPECT_EQ(pauses, c.pauses) << "ready after " << c.readyAfter;
    }
    // On a machine three times slower than the reference the wait is three times as long.
    int pauses = 0;
    // The 300 is a percentage: 5000 ms becomes 15000 ms. The pause stays at 50 ms and their number
    // grows from 100 to 300.
    EXPECT_EQ(scrubWait([] { return false; }, [&] { ++pauses; }, 300), 15000);
    EXPECT_EQ(pauses, 300);
}

TEST(SoundChecksTest, ScrubNeedsSoundInsideAndSilencePastTheEnd) {
    struct Case {
        const char* what;
        ScrubReading reading;
        bool ok;
    };
    // A peak of 0.01 is still taken as silence while 0.113 counts as sound. Past the end there is
    // no such leeway: 0.0001 already fails, however strong the sound inside was.
    const Case cases[] = {
        {"sound inside, silence after", {true, 150, 0.11312866f, 0}, true},
        {"never ready", {false, 5000, 0, 0}, false},
        {"silent at 1.5 s", {true, 0, 0.01f, 0}, false},
        {"sound past the end", {true, 0, 0.5f, 0.0001f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(scrubPasses(c.reading), c.ok) << c.what;
    EXPECT_EQ(scrubLine(cases[0].reading), "AUDIO SCRUB OK ready=true after=150ms peak=0.11312866 end=0.0");
    EXPECT_EQ(scrubLine(cases[1].reading), "AUDIO SCRUB FAIL ready=false after=5000ms peak=0.0 end=0.0");
}

TEST(SoundChecksTest, MetersMustClipWhileLitAndFallToTheFloorOnStop) {
    const Project shared;
    EXPECT_EQ(loudProject(shared).audioTracks[1].gainDB, 30);
    EXPECT_EQ(shared.audioTracks[1].gainDB, 0);

    const MeterReading floor = MeterReading::silent();
    struct Lit {
        const char* what;
        MeterReading master;
        bool lit;
    };
    // Lit needs a high level and the clip mark together. In the last row the held peak of 0 does
    // not make up for a level of -25.
    for (const Lit& c : {Lit{"hot and clipped", {12, 12, true}, true}, Lit{"hot, not marked", {-5, -5, false}, false},
                         Lit{"clipped but quiet", {-25, 0, true}, false}})
        EXPECT_EQ(metersLit(c.master), c.lit) << c.what;

    const Uuid a1 = Uuid::random(), a2 = Uuid::random();
    struct Empty {
        const char* what;
        MeterReading master;
        std::map<Uuid, MeterReading> tracks;
        bool empty;
    };
    // Each failing row leaves one thing off the floor: a track's level, a held peak, the clip mark
    // or the master's level. An empty map passes, so a project without track readings is judged by
    // its master alone.
    const Empty cases[] = {
        {"everything on the floor", floor, {{a1, floor}, {a2, floor}}, true},
        {"no track readings", floor, {}, true},
        {"a track still sounding", floor, {{a1, floor}, {a2, {-20, -60, false}}}, false},
        {"a peak still held", floor, {{a1, {-60, -3, false}}}, false},
        {"the master still marked clipped", {-60, -60, true}, {}, false},
        {"the master above the floor", {-56, -60, false}, {}, false},
    };
    for (const Empty& c : cases) EXPECT_EQ(metersEmpty(c.master, c.tracks), c.empty) << c.what;
    EXPECT_EQ(metersLine(true, false), "METERS FAIL lit=true emptyOnStop=false");
}

// A reading that passes on every count; the cases below each start from a fresh one and spoil a
// single part of it.
HdrReading passingHdr() {
    HdrReading r;
    r.exported = r.exportedAsSDR = true;
    r.tag = "ITU_R_2100_HLG";
    r.asSDRTag = "ITU_R_709_2";
    r.highlights = {0.753, 0.954, 0.753};
    r.sdrWhite = 0.753;
    return r;
}

TEST(ExportChecksTest, HdrKeepsHlgLevelsAndPutsSdrWhiteAtReferenceWhite) {
    struct Case {
        const char* what;
        std::function<void(HdrReading&)> change;
        bool ok, highlights, sdrWhite, solidWhite;
    };
    // The four flags are ok, highlights, sdrWhite and solidWhite. A wrong or missing tag, or a
    // failed export, lowers only ok, so the log still tells good levels from bad tagging. The
    // third sample belongs to solidWhite: at 0.79 or 0.71 it fails that flag and leaves highlights
    // true. With no frame decoded, sdrWhite holds because it comes from a reading of its own.
    const Case cases[] = {
        {"right", [](HdrReading&) {}, true, true, true, true},
        {"highlight tone-mapped", [](HdrReading& r) { r.highlights[1] = 0.9; }, false, false, true, true},
        {"SDR white left at full level", [](HdrReading& r) { r.sdrWhite = 1.0; }, false, true, false, true},
        {"white solid at 0.79", [](HdrReading& r) { r.highlights[2] = 0.79; }, false, true, true, false},
        {"white solid at 0.71", [](HdrReading& r) { r.highlights[2] = 0.71; }, false, true, true, false},
        {"no frame decoded", [](HdrReading& r) { r.highlights = {std::nullopt, std::nullopt, std::nullopt}; },
         false, false, true, false},
        {"HDR export failed", [](HdrReading& r) { r.exported = false; }, false, true, true, true},
        {"SDR copy tagged HLG", [](HdrReading& r) { r.asSDRTag = "ITU_R_2100_HLG"; }, false, true, true, true},
        {"SDR copy untagged", [](HdrReading& r) { r.asSDRTag.reset(); }, false, true, true, true},
        {"HDR export tagged 709", [](HdrReading& r) { r.tag = "ITU_R_709_2"; }, false, true, true, true},
    };
    for (const Case& c : cases) {
        HdrReading r = passingHdr();
        c.change(r);
        const HdrVerdict v = hdrVerdict(r);
        EXPECT_EQ(v.ok, c.ok) << c.what;
        EXPECT_EQ(v.highlights, c.highlights) << c.what;
        EXPECT_EQ(v.sdrWhite, c.sdrWhite) << c.what;
        EXPECT_EQ(v.solidWhite, c.solidWhite) << c.what;
    }
    EXPECT_EQ(hdrLine(passingHdr()),
              "HDR OK tags=ITU_R_2100_HLG highlights=true ([\"0.753\", \"0.954\", \"0.753\"]) sdrWhite=true "
              "([\"0.753\"]) solidWhite=true asSDR=ITU_R_709_2");
    // Missing values are printed as "-" and fail their own flag. Only the middle sample is absent
    // here, so highlights fails while solidWhite still passes on the third, 0.75.
    HdrReading unread = passingHdr();
    unread.tag.reset();
    unread.asSDRTag.reset();
    unread.highlights = {0.75, std::nullopt, 0.75};
    unread.sdrWhite.reset();
    EXPECT_EQ(hdrLine(unread), "HDR FAIL tags=- highlights=false ([\"0.750\", \"-\", \"0.750\"]) sdrWhite=false "
                               "([\"-\"]) solidWhite=true asSDR=-");
}

TEST(ExportChecksTest, HdrProjectPutsTheQuarterSolidOverThePointItSamples) {
    const Project p = hdrProject(asset(MediaKind::video, 1, false), asset(MediaKind::video, 1, false));
    ASSERT_EQ(p.clips.size(), 3u);
    const Clip& solid = p.clips[0];
    ASSERT_TRUE(solid.transform);
    // The box's centre in pixels of the 640 × 360 frame, y down.
    const double cx = (0.5 + solid.transform->x) * p.width, cy = (0.5 + solid.transform->y) * p.height;
    // The scale is a share of the frame, so half of scale times the frame's size is the distance
    // from the centre to an edge. The sampled point (320, 288) must lie strictly inside the box;
    // outside it, the sample would show the clip beneath instead of the white solid.
    const double halfW = solid.transform->scale * p.width / 2, halfH = solid.transform->scale * p.height / 2;
    EXPECT_LT(std::abs(320 - cx), halfW);
    EXPECT_LT(std::abs(288 - cy), halfH);
    EXPECT_EQ(solid.trackID, p.videoTracks[1].id) << "the solid lies over the clips";
    EXPECT_TRUE(p.hdr.value_or(false));
}

TEST(ExportChecksTest, LongVideoTakesTheFirstOfAtLeastSixSeconds) {
    Project p;
    // The order matters, as the first match wins and not the longest. The 30 s entry is audio,
    // 5.999 s is just too short, 6.0 s is silent and 8 s has sound, so the two calls below must
    // pick different videos.
    p.assets = CowVector<MediaAsset>{asset(MediaKind::audio, 30, true), asset(MediaKind::video, 5.999, true),
                                     asset(MediaKind::video, 6.0, false), asset(MediaKind::video, 8, true)};
    EXPECT_EQ(longVideo(p, false)->id, p.assets[2].id) << "6 s itself qualifies";
    EXPECT_EQ(longVideo(p, true)->id, p.assets[3].id) << "the reverse check needs sound";
    p.assets = CowVector<MediaAsset>{asset(MediaKind::video, 5.999, true)};
    EXPECT_FALSE(longVideo(p, false));
}

TEST(ExportChecksTest, FreezeShapeIsExactAboutTheHeldPiece) {
    const Uuid v1 = Uuid::random();
    // Takes an end time and stores a duration. An empty held leaves the freeze mark unset, which
    // is a different state from false; the cases try both.
    const auto clip = [&](double start, double end, std::optional<bool> held) {
        Clip c{.trackID = v1, .kind = ClipKind::video, .start = start, .duration = end - start};
        c.freeze = held;
        return c;
    };
    struct Case {
        const char* what;
        std::vector<Clip> clips;
        bool shape;
    };
    // A 4 s clip is cut at 1 s and held for 2 s, so its remaining 3 s move from 1 to 3 and end at
    // 6. A rest that ends at 4 was trimmed instead. A hold that starts one frame late, at 1 +
    // 1/30, is refused, so any tolerance is smaller than that frame.
    const Case cases[] = {
        {"cut, held, moved", {clip(0, 1, {}), clip(1, 3, true), clip(3, 6, {})}, true},
        {"listed out of order", {clip(3, 6, {}), clip(0, 1, {}), clip(1, 3, true)}, true},
        {"held from the next frame", {clip(0, 1, {}), clip(1 + 1.0 / 30, 3, true), clip(3, 6, {})}, false},
        {"hold not marked", {clip(0, 1, {}), clip(1, 3, {}), clip(3, 6, {})}, false},
        {"hold marked false", {clip(0, 1, {}), clip(1, 3, false), clip(3, 6, {})}, false},
        {"rest trimmed, not moved", {clip(0, 1, {}), clip(1, 3, true), clip(3, 4, {})}, false},
        {"no freeze at all", {clip(0, 4, {})}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(freezeShape(c.clips), c.shape) << c.what;

    EXPECT_TRUE(freezeHeld(0.1, 5.3));
    EXPECT_FALSE(freezeHeld(2.0, 5.3)) << "a hold that moves";
    EXPECT_FALSE(freezeHeld(0.1, 2.0)) << "no movement after the hold";
    // The second figure alone would pass as movement; it is the first, far too large for a still
    // picture, that fails an unreadable movie.
    EXPECT_FALSE(freezeHeld(999, 999)) << "an unreadable movie";
    EXPECT_EQ(freezeLine(true, false, 999, 999), "FREEZE FAIL shape=true held=false d=999.0 vs 999.0");
    EXPECT_EQ(freezeLine(true, true, 0.5, 5.25), "FREEZE OK shape=true held=true d=0.5 vs 5.25");
}

TEST(ExportChecksTest, ReversedProjectPlaysTheSourcesOneToFourBackwards) {
    Project shared;
    const MediaAsset source = asset(MediaKind::video, 10, true);
    shared.assets = CowVector<MediaAsset>{source};
    const auto p = reversedProject(shared, source);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->clips.size(), 2u);
    for (const Clip& c : p->clips) {
        // Seconds 1 to 4 of a 10 s source, counted from its end, begin at 10 - 4 = 6 and last 3.
        EXPECT_EQ(c.sourceStart, 6) << "counted from the media's end";
        EXPECT_EQ(c.duration, 3);
        EXPECT_TRUE(c.playsBackwards());
        EXPECT_TRUE(c.linkID);
    }
    // Two empty links would compare equal as well, so this means something only because the loop
    // has shown that both are set.
    EXPECT_EQ(p->clips[0].linkID, p->clips[1].linkID);
    EXPECT_EQ(p->clips[0].kind, ClipKind::video);
    EXPECT_EQ(p->clips[1].trackID, shared.audioTracks[0].id);

    // The audio is cleared on a copy, which shows that a missing track, and not only a missing
    // source, gives no project.
    Project noSound = shared;
    noSound.audioTracks.clear();
    EXPECT_FALSE(reversedProject(noSound, source));
}

TEST(ExportChecksTest, ReverseJudgesLengthStrictlyAndTheOpeningFrame) {
    struct Case {
        const char* what;
        ReverseReading reading;
        bool ok;
    };
    // The figures are length, start, end, forwards and audio. A length of 3.09 s passes and 3.1 s
    // does not. Played forwards, the start and forwards figures change places: the opening frame
    // has to be nearer to the reversed picture than to the forward one.
    const Case cases[] = {
        {"reversed", {3.0, 0.8, 2.6, 4.6, true}, true},
        {"3.09 s", {3.09, 0.8, 2.6, 4.6, true}, true},
        {"3.1 s", {3.1, 0.8, 2.6, 4.6, true}, false},
        {"played forwards", {3.0, 4.6, 4.4, 0.8, true}, false},
        {"sound dropped", {3.0, 0.8, 2.6, 4.6, false}, false},
        {"unreadable", {0, 999, 999, 999, true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(reversePasses(c.reading), c.ok) << c.what;
    EXPECT_EQ(reverseLine(cases[0].reading), "REVERSE OK length=3.0 start=0.8 end=2.6 forwards=4.6 audio=true");
}

TEST(ExportChecksTest, RangeSurvivesTheProjectCodingAndSnaps) {
    Project shared;
    shared.clips = CowVector<Clip>{Clip{.trackID = shared.videoTracks[0].id, .kind = ClipKind::solid, .duration = 4}};
    const Project range = rangeProject(shared);
    EXPECT_TRUE(rangeKept(range));
    EXPECT_FALSE(rangeKept(shared)) << "no marker, no range";
    EXPECT_TRUE(markerSnaps(range));
    EXPECT_FALSE(markerSnaps(shared));
    // Unlike the two checks above, this one holds for the plain project too, since a project that
    // never had markers opens just as well.
    EXPECT_TRUE(opensWithoutMarkers(range));
    EXPECT_TRUE(opensWithoutMarkers(shared));

    struct Case {
        double length;
        bool ok;
    };
    // One frame over, 1.5 + 1/30, is accepted and two are not. A length of 4 is the whole project,
    // as an export that ignored the range would give, and 0 fails like any other wrong length.
    for (const Case c : {Case{1.5, true}, Case{1.5 + 1.0 / 30, true}, Case{1.5 + 2.0 / 30, false}, Case{4, false},
                         Case{0, false}})
        EXPECT_EQ(rangePasses(c.length, true, true, true), c.ok) << c.length;
    EXPECT_FALSE(rangePasses(1.5, true, false, true));
    EXPECT_EQ(rangeLine(0, true, true, true), "RANGE FAIL length=0.0 kept=true opensOld=true snaps=true");
}

TEST(ExportChecksTest, FreezeAndReverseSayWhatTheyNeedInsteadOfStayingSilent) {
    std::vector<std::string> lines;
    setLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    CheckTable all;
    addSoundExportChecks(all);
    CheckTable two;
    for (const CheckEntry& e : all.entries())
        if (e.name == "FREEZE" || e.name == "REVERSE") {
            ASSERT_TRUE(two.add(e));
        }
    auto run = std::make_shared<SelfTestRun>();
    // One millisecond short of the 6 s that both checks ask for. The default project already has
    // its tracks, so the video's length is what makes them skip.
    run->base.assets = CowVector<MediaAsset>{asset(MediaKind::video, 5.999, true)};
    int status = -1;
    SelfTest::runChecks(run, two, [&](int s) { status = s; });
    waitUntil([&] { return status != -1; }, 10000);
    // The sink refers to the local vector, so it is removed once the run has ended and before the
    // vector goes.
    setLogSinkForTesting({});
    EXPECT_EQ(status, 0) << "a skip leaves the verdict alone";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "FREEZE SKIP needs a video of at least 6 s",
                         "REVERSE SKIP needs a video with sound of at least 6 s, a video track and an audio track",
                         "SELFTEST OK"}));
}

TEST(ExportChecksTest, VoiceIsolationAndTheBurstSayWhatTheyNeedInsteadOfEndingSilently) {
    std::vector<std::string> lines;
    setLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    CheckTable picked;
    // Kept in a variable so that the table outlives the loop: if entries() hands out a reference,
    // a temporary table would be gone before the first step.
    const CheckTable standard = SelfTest::standardChecks();
    for (const CheckEntry& e : standard.entries())
        if (e.name == "VOICE ISOLATION" || e.name == "LOUDNESS loud_burst.wav" || e.name == "LOUDNESS loud_burst.mp4") {
            ASSERT_TRUE(picked.add(e));
        }
    // A renamed check would simply not be picked; the count reports that here instead of as a
    // puzzling difference in the lines.
    ASSERT_EQ(picked.entries().size(), 3u);
    // A video with sound but no sound file and no speech recording.
    auto run = std::make_shared<SelfTestRun>();
    run->base.assets = CowVector<MediaAsset>{asset(MediaKind::video, 10, true)};
    // Needs are judged against the fixtures, as well as what the base project holds, so the video
    // goes into both. That leaves the speech recording and the sound file as the only things
    // lacking.
    run->fixtures = {run->base.assets[0]};
    int status = -1;
    SelfTest::runChecks(run, picked, [&](int s) { status = s; });
    waitUntil([&] { return status != -1; }, 10000);
    setLogSinkForTesting({});
    EXPECT_EQ(status, 0) << "a skip leaves the verdict alone";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "VOICE ISOLATION SKIP needs f_speech.wav (speech over a noise floor) in the media folder",
                         "LOUDNESS loud_burst.wav SKIP needs a sound file in the media folder for the burst",
                         "LOUDNESS loud_burst.mp4 SKIP needs a sound file in the media folder for the burst",
                         "SELFTEST OK"}));
}

}  // namespace
}  // namespace qf::diagnostics
