/*
 * Fetches single pictures from a media file by one of two routes. makeFrameGrabber picks the
 * route: a source whose colour kind is not standard and which has a video track is decoded and
 * converted here, and everything else goes to the media layer's generator. On the decoding route a
 * request captures the shared state and the current generation number, waits its turn on the
 * serial queue and ends in the static grab, which opens a reader for one frame. Cancelling only
 * advances the generation, so a queued request finds out that it is stale when its turn comes.
 */
#include "source/frame_grabber.h"

#include <algorithm>
#include <cmath>

#include "platform/av/video_reader.h"

namespace qf {

GeneratorGrabber::GeneratorGrabber(std::shared_ptr<const av::MediaFile> asset, av::FrameGenerator::Settings settings)
    : generator_(std::move(asset), settings) {}

void GeneratorGrabber::generateCGImageAsynchronously(double requestedTime, Handler completionHandler) {
    // An empty error string becomes no value, so a handler can test the optional alone.
    generator_.generateAsync(requestedTime, [handler = std::move(completionHandler)](av::FramePtr image, double time,
                                                                                      const std::string& error) {
        handler(std::move(image), time, error.empty() ? std::nullopt : std::optional<std::string>(error));
    });
}

void GeneratorGrabber::cancelAllCGImageGeneration() { generator_.cancelAll(); }

ColorFrameGrabber::ColorFrameGrabber(std::shared_ptr<const av::MediaFile> asset, int track, int orientation,
                                     SourceColor color, int maximumWidth, int maximumHeight,
                                     std::shared_ptr<RenderContext> context)
    : state_(std::make_shared<State>()), queue_(std::make_unique<SerialQueue>("quillframe.grab")) {
    state_->asset = std::move(asset);
    state_->track = track;
    state_->orientation = orientation;
    state_->color = color;
    state_->maximumWidth = maximumWidth;
    state_->maximumHeight = maximumHeight;
    // grab dereferences the context without a check, so it is never left null here.
    state_->context = context ? std::move(context) : std::make_shared<RenderContext>();
}

ColorFrameGrabber::~ColorFrameGrabber() {
    // The queue answers what is queued before it goes; released by a handler
    // on the queue itself, it lets the rest run afterwards (the requests hold
    // what they use).
    queue_.reset();
}

void ColorFrameGrabber::generateCGImageAsynchronously(double requestedTime, Handler completionHandler) {
    long long g;
    {
        std::lock_guard l(state_->lock);
        g = state_->generation;
    }
    // The job captures the shared state and not `this`, so it can still run once the grabber is
    // gone.
    queue_->async([state = state_, g, requestedTime, handler = std::move(completionHandler)] {
        // A request made at generation 4 and followed by a cancel sees 5 here and is answered
        // without a picture. The lock is released before the handler or the decode runs, so a
        // handler may itself cancel or make new requests.
        bool stale;
        {
            std::lock_guard l(state->lock);
            stale = state->generation != g;
        }
        if (stale) {
            handler(nullptr, requestedTime, std::nullopt);
            return;
        }
        // From here a cancel no longer has an effect. A failed grab also reports no error, so a
        // handler sees only the missing picture.
        auto [image, time] = grab(*state, requestedTime);
        handler(std::move(image), time, std::nullopt);
    });
}

void ColorFrameGrabber::cancelAllCGImageGeneration() {
    std::lock_guard l(state_->lock);
    ++state_->generation;
}

std::pair<av::FramePtr, double> ColorFrameGrabber::grab(double time) const { return grab(*state_, time); }

std::pair<av::FramePtr, double> ColorFrameGrabber::grab(const State& state, double time) {
    const av::TrackInfo* track = state.asset ? state.asset->track(state.track) : nullptr;
    if (!track || track->type != av::MediaType::video || track->width <= 0 || track->height <= 0) return {nullptr, time};

    // Log sources are read at 16-bit precision; HLG and PQ as 8-bit Rec. 709.
    av::VideoOutputSettings settings;
    settings.pixelFormat = av::PixelFormat::rgba16f;
    settings = av::laidOver(settings, state.color.readSettings());

    // Scale factor on the upright picture; frames are never enlarged.
    const bool quarter = state.orientation == 6 || state.orientation == 8;
    // For a 3840x2160 track with orientation 6 and a maximum width of 540, w is 2160 and h is
    // 3840, k becomes 0.25, the upright size is 540x960 and the reader is asked for 960x540.
    const double w = quarter ? track->height : track->width;
    const double h = quarter ? track->width : track->height;
    double k = 1;
    // A maximum of 0 or less leaves that side unlimited.
    if (state.maximumWidth > 0) k = std::min(k, state.maximumWidth / w);
    if (state.maximumHeight > 0) k = std::min(k, state.maximumHeight / h);
    int outW = std::max(1, static_cast<int>(std::round(k * w)));
    int outH = std::max(1, static_cast<int>(std::round(k * h)));
    settings.width = quarter ? outH : outW;
    settings.height = quarter ? outW : outH;

    // At or past the end: the frame 1/60 s before the end; before 0: from 0.
    double s = std::max(0.0, std::min(time, track->timeRange.end() - 1.0 / 60));
    // With a track that ends at 10 s, a request for 12 s reads from about 9.983 s.
    auto reader = av::VideoReader::open(state.asset, state.track, av::TimeRange{s, 0.5}, settings);
    if (!reader) return {nullptr, time};
    av::FramePtr frame = reader->next();
    reader->cancel();
    if (!frame) return {nullptr, time};
    av::FramePtr upright = av::oriented(frame, state.orientation);
    if (upright->width() <= 0 || upright->height() <= 0) return {nullptr, time};
    // Colour is converted before the reduction to 8 bits, so the conversion works on the precision
    // that was read.
    av::FramePtr converted = av::toBGRA8(state.color.toRec709(*state.context, upright));
    if (!converted) return {nullptr, frame->pts};
    if (converted->color != av::ColorTags::rec709()) {
        auto tagged = std::make_shared<av::VideoFrame>(*converted);
        tagged->color = av::ColorTags::rec709();
        converted = tagged;
    }
    return {converted, frame->pts};
}

std::unique_ptr<FrameGrabber> makeFrameGrabber(const std::shared_ptr<const av::MediaFile>& asset, const SourceColor& color,
                                               int maximumWidth, int maximumHeight, std::optional<double> tolerance,
                                               std::shared_ptr<RenderContext> context) {
    const av::TrackInfo* video = asset ? asset->firstTrack(av::MediaType::video) : nullptr;
    // The tolerance goes to the generator only; the colour grabber has no use for it, as it takes
    // the first frame read.
    if (color.kind() != SourceColor::Kind::standard && video)
        return std::make_unique<ColorFrameGrabber>(asset, video->index, video->orientation, color, maximumWidth, maximumHeight,
                                                   std::move(context));
    av::FrameGenerator::Settings settings;
    settings.maximumWidth = maximumWidth;
    settings.maximumHeight = maximumHeight;
    settings.toleranceBefore = tolerance;
    settings.toleranceAfter = tolerance;
    settings.appliesPreferredTrackTransform = true;
    return std::make_unique<GeneratorGrabber>(asset, settings);
}

}  // namespace qf
