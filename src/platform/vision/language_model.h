#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/vision/image_view.h"

namespace qf::vision {

// The on-device language model. None exists on this platform: the
// availability checks say so, and callers take their path for a system
// without one (scene tags then come from the classifier alone).
struct SystemLanguageModel {
    static bool available();
    static bool acceptsImages();
    // The model's one-line answer to an instruction and a prompt with a
    // picture attached; none when unavailable or the request fails.
    static std::optional<std::string> respond(const std::string& instructions, const std::string& prompt,
                                              const ImageView& image);
};

}  // namespace qf::vision
