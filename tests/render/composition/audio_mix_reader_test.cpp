#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QFile>
#include <QProcess>

#include "composition_fixture.h"
#include "platform/av/audio_mix_reader.h"
#include "render/composition/composition_builder.h"

namespace qf {
namespace {

using test::OpenedMedia;

// The whole render as interleaved stereo.
std::vector<float> renderAll(const BuiltTimeline& built, std::shared_ptr<const av::AudioMix> mix = nullptr) {
    auto reader = av::AudioMixReader::open(built.composition, mix ? mix : built.audioMix, av::TimeRange::toEnd(0));
    EXPECT_TRUE(reader);
    std::vector<float> out;
    av::AudioBuffer buf;
    double expectedPts = 0;
    while (reader && reader->next(buf)) {
        EXPECT_EQ(buf.sampleRate, 48000);
        EXPECT_EQ(buf.channels, 2);
        EXPECT_NEAR(buf.pts, expectedPts, 1e-9);
        expectedPts += buf.frames / 48000.0;
        out.insert(out.end(), buf.floats(), buf.floats() + buf.frames * 2);
    }
    if (reader) {
        EXPECT_EQ(reader->status(), av::ReaderStatus::completed);
    }
    return out;
}

double rms(const std::vector<float>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * 48000) * 2, b = static_cast<std::size_t>(to * 48000) * 2;
    double sum = 0;
    for (std::size_t i = a; i < b && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

// Frequency of the left channel from its rising zero crossings.
double frequency(const std::vector<float>& s, double from, double to) {
    int crossings = 0;
    for (auto i = static_cast<std::size_t>(from * 48000); i + 1 < static_cast<std::size_t>(to * 48000); ++i)
        if (s[2 * i] < 0 && s[2 * i + 2] >= 0) ++crossings;
    return crossings / (to - from);
}

using AudioMixReaderTest = test::SoundFixture;

TEST_F(AudioMixReaderTest, RendersPlacedSoundWithItsFadeAndGain) {
    Clip clip = audio(0.5, 2, 1);
    clip.fadeIn = 1;
    clip.gainDB = -6;
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built && built->hasAudio);
    const auto out = renderAll(*built);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(2.5 * 48000) * 2);
    const double full = test::kTonePeak / std::sqrt(2.0) * std::pow(10.0, -6 / 20.0);
    EXPECT_LT(rms(out, 0, 0.45), 1e-4);               // nothing before the clip
    EXPECT_NEAR(rms(out, 0.7, 0.8), full * 0.25, full * 0.05);  // a quarter into the fade
    EXPECT_NEAR(rms(out, 1.6, 2.4), full, full * 0.05);
    EXPECT_NEAR(frequency(out, 1.6, 2.4), 440, 5);
    // Both channels carry the mono source.
    EXPECT_NEAR(out[2 * 96000], out[2 * 96000 + 1], 1e-6);
}

TEST_F(AudioMixReaderTest, DoubleSpeedKeepsThePitchOrRaisesItWithVarispeed) {
    Clip clip = audio(0, 1.5);
    clip.speed = 2;
    media.project.clips.push_back(clip);
    auto built = build();
    ASSERT_TRUE(built && built->audioMix);
    ASSERT_EQ(built->audioMix->inputParameters[0].timePitchAlgorithm, av::TimePitchAlgorithm::spectral);
    const auto kept = renderAll(*built);
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(1.5 * 48000) * 2);
    EXPECT_NEAR(frequency(kept, 0.3, 1.2), 440, 10);
    EXPECT_NEAR(rms(kept, 0.3, 1.2), test::kTonePeak / std::sqrt(2.0), 0.1 * test::kTonePeak);

    auto tape = std::make_shared<av::AudioMix>(*built->audioMix);
    tape->inputParameters[0].timePitchAlgorithm = av::TimePitchAlgorithm::varispeed;
    const auto raised = renderAll(*built, tape);
    EXPECT_NEAR(frequency(raised, 0.3, 1.2), 880, 10);
}

