// Voice isolation end to end on a mix made here: espeak-ng speech over pink
// noise and a bed of held tones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fftw3.h>

#include "analysis/audio_enhancer.h"
#include "media/loudness/loudness_meter.h"
#include "support/media_fixtures.h"
#include "platform/audio/fft_planner.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_isolator.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// A block is about 21 ms at 48 kHz. The block numbers made by framesOf are turned back into sample
// positions with this same size, so block j starts at sample j · 1024.
constexpr int kBlock = 1024;

// Energy between 300 and 3400 Hz of each 1024-frame block of (l + r) ÷ 2.
std::vector<double> speechBand(const Stereo& s) {
    float* in = static_cast<float*>(fftwf_malloc(sizeof(float) * kBlock));
    auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (kBlock / 2 + 1)));
    fftwf_plan plan;
    {
        // FFTW's planner has global state and is not thread-safe, so making and destroying plans
        // take the shared lock. Executing a plan needs no lock.
        std::lock_guard guard(fftPlannerLock());
        plan = fftwf_plan_dft_r2c_1d(kBlock, in, out, FFTW_ESTIMATE);
    }
    std::vector<double> e;
    // A bin is 46.875 Hz wide, so 300 Hz falls in bin 6 and 3400 Hz in bin 72, both included in
    // the sum.
    const int lo = static_cast<int>(300.0 * kBlock / 48000), hi = static_cast<int>(3400.0 * kBlock / 48000);
    // Blocks do not overlap, and a last part shorter than a block is dropped.
    for (std::int64_t at = 0; at + kBlock <= s.size(); at += kBlock) {
        // The Hann window limits how far a strong tone outside the band, such as the 220 Hz one in
        // the bed, spills into the speech bins.
        for (int i = 0; i < kBlock; ++i)
            in[i] = 0.5f * (s.l[at + i] + s.r[at + i]) *
                    static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kBlock));
        fftwf_execute(plan);
        double sum = 0;
        // The energies are not normalised for transform size or window. That is enough here
        // because they are only ever compared with each other as ratios.
        for (int k = lo; k <= hi; ++k) sum += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
        e.push_back(sum);
    }
    {
        // The plan refers to both buffers, so it is destroyed before they are freed.
        std::lock_guard guard(fftPlannerLock());
        fftwf_destroy_plan(plan);
    }
    fftwf_free(in);
    fftwf_free(out);
    return e;
}

struct Frames {
    // Block numbers into a speechBand result. Blocks between the two limits are in neither list,
    // so fading word ends blur neither group.
    std::vector<std::size_t> speaking, pausing;
};

// Blocks where the clean speech speaks (within 30 dB of its loudest block)
// and where it is silent (70 dB or more under it).
Frames framesOf(const std::vector<double>& clean) {
    // Needs at least one block, since the loudest one is read without a check for an empty list.
    const double top = *std::max_element(clean.begin(), clean.end());
    Frames f;
    for (std::size_t j = 0; j < clean.size(); ++j) {
        // These are energy ratios, so 1e-3 is −30 dB and 1e-7 is −70 dB. The loudest block passes
        // the first test itself, so `speaking` is never empty.
        if (clean[j] >= top * 1e-3) f.speaking.push_back(j);
        if (clean[j] <= top * 1e-7) f.pausing.push_back(j);
    }
    return f;
}

double mean(const std::vector<double>& e, const std::vector<std::size_t>& at) {
    double s = 0;
    for (auto j : at) s += e[j];
    // An empty list gives 0 instead of dividing by zero. The block numbers must fit `e`, so it has
    // to come from a recording at least as long as the one they were taken from.
    return s / static_cast<double>(std::max<std::size_t>(at.size(), 1));
}

// Speech-band energy while speaking over that in the pauses, in dB.
double speechRatioDB(const Stereo& s, const Frames& f) {
    // The blocks were chosen on the clean speech, not on `s`, so the mix and the voice stem are
    // judged over the same moments.
    const auto e = speechBand(s);
    return 10 * std::log10(mean(e, f.speaking) / mean(e, f.pausing));
}

