#pragma once

// A title ask carried out: the title clip with its text, at the place the
// ask names, on a free upper video track (a new one when none is free).

#include <optional>
#include <string_view>

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"

namespace qf {

struct LocalTitle {
    // Where a title goes: a typed time, the start, the end or the playhead.
    static LocalPointed::Outcome plan(const Ask& ask, double playhead, const Project& project);
    // A title already in the edit changed as the ask's `retitle` says: the one title there, or
    // the one the words told; with several and no telling which, it asks and changes nothing.
    static LocalPointed::Outcome change(const Ask& ask, const Project& project);
    // The colour a word names for a title's letters ("orange", "light blue"), if any.
    static std::optional<RGBA> colourNamed(std::string_view name);
};

}  // namespace qf
