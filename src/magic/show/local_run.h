#pragma once

// The local Magic run: an edit made on this computer without an outside
// agent (`MagicShow::start`). It chooses the library items to cut from and a
// song, puts up the thinking overlay, analyses the media three at a time,
// asks the first-cut planner and the choreographer (or the improver) for a
// plan, and hands it to the show, or applies it at once when showing the
// work is off. The choices, the analysis and the texts it writes are here as
// functions of their own, tested without a window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "magic/local/local_recipe.h"
#include "magic/planning/edit_decision.h"
#include "magic/planning/local_improver.h"
#include "model/project.h"
#include "model/transcript.h"

namespace qf {

class WorkQueue;

namespace show::run {

// What the run chose before it starts working.
struct Choice {
    bool improve = false;                   // improve the edit instead of a new cut
    std::vector<MediaAsset> candidates;     // to analyse and cut from, in library order
    std::optional<MediaAsset> song;         // to analyse
    std::optional<MediaAsset> newSong;      // to add to an edit that has none
};
// `offline` tells which library items the media store has not loaded.
Choice choose(const Project& project, const LocalRecipe& recipe,
              const std::function<bool(const MediaAsset&)>& offline);
// Why nothing could be kept, when the request named media ("Beach isn't in
// your Media, so there was nothing to keep."); none when it named none.
std::optional<QString> nothingToKeep(const LocalRecipe& recipe, bool improve);

// ---- the analysis ----

// The media analyser's two measurements; they block, so they run on workers.
// A clip is decoded on `threads` threads.
struct Analyzer {
    std::function<std::optional<ClipAnalysis>(const QString& path, MediaKind kind, int threads)> clip;
    std::function<std::optional<MusicAnalysis>(const QString& path)> music;
    static Analyzer media();
};
struct Analysed {
    std::vector<std::pair<MediaAsset, ClipAnalysis>> clips;  // in the given order, failures left out
    std::optional<std::pair<MediaAsset, MusicAnalysis>> music;
};
// Analyses the song first, then the assets, the costliest first (their
// sizes are read on the queue, beside the song), at most three at a time on
// the queue (fewer when the queue is narrower), reporting (finished, total)
// on the main thread after each, then `then` with the results in the given
// order, whatever order they were measured in. Call on the main thread;
// never watches for a stop.
void analyze(const std::vector<MediaAsset>& assets, const std::optional<MediaAsset>& song,
             std::function<void(int, int)> progress, std::function<void(Analysed)> then, WorkQueue& queue,
             const Analyzer& analyzer);
// What analysing the asset costs, as the bytes its analysis decodes, from
// what is known before opening it: `bytes`, its size on disk (none when it
// could not be read: such a file fails at once, it costs nothing), and its
// kind and duration. A video is read whole up to a few minutes long; beyond
// that only the stretches around its samples are decoded, so a longer one
// counts the bytes of that many seconds at its mean rate. A still is one
// picture: its whole file.
double analysisCost(const MediaAsset& asset, std::optional<std::int64_t> bytes);
// The order to start analyses in, as indexes into `costs`: the costliest
// first, so the longest ones never start last and run alone at the end;
// equal costs in the given order.
std::vector<std::size_t> analysisOrder(const std::vector<double>& costs);
// The threads each analysis decodes on, `lanes` files at a time: one, or two
// for a file costing more than an even share of all the lanes' work, which
// would otherwise still be decoding alone after the others had finished.
std::vector<int> analysisThreads(const std::vector<double>& costs, int lanes);
// The run's queue: three files at a time.
WorkQueue& analysisQueue();
// What `MagicShow::start` analyses with (tests; none: the media analyser).
void setAnalyzerForTesting(std::optional<Analyzer> analyzer);

// ---- listening ----

// Before it plans, the run measures where the voice sounds in each candidate
// movie (read from the sound itself on a queue of its own, beside the
// analysis, a small part of what recognition takes), so that every cut of a
// talking shot falls in a pause; a cached transcript, or one the transcript
// store finishes before the plan is made, adds its sentences. Nothing waits
// for recognition: a busy machine only makes the transcripts come later.
// With a song to lay it also measures how loud the voices and the song are,
// so the song keeps below the voices. The status reads "Listening" while the
// analysis is done and this is not.

// Where each question of a transcript meets its answer: the pause after a
// passage that begins with a question word (or ends with "?") when another
// passage follows soon, so that a cut never parts the two.
std::vector<std::pair<double, double>> questionsWithAnswers(const Transcript& transcript);
// Whether the plan may cut into what is said, so the run listens first: a
// new cut trims every shot; an improvement keeps its shots' timing when it
// only sets their speed, or asks for particular things (named files, a look,
// the frame, the music) without a length or a pace.
bool mayCutTalk(const LocalRecipe& recipe, bool improve);

// ---- the texts ----

// "Made a 32-second cut: 12 clips from Beach, Dunes and Pier, cut to the beat."
QString madeNote(const EditDecision& decision, double length, const LocalRecipe& recipe);
// The improver's message, its focused summary as a sentence, or "Improved your edit: …".
QString improvementNote(const LocalImprover::Outcome& outcome);
// The note of an improvement run: "Your edit already looks good; nothing to
// change." without an outcome.
QString improvementNote(const std::optional<LocalImprover::Outcome>& outcome);
// What a new cut could not do: too little footage, clips too short, a longer cut.
std::vector<std::string> shortfalls(const EditDecision& decision, const LocalRecipe& recipe, int analysedClips);
// The message with " It couldn't do everything you asked: …." when there are notes.
QString withNotes(const QString& message, const std::vector<std::string>& notes);
// The "--magic" plan lines, each ending in a line feed.
QString planLines(const EditDecision& decision, const std::optional<MusicAnalysis>& music, double seconds);
// The "--magic" line of an improvement.
QString improveLine(const std::optional<LocalImprover::Outcome>& outcome, const LocalRecipe& recipe);
// The "--magic-local" line of a new cut.
QString shotCountLine(const EditDecision& decision, int analysedClips, const LocalRecipe& recipe);

}  // namespace show::run
}  // namespace qf
