// The filters and dynamics of the voice's polishing chain, checked against
// the numbers they are built from.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/audio_enhancer.h"
#include "analysis/voice_effects.h"

namespace qf {
namespace {

// The coefficients held as constants in AirFilter are compared with a high-pass designed at run
// time. A change of corner, Q or sample rate on one side only fails here, so the two have to be
// changed together.
TEST(VoiceFilters, TheAirBandHighPassIsTheButterworthDesignAt10500Hz) {
    const Biquad b = biquads::highPass(10500, 0.7071);
    using Air = AudioEnhancer::AirFilter;
    EXPECT_NEAR(b.b0, Air::b0, 1e-14);
    EXPECT_NEAR(b.b1, Air::b1, 1e-14);
    EXPECT_NEAR(b.b2, Air::b2, 1e-14);
    EXPECT_NEAR(b.a1, Air::a1, 1e-14);
    EXPECT_NEAR(b.a2, Air::a2, 1e-14);

    // Two stages: −6 dB at the corner, 24 dB per octave below it, flat above.
    const auto cascadeDB = [&](double hz) { return 2 * biquads::responseDB(b, hz); };
    // One Butterworth stage is 3.01 dB down at its corner, so running it twice gives 6.02.
    EXPECT_NEAR(cascadeDB(10500), -6.02, 0.05);
    // 5250 and 2625 Hz lie one and two octaves under the corner, where each stage falls by about
    // 12 dB per octave. The wide tolerance is there because the slope so near the corner is not
    // yet exactly 24.
    EXPECT_NEAR(cascadeDB(2625) - cascadeDB(5250), -24, 1.0);
    EXPECT_NEAR(cascadeDB(20000), 0, 0.5);
}

TEST(VoiceFilters, TheAirFilterRunsBothStagesWithTheirOwnState) {
    // The filter's impulse response is the cascade's: its first sample is b0².
    AudioEnhancer::AirFilter air;
    const Biquad b = biquads::highPass(10500, 0.7071);
    // Each copy keeps its own delay memory, as the two stages of the real filter must. One object
    // run twice would mix the first stage's past samples into the second's.
    Biquad s1 = b, s2 = b;
    for (int n = 0; n < 64; ++n) {
        const double x = n == 0 ? 1 : 0;
        EXPECT_NEAR(air.process(x), s2.process(s1.process(x)), 1e-12) << "sample " << n;
    }
}

// One row is a single-band equalizer and the gain it should show at `hz`. The band's numbers are
// frequency, bandwidth and gain, then an optional bypass flag.
struct BandCase {
    const char* name;
    Equalizer::Band band;
    double hz;
    double expectedDB;
    double tolerance;
};

TEST(VoiceFilters, EachBandTypeMeetsItsParameters) {
    using T = Equalizer::FilterType;
    // The high-pass corner has to read −3.01 dB although its bandwidth is 0.7: a Q of 0.7 would
    // give 20·log10(0.7) = −3.10 and miss the tolerance. For bells the bandwidth is in octaves, so
    // 1.0 around 500 Hz puts the upper edge half an octave up, at 500·√2, where half of 2.5 dB
    // remains. A shelf likewise has half its gain at its own frequency.
    const std::vector<BandCase> cases{
        {"high-pass at its corner", {T::highPass, 100, 0.7, 0}, 100, -3.01, 0.05},
        {"high-pass an octave below", {T::highPass, 100, 0.7, 0}, 50, -12.3, 0.3},
        {"high-pass well above", {T::highPass, 100, 0.7, 0}, 2000, 0, 0.05},
        {"bell at its centre", {T::parametric, 1400, 1.2, 5.5}, 1400, 5.5, 1e-6},
        {"bell far away", {T::parametric, 1400, 1.2, 5.5}, 100, 0, 0.2},
        {"bell at its half-gain edge", {T::parametric, 500, 1.0, 2.5}, 500 * std::sqrt(2.0), 1.25, 0.1},
        {"shelf at its midpoint", {T::highShelf, 7000, 1.0, 4.0}, 7000, 2.0, 0.05},
        {"shelf in its top", {T::highShelf, 7000, 1.0, 4.0}, 23000, 4.0, 0.1},
        {"shelf well below", {T::highShelf, 7000, 1.0, 4.0}, 300, 0, 0.05},
        {"a cut shelf", {T::highShelf, 4000, 1.0, -3.0}, 20000, -3.0, 0.1},
        {"a bypassed band", {T::highShelf, 4000, 1.0, -3.0, true}, 20000, 0, 1e-9},
    };
    for (const auto& c : cases) EXPECT_NEAR(Equalizer({c.band}).responseDB(c.hz), c.expectedDB, c.tolerance) << c.name;
}

TEST(VoiceFilters, TheEqualizerFiltersSoundAsItsResponseSays) {
    // A 1400 Hz sine through the voice EQ comes out at the response's gain.
    auto eq = AudioEnhancer::equalizer(AudioEnhancer::studioVoice);
    auto* equalizer = dynamic_cast<Equalizer*>(eq.get());
    ASSERT_TRUE(equalizer);
    const int n = 48000;
    std::vector<float> l(n), r(n);
    for (int i = 0; i < n; ++i) l[i] = r[i] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 1400 * i / 48000.0));
    eq->process(l.data(), r.data(), n);
    double in = 0, out = 0;
    // The first half second is left out so that the filters' start-up does not count. The half
    // that is measured holds exactly 700 periods of 1400 Hz, so the phase has no effect on the
    // sums.
    for (int i = n / 2; i < n; ++i) {
        const double x = 0.1 * std::sin(2 * std::numbers::pi * 1400 * i / 48000.0);
        in += x * x;
        out += double(l[i]) * l[i];
        // Both channels got the same input, so any difference would mean they share filter state
        // or use different coefficients.
        ASSERT_EQ(l[i], r[i]);
    }
    EXPECT_NEAR(10 * std::log10(out / in), equalizer->responseDB(1400), 0.05);
}

