#pragma once

// Improving an edit that is already on the timeline: from a request read into
// a LocalRecipe, the improver plans which shots stay, how long each plays,
// the music and the cut times (on the beat when there is a song), a look and
// exposure, sound effects and level matching, and says what it did in one
// line. Pure: it reads its arguments and returns a plan for the Magic show.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "magic/core/magic_plan.h"
#include "magic/local/local_recipe.h"
#include "model/project.h"

namespace qf {

struct LocalImprover {
    struct Outcome {
        MagicPlan plan;                 // no tasks when only a message is returned
        std::string summary;            // lower-case parts joined with ", "
        std::vector<std::string> notes; // what was asked and cannot be done
        bool focused = false;           // the summary stands as a sentence of its own
        std::optional<std::string> message;  // shown instead of the summary
    };

    enum class MomentKind { cut, motion };
    struct StrongMoment {
        double time = 0;  // timeline seconds of the improved edit
        MomentKind kind = MomentKind::cut;
        double score = 0;
    };


    // None when nothing is to change.
    static std::optional<Outcome> plan(const Project& project, const std::map<Uuid, ClipAnalysis>& analyses,
                                       const std::optional<MusicAnalysis>& music, const LocalRecipe& recipe,
                                       const std::optional<MediaAsset>& newSong);

    // The strong moments of an edit, highest score first: cuts where the
    // picture changes a lot and sudden movements inside shots. `cuts` holds
    // the new start of each kept shot, then the new end.
    static std::vector<StrongMoment> strongMoments(const std::vector<Clip>& keep, const std::vector<double>& cuts,
                                                   const std::map<Uuid, ClipAnalysis>& analyses);

    // A picture shot with media: kind video or image with an asset.
    static bool isShot(const Clip& clip);
};

}  // namespace qf