double powerOf(const Stereo& s) {
    double p = 0;
    for (std::int64_t i = 0; i < s.size(); ++i) p += 0.5 * (double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i]);
    return p / static_cast<double>(std::max<std::int64_t>(s.size(), 1));
}

// Compares the left channels at zero shift. The result ignores a difference in level but drops
// when one signal is late, so it also tests alignment. Neither signal may be silent, as the
// division would then be 0 ÷ 0.
double correlation(const Stereo& a, const Stereo& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::int64_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a.l[i]) * b.l[i];
        aa += double(a.l[i]) * a.l[i];
        bb += double(b.l[i]) * b.l[i];
    }
    return ab / std::sqrt(aa * bb);
}

Stereo scaled(const Stereo& s, double g, std::int64_t n) {
    // Reads the left channel only. A sound longer than `n` is cut and a shorter one is continued
    // with zeros.
    return make(n, [&](auto i) { return i < s.size() ? g * s.l[i] : 0.0; });
}

// The mix and its parts, made once for the whole binary.
struct TestMix {
    QString path;  // 16-bit WAV of the mix
    // All three have the same length and start together, so sample i of the mix is sample i of the
    // speech plus sample i of the bed.
    Stereo speech, bed, mix;
};

// Built on first use and then shared. A failed step records a failure and returns with `path`
// still empty, which is why each test that uses the mix first asserts that it is not. ADD_FAILURE
// is used because the ASSERT macros cannot leave a function that returns a value.
const TestMix& testMix() {
    static TestMix m = [] {
        TestMix t;
        MediaFixtures& fx = MediaFixtures::shared();
        const QString raw = fx.folder() + "/voice-raw.wav";
        // Speech already in the fixture folder is used again, so a change to the sentences takes
        // effect only once that file is gone.
        if (!QFile::exists(raw)) {
            QProcess espeak;
            espeak.start("espeak-ng", {"-s", "150", "-w", raw,
                                       "The quick brown fox jumps over the lazy dog. "
                                       "Voice isolation keeps the words and drops the hiss. "
                                       "A steady tone hums beneath the speech all the while."});
            if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) {
                ADD_FAILURE() << "espeak-ng failed";
                return t;
            }
        }
        // A second of silence before and after the speech.
        const QString speech = fx.make("voice-speech.wav", {"-i", raw, "-af", "adelay=1000:all=1,apad=pad_dur=1",
                                                            "-ar", "48000", "-ac", "2", "-c:a", "pcm_f32le"});
        const QString pink = fx.make("voice-pink.wav", {"-f", "lavfi", "-i",
                                                        "anoisesrc=color=pink:amplitude=0.5:seed=7:sample_rate=48000:duration=30",
                                                        "-ac", "2", "-c:a", "pcm_f32le"});
        const QString tones = fx.make("voice-tones.wav",
                                      {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=30", "-f",
                                       "lavfi", "-i", "sine=frequency=550:sample_rate=48000:duration=30",
                                       "-filter_complex", "amix=inputs=2:normalize=0", "-ac", "2", "-c:a", "pcm_f32le"});
        t.speech = readMedia(speech);
        const Stereo noise = readMedia(pink), tone = readMedia(tones);
        const std::int64_t n = t.speech.size();
        // The noise and the tones must cover the whole speech, because scaled would fill a gap
        // with silence and the bed would stop early.
        if (n < 48000 * 5 || noise.size() < n || tone.size() < n) {
            ADD_FAILURE() << "the mix's parts are too short";
            return t;
        }
        // Levels against the speech's own power while it speaks: noise 6 dB
        // under it, the tones 12 dB under it.
        const Frames f = framesOf(speechBand(t.speech));
        // The speech's power is taken over its speaking blocks only. Averaged over everything, the
        // silence and pauses would lower it and the bed would come out too quiet.
        double speaking = 0;
        for (auto j : f.speaking)
            for (int i = 0; i < kBlock; ++i) speaking += std::pow(t.speech.l[j * kBlock + i], 2);
        speaking /= static_cast<double>(f.speaking.size() * kBlock);
        // Power grows with the square of the gain, hence the root. With a speech power of 0.01 and
        // a noise power of 0.04, the factor is √(0.25 · 0.251) = 0.25, which leaves the noise at
        // 0.0025, 6 dB under the speech. The noise is measured after being cut to `n`, so the
        // unused rest does not count.
        const Stereo noiseN = scaled(noise, std::sqrt(speaking / powerOf(scaled(noise, 1, n)) * std::pow(10, -0.6)), n);
        const Stereo toneN = scaled(tone, std::sqrt(speaking / powerOf(scaled(tone, 1, n)) * std::pow(10, -1.2)), n);
        t.bed = make(n, [&](auto i) { return noiseN.l[i] + toneN.l[i]; });
        t.mix = make(n, [&](auto i) { return t.speech.l[i] + t.bed.l[i]; });
        t.path = fx.folder() + "/voice-mix.wav";
        SoundFileWriter w(t.path, SoundFileWriter::Format::stem16);
        w.append(t.mix.l.data(), t.mix.r.data(), n);
        // Closed here so that the file is complete before a test opens it. The float mix kept in
        // `t` differs from it by the 16-bit rounding.
        w.close();
        return t;
    }();
    return m;
}

