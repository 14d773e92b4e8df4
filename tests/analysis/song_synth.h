#pragma once

// Songs played by a small synthesiser from a written arrangement, so that
// every beat and every bar start is known exactly: drums, a bass line, chords
// and a sung-like melody over a chord change on each bar, in the usual
// patterns of a few styles, with an optional soft intro, swing, a tempo jump,
// level changes, reverb and dither. Used by the music analysis tests and by
// its bench, which writes them to files for the peer beat tracker too.

#include <string>
#include <vector>

namespace qf::songs {

enum class Style {
    pop,      // kick on 1 and 3, snare on 2 and 4, eighth hats, bass on the root
    rock,     // kick on 1, the and of 2, and 3; snare on 2 and 4; crash every four bars
    edm,      // kick on every beat, open hat and bass on every off-beat, clap on 2 and 4
    reggae,   // one drop: kick and rim on 3 only, chord skank on 2 and 4
    dnb,      // kick on 1 and the and of 2, snare on 2 and 4, sixteenth hats, long sub bass
    funk,     // syncopated sixteenth kick and bass, snare on 2 and 4 with ghost notes
    hiphop,   // kick on 1 and the and of 2 and 3, snare on 2 and 4, lazy hats
    jazz,     // ride cymbal pattern, hat on 2 and 4, walking bass on every beat
    waltz,    // three beats: bass and soft kick on 1, chords on 2 and 3
    ballad,   // no drums: piano eighths and bass on 1 and 3
};

struct Song {
    std::string name;
    Style style = Style::pop;
    double bpm = 120;
    int beatsPerBar = 4;
    int bars = 20;
    double start = 0.25;     // seconds of silence before the first beat
    int pickup = 0;          // beats before the first bar start (a bar begins on beat `pickup`)
    double swing = 0;        // how much of a beat the off-beat eighths are played late (1/6 is triplet swing)
    int softIntroBars = 0;   // bars at the start with a quiet pad and piano only, no drums or bass
    int jumpBar = 0;         // from this bar on the tempo is jumpBpm (0: steady)
    double jumpBpm = 0;
    double gainDb = -6;      // the mix's overall level
    bool levelChanges = false;  // a quieter middle section and a louder last one
    bool reverb = false;
    bool dither = false;     // triangular dither at 16-bit level, from ditherSeed
    unsigned ditherSeed = 1;
    bool melody = true;
    unsigned seed = 1;       // humanising, fills and melody
};

struct Rendered {
    std::vector<float> samples;  // one channel
    double rate = 0;
    std::vector<double> beats;      // seconds, every beat played (pickup and intro included)
    std::vector<double> downbeats;  // seconds, first beats of bars
    int firstDownbeatIndex = 0;     // the index in beats of the first bar start
};

Rendered render(const Song& song, double rate);

// The set the bench scores: tempos 70–174, four and three beats to the bar,
// swing, soft intros, a tempo jump, level changes, reverb and dither.
std::vector<Song> benchSet();

// Matching of found times against true ones within ±tolerance, each true
// time matched at most once: F = 2PR / (P + R); 0 when either list is empty
// (1 when both are).
double fMeasure(const std::vector<double>& found, const std::vector<double>& truth, double tolerance = 0.07);

}  // namespace qf::songs
