#pragma once

// Performing a first cut by hand: the choreographer turns an EditDecision
// into the ordered tasks that build the cut on an emptied project, the way
// an editor would: every shot dropped on V2 in a shuffled order with spare
// material at both ends, trimmed or bladed to its wanted part and moved down
// onto V1, with the music, the title and the finishing touches following as
// the shots land. Pure: the only chance comes from a SeededRandom seeded
// from the arguments, so only the new ids differ between calls.

#include <optional>

#include "magic/core/magic_plan.h"
#include "magic/planning/edit_decision.h"
#include "model/project.h"

namespace qf {

struct Choreographer {
    // What is kept per shot once its rough tasks are made.
    struct Cut {
        Uuid video;                 // the picture clip (the piece's id after a blade)
        std::optional<Uuid> audio;  // its linked sound clip
        int moved = 0;              // index of the shot's move task
        double roughFrom = 0;       // where the wanted part began on V2
    };

    // None when the decision has no shots.
    static std::optional<MagicPlan> plan(const Project& project, const EditDecision& decision);
};

}  // namespace qf