std::shared_ptr<const av::MediaFile> openFile(const QString& path) { return av::MediaFile::open(path.toStdString()); }

// Points the system's temporary folder at a fresh one while it lives.
struct PrivateTemp {
    // The order of the members matters: `old` is read before the constructor's body changes the
    // variable, and the destructor's body puts it back before `dir` goes away.
    TempDir dir;
    QByteArray old = qgetenv("TMPDIR");
    PrivateTemp() { qputenv("TMPDIR", dir.path().toUtf8()); }
    // An empty old value counts as not set, so the variable is then removed.
    ~PrivateTemp() { old.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old); }
    // Lists work folders still there after a render. It sees only those made while this object's
    // folder was the temporary one, so it has to be created before the render starts.
    QStringList leftovers() const {
        return QDir(dir.path()).entryList({"quillframe-enhance-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST(VoiceIsolation, TheVoiceStemKeepsTheSpeechAndTheRestStemTheNoise) {
    const TestMix& m = testMix();
    ASSERT_FALSE(m.path.isEmpty());
    TempDir out;
    PrivateTemp temp;
    const AudioEnhancer::Stems stems{out.file("mix-voice.wav"), out.file("mix-rest.wav")};
    auto file = openFile(m.path);
    ASSERT_TRUE(file);
    std::vector<double> progress;
    AudioEnhancer::render(file, file->firstTrack(av::MediaType::audio)->index, stems,
                          [&](double x) { progress.push_back(x); });
    ASSERT_TRUE(AudioEnhancer::ready(stems));
    EXPECT_TRUE(temp.leftovers().isEmpty()) << "the work folder is removed";

    const Stereo voice = readMedia(stems.voice), rest = readMedia(stems.rest);
    // The comparisons below go by sample and block number, so they mean something only if both
    // stems are as long as the mix.
    ASSERT_EQ(voice.size(), m.mix.size());
    ASSERT_EQ(rest.size(), m.mix.size());

    // The speech stands out of the voice stem far more than out of the mix.
    const Frames f = framesOf(speechBand(m.speech));
    // At least about 2.1 s of speaking and 1.1 s of pauses, so that neither mean rests on a few
    // blocks or on an empty list.
    ASSERT_GT(f.speaking.size(), 100u);
    ASSERT_GT(f.pausing.size(), 50u);
    const double before = speechRatioDB(m.mix, f), after = speechRatioDB(voice, f);
    std::cout << "speech-band ratio: mix " << before << " dB, voice stem " << after << " dB\n";
    EXPECT_GE(after - before, 10);

    // The rest stem is the noise and the tones: in the pauses it is the mix
    // itself, and over the whole it follows the bed.
    const auto restBand = speechBand(rest), mixBand = speechBand(m.mix), bedBand = speechBand(m.bed);
    // The isolator should take almost nothing from the pauses, so nearly all of the mix there has
    // to land in the rest stem.
    EXPECT_NEAR(10 * std::log10(mean(restBand, f.pausing) / mean(mixBand, f.pausing)), 0, 1.0);
    const double restToBed = correlation(rest, m.bed), mixToBed = correlation(m.mix, m.bed);
    std::cout << "correlation with the bed: rest " << restToBed << ", mix " << mixToBed << "\n";
    EXPECT_GT(restToBed, 0.8);
    // The mix contains the bed and already correlates with it. Only a higher value for the rest
    // stem shows that speech was taken out.
    EXPECT_GT(restToBed, mixToBed);
    // Correlation does not see a wrong gain, so the level is checked on its own.
    EXPECT_NEAR(10 * std::log10(powerOf(rest) / powerOf(m.bed)), 0, 2.0);

    // The polished voice is levelled to the source's loudness.
    const auto mixLoudness = LoudnessMeter::measure(m.path.toStdString());
    const auto voiceLoudness = LoudnessMeter::measure(stems.voice.toStdString());
    ASSERT_TRUE(mixLoudness && voiceLoudness);
    EXPECT_NEAR(voiceLoudness->lufs, mixLoudness->lufs, 1.0);
    // Levelling must not push true peaks over −1 dB; the 0.1 allows for measuring error.
    EXPECT_LE(voiceLoudness->truePeakDB, -1 + 0.1);

    // Progress: after decoding, through the isolation, after the
    // subtraction, through EQ and dynamics, after levelling, done.
    ASSERT_GE(progress.size(), 6u);
    EXPECT_EQ(progress.front(), 0.1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::count_if(progress.begin(), progress.end(), [](double x) { return x > 0.1 && x < 0.5; }) >= 1);
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.55), progress.end());
    EXPECT_TRUE(std::count_if(progress.begin(), progress.end(), [](double x) { return x > 0.6 && x < 0.9; }) >= 1);
    EXPECT_EQ(progress[progress.size() - 2], 0.98);
    EXPECT_EQ(progress.back(), 1.0);
}

