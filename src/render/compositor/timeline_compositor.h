#pragma once

// The program's video compositor. Players and the exporter hand it one
// request per output frame; it takes the request's instruction, composes the
// frame from the instruction's layers (the frame composition and the layer
// picture pipeline), renders it into an output frame, tags its colour and
// answers the request. Requests run one at a time, in order, on the
// compositor's own serial queue; a cancel drops every request whose work
// has not started. Every request is answered exactly once (finished, failed
// or cancelled), also when the compositor goes away first.
//
// Pictures are worked on in one of two spaces, per instruction: SDR frames
// in 8-bit Rec. 709 display values with no colour management; HDR frames in
// float linear BT.2020 (1.0 is SDR reference white), written out HLG-encoded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QSizeF>

#include "platform/av/media_file.h"
#include "platform/av/video_composition.h"
#include "platform/av/video_frame.h"
#include "platform/core/serial_queue.h"
#include "platform/image/picture.h"
#include "render/render_layer.h"
#include "source/render_context.h"

namespace qf {

// A frame the compositor made: its pixels (top row first) and what they mean.
struct ComposedFrame {
    image::Frame frame;
    av::ColorTags color;
};

// The error a request fails with: domain "Quillframe", code 1.
struct CompositorError {
    std::string domain = "Quillframe";
    int code = 1;
};

// One frame asked of a compositor. The player or exporter that makes it
// supplies the time, the instruction in force, the output size and the
// decoded source frames; the compositor answers through exactly one of the
// three finish calls, on its own queue.
class CompositionRequest {
public:
    virtual ~CompositionRequest() = default;
    virtual double compositionTime() const = 0;
    virtual std::shared_ptr<const av::VideoCompositionInstruction> instruction() const = 0;
    // The output frame's size; an empty size means no output frame can be made.
    virtual QSize renderSize() const = 0;
    // The upright, premultiplied source frame of a layer that reads decoded
    // frames, at a composition time; null when there is none.
    virtual av::FramePtr layerFrame(int index, const RenderLayer& layer, double time) = 0;

    virtual void finish(ComposedFrame frame) = 0;
    virtual void finishCancelled() = 0;
    virtual void finish(const CompositorError& error) = 0;
};

class TimelineCompositor {
public:
    // The two compositors a video composition can name; they differ in the
    // output frames they make (8-bit BGRA, or float RGBA for HDR).
    enum class Kind { sdr, hdr };
    static Kind kindOf(av::CompositorKind kind) { return kind == av::CompositorKind::hdrTimeline ? Kind::hdr : Kind::sdr; }

    explicit TimelineCompositor(Kind kind = Kind::sdr, std::shared_ptr<RenderContext> context = nullptr);
    // Requests still queued are answered as cancelled before it returns.
    ~TimelineCompositor();
    TimelineCompositor(const TimelineCompositor&) = delete;
    TimelineCompositor& operator=(const TimelineCompositor&) = delete;

    Kind kind() const { return kind_; }
    bool supportsHDRSourceFrames() const { return kind_ == Kind::hdr; }
    bool supportsWideColorSourceFrames() const { return kind_ == Kind::hdr; }
    // The output frames' format.
    image::PixelFormat outputFormat() const {
        return kind_ == Kind::hdr ? image::PixelFormat::rgbaF32 : image::PixelFormat::bgra8;
    }
    RenderContext& context() const { return *context_; }
    std::shared_ptr<RenderContext> sharedContext() const { return context_; }

    // Takes a request; it is answered later on the compositor's queue.
    void startRequest(std::shared_ptr<CompositionRequest> request);
    // Every request taken before this call and not yet started finishes as cancelled.
    void cancelAllPendingVideoCompositionRequests();
    std::uint64_t generation() const;
    // Waits until every request taken so far has been answered.
    void drain();

    // The colour tags an output frame carries.
    static av::ColorTags tag(bool hdr) { return hdr ? av::ColorTags::hlg2020() : av::ColorTags::rec709(); }

    // Gives a layer's source frame (upright, premultiplied), by its index in
    // the instruction; asked only for layers that read decoded frames and
    // are drawn.
    using FrameProvider = std::function<av::FramePtr(int index, const RenderLayer& layer)>;

    // The frame of an instruction at a timeline time biased by +0.0001 s:
    // the layers in force from the topmost one covering the canvas upwards,
    // over black where nothing covers, moved to the output window, with the
    // captions in force drawn over it, cut to the output size. Never empty
    // (for a positive output size). In the instruction's working space.
    static image::Picture compose(const TimelineInstruction& instruction, double at, QSize output,
                                  const FrameProvider& picture, RenderContext& context);

    // A layer `compose` draws at a biased time: its index in the
    // instruction and its opacity there.
    struct DrawnLayer {
        int index;
        const RenderLayer* layer;
        double opacity;
    };
    // The layers `compose` draws at a biased time, from the base (the
    // topmost one covering the canvas) up; the provider is asked for the
    // source frames of exactly those that read decoded frames, in this order.
    static std::vector<DrawnLayer> drawnLayers(const TimelineInstruction& instruction, double at);
    // Whether a layer's picture comes from the frame provider (not a still or a colour).
    static bool readsDecodedFrames(const RenderLayer& layer);
    // The size a layer's source frames of `natural` size may be decoded at
    // and draw the same picture (empty: their own size): the size they are
    // drawn at, fitted into the canvas and scaled by a transform that does
    // not zoom, when that is smaller. Not for pictures whose pixels are
    // looked at in place (a mask, a key, a subject) or worked in HDR.
    static QSize decodeSize(const TimelineInstruction& instruction, const RenderLayer& layer, QSize natural);

    // The output frame of an instruction at an unbiased composition time:
    // `compose` at the biased time, then `output`. What every request and
    // every pipelined frame goes through.
    static image::Frame render(const TimelineInstruction& instruction, double time, QSize output,
                               const FrameProvider& picture, RenderContext& context, image::PixelFormat format);

    // One layer's finished picture at time t (biased), or none when it has
    // no picture; the layer picture pipeline.
    static std::optional<image::Picture> layerPicture(const TimelineInstruction& instruction, const RenderLayer& layer,
                                                      int index, double opacity, double at, const FrameProvider& picture,
                                                      RenderContext& context);

    // A working picture as output pixels: HDR pictures HLG-encoded, then in
    // the given format.
    static image::Frame output(image::Picture composed, bool hdr, image::PixelFormat format);

private:
    struct State;
    void run(const std::shared_ptr<CompositionRequest>& request, std::uint64_t generation);

    Kind kind_;
    std::shared_ptr<RenderContext> context_;
    std::shared_ptr<State> state_;
    std::unique_ptr<SerialQueue> queue_;
};

// The time bias of frame composition: a frame up to this long before a
// layer's start already shows that layer.
inline constexpr double kFrameTimeBias = 0.0001;

}  // namespace qf
