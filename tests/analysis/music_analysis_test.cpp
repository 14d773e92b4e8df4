#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <QFile>

#include "analysis/music_analysis.h"
#include "analysis_environment.h"
#include "song_synth.h"
#include "source/reverse_audio.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// A click track: a short burst of noise from a fixed seed on every beat, the
// first at `first` seconds; beats whose index leaves `accent` modulo 4 are
// struck harder and get a low thump, as a bar's first beat is.
std::vector<float> clickTrack(double bpm, double seconds, double rate, double first, int accent, unsigned seed = 7) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate), 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double period = 60.0 / bpm;
    for (int k = 0;; ++k) {
        const double t = first + k * period;
        const auto start = static_cast<std::size_t>(std::lround(t * rate));
        if (start >= x.size()) break;
        // A 5 ms rise and a 150 ms fall, like a struck drum: an onset a
        // frame or two wide, as in played music.
        const std::size_t clickLength = static_cast<std::size_t>(0.5 * rate);
        for (std::size_t i = 0; i < clickLength && start + i < x.size(); ++i) {
            const double age = i / rate;
            const double envelope = age < 0.005 ? age / 0.005 : std::exp(-(age - 0.005) / 0.15);
            x[start + i] += static_cast<float>((k % 4 == accent ? 0.5 : 0.2) * noise(rng) * envelope);
        }
        if (k % 4 == accent) {
            const std::size_t thumpLength = static_cast<std::size_t>(0.12 * rate);
            for (std::size_t i = 0; i < thumpLength && start + i < x.size(); ++i)
                x[start + i] += 0.6f * std::sin(2 * M_PI * 60 * i / rate) * std::exp(-float(i) / float(0.04 * rate));
        }
    }
    return x;
}

void expectOnClicks(const MusicAnalysis& m, double bpm, double first) {
    const double period = 60.0 / bpm;
    ASSERT_GE(m.beats.size(), 9u);
    for (std::size_t k = 0; k < m.beats.size(); ++k) {
        const double nearest = first + std::round((m.beats[k] - first) / period) * period;
        EXPECT_NEAR(m.beats[k], nearest, 0.020) << "beat " << k;
        if (k > 0) {
            EXPECT_GT(m.beats[k], m.beats[k - 1]);
        }
    }
}

TEST(MusicAnalysis, ClickTracksGiveTempoBeatsAndBars) {
    const struct {
        double bpm, first;
        int accent;
    } cases[] = {{120, 0.1, 1}, {93, 0.3, 2}, {120, 0.2, 0}, {93, 0.1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        auto m = MediaAnalyzer::beats(clickTrack(c.bpm, 20, music::kRate, c.first, c.accent), music::kRate);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->bpm, c.bpm, 0.5);
        expectOnClicks(*m, c.bpm, c.first);
        // The first beat lands on the first click, so beat k is click k.
        EXPECT_NEAR(m->beats.front(), c.first, 0.020);
        EXPECT_EQ(m->barPhase, c.accent);
        EXPECT_NEAR(m->duration, 20, 1e-9);
        ASSERT_EQ(m->energy.size(), m->beats.size());
        EXPECT_EQ(*std::max_element(m->energy.begin(), m->energy.end()), 1.0f);
    }
}

// A drum loop: a decaying 55 Hz kick with its beater's 2 ms click on every
// beat, harder on the first of each bar, and a hi-hat of noise from `seed`
// through the second half of each beat, 40 s at the analysis rate. Its onsets
// are as crisp as sound gets, and the hats sit exactly between the kicks.
std::vector<float> kickAndHat(double bpm, unsigned seed) {
    const double beat = 60.0 / bpm;
    std::vector<float> x(40 * music::kRate);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.15, 0.15);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / music::kRate;
        const double k = std::floor(t / beat);
        const double p = t - k * beat;
        const double kick = std::exp(-30 * p) * std::sin(2 * M_PI * 55 * p) + (p < 0.002 ? noise(rng) * 3 : 0.0);
        const double hat = p > beat / 2 ? std::exp(-80 * (p - beat / 2)) * noise(rng) : 0.0;
        x[i] = static_cast<float>((static_cast<long>(k) % 4 == 0 ? 0.9 : 0.6) * kick + hat);
    }
    return x;
}

