// Music analysis of songs written here as General-MIDI files and played by
// another program (fluidsynth with the FluidR3 General-MIDI soundfont): drum
// kits, basses and keyboards the analysis was not made beside, with every
// beat and bar start known from the file's tempo map.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/music_analysis.h"
#include "analysis_environment.h"
#include "midi_songs.h"
#include "song_synth.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using midisongs::Song;
using midisongs::Style;

struct Played {
    midisongs::Score score;
    MusicAnalysis analysis;
};

// Plays the song into a WAV file and analyses the file as the app does.
std::optional<Played> playAndAnalyse(const test::TempDir& dir, const Song& song, const QString& name) {
    QString error;
    const QString path = dir.file(name + ".wav");
    auto score = midisongs::render(song, path, 44100, &error);
    EXPECT_TRUE(score) << error.toStdString();
    if (!score) return std::nullopt;
    auto m = MediaAnalyzer::music(path);
    EXPECT_TRUE(m);
    if (!m) return std::nullopt;
    return Played{*score, *m};
}

std::vector<double> barStarts(const MusicAnalysis& m) {
    std::vector<double> out;
    for (std::size_t k = static_cast<std::size_t>(m.barPhase); k < m.beats.size(); k += 4) out.push_back(m.beats[k]);
    return out;
}

Song song(Style style, double bpm, unsigned seed, int bars) {
    Song s;
    s.style = style;
    s.bpm = bpm;
    s.seed = seed;
    s.bars = bars;
    return s;
}

// The beats at the played beats, the tempo the song is written in (not
// twice or half of it), and the bars starting on the first beat, whatever
// the drums play on the others.
TEST(MusicAnalysisOfPlayedMidi, BeatsTempoAndBarStartsOfDrumPatterns) {
    struct Case {
        const char* name;
        Song song;
    };
    auto with = [](Song s, auto&& edit) {
        edit(s);
        return s;
    };
    const Case cases[] = {
        // Kick on 1 and 3, snare on 2 and 4, a new chord every bar: the
        // snare is the loudest hit, and the bar still starts on the kick.
        {"pop, kick on 1 and 3", with(song(Style::pop, 112, 21, 12), [](Song& s) { s.variant = 0; s.chordBeats = 4; })},
        // Drum and bass: the snare on 2 and 4 at 174, a kick pattern that
        // repeats every two beats; counted at 174, not 87.
        {"drum and bass 174", song(Style::dnb, 174, 22, 16)},
        // The same after four bars of the band without drums: counted at
        // 170 although fills take the place of some snares, and the beats
        // through the intro counted back from where the drums come in.
        {"drum and bass 170 after an intro", with(song(Style::dnb, 170, 39, 16), [](Song& s) { s.introBars = 4; })},
        {"drum and bass 170 after an intro, other fills", with(song(Style::dnb, 170, 40, 16), [](Song& s) { s.introBars = 4; })},
        // Funk in sixteenths: the snare on 2 and 4 at 80, counted at 80, not 160.
        {"funk 80", song(Style::funk, 80, 23, 8)},
        // Four on the floor with the open hat on every off-beat: the beats
        // on the kicks.
        {"disco, off-beat hats", song(Style::disco, 118, 24, 10)},
        // A drum machine's long kick under syncopated hip-hop.
        {"hip-hop on a TR-808", with(song(Style::hiphop, 90, 25, 8), [](Song& s) { s.kit = 25; })},
        // Two beats before the first bar.
        {"rock with a pickup", with(song(Style::rock, 140, 26, 12), [](Song& s) { s.pickup = 2; })},
        // Grooves outside the styles' own patterns. A half-time feel: the
        // snare on 3 alone, the kick on 1 and the and of 3.
        {"half-time, snare on 3", with(song(Style::hiphop, 86, 31, 10), [](Song& s) {
             s.swing = 0;
             s.kit = 8;
             s.groove = midisongs::Groove{{0, 10}, {8}, 38, {14}, 42, 1, false, false, midisongs::Groove::Bass::style, false};
         })},
        // The kick on 1 and the and of 2 under a ride cymbal on the eighths.
        {"kick on the and of 2, ride", with(song(Style::pop, 102, 32, 12), [](Song& s) {
             s.kit = 32;
             s.groove = midisongs::Groove{{0, 6}, {4, 12}, 38, {}, 51, 2, false, false, midisongs::Groove::Bass::roots, false};
         })},
        // A crash on every first beat and a tom run down into every fourth bar.
        {"crash every bar, tom fills", with(song(Style::rock, 102, 33, 12), [](Song& s) {
             s.kit = 16;
             s.groove = midisongs::Groove{{0, 8, 10}, {4, 12}, 38, {}, 42, 2, true, true, midisongs::Groove::Bass::eighths, false};
         })},
        // A bass note on every off-beat, louder in the low band than the
        // kicks: a held synth bass over four on the floor with the drums
        // down in the mix, and a plucked bass, which dies away nearly as a
        // drum does, over a kick on 1 and the and of 2 with a side stick on
        // 2 and 4. The beats on the kicks, not on the bass notes.
        {"held synth bass on the off-beats", with(song(Style::edm, 124, 34, 12), [](Song& s) {
             s.kit = 0;
             s.bassProgram = 87;
             s.drumsDb = -8;
             s.groove = midisongs::Groove{{0, 4, 8, 12}, {4, 12}, 39, {}, 42, 2, false, false, midisongs::Groove::Bass::offBeats, false};
         })},
        // Drum and bass on an electronic kit, whose snare is thin in one
        // octave, with ghost notes between: counted at the written tempo,
        // not at half of it.
        {"drum and bass with ghost notes", with(song(Style::dnb, 162, 38, 16), [](Song& s) {
             s.kit = 24;
             s.groove = midisongs::Groove{{0, 10}, {4, 12}, 38, {7, 9, 15}, 42, 1, false, false, midisongs::Groove::Bass::style, false};
         })},
        // The same on a drum machine at 175: a clap for the snare, hats on
        // every sixteenth and ghost notes between, so that the onsets fall
        // on a grid four times as fast as the beat.
        {"drum and bass at 175 on a TR-808", with(song(Style::dnb, 175, 44, 16), [](Song& s) {
             s.kit = 25;
             s.groove = midisongs::Groove{{0, 10}, {4, 12}, 39, {7, 9, 15}, 42, 1, false, false, midisongs::Groove::Bass::style, false};
         })},
        // Another, whose clap's weakest octave makes one of its two strokes
        // look twice the other: still counted at 175, not half of it.
        {"drum and bass at 175 on a TR-808, uneven claps", with(song(Style::dnb, 175, 47, 16), [](Song& s) {
             s.kit = 25;
             s.groove = midisongs::Groove{{0, 10}, {4, 12}, 39, {7, 9, 15}, 42, 1, false, false, midisongs::Groove::Bass::style, false};
         })},
        // A slow ballad, a clap on 2 and 4 under eighth hats: counted at
        // 64, not at twice that.
        {"ballad at 64", with(song(Style::pop, 64, 43, 8), [](Song& s) {
             s.kit = 8;
             s.chordBeats = 4;
             s.groove = midisongs::Groove{{0, 8}, {4, 12}, 39, {}, 42, 2, false, false, midisongs::Groove::Bass::roots, false};
         })},
        {"plucked bass on the off-beats", with(song(Style::funk, 108, 35, 12), [](Song& s) {
             s.kit = 16;
             s.bassProgram = 33;
             s.drumsDb = -6;
             s.groove = midisongs::Groove{{0, 6}, {4, 12}, 37, {}, 70, 1, false, false, midisongs::Groove::Bass::offBeats, false};
         })},
    };
    test::TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = playAndAnalyse(dir, c.song, QString("song%1").arg(index++));
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->analysis.bpm, c.song.bpm, 0.03 * c.song.bpm);
        EXPECT_GE(songs::fMeasure(p->analysis.beats, p->score.beats), 0.9);
        EXPECT_GE(songs::fMeasure(barStarts(p->analysis), p->score.downbeats), 0.9) << "barPhase " << p->analysis.barPhase;
    }
}

