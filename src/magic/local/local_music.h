#pragma once

// The music of an edit on the timeline: a song laid under the picture, the
// music taken out, its level changed, or one song swapped for another, as
// one music ask says. Pure over the project value.

#include <vector>

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalMusic {
    // The songs under the edit: sound clips of library sound files that no
    // picture is linked to.
    static std::vector<Clip> songClips(const Project& project);
    static LocalPointed::Outcome plan(const Ask& ask, const Project& project);
};

}  // namespace qf
