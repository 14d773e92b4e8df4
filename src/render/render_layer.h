#pragma once

// One visual clip ready for drawing, and one compositor instruction: a span
// of the timeline with the layers that can show in it, lowest first. Both
// are made by the composition builder and never change afterwards, so the
// compositor, the scrub path and the main thread read them without locks.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "model/clip.h"
#include "model/effect_records.h"
#include "model/source_clock.h"
#include "model/transition_plan.h"
#include "platform/av/video_composition.h"
#include "platform/core/uuid.h"
#include "platform/image/color_cube.h"
#include "platform/image/picture.h"
#include "render/caption_image.h"
#include "render/matte_source.h"
#include "source/reverse_frames.h"
#include "source/source_color.h"

namespace qf {

class RenderContext;

// Where the scrub path finds a layer's small cached frames.
struct ScrubSource {
    Uuid asset;
    SourceClock clock;
    // For a reversed clip: the cached frame is the one at this length minus
    // the mapped source time.
    std::optional<double> reversedLength;
    friend bool operator==(const ScrubSource&, const ScrubSource&) = default;
};

struct RenderLayer {
    // A frame of a composition track, delivered with each request.
    struct TrackSource {
        av::TrackID trackID = av::kInvalidTrackID;
        int orientation = 1;
    };
    // A still made by the builder, drawn unchanged (already fitted).
    struct ImageSource {
        image::Picture picture;
    };
    // A solid colour filling the canvas (straight alpha).
    struct ColorSource {
        RGBA color;
    };
    // A clip played backwards: the source time is `length` minus the clock's.
    struct ReversedSource {
        std::shared_ptr<ReverseFrames> frames;
        int orientation = 1;
        int limit = 0;
        SourceClock clock;
        double length = 0;
    };
    // Frames of our own decoder read forwards at the clock's time.
    struct DecodedSource {
        std::shared_ptr<ReverseFrames> frames;
        int orientation = 1;
        int limit = 0;
        SourceClock clock;
    };
    using Source = std::variant<TrackSource, ImageSource, ColorSource, ReversedSource, DecodedSource>;

    double start = 0;      // the clip's start minus the transition head
    double end = 0;        // the clip's end plus the transition tail (exclusive)
    double fadeStart = 0;  // the clip's start
    double fadeEnd = 0;    // the clip's end
    std::optional<TransitionEdge> reveal;
    std::optional<TransitionEdge> conceal;
    double fadeIn = 0;
    double fadeOut = 0;
    FadeCurve inCurve = FadeCurve::linear;
    FadeCurve outCurve = FadeCurve::linear;
    Source source;
    std::optional<image::ColorCube> cube;  // the baked grade
    SourceColor color;
    std::optional<ClipTransform> transform;
    std::optional<ClipMask> mask;
    SourceClock clock;
    std::optional<ChromaKey> greenScreen;
    std::optional<TextShadow> dropShadow;
    std::optional<image::ColorCube> adjust;  // hue/saturation and levels
    std::optional<ScrubSource> scrub;
    bool fillsCanvas = false;
    // Where a subject mask finds its subject's mattes; none: the picture stays whole.
    std::shared_ptr<const MatteSource> mattes;

    RenderLayer(const Clip& clip, Source source, std::optional<image::ColorCube> cube, SourceColor color,
                const TransitionPlan& plan, std::optional<ScrubSource> scrub, bool fillsCanvas,
                RenderContext* context = nullptr);

    bool readsTrack() const { return std::holds_alternative<TrackSource>(source); }
    // How the source's stored pictures are turned to stand upright with the
    // clip's quarter turns (EXIF-style, 1 upright); 1 for a source without one.
    int orientation() const {
        return std::visit(
            [](const auto& s) {
                if constexpr (requires { s.orientation; })
                    return s.orientation;
                else
                    return 1;
            },
            source);
    }
    // The composition track it reads, or none.
    std::optional<av::TrackID> trackID() const;

    // The layer's opacity (0…1) at a timeline time: its fades, and the
    // dissolves and dips of its transition edges.
    double opacity(double at) const;
    // The progress (0…1) of an incoming wipe under way at a time, or none.
    std::optional<double> wipe(double at) const;
    // True when the layer's picture certainly covers the whole canvas with
    // full opacity, so nothing under it can show.
    bool occludesCanvas(double at, double opacity) const;
};

// One compositor instruction.
struct TimelineInstruction : av::VideoCompositionInstruction {
    std::vector<RenderLayer> layers;  // lowest first
    QSizeF canvas;
    QPointF offset;  // the output window's lower-left corner on the canvas, y up
    std::vector<CaptionLayer> captions;
    bool upscale = false;
    bool hdr = false;

    TimelineInstruction(av::TickRange timeRange, std::vector<RenderLayer> layers, std::vector<av::TrackID> trackIDs,
                        QSizeF canvas, QPointF offset, std::vector<CaptionLayer> captions, bool upscale, bool hdr);
};

}  // namespace qf
