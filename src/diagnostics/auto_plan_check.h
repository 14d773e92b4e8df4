#pragma once

// The first-cut check: a drum loop of known tempo is written, measured by the
// music analysis, cut to by the first-cut planner over the run's videos and
// built by the choreographer; the cut must fall on the beat and on whole
// bars. The judgements are plain functions so their edge cases can be tried
// on decisions made by hand.

#include <string>
#include <vector>

#include <QString>

#include "analysis/music_analysis.h"
#include "diagnostics/self_test_run.h"
#include "magic/planning/edit_decision.h"
#include "model/project.h"

namespace qf::diagnostics {

// The loop's sample rate and length: 40 s of mono at 22,050 Hz.
constexpr int kBeat128Rate = 22050;
constexpr int kBeat128Frames = 882000;
// One beat at 128 bpm, and one bar of four.
constexpr double kBeat128Beat = 0.46875;
constexpr double kBeat128Bar = 4 * kBeat128Beat;

// The samples of the loop: a decaying 55 Hz kick on every beat, louder on the
// first of each bar, and a hi-hat of noise in the second half of each beat.
// The noise comes from a fixed seed, so every run writes the same song.
std::vector<float> beat128();
// Writes the loop as a 32-bit float CAF file; false when it cannot be written.
bool writeBeat128(const QString& path);

// Every beat gap within 0.03 s of a beat and every beat within 0.04 s of the
// beat grid; true for no beats.
bool steadyBeats(const std::vector<double>& beats);
// Every cut and the end, from the song's start, within 0.002 s of a beat.
bool cutsOnBeats(const EditDecision& decision, const std::vector<double>& beats);
// The bar's downbeat on the bar grid, and the cut starting on a downbeat and
// ending a whole number of bars later on a beat. False without music.
bool onWholeBars(const EditDecision& decision, const MusicAnalysis& song);
// Every shot reads inside its media.
bool shotsInside(const EditDecision& decision);
// Two shots of one media overlap in its source (touching is no overlap).
bool sourcesClash(const EditDecision& decision);
// The built project lays the decision out on its first video track, end to
// end, in the decided look, with the title exactly when one was decided and
// the song.
bool builtAsDecided(const Project& built, const EditDecision& decision, const Uuid& song);
// Title words and title places read from requests as the planner needs them.
bool titlePhrasesRead();

// "bpm=… beats=… steady=… shots=… onBeat=… onBar=… inside=… clash=… built=…".
struct AutoPlanFindings {
    double bpm = 0;
    int beats = 0;
    bool steady = false;
    int shots = 0;
    bool onBeat = false, onBar = false, inside = false, clash = true, built = false;

    bool ok() const;
    std::string line() const;  // the whole "AUTO PLAN …" line
};

void addAutoPlanCheck(CheckTable& table);

}  // namespace qf::diagnostics
