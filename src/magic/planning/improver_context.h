#pragma once

// The measures of one shot that the improver's phases share, over the values
// fixed for one improver run. Internal to the planning library.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/clip_analysis.h"
#include "magic/core/magic_edit.h"
#include "magic/local/local_recipe.h"
#include "magic/planning/auto_planner.h"
#include "model/project.h"

namespace qf {

struct ImproverContext {
    const Project& project;
    const std::map<Uuid, ClipAnalysis>& analyses;
    SampleScorer scorer;
    const LocalRecipe& recipe;
    std::map<Uuid, double> lengths;  // planned shot lengths by clip id

    struct Best {
        double sourceStart = 0;
        double score = 0;
    };

    // The source seconds the clip plays.
    static Project::ClosedRange sourceRange(const Clip& clip);
    // The samples of the clip's analysis inside its source range; every
    // sample for a photo; none without an analysis.
    std::vector<ClipAnalysis::Sample> samplesOf(const Clip& clip) const { return samplesOf(clip, analyses); }
    static std::vector<ClipAnalysis::Sample> samplesOf(const Clip& clip, const std::map<Uuid, ClipAnalysis>& analyses);
    // Mean score of the clip's pictures; 0.5 when it has none analysed.
    double shotScore(const Clip& clip) const;
    // The best stretch of `length` timeline seconds inside the clip's source.
    Best best(const Clip& clip, double length) const;
    // The length the shot should have at the recipe's pace.
    double paced(const Clip& clip) const;
    // The planned length: the entry of lengths, else paced.
    double wanted(const Clip& clip) const;
    // The longest the clip can play on the timeline.
    double fileLength(const Clip& clip) const;
    // Whether the item's lower-cased name holds one of the words.
    static bool named(const MediaAsset& asset, const std::vector<std::string>& words);

    // Gain edits that bring the clips to the recipe's level targets.
    std::vector<MagicEdit> levelEdits(const Project& p) const;
    // The summary part reporting the gain edits among these edits.
    std::string levelPart(const std::vector<MagicEdit>& edits) const;
};

// The source stretch [head, end] with each end moved out of a spoken word to
// the word's nearer edge (a tie keeps the word), or to its other edge where
// the nearer one is outside [lo, hi]. None when less than `shortest` is left.
// `words` are (start, end) source seconds in time order.
std::optional<std::pair<double, double>> betweenWords(double head, double end, double lo, double hi,
                                                      const std::vector<std::pair<double, double>>& words,
                                                      double shortest);

// "s" unless the count is one.
inline std::string plural(long n) { return n == 1 ? "" : "s"; }

}  // namespace qf
