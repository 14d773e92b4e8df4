#pragma once

// Animated zooms on clips (in, out, in and back out) and taking them off.

#include <optional>
#include <string>

#include "magic/local/local_pointed.h"

namespace qf {

struct LocalZoom {
    static bool asks(const std::string& request);
    // The zoom factor the text names: "2x", "1.5 x", "3×", "150%"; above 1, at most 10.
    static std::optional<double> scale(const std::string& text);
    static LocalPointed::Outcome plan(const std::string& request, const MagicPointers& pointers, const Project& project);
};

}  // namespace qf
