#pragma once

// Songs written as General-MIDI files and played by another program
// (fluidsynth with the FluidR3 General-MIDI soundfont), so that the music
// analysis is measured on drum kits, basses and keyboards it was not written
// beside, while every beat and bar start is still known exactly from the
// file's own tempo map. A song's style sets its drum pattern, bass line and
// chord rhythm; its seed picks, within the style, the pattern variant, kit,
// instruments, chord progression and how often chords change, the mix,
// fills and crashes, and how loosely it is played. Used by the music
// analysis tests and by its bench.

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

namespace qf::midisongs {

enum class Style {
    pop,      // kick on 1 and 3 (and variants), snare on 2 and 4, eighth hats
    rock,     // driving eighths, crashes at phrase starts, distorted guitar
    hiphop,   // boom-bap: syncopated kick, snare on 2 and 4, swung sixteenth hats
    reggae,   // one drop (kick and rim on 3) or steppers, skank on 2 and 4
    funk,     // sixteenth hats, syncopated kick, ghost notes, one-chord vamps
    swing,    // ride pattern, hat on 2 and 4, walking bass
    edm,      // four on the floor, off-beat open hat and bass
    dnb,      // two-step at 170-176: kick on 1 and the and of 3, snare on 2 and 4
    waltz,    // three beats to the bar
    disco,    // four on the floor, octave bass, snare on 2 and 4
    shuffle,  // triplet blues shuffle over twelve bars
    country,  // train beat: sixteenth snare, root-fifth bass
    metal,    // double-kick sixteenths, power chords
    ballad,   // no drums: piano and bass
};

const char* styleName(Style style);
// 3 for a waltz, else 4.
int beatsPerBar(Style style);
bool hasDrums(Style style);

// A drum groove written out note by note, and how the band lays against it,
// for songs beyond the styles' own patterns. Places are sixteenths in the bar.
struct Groove {
    std::vector<double> kicks;
    std::vector<double> backbeat;   // the snare's main strokes
    int backbeatNote = 38;          // snare 38, side stick 37, clap 39, electric snare 40
    std::vector<double> ghosts;     // soft snare strokes
    int hatNote = 42;               // closed hat 42, open 46, ride 51, shaker 70, tambourine 54; 0: none
    double hatStep = 2;             // sixteenths between hat strokes
    bool crashEveryBar = false;     // a crash with the first kick of every bar
    bool tomFills = false;          // a tom run over the last beat of every fourth bar
    enum class Bass { style, roots, offBeats, eighths, anticipated } bass = Bass::style;
    bool anticipate = false;        // every chord change played an eighth before its bar
};

struct Song {
    std::string name;
    Style style = Style::pop;
    double bpm = 120;
    double endBpm = 0;       // tempo at the last beat when it ramps evenly from bpm; 0: steady
    int bars = 16;           // bars after the pickup
    int pickup = 0;          // beats of a partial bar before the first bar start
    int introBars = 0;       // bars of the band without drums before the drums come in
    double swing = -1;       // share of a beat the off-beat is played late; -1: the style's own
    double humanizeMs = 8;   // standard deviation of each note's timing
    unsigned seed = 1;
    int kit = -1;            // drum kit program (bank 128); -1: chosen from the seed
    int variant = -1;        // the style's drum pattern, 0-3; -1: chosen from the seed
    int chordBeats = 0;      // beats between chord changes; 0: chosen from the seed
    double drumsDb = 0;      // the drums moved this far in the mix
    bool reverb = true;
    double gain = 0.5;       // fluidsynth's master gain: the file's level
    std::optional<Groove> groove;  // drums and bass as written there, not the style's
    int bassProgram = -1, chordProgram = -1, leadProgram = -1;  // General-MIDI programs; -1: the style's
};

struct Score {
    QByteArray midi;                // a Standard MIDI File, format 0
    std::vector<double> beats;      // seconds: every beat played, pickup included, and the last hit
    std::vector<double> downbeats;  // seconds: first beats of bars
    int beatsPerBar = 4;
    std::string description;        // kit, instruments and pattern the seed chose
};

// The written song and its exact beats.
Score compose(const Song& song);

// The soundfont the songs are played with.
QString soundFont();

// Writes the song's MIDI beside wavPath and plays it into wavPath (stereo
// 16-bit WAV at the rate) with fluidsynth. None, with the reason in `error`,
// when fluidsynth or the soundfont is missing or fails.
std::optional<Score> render(const Song& song, const QString& wavPath, int rate = 44100, QString* error = nullptr);

// The bench's songs: every style at several tempos, kits and mixes, with
// pickups, intros without drums and a tempo ramp.
std::vector<Song> benchSet();

// Songs kept apart from the bench's: other grooves, kits, instruments,
// tempos and mixes, to tell a rule that holds from one fitted to benchSet.
std::vector<Song> heldOutSet();

// A second set kept apart from both, with other off-beat bass lines, kits,
// bass instruments and tempos, for rules first checked on heldOutSet.
std::vector<Song> secondHeldOutSet();

}  // namespace qf::midisongs