// The distance from t to the nearest multiple of step.
double offGrid(double t, double step) {
    const double m = std::fmod(t, step);
    return std::min(m, step - m);
}

TEST(MusicAnalysis, BeatsFollowTheKicksWhenTheBeatIsNoWholeNumberOfFrames) {
    // At 128 bpm a beat is 20.19 analysis frames, at 100 bpm 25.84: the
    // period must be measured to a fraction of a frame, or a beat grid walked
    // across the song drifts from the kicks onto the hats between them.
    const struct {
        const char* song;
        double bpm;
        unsigned seed;
    } cases[] = {{"kick and hat", 128, 1}, {"kick and hat", 128, 2}, {"kick and hat", 128, 3},
                 {"kick and hat", 128, 13}, {"kick and hat", 128, 128}, {"kick and hat", 100, 5},
                 {"click", 120, 3}, {"click", 120, 11}, {"click", 100, 3}, {"click", 100, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.song) + " " + std::to_string(c.bpm) + " seed " + std::to_string(c.seed));
        const bool drums = std::string(c.song) == "kick and hat";
        const double beat = 60.0 / c.bpm;
        const auto song = drums ? kickAndHat(c.bpm, c.seed) : clickTrack(c.bpm, 30, music::kRate, 0, 0, c.seed);
        auto m = MediaAnalyzer::beats(song, music::kRate);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->bpm, c.bpm, 1.5);
        ASSERT_GE(m->beats.size(), 9u);
        // Every beat on a kick, not on a hat half a beat away, a steady beat
        // apart, and the bar starting on the harder kick.
        for (std::size_t k = 0; k < m->beats.size(); ++k) {
            EXPECT_LT(offGrid(m->beats[k], beat), 0.04) << "beat " << k << " at " << m->beats[k];
            if (k > 0) {
                EXPECT_NEAR(m->beats[k] - m->beats[k - 1], beat, 0.03) << "beat " << k;
            }
        }
        EXPECT_LT(offGrid(m->beats[static_cast<std::size_t>(m->barPhase)], 4 * beat), 0.04);
    }
}

// The bar starts the analysis gives: every fourth beat from barPhase.
std::vector<double> barStarts(const MusicAnalysis& m) {
    std::vector<double> out;
    for (std::size_t k = static_cast<std::size_t>(m.barPhase); k < m.beats.size(); k += 4) out.push_back(m.beats[k]);
    return out;
}

// Played songs, each with every beat and bar start known: the beats land on
// the played beats (not between them, not drifting through a quiet intro),
// the tempo is the played one, and the bars start where the played bars do.
TEST(MusicAnalysis, PlayedSongsGiveTheirBeatsAndBarStarts) {
    using songs::Style;
    struct Case {
        const char* name;
        Style style;
        double bpm;
        int pickup, softIntroBars;
    };
    const Case cases[] = {
        // Kick on 1 and 3, snare on 2 and 4: the loudest hits are the snares.
        {"pop, kick on 1 and 3", Style::pop, 120, 0, 0},
        {"pop with a pickup beat", Style::pop, 100, 1, 0},
        // Kick on every beat, bass and open hat on every off-beat.
        {"four on the floor, off-beat bass", Style::edm, 126, 0, 0},
        // Four bars of a quiet pad and piano before the band comes in.
        {"soft intro", Style::pop, 110, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        songs::Song song;
        song.style = c.style;
        song.bpm = c.bpm;
        song.pickup = c.pickup;
        song.softIntroBars = c.softIntroBars;
        song.bars = 10 + c.softIntroBars;
        const auto played = songs::render(song, music::kRate);
        const auto m = MediaAnalyzer::beats(played.samples, music::kRate);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->bpm, c.bpm, 0.02 * c.bpm);
        // Every played beat found within 50 ms, intro included; beyond the
        // music (lead-in and ring-out) beats may go on.
        const double first = played.beats.front(), last = played.beats.back();
        std::vector<double> inSong;
        for (double b : m->beats)
            if (b > first - 0.1 && b < last + 0.1) inSong.push_back(b);
        EXPECT_GE(songs::fMeasure(inSong, played.beats, 0.05), 0.98);
        // Bars start on the played bar starts.
        std::vector<double> bars;
        for (double b : barStarts(*m))
            if (b > first - 0.1 && b < last + 0.1) bars.push_back(b);
        EXPECT_GE(songs::fMeasure(bars, played.downbeats, 0.05), 0.98) << "barPhase " << m->barPhase;
    }
}