TEST(VoiceEqualizer, TheShelfCutsAQuarterOfTheExcessBrightness) {
    struct Case {
        double above;  // dB over the studio voice in the 2, 4 and 8 kHz bands
        double cut;
        bool bypassed;
    };
    // The cut is a quarter of the excess, between 0 and 3 dB: 4 above gives 1, 20 would give 5 but
    // stops at 3, and a voice darker than the studio one gets no boost. A cut of 0.075 is still
    // computed, but it is small enough for the band to be bypassed.
    for (const Case c : {Case{0, 0, true}, Case{4, 1, false}, Case{20, 3, false}, Case{0.3, 0.075, true},
                         Case{-6, 0, true}}) {
        AudioEnhancer::Balance balance = AudioEnhancer::studioVoice;
        for (int i = 4; i < 7; ++i) balance[i] += c.above;
        balance[0] += 9;  // bands below 2 kHz do not count
        EXPECT_NEAR(AudioEnhancer::shelfCut(balance), c.cut, 1e-12) << c.above;
        auto eq = AudioEnhancer::equalizer(balance);
        const auto& bands = dynamic_cast<Equalizer&>(*eq).bands();
        // The brightness shelf is the last band, after the five fixed ones, and the tests find it
        // by that index.
        ASSERT_EQ(bands.size(), 6u);
        EXPECT_EQ(bands[5].type, Equalizer::FilterType::highShelf);
        EXPECT_EQ(bands[5].frequency, 4000);
        // The gain is stored even when the band is bypassed, so the flag alone decides whether it
        // is heard.
        EXPECT_NEAR(bands[5].gain, -c.cut, 1e-12);
        EXPECT_EQ(bands[5].bypass, c.bypassed) << c.above;
    }
}

TEST(VoiceEqualizer, TheFixedBandsAreTheVoiceCurve) {
    auto eq = AudioEnhancer::equalizer(AudioEnhancer::studioVoice);
    const auto& b = dynamic_cast<Equalizer&>(*eq).bands();
    using T = Equalizer::FilterType;
    const std::vector<std::tuple<T, double, double, double>> want{
        {T::highPass, 100, 0.7, 0}, {T::parametric, 500, 1.0, 2.5}, {T::parametric, 1400, 1.2, 5.5},
        {T::parametric, 3200, 1.0, 4.0}, {T::highShelf, 7000, 1.0, 4.0}};
    // Only the five fixed bands are compared. The sixth depends on the measured balance and has
    // its own test above.
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(b[i].type, std::get<0>(want[i]));
        EXPECT_EQ(b[i].frequency, std::get<1>(want[i]));
        EXPECT_EQ(b[i].bandwidth, std::get<2>(want[i]));
        EXPECT_EQ(b[i].gain, std::get<3>(want[i]));
        EXPECT_FALSE(b[i].bypass);
    }
}

