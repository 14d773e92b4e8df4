/*
 * Checks loudness and peak measurement on signals whose levels can be worked out by hand, then on
 * decoded files against libebur128. Generated sines pass through a pull source that hands out
 * blocks until it returns false, so gating, block size, gain and limiting are tested without a
 * decoder. The file tests take media from the shared fixtures and measure either a path or a
 * composition with an optional mix. An empty result means nothing could be measured, so tests
 * assert on results before dereferencing them.
 */
#include <gtest/gtest.h>

#include <ebur128.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "media/loudness/loudness_meter.h"
#include "platform/av/audio_mix.h"
#include "platform/av/audio_reader.h"
#include "platform/av/composition.h"
#include "platform/av/media_file.h"
#include "support/media_fixtures.h"

namespace qf {
namespace {

using test::MediaFixtures;

// Interleaved stereo frames of a 48 kHz sine.
std::vector<float> sine(double seconds, double amplitude, bool left = true, bool right = true, double hz = 997) {
    // Rounded, not truncated: a product such as 2.05 × 48000 may land just under 98400 and lose a
    // frame, which matters for lengths near the 400 ms limit.
    const auto frames = static_cast<std::size_t>(std::llround(seconds * 48000));
    std::vector<float> v(frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        const float s = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / 48000));
        v[2 * n] = left ? s : 0;
        v[2 * n + 1] = right ? s : 0;
    }
    return v;
}

// Hands out the samples in blocks of `frames` frames.
LoudnessMeter::Source blocks(const std::vector<float>& samples, std::size_t frames = 4096) {
    // The position is counted in samples, not frames, and sits behind a shared pointer so that
    // copies of the returned callable advance together. A source runs through once; each
    // measurement needs a new one.
    auto at = std::make_shared<std::size_t>(0);
    // The samples are held by reference and must outlive the source. A temporary passed inside the
    // measuring call lives until that full expression ends, which is long enough.
    return [&samples, frames, at](std::vector<float>& block) {
        if (*at >= samples.size()) return false;
        // The last block may be short: 98400 frames in blocks of 1001 leave 302 frames for the
        // 99th.
        const std::size_t n = std::min(samples.size() - *at, frames * 2);
        block.assign(samples.begin() + static_cast<std::ptrdiff_t>(*at), samples.begin() + static_cast<std::ptrdiff_t>(*at + n));
        *at += n;
        return true;
    };
}

// A full-scale 997 Hz sine in one channel reads −3.01 LUFS. The same sine in both doubles the
// power, adding 10 × log10(2) = 3.01 and giving 0.
TEST(LoudnessMeter, ReferenceSineReadsZeroOnBothChannelsAndMinusThreeOnOne) {
    const auto both = sine(3, 1.0);
    const auto left = sine(3, 1.0, true, false);
    const auto a = LoudnessMeter::measureSamples(blocks(both));
    const auto b = LoudnessMeter::measureSamples(blocks(left));
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->lufs, 0.0, 0.05);
    EXPECT_NEAR(b->lufs, -3.01, 0.05);
    for (const auto& r : {*a, *b}) {
        EXPECT_NEAR(r.peakDB, 0.0, 0.01);
        EXPECT_GE(r.truePeakDB, r.peakDB);
        EXPECT_NEAR(r.truePeakDB, 0.0, 0.05);
    }
}

TEST(LoudnessMeter, NothingToMeasureGivesNone) {
    const std::vector<float> silence(48000 * 2 * 2, 0.0f);
    EXPECT_FALSE(LoudnessMeter::measureSamples(blocks(silence)));
    // Below −70 LUFS every block is gated away.
    EXPECT_FALSE(LoudnessMeter::measureSamples(blocks(sine(2, 1e-4))));
    // 0.39 s is 18720 frames, short of the 19200 that one 400 ms block needs, so even a full-scale
    // tone gives no result.
    EXPECT_FALSE(LoudnessMeter::measureSamples(blocks(sine(0.39, 1.0))));
    EXPECT_FALSE(LoudnessMeter::measureSamples([](std::vector<float>&) { return false; }));
    // Exactly 400 ms makes one block (the 8 flushing frames do not make a fifth sub-block).
    const auto four = LoudnessMeter::measureSamples(blocks(sine(0.4, 1.0)));
    ASSERT_TRUE(four);
    EXPECT_NEAR(four->lufs, 0.0, 0.1);
}

// Results must be equal exactly, not nearly, so filter state and sums have to carry across block
// borders. 4800 frames are 100 ms, 1001 never lines up with that step, and 1 is the smallest block
// possible.
TEST(LoudnessMeter, BlockSizesDoNotChangeTheResult) {
    const auto s = sine(2.05, 0.3, true, true, 440);
    const auto a = LoudnessMeter::measureSamples(blocks(s, 1001));
    const auto b = LoudnessMeter::measureSamples(blocks(s, 4800));
    const auto c = LoudnessMeter::measureSamples(blocks(s, 1));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, *c);
}

