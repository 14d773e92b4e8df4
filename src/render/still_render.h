#pragma once

// Still pictures of a project's video, for the editor's picks (white
// balance, subjects) and the agents' frame tool. The compositor fills it in
// (TimelineStills); tests hand in their own.

#include <functional>
#include <optional>

#include <QImage>

#include "model/project.h"

namespace qf {

struct CompositionInputs;

// One rendered picture of a project.
struct StillPicture {
    QImage image;
};

class StillRender {
public:
    // A composition built for stills: its length and its frames.
    struct Built {
        double duration = 0;
        // The exact frame at a time (no tolerance); none on failure. `done`
        // runs on the main thread.
        std::function<void(double at, std::function<void(std::optional<QImage>)> done)> frameAt;
    };

    virtual ~StillRender() = default;
    // Builds the project's picture at that render size, without sound, without
    // reframing or upscaling, keeping only the tracks that show; an HDR project
    // is tone-mapped to SDR. None when nothing can be built. Main thread.
    virtual std::optional<Built> build(const Project& project, const CompositionInputs& inputs, int width,
                                       int height) = 0;
};

}  // namespace qf