TEST(VoiceDynamics, ParametersFollowTheVoiceLoudness) {
    struct Case {
        double level, threshold, expansion;
    };
    // The compression threshold sits 6 dB above the voice, held between −40 and 0: −23 gives −17,
    // −50 would give −44 and becomes −40, −3 would give 3 and becomes 0. The expansion threshold
    // sits 24 dB below the voice and goes no lower than −80, so −60 gives −80 and not −84.
    for (const Case c : {Case{-23, -17, -47}, Case{-50, -40, -74}, Case{-3, 0, -27}, Case{-60, -40, -80}}) {
        auto fx = AudioEnhancer::dynamics(c.level);
        const auto& p = dynamic_cast<DynamicsProcessor&>(*fx).parameters();
        EXPECT_DOUBLE_EQ(p.compressionThreshold, c.threshold) << c.level;
        EXPECT_DOUBLE_EQ(p.expansionThreshold, c.expansion) << c.level;
        EXPECT_EQ(p.headRoom, 10);
        EXPECT_EQ(p.expansionRatio, 2);
        EXPECT_EQ(p.attackTime, 0.004);
        EXPECT_EQ(p.releaseTime, 0.12);
        EXPECT_EQ(fx->latency(), 0);
    }
}

TEST(VoiceDynamics, TheCurveCompressesAboveAndExpandsBelow) {
    DynamicsProcessor d({.compressionThreshold = -17, .headRoom = 10, .expansionRatio = 2, .expansionThreshold = -47});
    struct Case {
        double level, gain;
    };
    // Above the threshold the output is threshold + head room · (1 − e^(−over ÷ head room)). An
    // input of −7 is 10 over and comes out at −10.68, a gain of −3.68. Under the expansion
    // threshold a ratio of 2 takes off the shortfall once more: −57 is 10 short, so the gain is
    // −10. Between the thresholds the gain is 0, and kLeastGainDB is the floor for near silence.
    for (const Case c : {Case{-30, 0}, Case{-17, 0}, Case{-47, 0},
                         Case{-7, -17 + 10 * (1 - std::exp(-1.0)) + 7},  // 10 dB over: 6.3 dB out
                         Case{20, -17 + 10 * (1 - std::exp(-3.7)) - 20},  // never past threshold + head room
                         Case{-57, -10}, Case{-77, -30}, Case{-400, DynamicsProcessor::kLeastGainDB}})
        EXPECT_NEAR(d.gainDB(c.level), c.gain, 1e-9) << c.level;
    // Output level keeps rising with the input above the threshold.
    EXPECT_LT(-10 + d.gainDB(-10), -5 + d.gainDB(-5));
}

TEST(VoiceDynamics, SoundIsCompressedAndPausesAreExpanded) {
    DynamicsProcessor d({.compressionThreshold = -17, .headRoom = 10, .expansionRatio = 2, .expansionThreshold = -47,
                         .attackTime = 0.004, .releaseTime = 0.12});
    // Half a second of a loud square wave (0 dBFS), then 1.5 s at −60 dBFS.
    const int n = 96000, loud = 24000;
    std::vector<float> l(n), r(n);
    // The sign flips every 24 samples, which makes a 1 kHz square wave. Its absolute value is
    // constant, so the detector sees a flat level and a single sample is enough to read the output
    // level.
    for (int i = 0; i < n; ++i) l[i] = r[i] = (i < loud ? 1.0f : 0.001f) * ((i / 24) % 2 ? 1.0f : -1.0f);
    // The loud part lasts 125 attack times and the quiet part 12.5 release times, so the last
    // sample of each shows the settled gain.
    d.process(l.data(), r.data(), n);
    // Loud: settles at the curve's gain for 0 dB.
    EXPECT_NEAR(20 * std::log10(std::abs(l[loud - 1])), d.gainDB(0), 0.1);
    // Quiet, once released: 13 dB under the expansion threshold becomes 26.
    EXPECT_NEAR(20 * std::log10(std::abs(l[n - 1])), -60 - 13, 0.5);
}

}  // namespace
}  // namespace qf
