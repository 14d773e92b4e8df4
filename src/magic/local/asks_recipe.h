#pragma once

// The recipe a request's asks make for the whole-cut show (the first-cut
// planner and the improver), and which asks the show carries out: the asks
// about the whole edit (a length, a pace, a frame, one look, a speed, even
// levels, sound effects, a better edit, a new cut, the files to keep or take
// out). The other asks are carried out by the request handlers, on the
// show's result when it has one. Pure.

#include "magic/local/asks.h"
#include "magic/local/local_recipe.h"

namespace qf {

struct Project;

namespace AsksRecipe {

// Whether the show carries out this ask: on an edit, the asks about the
// whole of it; with no edit, every ask a new cut can take.
bool forShow(const Ask& ask, bool hasEdit);

// Whether the ask makes a new cut from the library: every new-cut ask but
// "make a fast cut" on an edit, which makes the edit over.
bool makesNewCut(const Ask& ask, bool hasEdit);
// Whether the first new-cut ask of the asks makes a new cut.
bool makesNewCut(const Asks& asks, bool hasEdit);

// The recipe of the asks given, which are those the show carries out. A
// length relative to the edit is worked out against the picture's length on
// `project`; `cannotDo` holds what was not read, joined with ", ".
LocalRecipe recipe(const Asks& asks, const Project& project);

// The picture's length: from the earliest picture clip's start to the latest end.
double pictureLength(const Project& project);

}  // namespace AsksRecipe
}  // namespace qf
