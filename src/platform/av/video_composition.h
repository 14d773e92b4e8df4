#pragma once

// How the pictures of a composition are made: the frame duration, the output
// size and colour, which compositor draws them, and the instructions that
// cut the timeline into spans, each telling the compositor what to draw and
// which composition tracks' frames it needs there. Plain values, never
// changed once built.

#include <memory>
#include <vector>

#include "platform/av/composition.h"
#include "platform/av/media_file.h"

namespace qf::av {

// The part of an instruction the players read. The compositor's own
// instruction type derives from it and adds what it draws.
struct VideoCompositionInstruction {
    virtual ~VideoCompositionInstruction() = default;

    TickRange timeRange;
    bool enablePostProcessing = false;
    bool containsTweening = true;
    std::vector<TrackID> requiredSourceTrackIDs;  // frames the compositor needs, in this order
    TrackID passthroughTrackID = kInvalidTrackID;  // none: every frame is composed
};

// The compositors a video composition can name.
enum class CompositorKind { timeline, hdrTimeline };

struct RenderSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const RenderSize&, const RenderSize&) = default;
};

struct VideoComposition {
    // How long a picture stands in a written file: picture k is stamped
    // k × frameDuration.
    RationalTime frameDuration;
    // The edit's own frame rate where it is a hair off 1 / frameDuration
    // (29.97 against 30000/1001): picture k shows the timeline at
    // k / frameRate, the frame start the clips are laid on, which the file's
    // stamps would otherwise fall behind by a millionth of the time, enough
    // to pass the clips' first frames after a few thousand. 0: picture k
    // shows the timeline at its stamp.
    double frameRate = 0;
    RenderSize renderSize;
    CompositorKind compositor = CompositorKind::timeline;
    ColorTags color = ColorTags::rec709();
    // In time order, back to back, together covering the timeline.
    std::vector<std::shared_ptr<const VideoCompositionInstruction>> instructions;

    // The timeline time between one picture and the next.
    double frameSeconds() const { return frameRate > 0 ? 1 / frameRate : frameDuration.seconds(); }
    // The timeline time picture k shows.
    double frameTime(long long k) const {
        if (frameRate > 0) return static_cast<double>(k) / frameRate;
        if (frameDuration.timescale <= 0) return 0;
        return static_cast<double>(k * frameDuration.value) / static_cast<double>(frameDuration.timescale);
    }

    // The instruction whose span holds `t`, or null.
    const VideoCompositionInstruction* instruction(Ticks t) const {
        for (const auto& i : instructions)
            if (i && i->timeRange.contains(t)) return i.get();
        return nullptr;
    }
};

}  // namespace qf::av