TEST(LoudnessMeter, GainShiftsLoudnessAndPeaks) {
    const auto s = sine(2, 0.25, true, true, 1500);
    const auto plain = LoudnessMeter::measureSamples(blocks(s));
    const auto zero = LoudnessMeter::measureSamples(blocks(s), 0.0);
    const auto up = LoudnessMeter::measureSamples(blocks(s), 6.0);
    ASSERT_TRUE(plain && zero && up);
    // A gain of 0 dB must leave the result exactly as it is without one.
    EXPECT_EQ(*plain, *zero);
    EXPECT_NEAR(up->lufs - plain->lufs, 6.0, 1e-3);
    EXPECT_NEAR(up->peakDB - plain->peakDB, 6.0, 1e-3);
}

// 0.9 is −0.92 dB, so 6 dB of gain lifts the peak to about 5.08 dB. Holding it at −1.5 dB takes
// some 6.6 dB off a steady tone, hence a loudness more than 6 below the unlimited one.
TEST(LoudnessMeter, LimiterKeepsTheMeasuredStreamUnderTheCeiling) {
    const auto s = sine(3, 0.9, true, true, 3000);
    const auto free = LoudnessMeter::measureSamples(blocks(s), 6.0);
    const auto limited = LoudnessMeter::measureSamples(blocks(s), 6.0, -1.5);
    ASSERT_TRUE(free && limited);
    EXPECT_GT(free->peakDB, 5.0);
    EXPECT_LE(limited->peakDB, -1.5 + 1e-4);
    // At 3000 Hz a cycle is 16 samples and one falls on each crest, so the true peak lies close to
    // the sample peak.
    EXPECT_NEAR(limited->truePeakDB, -1.5, 0.2);
    EXPECT_LT(limited->lufs, free->lufs - 6.0);
}

// libebur128's integrated loudness of what the decoder gives for a file,
// 48 kHz stereo floats.
struct Reference {
    double lufs = 0;
    double samplePeakDB = 0;
};
std::optional<Reference> reference(const QString& path) {
    auto file = av::MediaFile::open(path.toStdString());
    if (!file || !file->firstTrack(av::MediaType::audio)) return std::nullopt;
    // Only the first audio track is read, converted to the rate and channel count that the
    // libebur128 state is set up for.
    auto reader = av::AudioReader::open(file, file->firstTrack(av::MediaType::audio)->index, av::TimeRange::toEnd(0),
                                        {av::SampleFormat::float32, 48000, 2});
    if (!reader) return std::nullopt;
    // ebur128_destroy takes the address of the pointer, so the deleter passes that of its own
    // parameter.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
        ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK), [](ebur128_state* s) { ebur128_destroy(&s); });
    av::AudioBuffer buffer;
    while (reader->next(buffer)) ebur128_add_frames_float(st.get(), buffer.floats(), static_cast<std::size_t>(buffer.frames));
    Reference r;
    if (ebur128_loudness_global(st.get(), &r.lufs) != EBUR128_SUCCESS) return std::nullopt;
    double peak = 0, channel = 0;
    // libebur128 keeps sample peaks per channel; the file's peak is the larger of the two.
    for (unsigned c = 0; c < 2; ++c) {
        ebur128_sample_peak(st.get(), c, &channel);
        peak = std::max(peak, channel);
    }
    r.samplePeakDB = 20 * std::log10(peak);
    return r;
}

// Synthesised once and reused while the file exists. Returns an empty string when espeak-ng cannot
// start, fails or takes over a minute.
QString speech() {
    auto& fx = MediaFixtures::shared();
    const QString wav = fx.folder() + "/speech.wav";
    if (!QFile::exists(wav)) {
        QProcess p;
        p.start("espeak-ng", {"-w", wav, "Loudness is measured over gated blocks of four hundred milliseconds. "
                                         "Quiet pauses between the sentences are left out of the measurement."});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    }
    return wav;
}

