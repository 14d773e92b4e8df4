#pragma once

// What a Magic show highlights on the timeline: clips worked on, the edges
// being trimmed, the level lines and fade handles being changed, and the snap
// and cut lines of the edits in progress. The show builds one value a frame;
// the timeline view draws it.

#include <set>
#include <vector>

#include "platform/core/uuid.h"

namespace qf {

struct MagicMarks {
    struct Line {
        double time = 0;
        Uuid clip;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::set<Uuid> selected, left, right, gain, fadeIn, fadeOut;
    std::vector<Line> snaps, cuts;
    friend bool operator==(const MagicMarks&, const MagicMarks&) = default;
};

}  // namespace qf
