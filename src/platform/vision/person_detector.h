#pragma once

#include <memory>
#include <vector>

#include "platform/vision/image_view.h"

namespace qf::vision {

// Finds people in a picture with the models OpenCV ships: frontal and
// profile faces (the Haar cascades of OpenCV's data, profiles looked for
// facing either way), and where no face shows, upper bodies (a Haar
// cascade) and whole figures (OpenCV's built-in people detector). One per
// worker: it is not safe to share between threads, and loading the
// cascades costs a few milliseconds, so callers keep it for all the
// pictures they look at.
class PersonDetector {
public:
    enum class Kind { face, upperBody, figure };
    // A person's box in coordinates normalised to 0…1 of the picture, origin
    // at the top left.
    struct Person {
        Kind kind = Kind::face;
        double x = 0, y = 0, width = 0, height = 0;
    };

    PersonDetector();
    ~PersonDetector();
    PersonDetector(const PersonDetector&) = delete;
    PersonDetector& operator=(const PersonDetector&) = delete;

    // False when no cascade could be read; detect() then finds faces no more.
    bool loaded() const;
    // The faces found; the bodies only when no face was.
    std::vector<Person> detect(const ImageView& image);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf::vision