// The same song quieter, or with other inaudible noise, gives the same beats
// (within a frame) and the same bar starts.
TEST(MusicAnalysis, LevelAndInaudibleNoiseChangeNothing) {
    songs::Song song;
    song.style = songs::Style::pop;
    song.bpm = 104;
    song.bars = 12;
    song.softIntroBars = 2;
    const auto reference = MediaAnalyzer::beats(songs::render(song, music::kRate).samples, music::kRate);
    ASSERT_TRUE(reference);
    struct Variant {
        const char* name;
        double gainDb;
        bool dither;
        unsigned seed;
    };
    const Variant variants[] = {{"20 dB quieter", -26, false, 0}, {"12 dB louder", 6, false, 0},
                                {"dithered", -6, true, 1},       {"dithered, other seed", -6, true, 2},
                                {"quieter and dithered", -26, true, 3}};
    const double frame = double(music::kHop) / music::kRate;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        songs::Song copy = song;
        copy.gainDb = v.gainDb;
        copy.dither = v.dither;
        copy.ditherSeed = v.seed;
        const auto m = MediaAnalyzer::beats(songs::render(copy, music::kRate).samples, music::kRate);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->beats.size(), reference->beats.size());
        for (std::size_t k = 0; k < m->beats.size(); ++k) EXPECT_NEAR(m->beats[k], reference->beats[k], frame) << "beat " << k;
        EXPECT_EQ(m->barPhase, reference->barPhase);
    }
}

TEST(MusicAnalysis, SilenceAndShortSound) {
    auto m = MediaAnalyzer::beats(std::vector<float>(7 * music::kRate, 0.0f), music::kRate);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->bpm, 70, 1e-6);
    EXPECT_NEAR(m->beats.front(), 512.0 / music::kRate, 1e-9);
    for (std::size_t k = 1; k < m->beats.size(); ++k) EXPECT_NEAR(m->beats[k] - m->beats[k - 1], 60.0 / 70, 1e-6);
    EXPECT_EQ(m->barPhase, 0);
    for (float e : m->energy) EXPECT_EQ(e, 0.0f);

    EXPECT_FALSE(MediaAnalyzer::beats(std::vector<float>(6 * music::kRate, 0.1f), music::kRate));
    EXPECT_FALSE(MediaAnalyzer::beats(std::vector<float>(8192, 0.1f), 1000));
}

