#pragma once

// The checks of the improver of an edit that is already on the timeline, and
// of the request checker that feeds it. They work on one small music edit
// built in memory (two fake videos cut back and forth under a song, a repeat,
// long shots and a doubled title); none opens a file or asks a language
// model. Each group of checks adds its piece to one note and folds its
// verdict into one value, which the "LOCAL IMPROVE" line reports after the
// mention checks.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "diagnostics/self_test_run.h"
#include "magic/local/local_recipe.h"
#include "magic/planning/local_improver.h"
#include "model/project.h"

namespace qf::diagnostics {

// The music edit: on V1 A 0–5 s, B 5–10 s, A 10–15 s (from 0.5 s) and B
// 15–17 s (from 6 s); the song on A1 for 30 s; a title "Hi" on V2 and one on
// V3, both 0–2 s. A and B are 10 s videos, the song 60 s at 120 bpm.
struct MusicEdit {
    MediaAsset a, b, song;
    Project project;
    Uuid v1, v2, v3, a1;
    MusicAnalysis songAnalysis;

    // A's and B's analyses, the song has none; made afresh on each call.
    std::map<Uuid, ClipAnalysis> analyses() const;
    // The clips on V1 by start; equal starts keep their order.
    std::vector<Clip> firstTrack(const Project& p) const;
};
MusicEdit musicEdit();

// The improver's plan for a copy of `project`, played into another copy of
// it; none when the improver gives nothing.
struct Improved {
    LocalImprover::Outcome outcome;
    Project edited;
};
std::optional<Improved> improve(const Project& project, const MusicEdit& edit,
                                 const std::optional<MusicAnalysis>& music, const LocalRecipe& recipe);

// The note the "LOCAL IMPROVE" line shows and its verdict so far.
struct ImproveNote {
    std::string text = "no plan";
    bool verdict = false;
};

// What the plain improvement left: gapless from 0, cuts on the half-second
// beat, ending on a 2 s bar, A once, no shot over 4.5 s, the song ending with
// the picture under a fade, one title.
struct BeatCut {
    bool gapless = false, beats = false, bar = false, repeats = false, trimmed = false, song = false, title = false;
    std::vector<double> cuts;

    bool holds() const { return gapless && beats && bar && repeats && trimmed && song && title; }
    // " | gapless=… beats=… … cuts=[…]"
    std::string text() const;
};
BeatCut measureBeatCut(const Project& edited, const MusicEdit& edit);

// The four-second, fast, vertical cut in "Mono" without the song.
double firstTrackLength(const std::vector<Clip>& v1);
bool fourSecondsHolds(const Project& edited, const MusicEdit& edit);
// Three touching shots inside their media, ending 23…27 s, without notes.
bool longerHolds(const Project& edited, const MusicEdit& edit, const std::vector<std::string>& notes);
// How the keep-only request is read: the file it names, a file named by
// number, and the recipe it makes for A (keep only A, clear the rest).
bool keepOnlyRead(const LocalRecipe& keep, const MusicEdit& edit);
// The two A shots alone, back to back from 0, the second 5 s; no title, no song.
bool keepOnlyHolds(const Project& edited, const MusicEdit& edit);
// One effect straddling every inner cut of V1, all on one track of their own.
bool effectsHold(const Project& edited, const MusicEdit& edit, const Uuid& effect);
// The checker's recipe against "add sound effects and make it 20 seconds",
// and the length recipe against four requests.
bool requestCheckHolds();
bool lengthsHold();

// The groups of checks, in run order; each appends its pieces to the note
// and folds its verdict in. `recipeMusic` is what the four-second recipe
// is planned with (the run hands it none).
void plainImprovement(const MusicEdit& edit, ImproveNote& note);
void recipeAndLonger(const MusicEdit& edit, ImproveNote& note, const std::optional<MusicAnalysis>& recipeMusic);
void keepOnlyAndEffects(const MusicEdit& edit, ImproveNote& note);
void requestCheckAndLengths(ImproveNote& note);
// All of them on a fresh music edit.
ImproveNote improveNote();

// "LOCAL IMPROVE OK|FAIL " and the note: OK only when the note's verdict and
// the mentions verdict hold (no mentions verdict counts as false).
std::string improveLine(const ImproveNote& note, std::optional<bool> mentionsVerdict, bool* ok = nullptr);

// The first-cut check and the improver's checks with their line.
void addAutoImproveChecks(CheckTable& table);

}  // namespace qf::diagnostics