// A retimed clip split in two sounds on across the cut as the whole clip
// does: the tempo stretch of the first piece runs to its last sample (it
// used to end tens of milliseconds early in silence, a drop-out at every cut
// of slowed sound), and the file's length stays the timeline's.
TEST_F(AudioMixReaderTest, ARetimedClipCutInTwoPlaysOnAcrossTheCut) {
    for (double speed : {0.25, 0.4, 0.5, 0.75, 1.5}) {
        SCOPED_TRACE(speed);
        const double cut = 1.2, length = std::min(2.0, 3.9 / speed);
        Clip whole = audio(0, length);
        whole.speed = speed;
        media.project.clips = std::vector<Clip>{whole};
        const auto uncut = renderAll(*build());
        Clip first = whole, second = whole;
        first.duration = cut;
        second.id = Uuid::random();
        second.start = cut;
        second.duration = length - cut;
        second.sourceStart = cut * speed;
        media.project.clips = std::vector<Clip>{first, second};
        const auto split = renderAll(*build());
        ASSERT_EQ(split.size(), uncut.size());
        ASSERT_EQ(split.size(), static_cast<std::size_t>(std::llround(length * 48000)) * 2);
        // Every millisecond around the cut and at the clip's end carries the tone.
        const double tone = test::kTonePeak / std::sqrt(2.0);
        for (double t : {cut - 0.1, length - 0.1})
            for (double ms = 0; ms < 100; ++ms) {
                const double at = t + ms / 1000;
                ASSERT_GT(rms(split, at, at + 0.001), 0.5 * tone) << "silent at " << at << " s";
            }
        // And at the level the uncut clip has there.
        for (double at = cut - 0.05; at < cut + 0.05; at += 0.01)
            EXPECT_NEAR(rms(split, at, at + 0.01), rms(uncut, at, at + 0.01), 0.1 * tone) << at;
    }
}

// Where each click of a rendered click track starts: the first sample of
// each loud stretch, apart by more than `gap` seconds.
std::vector<double> clickStarts(const std::vector<float>& s, double gap) {
    std::vector<double> starts;
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        if (std::fabs(s[2 * i]) > 0.02 && (starts.empty() || double(i) / 48000 - starts.back() > gap))
            starts.push_back(double(i) / 48000);
    return starts;
}

// A retimed sound keeps to its picture: a click at source time s of a clip
// at speed v starting at c is heard at c + s / v. Slowed sound used to come
// out early (20 ms at 0.8×, 37 ms at half speed, 110 ms at a quarter), in
// playback and export alike; sped-up sound keeps to time and must stay so.
// Single clicks of a stretch land up to a frame either way; their mean is
// held within a third of a 30 fps frame (a frame at a quarter speed, two
// stretches one after the other).
TEST_F(AudioMixReaderTest, RetimedClicksAreHeardWhenTheirPictureShowsThem) {
    // sox's click track: a 3 ms burst of 2 kHz every 0.3737 s.
    const QString clicks = test::MediaFixtures::shared().folder() + "/clicks-0.3737.wav";
    if (!QFile::exists(clicks)) {
        QProcess sox;
        sox.start("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", clicks, "synth", "0.003", "sine", "2000", "vol", "0.8",
                          "pad", "0", "0.3707", "repeat", "23"});
        ASSERT_TRUE(sox.waitForFinished(60000) && sox.exitCode() == 0) << "sox could not make the clicks";
    }
    const MediaAsset track = media.open(clicks);
    ASSERT_GT(track.duration, 8);
    constexpr double period = 0.3737;
    struct Case {
        double speed, start, sourceStart, tolerance;
    };
    for (const Case c : {Case{0.5, 0.4, 0, 0.011}, Case{2, 0.25, 0, 0.011}, Case{0.25, 0, 0.7, 0.033},
                         Case{0.8, 0.3, 1.1, 0.011}, Case{1.5, 0, 0.2, 0.011}}) {
        SCOPED_TRACE(c.speed);
        const double length = std::min(12.0, (track.duration - c.sourceStart - 0.5) / c.speed);
        media.project.clips = std::vector<Clip>{Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = track.id,
                                                     .start = c.start, .duration = length, .sourceStart = c.sourceStart,
                                                     .speed = c.speed}};
        const auto out = renderAll(*build());
        const auto heard = clickStarts(out, 0.6 * period / c.speed);
        double sum = 0;
        int n = 0;
        for (double t : heard) {
            // The click this is, by its source time.
            const double source = c.sourceStart + (t - c.start) * c.speed;
            const double k = std::round(source / period);
            const double expected = c.start + (k * period - c.sourceStart) / c.speed;
            if (k * period < c.sourceStart + 0.05 || expected > c.start + length - 0.2) continue;
            EXPECT_NEAR(t, expected, 3 * c.tolerance) << "click " << k;
            sum += t - expected;
            ++n;
        }
        ASSERT_GE(n, 5);
        EXPECT_NEAR(sum / n, 0, c.tolerance) << "on average " << 1000 * sum / n << " ms late";
    }
}