TEST(LoudnessMeter, AgreesWithLibebur128OnRealFiles) {
    auto& fx = MediaFixtures::shared();
    const QString both = fx.make("sine997.wav", {"-f", "lavfi", "-i", "aevalsrc=sin(2*PI*997*t)|sin(2*PI*997*t):s=48000:d=3",
                                                 "-c:a", "pcm_f32le"});
    const QString left =
        fx.make("sine997-left.wav", {"-f", "lavfi", "-i", "aevalsrc=sin(2*PI*997*t)|0:s=48000:d=3", "-c:a", "pcm_f32le"});
    // Pink noise in AAC at 44.1 kHz: a lossy, resampled file.
    const QString noise = fx.make("pink.m4a", {"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.25:d=4:r=44100",
                                               "-ac", "2", "-c:a", "aac", "-b:a", "192k"});
    // Loud bursts over a quiet bed: the relative gate leaves the bed out.
    const QString gated = fx.make(
        "bursts.wav", {"-f", "lavfi", "-i",
                       "aevalsrc=0.5*sin(2*PI*220*t)*gt(mod(t\\,2)\\,1.2)+0.003*sin(2*PI*3000*t)|0.4*sin(2*PI*330*t)*gt(mod(t\\,2)\\,1.2):s=48000:d=6",
                       "-c:a", "pcm_s24le"});
    const QString voice = speech();  // 22.05 kHz mono
    ASSERT_FALSE(voice.isEmpty());

    struct Case {
        QString path;
        // Set only where the level is known by calculation; the other files are compared with
        // libebur128 alone.
        std::optional<double> expected;
    };
    for (const Case& c : {Case{both, 0.0}, Case{left, -3.01}, Case{noise, {}}, Case{gated, {}}, Case{voice, {}}}) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_FALSE(c.path.isEmpty());
        const auto ours = LoudnessMeter::measure(c.path.toStdString());
        const auto theirs = reference(c.path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(theirs);
        EXPECT_NEAR(ours->lufs, theirs->lufs, 0.1);
        EXPECT_NEAR(ours->peakDB, theirs->samplePeakDB, 0.05);
        EXPECT_GE(ours->truePeakDB, ours->peakDB);
        if (c.expected) {
            EXPECT_NEAR(ours->lufs, *c.expected, 0.05);
        }
    }
}

TEST(LoudnessMeter, FilesWithoutEnoughSoundGiveNone) {
    auto& fx = MediaFixtures::shared();
    const QString shortTone =
        fx.make("short.wav", {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=0.3"});
    for (const QString& path : {fx.silentMovie(), fx.garbage(), shortTone, QString("/nonexistent/file.wav")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(LoudnessMeter::measure(path.toStdString()));
    }
    // The typed null pointer selects the composition overload. Null and trackless compositions
    // both give no result.
    EXPECT_FALSE(LoudnessMeter::measure(std::shared_ptr<const av::Composition>{}, nullptr));
    EXPECT_FALSE(LoudnessMeter::measure(std::make_shared<av::Composition>(), nullptr));
}

TEST(LoudnessMeter, MixesEveryAudioTrackAndAppliesTheMix) {
    auto& fx = MediaFixtures::shared();
    const QString one = fx.make("tone.wav", {"-f", "lavfi", "-i", "aevalsrc=0.25*sin(2*PI*1000*t)|0.25*sin(2*PI*1000*t):s=48000:d=3",
                                             "-c:a", "pcm_f32le"});
    // The same tone twice, as two sound tracks of one movie.
    const QString two = fx.make("two-tracks.mov", {"-i", one, "-i", one, "-map", "0:a", "-map", "1:a", "-c:a", "pcm_f32le"});
    const auto single = LoudnessMeter::measure(one.toStdString());
    const auto doubled = LoudnessMeter::measure(two.toStdString());
    ASSERT_TRUE(single && doubled);
    // Identical tracks add in phase: the amplitude doubles, and 20 × log10(2) = 6.02 dB.
    EXPECT_NEAR(doubled->lufs - single->lufs, 6.02, 0.05);

    // Volume automation of the mix: one track at half volume throughout.
    auto composition = LoudnessMeter::soundOf(two.toStdString());
    ASSERT_TRUE(composition);
    ASSERT_EQ(composition->tracks(av::MediaType::audio).size(), 2u);
    auto mix = std::make_shared<av::AudioMix>();
    av::AudioMixInputParameters half;
    // Parameters apply to the track with this ID; the second track has no entry and stays at full
    // volume.
    half.trackID = composition->tracks(av::MediaType::audio)[0]->trackID();
    // Equal ends make the ramp a constant, and 10 s reaches past the 3 s of sound.
    half.setVolumeRamp(0.5f, 0.5f, av::TickRange::seconds(0, 10));
    mix->inputParameters.push_back(half);
    const auto mixed = LoudnessMeter::measure(composition, mix);
    ASSERT_TRUE(mixed);
    // The sum is 0.25 × 0.5 + 0.25 = 0.375, which is 1.5 times the single tone, or 3.52 dB.
    EXPECT_NEAR(mixed->lufs - single->lufs, 20 * std::log10(1.5), 0.05);

    // With a limiter the measured stream is what an export writes: under the ceiling.
    const auto limited = LoudnessMeter::measure(two.toStdString(), 12.0, -1.0);
    ASSERT_TRUE(limited);
    // Without the limiter the summed tone of 0.5 (−6.02 dB) would peak near 5.98 dB after the 12
    // dB gain.
    EXPECT_LE(limited->peakDB, -1.0 + 1e-4);
}

}  // namespace
}  // namespace qf
