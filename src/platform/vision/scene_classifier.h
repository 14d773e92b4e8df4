#pragma once

#include <string>
#include <vector>

#include "platform/vision/image_view.h"

namespace qf::vision {

// Scene labels with confidences, measured from colour, brightness, texture
// and faces (no trained model is available here). Identifiers are written
// with underscores for spaces, the way classifier identifiers are, and are
// names the library search knows ("water_body", "sunset_sunrise", "sky").
struct SceneClassifier {
    struct Observation {
        std::string identifier;
        double confidence = 0;  // 0…1
    };

    // Every label the classifier can give, in its order.
    static const std::vector<std::string>& identifiers();
    // Labels of one picture, most confident first; labels under 0.05 are
    // left out. `faces` is the number of faces already found in the picture
    // (or -1 to have the classifier look for them itself).
    static std::vector<Observation> classify(const ImageView& image, int faces = -1);
};

}  // namespace qf::vision