// A slowed clip sounds at its full level from its first sample, wherever in
// its file it starts: one from the file's very first sample used to fade in
// over its first 10-20 ms, one starting a little later in less, while one
// well inside the file never did. Windows of two whole periods of the 440 Hz
// tone, so each holds the tone's level whatever its phase.
TEST_F(AudioMixReaderTest, ASlowedClipSoundsAtItsLevelFromItsFirstSample) {
    struct Case {
        double speed, start, sourceStart;
    };
    const double tone = test::kTonePeak / std::sqrt(2.0);
    const double window = 2.0 / 440;
    for (const Case c : {Case{0.5, 0, 0}, Case{0.8, 0.3, 0}, Case{0.25, 0.1, 0}, Case{0.5, 0.2, 0.004},
                         Case{0.75, 0, 0.012}, Case{0.5, 0, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.sourceStart << " at " << c.start);
        Clip clip = audio(c.start, 1, c.sourceStart);
        clip.speed = c.speed;
        media.project.clips = std::vector<Clip>{clip};
        const auto out = renderAll(*build());
        if (c.start > 0) {
            EXPECT_LT(rms(out, 0, c.start), 1e-4);  // nothing before the clip
        }
        for (int k = 0; k < 12; ++k) {
            const double at = c.start + k * window;
            EXPECT_NEAR(rms(out, at, at + window), tone, 0.15 * tone) << (at - c.start) * 1000 << " ms into the clip";
        }
    }
    // A file whose sound is at its loudest on its very first sample (a cosine).
    const QString loud = test::MediaFixtures::shared().make(
        "cosine440.wav", {"-f", "lavfi", "-i", "aevalsrc=0.0625*cos(2*PI*440*t):s=48000:d=2", "-c:a", "pcm_f32le"});
    ASSERT_FALSE(loud.isEmpty());
    const MediaAsset cosine = media.open(loud);
    media.project.clips =
        std::vector<Clip>{Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = cosine.id, .start = 0, .duration = 1}};
    const double level = rms(renderAll(*build()), 0.5, 0.5 + 100 * window);
    ASSERT_GT(level, 0.5 * tone);
    for (const double speed : {0.5, 0.8}) {
        SCOPED_TRACE(testing::Message() << "cosine at speed " << speed);
        media.project.clips.at(0).speed = speed;
        const auto out = renderAll(*build());
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(rms(out, k * window, (k + 1) * window), level, 0.15 * level) << k * window * 1000 << " ms in";
    }
    // sox's click on the file's first sample is heard whole, within a frame
    // of when its picture shows it (as any single click of a stretch is).
    const QString clicks = test::MediaFixtures::shared().folder() + "/first-click.wav";
    if (!QFile::exists(clicks)) {
        QProcess sox;
        sox.start("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", clicks, "synth", "0.003", "sine", "2000", "vol", "0.8",
                          "pad", "0", "0.5"});
        ASSERT_TRUE(sox.waitForFinished(60000) && sox.exitCode() == 0) << "sox could not make the click";
    }
    const MediaAsset click = media.open(clicks);
    for (const double speed : {0.5, 0.8}) {
        SCOPED_TRACE(testing::Message() << "click at speed " << speed);
        media.project.clips = std::vector<Clip>{Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = click.id,
                                                     .start = 0.2, .duration = 0.4, .speed = speed}};
        const auto out = renderAll(*build());
        const auto heard = clickStarts(out, 0.1);
        ASSERT_FALSE(heard.empty());
        EXPECT_NEAR(heard[0], 0.2 + 0.5 / 30, 0.5 / 30);
        float peak = 0;
        for (auto i = static_cast<std::size_t>(0.2 * 48000); i < static_cast<std::size_t>((0.2 + 1.0 / 30) * 48000); ++i)
            peak = std::max(peak, std::fabs(out[2 * i]));
        EXPECT_GT(peak, 0.75 * 0.8);
    }
}

TEST_F(AudioMixReaderTest, TracksAreSummedAndCancelStopsReading) {
    media.project.clips.push_back(audio(0, 1));
    Clip other = audio(0, 1);
    other.trackID = a2;
    media.project.clips.push_back(other);
    auto built = build();
    ASSERT_TRUE(built);
    const auto both = renderAll(*built);
    // The same tone twice, in phase: double the level.
    EXPECT_NEAR(rms(both, 0.2, 0.8), 2 * test::kTonePeak / std::sqrt(2.0), 0.02 * test::kTonePeak);

    auto reader = av::AudioMixReader::open(built->composition, built->audioMix, av::TimeRange::toEnd(0));
    ASSERT_TRUE(reader);
    av::AudioBuffer buf;
    ASSERT_TRUE(reader->next(buf));
    reader->cancel();
    EXPECT_FALSE(reader->next(buf));
    EXPECT_EQ(reader->status(), av::ReaderStatus::cancelled);
}

