/*
 * Builds timelines from projects with audio clips and checks the sound that results: which
 * composition tracks the clips land on, which file they read, and the volume ramps of the audio
 * mix. The fixture keeps one project, which a test changes and builds again to compare results.
 * Ducking also needs the waveform in the media store, since that tells when another track is
 * heard. The last two tests call AudioLevels directly, first for the gain around given spans, then
 * for finding those spans.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "composition_fixture.h"
#include "media/levels/audio_levels.h"
#include "render/composition/composition_builder.h"

namespace qf {
namespace {

using av::toTicks;
using test::OpenedMedia;

class SoundTest : public test::SoundFixture {
protected:
    // Picks parameters by their position in the mix; at() throws if there are too few. The ducking
    // test looks them up by track instead.
    const av::AudioMixInputParameters& params(const BuiltTimeline& b, std::size_t i = 0) {
        return b.audioMix->inputParameters.at(i);
    }
};

TEST_F(SoundTest, LinearFadesAreThreeRampsAndCurvedOnesSixteenPieces) {
    // The clip lasts from 1 to 4 s: fade in to 2, full volume to 3, fade out to 4.
    Clip clip = audio(1, 3);
    clip.fadeIn = 1;
    clip.fadeOut = 1;
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built && built->audioMix);
    const auto& ramps = params(*built).ramps;
    ASSERT_EQ(ramps.size(), 3u);
    EXPECT_EQ(ramps[0], (av::VolumeRamp{0, 1, av::TickRange::seconds(1, 1)}));
    EXPECT_EQ(ramps[1], (av::VolumeRamp{1, 1, av::TickRange::seconds(2, 1)}));
    EXPECT_EQ(ramps[2], (av::VolumeRamp{1, 0, av::TickRange::seconds(3, 1)}));
    EXPECT_EQ(params(*built).timePitchAlgorithm, av::TimePitchAlgorithm::varispeed);

    media.project.clips.at(0).fadeInCurve = FadeCurve::easeIn;
    built = build();
    // Fetched again after the rebuild, because ramps above refers into the first build's mix.
    const auto& eased = params(*built).ramps;
    // 16 pieces for the curved fade in, then the hold and the fade out, which is still linear.
    ASSERT_EQ(eased.size(), 16u + 2);
    EXPECT_FLOAT_EQ(eased[0].startVolume, 0);
    EXPECT_FLOAT_EQ(eased[15].endVolume, 1);
    EXPECT_FLOAT_EQ(eased[7].endVolume, 0.125f);  // (8/16)³
    EXPECT_EQ(eased[15].timeRange.end(), toTicks(2));
}

TEST_F(SoundTest, AFadeLongerThanTheClipIsCutToIt) {
    Clip clip = audio(0, 2);
    // Cut to the clip's 2 s, the fade in takes all of it and leaves no ramp for the fade out.
    clip.fadeIn = 5;
    clip.fadeOut = 1;
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built && built->audioMix);
    const auto& ramps = params(*built).ramps;
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_EQ(ramps[0].timeRange, av::TickRange::seconds(0, 2));
}

TEST_F(SoundTest, SpeedsOutsideOneThirtySecondToThirtyTwoAreSilent) {
    // Both limits are included: 32 and 1/32 play. A speed outside them does not fail the build;
    // the timeline just has no audio.
    struct Case {
        double speed;
        bool plays;
    } cases[] = {{40, false}, {0.02, false}, {32, true}, {1.0 / 32, true}, {2, true}};
    for (const auto& c : cases) {
        // The project outlives each case, so the clip of the case before has to go.
        media.project.clips = CowVector<Clip>{};
        // A short clip keeps the source needed small: at speed 32, 0.1 s of timeline uses 3.2 s.
        Clip clip = audio(0, 0.1, 0);
        clip.speed = c.speed;
        media.project.clips.push_back(clip);
        auto built = build();
        ASSERT_TRUE(built);
        EXPECT_EQ(built->hasAudio, c.plays) << c.speed;
        if (c.plays) {
            EXPECT_EQ(params(*built).timePitchAlgorithm, c.speed == 1 ? av::TimePitchAlgorithm::varispeed
                                                                      : av::TimePitchAlgorithm::spectral);
        }
    }
}

TEST_F(SoundTest, TrackGainSilencesUnlessAllTracksAreKept) {
    // By the formula -60 dB would be a gain of 0.001, but the ramp must start at exactly 0: this
    // level counts as silence.
    media.project.updateTrack(a1, [](Track& t) { t.gainDB = -60; });
    media.project.clips.push_back(audio(0, 2));
    auto quiet = build(false);
    ASSERT_TRUE(quiet && quiet->audioMix);
    EXPECT_FLOAT_EQ(params(*quiet).ramps.at(0).startVolume, 0);
    // With true, the track's gain is left out of the volume, and below its mute is ignored too.
    auto kept = build(true);
    EXPECT_FLOAT_EQ(params(*kept).ramps.at(0).startVolume, 1);

    // Muting goes further than the gain did: the timeline has no audio at all, not a track at
    // volume 0.
    media.project.updateTrack(a1, [](Track& t) { t.muted = true; });
    auto muted = build(false);
    EXPECT_FALSE(muted->hasAudio);
    EXPECT_TRUE(build(true)->hasAudio);
}

TEST_F(SoundTest, OverlappingClipsTakeExtraTracksFirstFit) {
    media.project.clips.push_back(audio(0, 2));
    // Overlaps the first clip from 1 to 2 s and so needs a second track. The next clip starts at
    // 2.5, after the first has ended, and fits on the first track again.
    media.project.clips.push_back(audio(1, 2));
    media.project.clips.push_back(audio(2.5, 1));
    auto built = build();
    ASSERT_TRUE(built);
    const auto& tracks = built->audioTracks.at(a1);
    ASSERT_EQ(tracks.size(), 2u);
    const auto* first = built->composition->track(tracks[0]);
    EXPECT_TRUE(first->segmentAt(toTicks(3)));    // the third clip reuses the first track
    EXPECT_FALSE(first->segmentAt(toTicks(1.5)) == nullptr);
    EXPECT_TRUE(built->composition->track(tracks[1])->segmentAt(toTicks(1.5)));
}

TEST_F(SoundTest, VoiceStemsReplaceTheSoundByShare) {
    const OpenedSound voice = OpenedMedia::sound(test::tone(880, "voice880.wav"));
    const OpenedSound rest = OpenedMedia::sound(test::tone(220, "rest220.wav"));
    // The order matters: the voice comes first and everything else second.
    media.changeRuntime(sound.id, [&](MediaRuntime& r) { r.enhancedAudio = std::vector<OpenedSound>{voice, rest}; });
    Clip clip = audio(0, 2);
    // At 100 only the voice is heard, so no track is made for the rest.
    clip.voiceIsolation = VoiceIsolation{.on = true, .amount = 100};
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built);
    ASSERT_EQ(built->audioTracks.at(a1).size(), 1u);
    EXPECT_EQ(built->composition->track(built->audioTracks.at(a1)[0])->segmentAt(toTicks(1))->file, voice.file);

    // The voice stays at full volume and the rest gets what the amount leaves: 1 - 0.4 = 0.6.
    media.project.clips.at(0).voiceIsolation->amount = 40;
    auto mixed = build();
    ASSERT_EQ(mixed->audioTracks.at(a1).size(), 2u);
    EXPECT_EQ(mixed->composition->track(mixed->audioTracks.at(a1)[1])->segmentAt(toTicks(1))->file, rest.file);
    EXPECT_FLOAT_EQ(params(*mixed, 0).ramps.at(0).startVolume, 1);
    EXPECT_FLOAT_EQ(params(*mixed, 1).ramps.at(0).startVolume, 0.6f);
    // The signature has to change with the amount, although the clip's timing is the same.
    EXPECT_NE(mixed->signature, built->signature);
}

TEST_F(SoundTest, ReversedClipsPlayTheReversedFileShiftedToItsLength) {
    const OpenedSound backwards = OpenedMedia::sound(test::tone(660, "reversed660.wav"));
    media.changeRuntime(sound.id, [&](MediaRuntime& r) { r.reversedAudio = backwards; });
    Clip clip = audio(0, 1, 0.5);
    clip.reversed = true;
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built && built->hasAudio);
    const auto* seg = built->composition->track(built->audioTracks.at(a1)[0])->segmentAt(toTicks(0.5));
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->file, backwards.file);
    // If the two files differ in length, the clip's source start moves by the difference: a
    // reversed file 0.1 s longer would be read from 0.6 s, not 0.5.
    EXPECT_NEAR(av::fromTicks(seg->source.start), 0.5 + (backwards.range.duration - sound.duration), 1e-4);
}

TEST_F(SoundTest, DuckingUnderAnotherTrackSamplesTheLevel) {
    // A2 ducks under A1; A1 has sound from 1 s to 2 s (a real waveform).
    Waveform loud;
    loud.peaksPerSecond = 200;
    // 800 peaks at 200 per second make 4 s of steady sound.
    loud.peaks.assign(800, 0.5f);
    media.project.updateTrack(a2, [&](Track& t) {
        t.duckUnder = a1;
        t.duckDB = -20;
    });
    media.project.clips.push_back(audio(1, 1));
    Clip under = audio(0, 4);
    under.trackID = a2;
    media.project.clips.push_back(under);
    // Without a waveform A1 has no activity: A2 plays simply.
    auto plain = build();
    ASSERT_TRUE(plain);
    const auto* simple = plain->audioMix->parameters(plain->audioTracks.at(a2)[0]);
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->ramps.size(), 1u);

    // Put straight into the store. The project is unchanged, so the waveform alone makes the
    // difference to the build above.
    media.store.waveforms_[sound.id] = loud;
    auto ducked = build();
    const auto* p = ducked->audioMix->parameters(ducked->audioTracks.at(a2)[0]);
    ASSERT_TRUE(p);
    EXPECT_GT(p->ramps.size(), 2u);
    EXPECT_NEAR(p->volume(0.5), 1, 1e-6);
    // -20 dB is a gain of 10^(-20/20) = 0.1. The times checked on either side lie far enough from
    // A1's sound to be back at full volume.
    EXPECT_NEAR(p->volume(1.5), 0.1, 1e-4);
    EXPECT_NEAR(p->volume(3.5), 1, 1e-6);
    EXPECT_NE(ducked->signature, 0u);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(DuckingLevels, DuckGainFallsBeforeHoldsAndRisesAfter) {
    const std::vector<AudioLevels::Span> spans{{2, 3}};
    struct Case {
        double t, expected;
    } cases[] = {{1.85, 1}, {1.925, 0.55}, {2, 0.1}, {2.5, 0.1}, {3, 0.1}, {3.25, 0.55}, {3.5, 1}, {5, 1}};
    for (const auto& c : cases) EXPECT_NEAR(AudioLevels::duckGain(c.t, spans, 0.1), c.expected, 1e-9) << c.t;
    // Two spans near each other: the smaller gain wins.
    EXPECT_NEAR(AudioLevels::duckGain(3.2, {{2, 3}, {3.3, 4}}, 0), 0.4, 1e-9);
    // Without spans the gain stays 1, even with a floor of 0.
    EXPECT_DOUBLE_EQ(AudioLevels::duckGain(1, {}, 0), 1);
}

TEST(DuckingLevels, ActivityMergesCloseSpansAndClosesAtTheClipEnd) {
    test::OpenedMedia media;
    const MediaAsset sound = media.open(test::tone());
    const Uuid a1 = media.project.audioTracks.get()[0].id;
    Waveform w;
    w.peaksPerSecond = 200;
    w.peaks.assign(800, 0.0f);
    // Loud from 0.5 s to 1 s, 1.3 s to 1.5 s (0.3 s later: merged), and from
    // 2.4 s to the end (0.9 s later: apart).
    auto loud = [&](double from, double to) {
        // Seconds times 200 give the peak's index, with the end left out: 0.5 to 1 s fills peaks
        // 100 to 199.
        for (auto i = static_cast<std::size_t>(from * 200); i < static_cast<std::size_t>(to * 200); ++i) w.peaks[i] = 0.5f;
    };
    loud(0.5, 1);
    loud(1.3, 1.5);
    loud(2.4, 4);
    media.store.waveforms_[sound.id] = w;
    // The clip ends at 3 s while the waveform stays loud up to 4, so the last span must be closed
    // by the clip.
    media.project.clips.push_back(
        Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = sound.id, .start = 0, .duration = 3});
    const auto spans = AudioLevels::activity(a1, media.project, media.store);
    ASSERT_EQ(spans.size(), 2u);
    // Edges found from the waveform may be off by about 0.05 s; the last one is exact because it
    // is the clip's end.
    EXPECT_NEAR(spans[0].start, 0.5, 0.051);
    EXPECT_NEAR(spans[0].end, 1.5, 0.051);
    EXPECT_NEAR(spans[1].start, 2.4, 0.051);
    EXPECT_DOUBLE_EQ(spans[1].end, 3);

    // A clip turned down to silence has no activity.
    media.project.clips.at(0).gainDB = -60;
    // The waveform is as loud as before, so the clip's gain has to be taken into account as well.
    EXPECT_TRUE(AudioLevels::activity(a1, media.project, media.store).empty());
}

}  // namespace
}  // namespace qf
