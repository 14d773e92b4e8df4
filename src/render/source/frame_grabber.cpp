/*
 * Fetches single frames of a video asset at requested times and hands each one to a callback.
 * makeFrameGrabber chooses between two routes: a thin adapter over the platform's frame generator,
 * or a reader that converts the source colours to Rec. 709 itself. The second route does its work
 * in order on its own serial queue. Its cancellation rests on a counter guarded by lock_, which
 * each request notes when it is made and compares when its turn comes.
 */
#include "render/source/frame_grabber.h"

#include <algorithm>
#include <cmath>

#include "platform/av/video_reader.h"

namespace qf {

GeneratorGrabber::GeneratorGrabber(std::shared_ptr<const av::MediaFile> asset, av::FrameGenerator::Settings settings)
    : generator_(std::move(asset), settings) {}

void GeneratorGrabber::generateCGImageAsynchronously(double requestedTime, Handler completionHandler) {
    generator_.generateAsync(requestedTime, [handler = std::move(completionHandler)](av::FramePtr image, double time,
                                                                                      const std::string& error) {
        // The generator reports success as an empty error string, which becomes nullopt here so
        // that handlers need only test for presence.
        handler(std::move(image), time, error.empty() ? std::nullopt : std::optional<std::string>(error));
    });
}

void GeneratorGrabber::cancelAllCGImageGeneration() { generator_.cancelAll(); }

ColorFrameGrabber::ColorFrameGrabber(std::shared_ptr<const av::MediaFile> asset, int track, int orientation,
                                     SourceColor color, int maximumWidth, int maximumHeight)
    : asset_(std::move(asset)),
      track_(track),
      orientation_(orientation),
      color_(color),
      maximumWidth_(maximumWidth),
      maximumHeight_(maximumHeight),
      queue_(std::make_unique<SerialQueue>("quillframe.grab")) {}

ColorFrameGrabber::~ColorFrameGrabber() {
    queue_.reset();  // answers what is queued before the fields go
}

void ColorFrameGrabber::generateCGImageAsynchronously(double requestedTime, Handler completionHandler) {
    long long g;
    {
        std::lock_guard l(lock_);
        // A request made at generation 3 and followed by a cancel finds 4 when its job starts, and
        // so skips the decoding.
        g = generation_;
    }
    queue_->async([this, g, requestedTime, handler = std::move(completionHandler)] {
        bool stale;
        {
            std::lock_guard l(lock_);
            stale = generation_ != g;
        }
        if (stale) {
            // A cancelled request is still answered, with no image, its own time and no error. A
            // failed grab also arrives without an error, so handlers must check the image.
            handler(nullptr, requestedTime, std::nullopt);
            return;
        }
        auto [image, time] = grab(requestedTime);
        handler(std::move(image), time, std::nullopt);
    });
}

void ColorFrameGrabber::cancelAllCGImageGeneration() {
    std::lock_guard l(lock_);
    // A grab already past its check runs to its end; requests made after this carry the new number
    // and are served.
    ++generation_;
}

std::pair<av::FramePtr, double> ColorFrameGrabber::grab(double time) const {
    const av::TrackInfo* track = asset_ ? asset_->track(track_) : nullptr;
    if (!track || track->type != av::MediaType::video || track->width <= 0 || track->height <= 0) return {nullptr, time};

    // Log sources are read at 16-bit precision; HLG and PQ as 8-bit Rec. 709.
    av::VideoOutputSettings settings;
    settings.pixelFormat = av::PixelFormat::rgba16f;
    settings = av::laidOver(settings, color_.readSettings());

    // Scale factor on the upright picture; frames are never enlarged.
    const bool quarter = orientation_ == 6 || orientation_ == 8;
    // The limits apply to the picture as shown, so a quarter turn swaps the sides here and swaps
    // them back for the reader. A 1920×1080 track with orientation 6 and a maximum width of 540
    // gives w = 1080, k = 0.5 and an upright 540×960, read as 960×540.
    const double w = quarter ? track->height : track->width;
    const double h = quarter ? track->width : track->height;
    double k = 1;
    // A limit of zero or less means no limit; the tighter of the two sets one factor for both
    // sides, keeping the proportions.
    if (maximumWidth_ > 0) k = std::min(k, maximumWidth_ / w);
    if (maximumHeight_ > 0) k = std::min(k, maximumHeight_ / h);
    int outW = std::max(1, static_cast<int>(std::round(k * w)));
    int outH = std::max(1, static_cast<int>(std::round(k * h)));
    settings.width = quarter ? outH : outW;
    settings.height = quarter ? outW : outH;

    // At or past the end: the frame 1/60 s before the end; before 0: from 0.
    double s = std::max(0.0, std::min(time, track->timeRange.end() - 1.0 / 60));
    // Only the first frame of this half-second range is used, and its own pts, not the requested
    // time, is reported on success.
    auto reader = av::VideoReader::open(asset_, track_, av::TimeRange{s, 0.5}, settings);
    if (!reader) return {nullptr, time};
    av::FramePtr frame = reader->next();
    reader->cancel();
    if (!frame) return {nullptr, time};
    av::FramePtr upright = av::oriented(frame, orientation_);
    if (upright->width <= 0 || upright->height <= 0) return {nullptr, time};
    av::FramePtr converted = av::toBGRA8(color_.toRec709(upright));
    if (!converted) return {nullptr, frame->pts};
    if (converted->color != av::ColorTags::rec709()) {
        // The tag is set on a copy, leaving the frame that toBGRA8 returned unchanged.
        auto tagged = std::make_shared<av::VideoFrame>(*converted);
        tagged->color = av::ColorTags::rec709();
        converted = tagged;
    }
    return {converted, frame->pts};
}

std::unique_ptr<FrameGrabber> makeFrameGrabber(const std::shared_ptr<const av::MediaFile>& asset, const SourceColor& color,
                                               int maximumWidth, int maximumHeight, std::optional<double> tolerance) {
    // A missing asset or one without video leaves this null and falls through to the generator,
    // whatever the colour kind.
    const av::TrackInfo* video = asset ? asset->firstTrack(av::MediaType::video) : nullptr;
    if (color.kind() != SourceColor::Kind::standard && video)
        return std::make_unique<ColorFrameGrabber>(asset, video->index, video->orientation, color, maximumWidth, maximumHeight);
    av::FrameGenerator::Settings settings;
    settings.maximumWidth = maximumWidth;
    settings.maximumHeight = maximumHeight;
    // The tolerance matters only on this route; the colour route takes no such setting.
    settings.toleranceBefore = tolerance;
    settings.toleranceAfter = tolerance;
    settings.appliesPreferredTrackTransform = true;
    return std::make_unique<GeneratorGrabber>(asset, settings);
}

}  // namespace qf