// A song that speeds up from 90 to 120 over its length is followed beat by beat.
TEST(MusicAnalysisOfPlayedMidi, BeatsFollowATempoRamp) {
    test::TempDir dir;
    Song s = song(Style::pop, 90, 27, 16);
    s.endBpm = 120;
    const auto p = playAndAnalyse(dir, s, "ramp");
    ASSERT_TRUE(p);
    EXPECT_GE(songs::fMeasure(p->analysis.beats, p->score.beats), 0.9);
}

// The same song with the drums 12 dB down in the mix, or the whole file
// 18 dB quieter, keeps its tempo, beats and bar starts.
TEST(MusicAnalysisOfPlayedMidi, LevelAndMixChangeNothing) {
    test::TempDir dir;
    const Song reference = song(Style::pop, 104, 28, 10);
    const auto a = playAndAnalyse(dir, reference, "reference");
    ASSERT_TRUE(a);
    Song quietDrums = reference;
    quietDrums.drumsDb = -12;
    Song quiet = reference;
    quiet.gain = reference.gain / 8;
    int index = 0;
    for (const Song& variant : {quietDrums, quiet}) {
        SCOPED_TRACE(index);
        const auto b = playAndAnalyse(dir, variant, QString("variant%1").arg(index++));
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->analysis.bpm, a->analysis.bpm, 0.01 * a->analysis.bpm);
        EXPECT_GE(songs::fMeasure(b->analysis.beats, a->analysis.beats, 0.03), 0.95);
        EXPECT_GE(songs::fMeasure(barStarts(b->analysis), barStarts(a->analysis), 0.03), 0.95);
        EXPECT_GE(songs::fMeasure(barStarts(b->analysis), b->score.downbeats), 0.9);
    }
}

}  // namespace
}  // namespace qf