// Silence before and after the music (a file's lead-in, a ring-out cut to
// nothing) holds no beats; the music between keeps every one.
TEST(MusicAnalysis, NoBeatsInTheSilenceAroundTheMusic) {
    const double bpm = 110, before = 3, music = 20, after = 8;
    auto clicks = clickTrack(bpm, music, music::kRate, 0.1, 0);
    std::vector<float> x(static_cast<std::size_t>(before * music::kRate), 0.0f);
    x.insert(x.end(), clicks.begin(), clicks.end());
    x.resize(x.size() + static_cast<std::size_t>(after * music::kRate), 0.0f);
    const auto m = MediaAnalyzer::beats(x, music::kRate);
    ASSERT_TRUE(m);
    const double period = 60.0 / bpm, first = before + 0.1;
    const double last = first + std::floor((music - 0.1) / period) * period;
    EXPECT_NEAR(m->beats.front(), first, 0.03);
    EXPECT_NEAR(m->beats.back(), last, 0.03);
    EXPECT_NEAR(m->bpm, bpm, 0.5);
    EXPECT_NEAR(m->duration, before + music + after, 1e-6);
    EXPECT_EQ(m->energy.size(), m->beats.size());
}

TEST(MusicAnalysis, DetrendKeepsWhatRisesAboveTheLocalMean) {
    // Half-width max(⌊f/4⌋, 1): 1 frame at a frame rate of 4.
    const std::vector<float> c{0, 3, 0, 0, 6};
    const auto d = music::detrend(c, 4);
    const std::vector<float> expected{0, 2, 0, 0, 3};
    ASSERT_EQ(d.size(), expected.size());
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], expected[i], 1e-6) << i;
}

// A 16-bit stereo WAV at the analysis rate of the given mono samples.
void writeWav(const QString& path, const std::vector<float>& mono) {
    QByteArray bytes = ReverseAudio::wavHeader(static_cast<std::int64_t>(mono.size()), music::kRate);
    for (float v : mono) {
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        for (int ch = 0; ch < 2; ++ch) {
            bytes.append(static_cast<char>(s & 0xff));
            bytes.append(static_cast<char>((s >> 8) & 0xff));
        }
    }
    test::writeFile(path, bytes);
}

TEST(MusicAnalysis, SongFilesAreReadMixedDownAndCached) {
    test::TempDir dir;
    writeWav(dir.file("song.wav"), clickTrack(93, 20, music::kRate, 0.3, 2));
    const QString cache = music::cacheURL(dir.file("song.wav"));
    EXPECT_TRUE(cache.endsWith("-beat-v9.json"));
    // An analysis made by an earlier version is not taken: the song is analysed again.
    MusicAnalysis earlier;
    earlier.bpm = 66;
    test::writeFile(MediaAnalyzer::cacheURL(dir.file("song.wav"), "beat", 3),
                    QByteArray::fromStdString(json::toJson(earlier).dump()));
    auto m = MediaAnalyzer::music(dir.file("song.wav"));
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->duration, 20, 0.01);
    EXPECT_NEAR(m->bpm, 93, 0.5);
    expectOnClicks(*m, 93, 0.3);
    EXPECT_EQ(m->barPhase, 2);
    ASSERT_TRUE(QFile::exists(cache));
    auto text = QFile(cache);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const auto j = json::Json::parse(text.readAll().toStdString());
    EXPECT_TRUE(j["barPhase"].is_number_integer());

    // Unchanged file: the cached value, even without its sound.
    MusicAnalysis planted = *m;
    planted.bpm = 77;
    ASSERT_TRUE(QFile(cache).remove());
    test::writeFile(cache, QByteArray::fromStdString(json::toJson(planted).dump()));
    EXPECT_EQ(MediaAnalyzer::music(dir.file("song.wav"))->bpm, 77);

    // Six seconds or less: nothing, and nothing cached.
    writeWav(dir.file("short.wav"), clickTrack(120, 5.9, music::kRate, 0.1, 1));
    EXPECT_FALSE(MediaAnalyzer::music(dir.file("short.wav")));
    EXPECT_FALSE(QFile::exists(music::cacheURL(dir.file("short.wav"))));
    test::writeFile(dir.file("noise.mp3"), "no sound here");
    EXPECT_FALSE(MediaAnalyzer::music(dir.file("noise.mp3")));
}

}  // namespace
}  // namespace qf