TEST(VoiceIsolation, TheRestStemAndTheIsolatedVoiceAddUpToTheSource) {
    const TestMix& m = testMix();
    ASSERT_FALSE(m.path.isEmpty());
    TempDir out;
    const AudioEnhancer::Stems stems{out.file("v.wav"), out.file("r.wav")};
    auto file = openFile(m.path);
    ASSERT_TRUE(file);
    const int track = file->firstTrack(av::MediaType::audio)->index;
    AudioEnhancer::render(file, track, stems, {});

    // The isolated voice, made by the same steps the render takes.
    AudioEnhancer::decode(file, track, out.file("original.caf"));
    // The order follows from the data: the isolator's output has to exist before its offset from
    // the original can be measured, and the shift needs that offset.
    AudioEnhancer::run(out.file("original.caf"), out.file("unaligned.caf"), {std::make_shared<VoiceIsolator>()}, {});
    const auto k = AudioEnhancer::offset(out.file("unaligned.caf"), out.file("original.caf"));
    EXPECT_EQ(k, 0) << "the isolator's reported delay is exact";
    AudioEnhancer::shift(out.file("unaligned.caf"), k, out.file("isolated.caf"));
    const Stereo original = readWorking(out.file("original.caf")), isolated = readWorking(out.file("isolated.caf"));
    const Stereo rest = readMedia(stems.rest);
    ASSERT_EQ(rest.size(), original.size());
    ASSERT_EQ(isolated.size(), original.size());
    double worst = 0;
    for (std::int64_t i = 0; i < original.size(); ++i) {
        // The rest stem is the original minus the isolated voice, so adding the two back must give
        // the original on both channels. The polished voice stem would not do here, as its sound
        // has been changed by EQ, dynamics and levelling.
        worst = std::max<double>(worst, std::abs(rest.l[i] + isolated.l[i] - original.l[i]));
        worst = std::max<double>(worst, std::abs(rest.r[i] + isolated.r[i] - original.r[i]));
    }
    // Half a 16-bit step is 0.5 ÷ 32768, about 0.000015. The extra 1e-7 covers float arithmetic.
    EXPECT_LE(worst, 0.5 / 32768 + 1e-7) << "only the rest stem's 16-bit rounding stands between them";
}

