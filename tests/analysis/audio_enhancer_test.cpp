// The file-to-file steps of voice isolation.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include <QDir>
#include <QFile>

#include "analysis/audio_enhancer.h"
#include "support/media_fixtures.h"
#include "platform/audio/audio_effect.h"
#include "platform/audio/sound_file.h"
#include "platform/core/part_file.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// Sample i of a sine at 48 kHz that starts at phase zero: 1000 Hz repeats every 48 samples. The
// amplitude is the peak, so the mean power is amplitude² / 2.
double sine(std::int64_t i, double hz, double amplitude = 0.5) {
    return amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0);
}

// Gaussian noise, repeatable for a given seed. The amplitude is the standard deviation and not a
// limit: at 0.3 a few samples pass full scale, so tests that compare these values exactly also
// show that working files do not clip. Different seeds give unrelated signals.
std::vector<float> noise(std::int64_t n, unsigned seed, double amplitude = 0.3) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0, static_cast<float>(amplitude));
    std::vector<float> v(static_cast<std::size_t>(n));
    for (auto& x : v) x = d(gen);
    return v;
}

// ---- sound files ----

TEST(SoundFiles, WorkingFilesKeepEverySampleAndReadFromAnywhere) {
    TempDir dir;
    // A 997 Hz sine at 48 kHz repeats only after 48000 samples, and the slow ramp tells even those
    // repeats apart (by 0.0048), so a block read from the wrong place cannot match by chance.
    const Stereo s = make(100000, [](auto i) { return sine(i, 997) + 1e-7 * i; });
    writeWorking(dir.file("a.caf"), s);
    SoundFileReader in(dir.file("a.caf"));
    EXPECT_EQ(in.length(), 100000);
    // Ten frames are left from here, fewer than the 32 asked for, so the read is cut short. Index
    // 3 of the buffer is then frame 99993 of the file.
    in.seek(99990);
    std::vector<float> l(32), r(32);
    EXPECT_EQ(in.read(l.data(), r.data(), 32), 10) << "a read stops at the end";
    EXPECT_EQ(l[3], s.l[99993]);
    EXPECT_TRUE(in.atEnd());
    // Reading on at the end gives zero frames and does not throw, so a loop may stop on either a
    // zero count or atEnd.
    EXPECT_EQ(in.read(l.data(), r.data(), 32), 0);
    const Stereo back = readWorking(dir.file("a.caf"));
    EXPECT_EQ(back.l, s.l);
    EXPECT_EQ(back.r, s.r);

    // The media layer reads it too (the container is a standard one).
    const Stereo decoded = readMedia(dir.file("a.caf"));
    ASSERT_EQ(decoded.size(), 100000);
    EXPECT_EQ(decoded.l[1234], s.l[1234]);
}

TEST(SoundFiles, AFileOfAnotherFormatOrNoneIsRefused) {
    TempDir dir;
    EXPECT_THROW(SoundFileReader(dir.file("missing.caf")), SoundFileError);
    // The text opens with the four letters that mark a CAF file, so a reader that looked only at
    // those would accept it; what follows must be checked too.
    writeFile(dir.file("text.caf"), "caff and then nothing useful");
    EXPECT_THROW(SoundFileReader(dir.file("text.caf")), SoundFileError);
    EXPECT_THROW(SoundFileReader(MediaFixtures::shared().soundOnly()), SoundFileError) << "a WAV is not a working file";
    EXPECT_THROW(SoundFileWriter(dir.file("no/such/folder/x.caf"), SoundFileWriter::Format::working), SoundFileError);
}

