#pragma once

// The first cut from the library: every analysed frame scored, each clip's
// best moments, and `decide`, which picks the best stretches of the clips,
// sizes them to the request's length and pace or to a song's beat, orders
// them by recording date and lays the song under them. Pure functions: they
// read their arguments and keep nothing between calls.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "magic/local/local_recipe.h"
#include "magic/planning/edit_decision.h"
#include "model/project.h"
#include "platform/core/json_coding.h"

namespace qf {

// The quality of one analysed frame, relative to the set a scorer was built from.
using SampleScorer = std::function<double(const ClipAnalysis::Sample&)>;

struct AutoPlanner {
    // A best moment of a clip, in seconds from its start.
    struct Moment {
        double start = 0;
        double end = 0;
        double score = 0;
        int faces = 0;
    };
    // The first-cut planner's working record for one usable clip.
    struct Source {
        MediaAsset asset;
        ClipAnalysis analysis;
        std::vector<double> scores;  // one per sample of analysis
        std::vector<std::pair<double, double>> picked;  // source stretches already taken
    };

    // The value at fraction p of the sorted values, without interpolation; 0
    // for no values.
    static double percentile(std::vector<double> values, double p);
    // A scorer whose references come from these samples; it scores any sample.
    static SampleScorer scorer(const std::vector<ClipAnalysis::Sample>& samples);
    // At most `count` non-overlapping moments of `length` seconds within the
    // first `limit` seconds, best first.
    static std::vector<Moment> moments(const ClipAnalysis& analysis, double limit, double length, int count,
                                       const SampleScorer& score);
    // A first cut, or none when no clip has a usable stretch. `project` and
    // `today` are accepted and not consulted.
    static std::optional<EditDecision> decide(const Project& project,
                                              const std::vector<std::pair<MediaAsset, ClipAnalysis>>& clips,
                                              const std::optional<std::pair<MediaAsset, MusicAnalysis>>& music,
                                              json::Date today, const LocalRecipe& recipe);
};

}  // namespace qf
