#pragma once

// Requests that put more footage into the edit on the timeline: "add one
// more clip to the end", "put two more shots at the start", "add @beach
// after the 2nd clip". Pure over the project value.

#include <string>

#include "magic/local/local_pointed.h"

namespace qf {

struct LocalAdd {
    // Where the new clips go, and the words that name the place.
    struct Spot {
        double time = 0;
        std::string phrase;
    };

    static bool asks(const std::string& request, const Project& project);
    // How many clips the request asks for, 1…20.
    static int count(const std::string& request);
    static Spot spot(const std::string& request, const std::string& typed, const MagicPointers& pointers,
                     const Project& project);
    // `request` in plain words, `typed` with its @-mentions.
    static LocalPointed::Outcome plan(const std::string& request, const std::string& typed,
                                      const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
