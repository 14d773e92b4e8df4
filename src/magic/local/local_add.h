#pragma once

// Putting more footage into the edit on the timeline, as an add ask says:
// the files it names (else library items not yet used, as many as it asks
// for), at the place it names. Pure over the project value.

#include <string>

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalAdd {
    // Where the new clips go, and the words that name the place.
    struct Spot {
        double time = 0;
        std::string phrase;
    };

    // The place on this project: after or before the clips it names (those
    // still there), a time within the edit, the playhead, the start or the end.
    static Spot spot(const AskPlace& place, const MagicPointers& pointers, const Project& project);
    static LocalPointed::Outcome plan(const Ask& ask, const MagicPointers& pointers, const Project& project);
    // A pause: black of the ask's seconds put in at the cut its place names, the main track's
    // shots from there on (with their own sound) playing that much later. No shot is made
    // longer or shorter; what lies over or under the shots follows them after this step.
    static LocalPointed::Outcome gap(const Ask& ask, const Project& project);
};

}  // namespace qf
