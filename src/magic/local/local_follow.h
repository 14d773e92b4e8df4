#pragma once

// What lies over or under the shots on the other tracks — a song laid under
// part of the edit, a sound effect, a title, an overlay — follows the shots
// of the main video track when a step trims, shortens, removes, moves or
// retimes them. Each thing moves with the shot it starts under, by that
// shot's change of start (where that shot was taken out, it starts where the
// shot was), keeps its length, and ends with the picture, with a short fade
// out, where the picture now ends before it. A song under the whole edit
// stays at its start; it only ends with the picture.

#include <string>
#include <vector>

#include "magic/core/magic_edit.h"
#include "model/project.h"

namespace qf {

struct LocalFollow {
    struct Followed {
        std::vector<MagicEdit> edits;  // apply on `after`
        std::vector<std::string> said;
    };
    // What becomes of the songs (sound on other tracks that goes with no shot):
    // they follow and end with the picture here, follow and are ended by the
    // music's own keeping after, or are left to a planner that moves them itself.
    enum class Songs { followAndEnd, follow, stay };
    // `before` and `after` are the project either side of one step. Only
    // what the step itself left where it was follows: what the step moved or
    // cut was placed by it.
    static Followed follow(const Project& before, const Project& after, Songs songs);
};

}  // namespace qf