TEST(VoiceIsolation, AShortSourceGivesTheIsolatedVoiceAsItsVoiceStem) {
    // Under 400 ms the voice cannot be measured: no polishing, progress ends at 0.55.
    TempDir out;
    const QString shortMix = out.file("short.wav");
    {
        const TestMix& m = testMix();
        ASSERT_FALSE(m.path.isEmpty());
        SoundFileWriter w(shortMix, SoundFileWriter::Format::stem16);
        // Starts one second in, just past the silence put before the speech; 14400 frames at 48
        // kHz are 0.3 s.
        w.append(m.mix.l.data() + 48000, m.mix.r.data() + 48000, 14400);  // 0.3 s of speech
        w.close();
    }
    const AudioEnhancer::Stems stems{out.file("v.wav"), out.file("r.wav")};
    auto file = openFile(shortMix);
    ASSERT_TRUE(file);
    std::vector<double> progress;
    AudioEnhancer::render(file, file->firstTrack(av::MediaType::audio)->index, stems,
                          [&](double x) { progress.push_back(x); });
    // The whole list is compared, so any report from a polishing step would fail the test.
    EXPECT_EQ(progress, (std::vector<double>{0.1, 0.55}));
    const Stereo source = readMedia(shortMix), voice = readMedia(stems.voice), rest = readMedia(stems.rest);
    ASSERT_EQ(voice.size(), 14400);
    ASSERT_EQ(rest.size(), 14400);
    double worst = 0, voicePower = 0;
    for (std::int64_t i = 0; i < 14400; ++i) {
        worst = std::max<double>(worst, std::abs(voice.l[i] + rest.l[i] - source.l[i]));
        voicePower += double(voice.l[i]) * voice.l[i];
    }
    // Both stems are rounded to 16 bits here, half a step each, so the limit is one whole step.
    EXPECT_LE(worst, 1.0 / 32768 + 1e-7) << "the stems add up to the source";
    // The sum would also be right if everything had landed in the rest stem, so the voice stem
    // must hold some sound.
    EXPECT_GT(voicePower, 0);
}

TEST(VoiceIsolation, CancellingStopsTheRenderAndLeavesEarlierStems) {
    const TestMix& m = testMix();
    ASSERT_FALSE(m.path.isEmpty());
    TempDir out;
    PrivateTemp temp;
    const AudioEnhancer::Stems stems{out.file("v.wav"), out.file("r.wav")};
    // Known text stands in for the stems of an earlier render, so that any write to them before
    // the render finishes would show.
    writeFile(stems.voice, "earlier voice");
    writeFile(stems.rest, "earlier rest");
    auto file = openFile(m.path);
    ASSERT_TRUE(file);
    std::vector<double> progress;
    bool stop = false;
    // Cancelled once the isolation has begun to report.
    EXPECT_THROW(AudioEnhancer::render(
                     file, file->firstTrack(av::MediaType::audio)->index, stems,
                     [&](double x) {
                         progress.push_back(x);
                         // The report after decoding is exactly 0.1, so the flag is set by the
                         // first report from the isolation. The render then learns of it through
                         // the second callback.
                         if (x > 0.1) stop = true;
                     },
                     [&] { return stop; }),
                 AudioEnhancer::Cancelled);
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.back(), 0.5) << "stopped inside the isolation";
    EXPECT_TRUE(temp.leftovers().isEmpty()) << "the work folder is removed";
    QFile v(stems.voice), r(stems.rest);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly) && r.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "earlier voice");
    EXPECT_EQ(r.readAll(), "earlier rest");
    // Hidden files are listed too, so a half-written temporary file beside the stems would be
    // noticed. The list comes sorted by name, hence r before v.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"r.wav", "v.wav"}));
}

