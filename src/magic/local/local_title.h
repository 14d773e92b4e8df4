#pragma once

// Title requests: whether a request asks for a title, where it goes, and the
// title clip on a free upper video track (a new one when none is free).

#include <string>
#include <variant>

#include "magic/local/local_pointed.h"

namespace qf {

struct LocalTitle {
    // Where the title goes: a typed time, the start, the end or the playhead.
    struct Spot {
        enum class Kind { at, start, end, playhead };
        Kind kind = Kind::start;
        double time = 0;  // `at` only
        friend bool operator==(const Spot&, const Spot&) = default;
    };

    static bool asks(const std::string& request, const Project& project);
    // The title's words: quoted words, else the words after "says",
    // "saying", "that reads", "called", "call it" and the like, up to the
    // end of the phrase (a comma, a full stop, " and ", " at the "…), as
    // typed; "" when the request gives none.
    static std::string text(const std::string& request);
    static bool atEnd(const std::string& request);
    static bool newCut(const std::string& request);
    static Spot spot(const std::string& request, double fps);
    static LocalPointed::Outcome plan(const std::string& request, double playhead, const Project& project);
};

}  // namespace qf
