#pragma once

// One request that speaks to several planners at once ("add @Heli clip to
// end and add captions and a title at the end"): the parts run in a fixed
// order, each on the project as the earlier ones left it, and their edits
// merge into one plan on the project from before the first part.

#include <functional>
#include <string>
#include <vector>

#include "magic/local/local_captions.h"
#include "magic/local/local_pointed.h"

namespace qf {

class EditorModel;
class Transcripts;

struct LocalCombined {
    enum class Part { add, title, captions };

    // The parts the request asks for, in the order add, title, captions.
    static std::vector<Part> parts(const std::string& request, const Project& project);

    // One run of the parts: the base project, the working copy the parts'
    // edits are applied to, and what they gathered.
    struct Run {
        Project base;
        Project work;
        std::vector<MagicEdit> edits;
        std::vector<std::string> said;

        explicit Run(const Project& project) : base(project), work(project) {}
        // Plans one part on the working copy and keeps its edits and sentence.
        void step(Part part, const std::string& request, const std::string& typed, const MagicPointers& pointers,
                  const LocalCaptions::TranscriptFor& transcript);
        // The merged plan (none without edits) and the sentences joined.
        LocalPointed::Outcome outcome() const;
    };

    // The parts of a combined request that none of its planners take, done on
    // the outcome's result where Local can do them at once (one look on every
    // shot, music under the whole picture) and named back in the sentence
    // where it can't (a length, a pace, a frame shape, a speed). `current`
    // is the project the outcome was planned on.
    static LocalPointed::Outcome extend(const LocalPointed::Outcome& outcome, const LocalRecipe& recipe,
                                        const Project& current);
    // The phrases of the request that a part reads, split at commas, full
    // stops and "and"/"then": those its planner takes on their own, else the
    // whole request.
    static std::string clause(Part part, const std::string& request, const Project& project);

    // Runs the parts on the model's project as it is now. Before a captions
    // part that adds captions it calls `onListening` once and waits on the
    // main loop, without blocking it, for the transcripts of the caption
    // targets (60 s each at most); `done` gets the answer. Built with the
    // editor-side library (qf_magic_local_editor).
    static void plan(const std::vector<Part>& parts, const std::string& request, const std::string& typed,
                     const MagicPointers& pointers, EditorModel& model, Transcripts& transcripts,
                     const std::function<void()>& onListening, std::function<void(LocalPointed::Outcome)> done);
};

}  // namespace qf