// A render of a copy that was killed leaves its work folder in the temporary
// folder: the next render takes it, and never one a render in another running
// copy still holds, nor one too new to tell.
TEST(VoiceIsolation, ARenderTakesTheWorkFoldersOfKilledCopiesOnly) {
    const TestMix& m = testMix();
    ASSERT_FALSE(m.path.isEmpty());
    TempDir out;
    PrivateTemp temp;
    // Four cases: a lock file nobody holds, a lock file held by a live process, a fresh folder
    // without a lock file, and a folder with another name pattern. Only the first may be removed.
    const QString killed = temp.dir.file("quillframe-enhance-0B6A4F1E-killed"),
                  running = temp.dir.file("quillframe-enhance-5C2D9A7B-running"),
                  starting = temp.dir.file("quillframe-enhance-8E1F3C6D-starting"),
                  other = temp.dir.file("quillframe-export-1");
    for (const QString& folder : {killed, running, starting, other}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + "/original.caf", "sound");
    }
    writeFile(killed + "/.held", "");
    writeFile(running + "/.held", "");
    QProcess holder;  // another copy's render, under way
    // With --no-fork, flock becomes the shell, and exec turns that into sleep, so the process
    // started here is itself the lock's holder and killing it releases the lock. The 60 seconds
    // have to outlast the render below.
    holder.start("flock", {"--no-fork", running + "/.held", "sh", "-c", "echo held; exec sleep 60"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    // The word "held" is printed only after the lock is taken. Without this wait the render could
    // find the folder unlocked and remove it.
    ASSERT_TRUE(holder.waitForReadyRead(10'000));
    // Nothing was made in them for a while; the one without a lock file is new.
    for (const QString& folder : {killed, running}) {
        QProcess touch;
        touch.start("touch", {"-d", "5 minutes ago", folder});
        ASSERT_TRUE(touch.waitForFinished(5000));
    }

    const AudioEnhancer::Stems stems{out.file("v.wav"), out.file("r.wav")};
    auto file = openFile(m.path);
    ASSERT_TRUE(file);
    AudioEnhancer::render(file, file->firstTrack(av::MediaType::audio)->index, stems, {});
    ASSERT_TRUE(AudioEnhancer::ready(stems));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running + "/original.caf"));
    EXPECT_TRUE(QFileInfo::exists(starting + "/original.caf"));
    EXPECT_TRUE(QFileInfo::exists(other + "/original.caf"));
    // Killed only after the checks, so the lock was held for the whole render.
    holder.kill();
    holder.waitForFinished(5000);
}

TEST(VoiceIsolation, AnUnreadableSourceFailsWithTheMessage) {
    TempDir out;
    PrivateTemp temp;
    auto movie = openFile(MediaFixtures::shared().silentMovie());
    ASSERT_TRUE(movie);
    try {
        // Track 0 of this movie is a picture, so there is no sound to decode. FAIL is reached only
        // if nothing is thrown.
        AudioEnhancer::render(movie, 0, {out.file("v.wav"), out.file("r.wav")}, {});
        FAIL() << "rendered a picture track";
    } catch (const AudioEnhancer::Failure& e) {
        EXPECT_EQ(e.message(), "Couldn't read the sound.");
    }
    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(VoiceIsolator, ASteadyToneFadesAndSpeechPassesInTime) {
    // A held 1 kHz tone is noise to the isolator: after its first seconds it
    // is taken down by more than 20 dB.
    VoiceIsolator iso;
    // The latency is given in seconds; at 48 kHz it is exactly one frame of the isolator.
    EXPECT_DOUBLE_EQ(iso.latency() * 48000, VoiceIsolator::kFrame);
    const int n = 48000 * 4;
    Stereo tone = make(n, [](auto i) { return 0.3 * std::sin(2 * std::numbers::pi * 1000 * i / 48000.0); });
    Stereo in = tone;
    // The sound is processed in place, so `in` was copied beforehand. 192000 is not a multiple of
    // 4096, and the last call gets the remaining 3584 samples.
    for (int at = 0; at < n; at += 4096) iso.process(tone.l.data() + at, tone.r.data() + at, std::min(4096, n - at));
    double inPower = 0, outPower = 0;
    // Only the fourth second is measured, when the noise estimate has had time to settle on the
    // tone. The delay can be ignored, as a steady tone has the same power one frame later.
    for (int i = 3 * 48000; i < n; ++i) {
        inPower += double(in.l[i]) * in.l[i];
        outPower += double(tone.l[i]) * tone.l[i];
    }
    EXPECT_LT(10 * std::log10(outPower / inPower), -20);

    // Outside the voice's band nothing passes, inside it all may.
    EXPECT_EQ(VoiceIsolator::bandWeight(40), 0);
    EXPECT_EQ(VoiceIsolator::bandWeight(1000), 1);
    EXPECT_EQ(VoiceIsolator::bandWeight(15000), 0);
    // 80 Hz lies on the slope between blocked and passed, so the weight must be strictly between 0
    // and 1. A hard edge would fail one of these two checks.
    EXPECT_GT(VoiceIsolator::bandWeight(80), 0);
    EXPECT_LT(VoiceIsolator::bandWeight(80), 1);
}

TEST(VoiceIsolator, NoiseAfterDigitalSilenceIsTakenDownAtOnce) {
    // Two seconds of nothing, then a steady hiss: the silence must not make
    // the hiss look like speech for the length of the noise memory.
    VoiceIsolator iso;
    const int n = 48000 * 4, onset = 48000 * 2;
    // A fixed seed gives the same hiss on each run.
    std::mt19937 gen(3);
    std::normal_distribution<float> hiss(0, 0.1f);
    Stereo s = make(n, [&](auto i) { return i < onset ? 0.0f : hiss(gen); });
    const Stereo in = s;
    for (int at = 0; at < n; at += 4096) iso.process(s.l.data() + at, s.r.data() + at, std::min(4096, n - at));
    // Silence must come out as exact zeros, not as faint noise, and no hiss may appear before its
    // onset.
    for (int i = 0; i < onset; ++i) ASSERT_EQ(s.l[i], 0.0f);
    double inPower = 0, outPower = 0;
    const int from = onset + 14400, to = onset + 62400;  // 0.3 s to 1.3 s after the onset
    for (int i = from; i < to; ++i) {
        inPower += double(in.l[i]) * in.l[i];
        // The output is read one frame later than the input, so both sums cover the same hiss. The
        // window ends 33600 samples before the end of the buffer, which is the room left for that
        // shift.
        outPower += double(s.l[i + VoiceIsolator::kFrame]) * s.l[i + VoiceIsolator::kFrame];
    }
    EXPECT_LT(10 * std::log10(outPower / inPower), -12);
}

TEST(VoiceIsolator, SpeechComesOutDelayedByTheReportedLatency) {
    const TestMix& m = testMix();
    ASSERT_FALSE(m.path.isEmpty());
    VoiceIsolator iso;
    Stereo s = m.speech;
    const std::int64_t n = s.size();
    for (std::int64_t at = 0; at < n; at += 4096)
        iso.process(s.l.data() + at, s.r.data() + at, static_cast<int>(std::min<std::int64_t>(4096, n - at)));
    // Clean speech passes nearly whole, one frame late.
    const std::int64_t d = VoiceIsolator::kFrame;
    double err = 0, power = 0;
    // Skips the leading second of silence and stops one delay before the end, where the output for
    // the last input samples has not come out yet.
    for (std::int64_t i = 48000; i + d < n; ++i) {
        err += std::pow(s.l[i + d] - m.speech.l[i], 2);
        power += std::pow(m.speech.l[i], 2);
    }
    // The error must stay below a quarter of the speech's power. With a wrong delay the two would
    // hardly match, and unrelated signals of equal power give about +3 dB, so this checks the
    // timing as well as the sound.
    EXPECT_LT(10 * std::log10(err / power), -6);
}

}  // namespace
}  // namespace qf::test
