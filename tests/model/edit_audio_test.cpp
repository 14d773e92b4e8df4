/*
 * Checks the gain that fades a sound in and out, both across a transition between two clips and
 * within a single clip. The crossfade tests build two linked pairs with makePairs(), change a clip
 * where needed, store the clips in the project again and read the resulting ramps, extensions and
 * gains. All times are timeline seconds, with the cut at 2. The FadeGain tests need no project and
 * ask a lone clip directly.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "model/audio_crossfade.h"
#include "model/project.h"

namespace qf {
namespace {

using Ramp = AudioCrossfade::Ramp;

// Two linked picture-and-sound pairs meeting at 2 s: pictures on V1, sounds on
// A1, all from one 100 s asset, at 30 fps. The incoming picture carries the
// transition.
struct Pairs {
    // The clips live here as loose copies beside the project, so a test can edit one by name. An
    // edit reaches the project's list only through store(), which must run before a fade is read.
    Project project;
    Clip outPicture, outSound, inPicture, inSound;

    void store() { project.clips = std::vector<Clip>{outPicture, outSound, inPicture, inSound}; }
    AudioCrossfade outFade() const { return project.audioCrossfade(outSound); }
    AudioCrossfade inFade() const { return project.audioCrossfade(inSound); }
};

// `inSource` is the incoming pair's sourceStart (its head room), `outTailRoom`
// the outgoing pair's tail room.
Pairs makePairs(Transition transition, double inSource, double outTailRoom) {
    // The two room arguments decide where the transition can lie: material before the incoming
    // clip lets it run ahead of the cut, material after the outgoing clip lets it run past.
    Pairs s;
    Project& p = s.project;
    const MediaAsset asset{.path = "/media/a.mov", .name = "a", .kind = MediaKind::video, .duration = 100};
    p.assets = std::vector<MediaAsset>{asset};
    const Uuid v1 = p.videoTracks[0].id;
    const Uuid a1 = p.audioTracks[0].id;
    const Uuid l1 = Uuid::random();
    const Uuid l2 = Uuid::random();
    // Places the outgoing clip so that the wanted room is left behind it: with a tail room of 3 it
    // plays the source from 95 to 97 of 100.
    s.outPicture = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 2,
                        .sourceStart = 100 - 2 - outTailRoom};
    s.outPicture.linkID = l1;
    // Copying the picture gives the sound the same times, source and link; the id, kind and track
    // are then its own.
    s.outSound = s.outPicture;
    s.outSound.id = Uuid::random();
    s.outSound.kind = ClipKind::audio;
    s.outSound.trackID = a1;
    s.inPicture = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = asset.id, .start = 2, .duration = 2,
                       .sourceStart = inSource};
    s.inPicture.linkID = l2;
    s.inPicture.transitionIn = transition;
    s.inSound = s.inPicture;
    s.inSound.id = Uuid::random();
    s.inSound.kind = ClipKind::audio;
    s.inSound.trackID = a1;
    // The copy brought the transition along, but only the picture is to carry it.
    s.inSound.transitionIn.reset();
    s.store();
    return s;
}

TEST(AudioCrossfadeTest, DissolveBeforeTheCutStartsTheIncomingSoundEarly) {
    // With 5 s of head room and no tail room the whole 1 s transition lies before the cut, from 1
    // to 2.
    const Pairs s = makePairs({TransitionKind::dissolve, 1}, 5, 0);
    const AudioCrossfade in = s.inFade();
    EXPECT_EQ(in.head, 1);
    EXPECT_EQ(in.tail, 0);
    EXPECT_EQ(in.rampIn, (Ramp{1, 2, true}));
    EXPECT_FALSE(in.rampOut);

    const AudioCrossfade out = s.outFade();
    EXPECT_EQ(out.rampOut, (Ramp{1, 2, true}));
    EXPECT_EQ(out.tail, 0);
    EXPECT_EQ(out.head, 0);
    EXPECT_FALSE(out.rampIn);

    // Equal power: both at sin(π/4) half-way.
    EXPECT_NEAR(in.gain(1.5), std::sin(std::numbers::pi / 4), 1e-12);
    // At equal power the squares of the two gains add up to 1, here 0.5 + 0.5, so both stand at
    // 0.707 and not at 0.5.
    EXPECT_NEAR(out.gain(1.5), 0.7071067811865476, 1e-12);
    struct Case {
        double at;
        double in;
        double out;
    };
    // Outside the ramp the gains hold their end values, 0 and 1, instead of running on.
    const Case cases[] = {{0.5, 0, 1}, {1, 0, 1}, {2, 1, 0}, {3, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(in.gain(c.at), c.in, 1e-12) << c.at;
        EXPECT_NEAR(out.gain(c.at), c.out, 1e-12) << c.at;
    }
}

TEST(AudioCrossfadeTest, DissolveAfterTheCutPlaysTheOutgoingSoundOn) {
    // The rooms are reversed, so the ramp runs from 2 to 3 and the outgoing sound is the one that
    // is extended.
    const Pairs s = makePairs({TransitionKind::wipe, 1}, 0, 3);
    const AudioCrossfade out = s.outFade();
    EXPECT_EQ(out.tail, 1);
    EXPECT_EQ(out.rampOut, (Ramp{2, 3, true}));
    const AudioCrossfade in = s.inFade();
    EXPECT_EQ(in.head, 0);
    EXPECT_EQ(in.rampIn, (Ramp{2, 3, true}));
}

TEST(AudioCrossfadeTest, ExtensionsAreLimitedByTheSoundsOwnMedia) {
    Pairs s = makePairs({TransitionKind::dissolve, 1}, 5, 0);
    s.inSound.sourceStart = 0.4;  // less head room than the picture's span before the cut
    s.store();
    const AudioCrossfade in = s.inFade();
    EXPECT_NEAR(in.head, 0.4, 1e-12);
    EXPECT_NEAR(in.rampIn->start, 1.6, 1e-12);
    EXPECT_EQ(in.rampIn->end, 2);

    Pairs t = makePairs({TransitionKind::dissolve, 1}, 0, 3);
    // The sound now ends at 99.75 in its source, so it can play on for 0.25 s although its picture
    // has 3 s.
    t.outSound.sourceStart = 100 - 2 - 0.25;
    t.store();
    const AudioCrossfade out = t.outFade();
    EXPECT_NEAR(out.tail, 0.25, 1e-9);
    EXPECT_NEAR(out.rampOut->end, 2.25, 1e-9);
}

TEST(AudioCrossfadeTest, DipToBlackFadesStraightWithoutExtensions) {
    // The 1 s is split at the cut: the old sound is out by 2 and the new one starts there. Nothing
    // overlaps, so the 5 s of room on both sides goes unused.
    const Pairs s = makePairs({TransitionKind::dipToBlack, 1}, 5, 5);
    const AudioCrossfade out = s.outFade();
    const AudioCrossfade in = s.inFade();
    EXPECT_EQ(out.rampOut, (Ramp{1.5, 2, false}));
    EXPECT_EQ(in.rampIn, (Ramp{2, 2.5, false}));
    EXPECT_EQ(out.tail, 0);
    EXPECT_EQ(in.head, 0);
    // Half-way a straight fade gives 0.5, where the equal-power curve would give 0.707.
    EXPECT_NEAR(out.gain(1.75), 0.5, 1e-12);
    EXPECT_NEAR(in.gain(2.25), 0.5, 1e-12);
}

TEST(AudioCrossfadeTest, SoundsThatDoNotQualifyGetNoCrossfade) {
    struct Case {
        const char* name;
        std::function<void(Pairs&)> change;
        bool checkOut;  // which sound to look at
    };
    const Case cases[] = {
        {"unlinked", [](Pairs& s) { s.inSound.linkID.reset(); }, false},
        {"reversed", [](Pairs& s) { s.inSound.reversed = true; }, false},
        {"frozen", [](Pairs& s) { s.inSound.freeze = true; }, false},
        {"ramped", [](Pairs& s) { s.inSound.ramp = SpeedRamp{0, 1, 2, 3, 1, 1}; }, false},
        {"picture is an image", [](Pairs& s) { s.inPicture.kind = ClipKind::image; }, false},
        {"starts after its picture", [](Pairs& s) { s.inSound.start += 0.1; }, false},
        {"neighbour's sound on another track",
         [](Pairs& s) { s.outSound.trackID = s.project.audioTracks[1].id; }, false},
        {"neighbour's sound is ramped", [](Pairs& s) { s.outSound.ramp = SpeedRamp{0, 1, 2, 3, 1, 1}; }, false},
        {"ends before its picture", [](Pairs& s) { s.outSound.duration -= 0.1; }, true},
        {"next sound starts late", [](Pairs& s) { s.inSound.start += 0.1; }, true},
    };
    for (const auto& c : cases) {
        // Starts from the setup that gives a full crossfade in the first test, so the single
        // change in each case is what removes it.
        Pairs s = makePairs({TransitionKind::dissolve, 1}, 5, 0);
        c.change(s);
        s.store();
        const AudioCrossfade fade = c.checkOut ? s.outFade() : s.inFade();
        EXPECT_TRUE(fade.isNone()) << c.name;
        EXPECT_EQ(fade.head, 0) << c.name;
        EXPECT_EQ(fade.tail, 0) << c.name;
        // The moment 1.5 is in the middle of the former ramp; a gain of 1 means the sound plays on
        // untouched.
        EXPECT_EQ(fade.gain(1.5), 1) << c.name;
    }

    // A picture clip has no crossfade of its own.
    const Pairs s = makePairs({TransitionKind::dissolve, 1}, 5, 0);
    EXPECT_TRUE(s.project.audioCrossfade(s.inPicture).isNone());
}

TEST(AudioCrossfadeTest, RampsOfAMicrosecondOrLessDoNothing) {
    AudioCrossfade f;
    f.rampIn = Ramp{1, 1 + 1e-7, true};
    f.rampOut = Ramp{3, 3, false};
    // isNone() looks at whether ramps are set, not at whether they have an effect. A working
    // fade-in would give 0 at time 0 and a working fade-out 0 at time 5, but ramps this short are
    // skipped and both gains stay 1.
    EXPECT_FALSE(f.isNone());
    EXPECT_EQ(f.gain(0), 1);
    EXPECT_EQ(f.gain(5), 1);
}

TEST(FadeGain, CurvesShapeTheFades) {
    struct Case {
        std::optional<FadeCurve> curve;
        double expected;
    };
    // Both moments are half-way through a 1 s fade. There easeIn gives 0.5 cubed = 0.125 and
    // easeOut 1 - 0.125 = 0.875; a clip without a curve fades linearly. A fade-out uses the same
    // shape, measured back from the clip's end.
    const Case cases[] = {
        {FadeCurve::easeIn, 0.125}, {FadeCurve::easeOut, 0.875}, {FadeCurve::smooth, 0.5},
        {FadeCurve::linear, 0.5},   {std::nullopt, 0.5},
    };
    for (const auto& c : cases) {
        Clip in{.kind = ClipKind::audio, .start = 10, .duration = 5, .fadeIn = 1};
        in.fadeInCurve = c.curve;
        EXPECT_NEAR(in.fadeGain(10.5), c.expected, 1e-12);

        Clip out{.kind = ClipKind::audio, .start = 10, .duration = 5, .fadeOut = 1};
        out.fadeOutCurve = c.curve;
        EXPECT_NEAR(out.fadeGain(14.5), c.expected, 1e-12);
    }
}

TEST(FadeGain, OverlappingFadesTakeTheSmallerAndEdgesClamp) {
    // The fades overlap from 1 to 2. At 1.5 each stands at 0.75 and so does the result;
    // multiplying them would give 0.5625.
    const Clip c{.kind = ClipKind::video, .start = 0, .duration = 3, .fadeIn = 2, .fadeOut = 2};
    struct Case {
        double at;
        double expected;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 0.5}, {1.5, 0.75}, {2, 0.5}, {3, 0}, {4, 0}};
    for (const auto& k : cases) EXPECT_NEAR(c.fadeGain(k.at), k.expected, 1e-12) << k.at;

    // A fade length of zero or less means no fade, so the gain is 1 even at the edges.
    const Clip none{.kind = ClipKind::video, .start = 0, .duration = 3, .fadeIn = 0, .fadeOut = -1};
    EXPECT_EQ(none.fadeGain(0), 1);
    EXPECT_EQ(none.fadeGain(3), 1);
}

}  // namespace
}  // namespace qf