TEST(SoundFiles, StemsAre16BitWavRoundedAndLimited) {
    TempDir dir;
    // One frame per case, left and right: an ordinary value, exactly full scale, beyond full
    // scale, and a quarter of one 16-bit step, which must round to 0. The signs differ between the
    // channels so that both limits are met and a channel swap shows.
    const Stereo s{{0.5f, -1.0f, 2.0f, 0.25f / 32768}, {-0.5f, 1.0f, -2.0f, 0.0f}};
    {
        SoundFileWriter w(dir.file("s.wav"), SoundFileWriter::Format::stem16);
        w.append(s.l.data(), s.r.data(), s.size());
        // The writer is closed and gone before the file is opened below, so the size and the
        // header are read in their final state.
        w.close();
    }
    QFile f(dir.file("s.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A 44-byte header, then 4 frames of 2 channels at 2 bytes each: 60 bytes.
    EXPECT_EQ(f.size(), 44 + 4 * 4);
    const QByteArray b = f.readAll();
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    // The samples are interleaved, so index 2k is the left and 2k + 1 the right of frame k. Values
    // scale by 32768: 0.5 becomes 16384 and −1.0 becomes −32768, but +1.0 would be 32768, one more
    // than 16 bits hold, and is limited to 32767.
    const auto* samples = reinterpret_cast<const std::int16_t*>(b.constData() + 44);
    EXPECT_EQ(samples[0], 16384);
    EXPECT_EQ(samples[1], -16384);
    EXPECT_EQ(samples[2], -32768);
    EXPECT_EQ(samples[3], 32767) << "limited, not wrapped";
    EXPECT_EQ(samples[4], 32767);
    EXPECT_EQ(samples[5], -32768);
    EXPECT_EQ(samples[6], 0);
    const Stereo decoded = readMedia(dir.file("s.wav"));
    ASSERT_EQ(decoded.size(), 4);
    EXPECT_FLOAT_EQ(decoded.l[0], 0.5f);
}

// ---- names ----

TEST(VoiceStems, StemsAreNamedByTheSourceAndReadyOnlyInPairs) {
    TempDir dir;
    const QString source = dir.file("Interview take 2.wav");
    writeFile(source, "sound");
    const AudioEnhancer::Stems s = AudioEnhancer::stems(source);
    EXPECT_TRUE(s.voice.startsWith(AudioEnhancer::folder() + "/Interview take 2-"));
    EXPECT_TRUE(s.voice.endsWith("-v1-voice.wav"));
    EXPECT_TRUE(s.rest.endsWith("-v1-rest.wav"));
    EXPECT_EQ(s.all()[0], s.voice);
    EXPECT_EQ(s.all()[1], s.rest);
    EXPECT_TRUE(QDir(AudioEnhancer::folder()).exists());
    // The stems lie in the enhancer's own folder and not in the temporary one, so the test removes
    // them itself, here in case any exist and again once it is done with them.
    QFile::remove(s.voice);
    QFile::remove(s.rest);
    EXPECT_FALSE(AudioEnhancer::ready(s));
    // A single letter is no sound, yet it counts as a stem below: readiness does not look at
    // whether the file can be played.
    writeFile(s.voice, "x");
    EXPECT_FALSE(AudioEnhancer::ready(s)) << "one stem is not enough";
    writeFile(s.rest, "x");
    EXPECT_TRUE(AudioEnhancer::ready(s));
    QFile::remove(s.voice);
    QFile::remove(s.rest);

    // The new text differs in length as well as in content, so the file's size changes even if
    // both writes fall within one tick of the file clock.
    writeFile(source, "sound, longer now");
    EXPECT_NE(AudioEnhancer::stems(source), s) << "a changed file gets new stems";
}

// ---- decoding ----

TEST(VoiceSteps, DecodingLaysTheSoundOnTheAssetsTimeline) {
    TempDir dir;
    // A movie whose sound starts half a second after its picture (a file
    // whose every stream starts late counts from its first one).
    const QString late = MediaFixtures::shared().make(
        "late-sine.mkv", {"-f", "lavfi", "-i", "color=s=16x16:r=10:d=1.5", "-itsoffset", "0.5", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=1:sample_rate=48000", "-map", "0:v", "-map", "1:a", "-c:v",
                          "libx264", "-c:a", "flac"});
    auto file = av::MediaFile::open(late.toStdString());
    ASSERT_TRUE(file);
    AudioEnhancer::decode(file, file->firstTrack(av::MediaType::audio)->index, dir.file("late.caf"));
    const Stereo s = readWorking(dir.file("late.caf"));
    // Half a second of silence and one second of tone make 1.5 s, which is 72000 frames at 48 kHz.
    // Had the late start been dropped, there would be about 48000.
    ASSERT_NEAR(static_cast<double>(s.size()), 72000, 8);
    for (int i = 0; i < 24000; i += 97) ASSERT_EQ(s.l[i], 0.0f) << i;
    double power = 0;
    // The window stays clear of both ends of the tone (frames 24000 to 72000), so a few frames of
    // error in its placement do not matter. A sine with a peak of 1/8 has a mean power of 1/128,
    // about 0.0078, which leaves room above the limit of 0.005.
    for (int i = 24100; i < 70000; ++i) power += double(s.l[i]) * s.l[i];
    EXPECT_GT(power / 45900, 0.005) << "the tone (at an eighth of full scale) follows the half second of silence";
}

TEST(VoiceSteps, DecodingFailsForWhatHasNoSound) {
    TempDir dir;
    auto movie = av::MediaFile::open(MediaFixtures::shared().silentMovie().toStdString());
    ASSERT_TRUE(movie);
    // Caught by hand because the message is checked as well as the type. Track 0 of the silent
    // movie exists but holds pictures, so this is a different case from the missing file below.
    try {
        AudioEnhancer::decode(movie, 0, dir.file("x.caf"));
        FAIL() << "decoded a picture track";
    } catch (const AudioEnhancer::Failure& e) {
        EXPECT_EQ(e.message(), "Couldn't read the sound.");
    }
    EXPECT_THROW(AudioEnhancer::decode(nullptr, 0, dir.file("x.caf")), AudioEnhancer::Failure);
}

TEST(VoiceSteps, DecodingStopsWhenCancelled) {
    TempDir dir;
    auto file = av::MediaFile::open(MediaFixtures::shared().h264().toStdString());
    ASSERT_TRUE(file);
    // The callback asks to stop the first time it is called. A count of exactly 1 shows both that
    // decoding asked at all and that it did not carry on after the answer.
    int asked = 0;
    EXPECT_THROW(AudioEnhancer::decode(file, file->firstTrack(av::MediaType::audio)->index, dir.file("x.caf"),
                                       [&] { return ++asked >= 1; }),
                 AudioEnhancer::Cancelled);
    EXPECT_EQ(asked, 1) << "checked after the first decoded buffer";
}

// ---- running effects ----

// Delays the sound by `frames` and reports it.
class Delay final : public AudioEffect {
public:
    // The line holds interleaved stereo frames and starts as silence, so with 480 frames the first
    // 480 outputs are zero and input frame 0 leaves as output frame 480. The number of frames must
    // be above zero, because the position wraps by a remainder.
    explicit Delay(int frames) : line_(2 * static_cast<std::size_t>(frames), 0.0f), frames_(frames) {}
    double latency() const override { return frames_ / 48000.0; }
    void process(float* l, float* r, int n) override {
        for (int i = 0; i < n; ++i) {
            // The swap stores the new sample and takes out the one put there a full turn earlier,
            // in a single step. The position outlives the call, so the result does not depend on
            // how the sound is cut into blocks.
            std::swap(line_[2 * at_], l[i]);
            std::swap(line_[2 * at_ + 1], r[i]);
            at_ = (at_ + 1) % frames_;
        }
    }

private:
    std::vector<float> line_;
    int frames_, at_ = 0;
};

// The right channel gets twice the gain of the left, so a chain that mixed up the channels would
// be noticed. With 0.5 the left is halved and the right is unchanged, both exact in floating
// point.
class Gain final : public AudioEffect {
public:
    explicit Gain(float g) : g_(g) {}
    void process(float* l, float* r, int n) override {
        for (int i = 0; i < n; ++i) l[i] *= g_, r[i] *= 2 * g_;
    }

private:
    float g_;
};

TEST(VoiceSteps, RunningTakesTheChainsDelayOffTheFront) {
    TempDir dir;
    // An odd length, so the sound cannot divide evenly into blocks of an even size and the last
    // one is a short one.
    const std::int64_t n = 100003;
    Stereo in{noise(n, 1), noise(n, 2)};
    writeWorking(dir.file("in.caf"), in);
    // The two delays add up to 7480 frames. These must be cut from the front, and the chain must
    // be fed as much again after the input ends, or the last 7480 frames would stay in the delay
    // lines. The gain between them shows that the order of the chain is kept.
    AudioEnhancer::run(dir.file("in.caf"), dir.file("out.caf"),
                       {std::make_shared<Delay>(480), std::make_shared<Gain>(0.5f), std::make_shared<Delay>(7000)},
                       {});
    const Stereo out = readWorking(dir.file("out.caf"));
    ASSERT_EQ(out.size(), n) << "exactly the input's length";
    for (std::int64_t i = 0; i < n; i += 1) {
        ASSERT_EQ(out.l[i], in.l[i] * 0.5f) << i;
        ASSERT_EQ(out.r[i], in.r[i]) << i;
    }
}

TEST(VoiceSteps, RunningReportsEvery262144FramesAndStopsWhenCancelled) {
    TempDir dir;
    const std::int64_t n = 600000;
    writeWorking(dir.file("in.caf"), make(n, [](auto i) { return sine(i, 100); }));
    std::vector<double> seen;
    // Reports come as a fraction of the input's length, which the callback maps to a range from
    // 0.1 to 0.5, as a caller with several steps might do.
    AudioEnhancer::run(dir.file("in.caf"), dir.file("out.caf"), {std::make_shared<Delay>(480)},
                       [&](double f) { seen.push_back(0.1 + 0.4 * f); });
    ASSERT_EQ(seen.size(), 2u);
    // Progress counts finished output: of 262144 frames put in, 480 are still in the delay line,
    // so the fraction is 261664 / 600000 and the value seen about 0.274. A third report would need
    // 786432 frames, more than there are.
    EXPECT_DOUBLE_EQ(seen[0], 0.1 + 0.4 * (262144.0 - 480) / n);
    EXPECT_DOUBLE_EQ(seen[1], 0.1 + 0.4 * (524288.0 - 480) / n);

    // The cancel check turns true only once a report has been made, so a second report would mean
    // that another full stretch ran before the check.
    int reports = 0;
    EXPECT_THROW(AudioEnhancer::run(dir.file("in.caf"), dir.file("out.caf"), {std::make_shared<Delay>(480)},
                                    [&](double) { ++reports; }, [&] { return reports > 0; }),
                 AudioEnhancer::Cancelled);
    EXPECT_EQ(reports, 1) << "the check follows the first report";
}

TEST(VoiceSteps, RunningAnEmptyFileGivesAnEmptyFile) {
    TempDir dir;
    writeWorking(dir.file("in.caf"), Stereo{});
    // The delay would give 480 frames of silence if it were run out here; the output must still
    // match the input's length of zero.
    AudioEnhancer::run(dir.file("in.caf"), dir.file("out.caf"), {std::make_shared<Delay>(480)}, {});
    EXPECT_EQ(SoundFileReader(dir.file("out.caf")).length(), 0);
    EXPECT_THROW(AudioEnhancer::run(dir.file("nothing.caf"), dir.file("out.caf"), {}, {}), SoundFileError);
}

// ---- alignment and shifting ----

TEST(VoiceSteps, AlignmentFindsHowLateAFileIs) {
    TempDir dir;
    const std::int64_t n = 400000;
    // The noise has 10000 frames to spare and the reference starts 5000 into it, so a copy can be
    // moved either way and still hold real sound from end to end.
    const std::vector<float> base = noise(n + 10000, 7);
    const auto delayed = [&](std::int64_t by) {
        return make(n, [&](auto i) {
            // A positive shift makes the sound late: with 100, frame i holds base[i + 4900], which
            // the reference had 100 frames earlier. Only the shift of 6000 reaches before the
            // start of the noise, and its first 1000 frames are zero.
            const std::int64_t at = i - by + 5000;
            return at >= 0 && at < n + 10000 ? base[static_cast<std::size_t>(at)] : 0.0f;
        });
    };
    writeWorking(dir.file("ref.caf"), delayed(0));
    struct Case {
        std::int64_t by, found;
    };
    // The sign says which file is late: positive when the first one lags the reference. 4800
    // frames are exactly 0.1 s, so the end of the search range is itself included.
    for (const Case c : {Case{100, 100}, Case{-100, -100}, Case{0, 0}, Case{4800, 4800}, Case{-4321, -4321}}) {
        writeWorking(dir.file("sig.caf"), delayed(c.by));
        EXPECT_EQ(AudioEnhancer::offset(dir.file("sig.caf"), dir.file("ref.caf")), c.found) << c.by;
    }
    // Beyond 0.1 s it cannot be found.
    writeWorking(dir.file("sig.caf"), delayed(6000));
    // Only the true shift is ruled out; which wrong value comes back is left open.
    EXPECT_NE(AudioEnhancer::offset(dir.file("sig.caf"), dir.file("ref.caf")), 6000);
}

TEST(VoiceSteps, AlignmentOfShortOrSilentFilesIsZero) {
    TempDir dir;
    // 19200 frames are 0.4 s. Both files hold sound, so it is their length alone that must give
    // zero.
    writeWorking(dir.file("short.caf"), Stereo{noise(19200, 1), noise(19200, 1)});
    writeWorking(dir.file("short2.caf"), Stereo{noise(19200, 2), noise(19200, 2)});
    EXPECT_EQ(AudioEnhancer::offset(dir.file("short2.caf"), dir.file("short.caf")), 0);
    writeWorking(dir.file("silent.caf"), make(100000, [](auto) { return 0.0; }));
    writeWorking(dir.file("silent2.caf"), make(100000, [](auto) { return 0.0; }));
    EXPECT_EQ(AudioEnhancer::offset(dir.file("silent.caf"), dir.file("silent2.caf")), 0);
    writeWorking(dir.file("loud.caf"), Stereo{noise(100000, 3), noise(100000, 3)});
    // Silence is tried on either side, since a level of zero in one file alone must also end in
    // zero and not in a meaningless peak.
    EXPECT_EQ(AudioEnhancer::offset(dir.file("loud.caf"), dir.file("silent.caf")), 0);
    EXPECT_EQ(AudioEnhancer::offset(dir.file("silent.caf"), dir.file("loud.caf")), 0);
}

TEST(VoiceSteps, ShiftingMovesTheSoundAndKeepsItsLength) {
    TempDir dir;
    // Each frame holds its own number counted from 1, so every value names the frame it came from
    // and 0 can only be filling.
    writeWorking(dir.file("in.caf"), make(1000, [](auto i) { return i + 1; }));
    // A positive shift takes frames off the front, so a file found late by offset is put right by
    // shifting it by that same number. The first frame becomes 101, and the last 100 are filled
    // with silence.
    AudioEnhancer::shift(dir.file("in.caf"), 100, dir.file("early.caf"));
    AudioEnhancer::shift(dir.file("in.caf"), -100, dir.file("late.caf"));
    // A shift longer than the file must leave silence of the full length, not a shorter file or a
    // read past the end.
    AudioEnhancer::shift(dir.file("in.caf"), 5000, dir.file("gone.caf"));
    const Stereo early = readWorking(dir.file("early.caf")), late = readWorking(dir.file("late.caf")),
                 gone = readWorking(dir.file("gone.caf"));
    ASSERT_EQ(early.size(), 1000);
    ASSERT_EQ(late.size(), 1000);
    ASSERT_EQ(gone.size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(early.l[i], i < 900 ? i + 101 : 0) << i;
        EXPECT_EQ(late.r[i], i < 100 ? 0 : i - 99) << i;
        EXPECT_EQ(gone.l[i], 0);
    }
}

// ---- subtraction ----

TEST(VoiceSteps, SubtractionLeavesTheRestAndMeasuresTheVoice) {
    TempDir dir;
    const std::int64_t n = 4096 * 20 + 1000;  // the last, short block is subtracted but not measured
    const Stereo source{noise(n, 11), noise(n, 12)};
    const Stereo voice = make(n, [](auto i) { return sine(i, 1000, 0.3); });
    writeWorking(dir.file("source.caf"), source);
    writeWorking(dir.file("voice.caf"), voice);
    const auto balance = AudioEnhancer::subtract(dir.file("source.caf"), dir.file("voice.caf"), dir.file("rest.caf"));
    const Stereo rest = readWorking(dir.file("rest.caf"));
    ASSERT_EQ(rest.size(), n);
    for (std::int64_t i = 0; i < n; ++i) {
        // Exact equality is meant: the rest is a plain difference of floats, kept unrounded and
        // unlimited in the working file.
        ASSERT_EQ(rest.l[i], source.l[i] - voice.l[i]) << i;
        ASSERT_EQ(rest.r[i], source.r[i] - voice.r[i]) << i;
    }
    // Band 3 holds the 1000 Hz tone and is the reference, so it reads exactly 0 and the others are
    // levels below it. Band 4, its upper neighbour, is held only to being lower, while the rest
    // must be at least 40 down.
    EXPECT_EQ(balance[3], 0);
    for (int b : {0, 1, 2, 5, 6}) EXPECT_LT(balance[b], -40) << "band " << b;
    EXPECT_LT(balance[4], 0);
}

TEST(VoiceSteps, ASilentVoiceMeasuresFlatAndTheShorterFileEndsTheRest) {
    TempDir dir;
    writeWorking(dir.file("source.caf"), Stereo{noise(50000, 1), noise(50000, 2)});
    // Not digital silence: the samples go up to 0.0002, about −74 dB. A voice this faint must
    // count as silent, or the balance would describe its residue.
    writeWorking(dir.file("voice.caf"), make(30000, [](auto i) { return 1e-4 * (i % 3); }));
    const auto balance = AudioEnhancer::subtract(dir.file("source.caf"), dir.file("voice.caf"), dir.file("rest.caf"));
    EXPECT_EQ(balance, (AudioEnhancer::Balance{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(SoundFileReader(dir.file("rest.caf")).length(), 30000);
}

TEST(VoiceSteps, ABrightVoiceMeasuresBrighterThanADarkOne) {
    TempDir dir;
    const std::int64_t n = 4096 * 10;
    // The balance is taken from the voice alone, so a silent source will do; the rest files are
    // then just the voice turned over and are not looked at.
    writeWorking(dir.file("source.caf"), make(n, [](auto) { return 0.0; }));
    writeWorking(dir.file("dark.caf"), make(n, [](auto i) { return sine(i, 1000, 0.2) + sine(i, 250, 0.2); }));
    writeWorking(dir.file("bright.caf"), make(n, [](auto i) {
                     return sine(i, 1000, 0.15) + sine(i, 2000, 0.15) + sine(i, 4000, 0.15) + sine(i, 8000, 0.15);
                 }));
    const auto dark = AudioEnhancer::subtract(dir.file("source.caf"), dir.file("dark.caf"), dir.file("r.caf"));
    const auto bright = AudioEnhancer::subtract(dir.file("source.caf"), dir.file("bright.caf"), dir.file("r.caf"));
    EXPECT_NEAR(dark[1], 0, 1.5) << "equal sines measure alike";
    EXPECT_NEAR(bright[5], 0, 1.5);
    EXPECT_LT(dark[5], -30);
    // More energy in the high bands must lead to a larger cut. Only the order is checked, so the
    // formula may be tuned without touching this test.
    EXPECT_GT(AudioEnhancer::shelfCut(bright), AudioEnhancer::shelfCut(dark));
}

// ---- finishing ----

TEST(VoiceSteps, FinishingReplacesTheStemsAndLeavesNoPartFile) {
    TempDir dir;
    writeWorking(dir.file("voice.caf"), make(70000, [](auto i) { return sine(i, 300); }));
    writeWorking(dir.file("rest.caf"), make(70000, [](auto i) { return sine(i, 3000, 0.25); }));
    const AudioEnhancer::Stems stems{dir.file("out/a-voice.wav"), dir.file("out/a-rest.wav")};
    QDir().mkpath(dir.file("out"));
    // The target already exists, so finishing has to replace a file and not merely create one.
    writeFile(stems.voice, "an old stem");
    // A run killed while it wrote a stem left its part file; this run takes it.
    std::string killed;
    {
        auto left = PartFile::create(dir.str("out/b-voice.wav"));
        ASSERT_TRUE(left);
        killed = left->path();
    }
    AudioEnhancer::finish(dir.file("voice.caf"), dir.file("rest.caf"), stems);
    // Hidden files are listed too, so a part file under a dotted name would not go unnoticed. The
    // list comes sorted by name, hence the rest before the voice.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"a-rest.wav", "a-voice.wav"}));
    const Stereo voice = readMedia(stems.voice), rest = readMedia(stems.rest);
    ASSERT_EQ(voice.size(), 70000);
    ASSERT_EQ(rest.size(), 70000);
    for (int i = 0; i < 70000; i += 7) {
        // One step of 16 bits is allowed for, as the stems are rounded from floating point.
        ASSERT_NEAR(voice.l[i], sine(i, 300), 1.0 / 32768);
        ASSERT_NEAR(rest.r[i], sine(i, 3000, 0.25), 1.0 / 32768);
    }
    // A missing source leaves the stems it has not reached as they were.
    EXPECT_THROW(AudioEnhancer::finish(dir.file("voice.caf"), dir.file("missing.caf"), stems), SoundFileError);
    // The failed call must not leave a part file either, and the rest stem from the first call can
    // still be read in full.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"a-rest.wav", "a-voice.wav"}));
    EXPECT_EQ(readMedia(stems.rest).size(), 70000);
}

// ---- levelling, room tone and air ----

TEST(VoicePolish, ScalingHoldsTruePeaksUnderTheCeilingInTime) {
    TempDir dir;
    const std::int64_t n = 50000;
    // Quiet for half a second, so the output shows where each frame came
    // from, then full scale.
    const Stereo in = make(n, [](auto i) { return sine(i, 1000, i < 24000 ? 0.1 : 1.0); });
    writeWorking(dir.file("in.caf"), in);
    // With a gain of 0 dB only the limiter can change the sound.
    AudioEnhancer::scale(dir.file("in.caf"), 0, dir.file("out.caf"));
    const Stereo out = readWorking(dir.file("out.caf"));
    ASSERT_EQ(out.size(), n);
    // The comparison stops 1000 frames before the jump at 24000, so a limiter that starts to turn
    // down ahead of a peak does not disturb it. A delay left in the output would show here as a
    // mismatch.
    for (std::int64_t i = 0; i < 23000; ++i) ASSERT_NEAR(out.l[i], in.l[i], 1e-6) << "in time at " << i;
    // The ceiling is 1 dB under full scale, about 0.891. The loud half peaks at 1.0 and so has to
    // be turned down.
    const double ceiling = std::pow(10.0, -1.0 / 20);
    float peak = 0;
    for (std::int64_t i = 24000; i < n; ++i) peak = std::max(peak, std::abs(out.l[i]));
    EXPECT_LE(peak, ceiling + 1e-6);
    EXPECT_GT(peak, ceiling - 0.02) << "limited, not silenced";

    // Quiet sound is only gained: −20 dB by +6 dB.
    writeWorking(dir.file("quiet.caf"), make(n, [](auto i) { return sine(i, 440, 0.1); }));
    // A gain of 6 dB is a factor of 10^0.3, about 1.995, so the peak goes from 0.1 to 0.2. That is
    // far below the ceiling, and the result must be the plain product.
    AudioEnhancer::scale(dir.file("quiet.caf"), 6, dir.file("loud.caf"));
    const Stereo loud = readWorking(dir.file("loud.caf"));
    ASSERT_EQ(loud.size(), n);
    for (std::int64_t i = 0; i < n; i += 101) ASSERT_NEAR(loud.l[i], sine(i, 440, 0.1) * std::pow(10.0, 0.3), 1e-5);
}

TEST(VoicePolish, TheRoomToneIsTheAirOfTheQuietestVoice) {
    TempDir dir;
    // 20 windows of 50 ms: the voice grows louder window by window while the
    // source's air falls, so the three quietest voice windows hold the most air.
    const int windows = 20, w = 2400;
    const std::vector<float> hiss = noise(windows * w, 5, 1.0);
    // The division is between whole numbers, so i / w is the window's index and the level is
    // constant within a window: the hiss falls from 1.0 to 0.24 while the voice below rises from
    // 0.01 to 0.2.
    Stereo source = make(windows * w, [&](auto i) { return hiss[i] * (1.0 - 0.04 * double(i / w)); });
    Stereo voice = make(windows * w, [&](auto i) { return 0.01 * (1 + double(i / w)); });
    writeWorking(dir.file("source.caf"), source);
    writeWorking(dir.file("voice.caf"), voice);
    const double floor = AudioEnhancer::airInPauses(dir.file("source.caf"), dir.file("voice.caf"));

    // The same from first principles: the air band of each window.
    AudioEnhancer::AirFilter air;
    std::vector<double> powers;
    double sum = 0;
    for (int i = 0; i < windows * w; ++i) {
        const double s = air.process(source.l[i]);
        sum += s * s;
        // The sum starts afresh for each window but the filter does not: it runs on through the
        // whole file, so its state at a window's start comes from the one before.
        if ((i + 1) % w == 0) powers.push_back(sum / w), sum = 0;
    }
    // Three windows of twenty are averaged. As the voice only grows louder, the quietest are the
    // first three, and these also hold the strongest hiss, so choosing windows by the source's
    // level would give a clearly smaller number.
    EXPECT_NEAR(floor, (powers[0] + powers[1] + powers[2]) / 3, 1e-9 * floor);

    // Five windows: the single quietest.
    writeWorking(dir.file("source5.caf"), Stereo{std::vector<float>(source.l.begin(), source.l.begin() + 5 * w),
                                                 std::vector<float>(source.r.begin(), source.r.begin() + 5 * w)});
    // The voice file still has twenty windows; only the five that both files cover can count, and
    // of those a single one is used.
    EXPECT_NEAR(AudioEnhancer::airInPauses(dir.file("source5.caf"), dir.file("voice.caf")), powers[0], 1e-9 * floor);
    // Shorter than one window: the least floor.
    writeWorking(dir.file("tiny.caf"), make(2399, [](auto) { return 0.5; }));
    EXPECT_EQ(AudioEnhancer::airInPauses(dir.file("tiny.caf"), dir.file("voice.caf")), 1e-12);
}

TEST(VoicePolish, AirIsAddedOnlyWhileTheVoiceSpeaksOverMoreThanTheRoomTone) {
    TempDir dir;
    const std::int64_t n = 96000;
    const std::vector<float> hiss = noise(n, 9, 0.2);
    // The source's air is quiet in its first half and loud in its second.
    writeWorking(dir.file("source.caf"), make(n, [&](auto i) { return hiss[i] * (i < n / 2 ? 0.05 : 1.0); }));
    writeWorking(dir.file("rough.caf"), make(n, [](auto i) { return sine(i, 200, 0.1); }));
    // Silent voice: nothing is added.
    writeWorking(dir.file("silent.caf"), make(n, [](auto) { return 0.0; }));
    // The voice's loudness is given as −20 dB, yet this voice is silent throughout, so the result
    // must equal the rough file sample for sample.
    AudioEnhancer::addAir(dir.file("rough.caf"), dir.file("source.caf"), dir.file("silent.caf"), -20, dir.file("a.caf"));
    EXPECT_EQ(readWorking(dir.file("a.caf")).l, readWorking(dir.file("rough.caf")).l);

    // Speaking throughout at the voice's loudness: air comes in where the
    // source's air rises above its room tone, the quiet first half.
    writeWorking(dir.file("voice.caf"), make(n, [](auto i) { return sine(i, 200, i < n / 2 ? 0.001 : 0.3); }));
    AudioEnhancer::addAir(dir.file("rough.caf"), dir.file("source.caf"), dir.file("voice.caf"), -20, dir.file("b.caf"));
    const Stereo b = readWorking(dir.file("b.caf")), rough = readWorking(dir.file("rough.caf"));
    ASSERT_EQ(b.size(), n);
    double early = 0, late = 0;
    // The energy of what was added, summed apart for each half. The voice peaks at 0.001 in the
    // first half (about −63 dB in mean level) and at 0.3 in the second (about −13 dB), to either
    // side of the given −20.
    for (std::int64_t i = 0; i < n; ++i) (i < n / 2 ? early : late) += std::pow(b.l[i] - rough.l[i], 2);
    EXPECT_EQ(early, 0) << "the voice is too quiet to be speaking";
    // Over 48000 frames this asks for a mean power above 0.002. The hiss there has 0.04 over all
    // frequencies, of which only the air band is added.
    EXPECT_GT(late, 100.0) << "loud air while speaking";
}

}  // namespace
}  // namespace qf::test