// A file's sound as ffmpeg decodes it from the start: 48 kHz interleaved stereo.
std::vector<float> ffmpegSound(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "48000", "-"});
    p.waitForFinished(60000);
    const QByteArray bytes = p.readAllStandardOutput();
    std::vector<float> out(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

// A clip that starts inside a compressed file sounds from its first sample as
// the file does there: the decoder is warmed up before the clip's first
// sample, so a clip cut in two has no drop-out at the cut. An MP3 clip used to
// begin with 15-25 ms of silence.
TEST(AudioMixReaderLossy, AClipStartingInsideACompressedFileSoundsFromItsFirstSample) {
    struct Case {
        const char* file;
        const char* codec;
        double tolerance;  // decoders differ in their last bits
    } cases[] = {{"inside-tone.mp3", "libmp3lame", 1e-4}, {"inside-tone.opus", "libopus", 2e-3},
                 {"inside-tone.m4a", "aac", 2e-3}, {"inside-tone.flac", "flac", 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = test::MediaFixtures::shared().make(
            c.file, {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=3", "-af", "volume=2",
                     "-ac", "2", "-c:a", c.codec});
        ASSERT_FALSE(path.isEmpty());
        OpenedMedia media;
        const MediaAsset asset = media.open(path);
        const Uuid a1 = media.project.audioTracks.get()[0].id;
        // Cut in two at 0.7 s, the second part from 1.2 s of the file on.
        media.project.clips = std::vector<Clip>{
            Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = asset.id, .start = 0.2, .duration = 0.5, .sourceStart = 0.7},
            Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = asset.id, .start = 0.7, .duration = 0.5, .sourceStart = 1.2}};
        const auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(16, 16), false, true,
                                                     std::nullopt, false, false);
        ASSERT_TRUE(built);
        const auto ours = renderAll(*built);
        const auto theirs = ffmpegSound(path);
        ASSERT_GE(ours.size(), static_cast<std::size_t>(1.2 * 48000) * 2);
        double worst = 0, worstAt = 0;
        for (std::size_t i = static_cast<std::size_t>(0.2 * 48000); i < static_cast<std::size_t>(1.2 * 48000); ++i) {
            const std::size_t source = i + static_cast<std::size_t>(0.5 * 48000);
            ASSERT_LT(2 * source + 1, theirs.size());
            for (int side = 0; side < 2; ++side) {
                const double d = std::fabs(double(ours[2 * i + side]) - theirs[2 * source + side]);
                if (d > worst) worst = d, worstAt = double(i) / 48000;
            }
        }
        EXPECT_LT(worst, c.tolerance) << "at " << worstAt << " s";
    }
}

// A file of another rate, cut in two anywhere, plays on across the cut as
// ffmpeg resamples the whole file: each part starts on its own time to within
// a small part of a sample, so there is no click where they meet. The part
// after the cut used to come out up to half a sample off.
TEST(AudioMixReaderLossy, AFileOfAnotherRateCutInTwoMeetsItselfAtTheCut) {
    for (const int rate : {44100, 22050, 32000, 96000}) {
        SCOPED_TRACE(rate);
        const QString path = test::MediaFixtures::shared().make(
            QString("rate-tone-%1.wav").arg(rate),
            {"-f", "lavfi", "-i", QString("sine=frequency=1000:sample_rate=%1:duration=3").arg(rate), "-af",
             "volume=2", "-ac", "2", "-c:a", "pcm_f32le"});
        ASSERT_FALSE(path.isEmpty());
        OpenedMedia media;
        const MediaAsset asset = media.open(path);
        const Uuid a1 = media.project.audioTracks.get()[0].id;
        for (const double cut : {1.2345, 0.77771, 2.0}) {
            SCOPED_TRACE(cut);
            media.project.clips = std::vector<Clip>{
                Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = asset.id, .start = 0, .duration = cut},
                Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = asset.id, .start = cut, .duration = 2.5 - cut,
                     .sourceStart = cut}};
            const auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(16, 16), false, true,
                                                         std::nullopt, false, false);
            ASSERT_TRUE(built);
            const auto ours = renderAll(*built);
            const auto theirs = ffmpegSound(path);
            ASSERT_GE(ours.size(), static_cast<std::size_t>(2.5 * 48000) * 2);
            ASSERT_GE(theirs.size(), ours.size());
            double worst = 0, worstAt = 0;
            for (std::size_t i = 480; i < static_cast<std::size_t>(2.5 * 48000) * 2; ++i) {
                const double d = std::fabs(double(ours[i]) - theirs[i]);
                if (d > worst) worst = d, worstAt = double(i / 2) / 48000;
            }
            EXPECT_LT(worst, 2e-4) << "at " << worstAt << " s";
        }
    }
}

TEST(AudioMixReaderOpen, NothingToReadWithoutSound) {
    auto empty = std::make_shared<av::Composition>();
    std::string error;
    EXPECT_FALSE(av::AudioMixReader::open(empty, nullptr, av::TimeRange::toEnd(0), {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(av::AudioMixReader::open(nullptr, nullptr, av::TimeRange::toEnd(0)));
}

}  // namespace
}  // namespace qf
