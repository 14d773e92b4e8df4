#pragma once

// Turning a flat list of edits into plans for the show. The agent's draft
// uses all three; the local planners hand their edits to `plan`. Pure static
// functions of their arguments, so they build and test without any editor.

#include <vector>

#include "magic/core/magic_plan.h"

namespace qf {

struct MCPDraftPlanning {
    // One task per edit of the re-cut list (see inSteps), each waiting only
    // for the latest earlier tasks it conflicts with: the same clips, an
    // overlapping stretch of one track, or a project-wide change. Delays are 0.
    static MagicPlan plan(const Project& base, const std::vector<MagicEdit>& edits);
    // The edits with every run of two or more rippling removals turned into
    // plain removals and one "Close gaps" change, so the show deletes first
    // and closes all the gaps in one movement.
    static std::vector<MagicEdit> inSteps(const Project& base, const std::vector<MagicEdit>& edits);
    // A clean script from `base` to the project the edits give, the way a
    // person would edit: removals, the sequence, moves and trims, bare
    // placements, then each clip's settings. Falls back to the edits as made
    // when the script would not end in the same project.
    static MagicPlan resultPlan(const Project& base, const std::vector<MagicEdit>& edits);
};

}  // namespace qf
