#include "render/composition/source_frames.h"

#include <array>
#include <string_view>

#include "platform/image/operations.h"
#include "platform/image/thread_pool.h"

namespace qf {

namespace {

// A request this far past the current frame opens a new reader (a seek)
// instead of decoding every frame in between.
constexpr double kLongestForwardRead = 2.0;

}  // namespace

SourceFrames::SourceFrames(std::shared_ptr<const av::Composition> composition, av::VideoReadOverrides overrides)
    : composition_(std::move(composition)), overrides_(std::move(overrides)) {}

image::Picture SourceFrames::picture(const av::FramePtr& frame) {
    if (!frame || frame->empty()) return {};
    // A decoded frame is a picture already; 8-bit ones are used as they are,
    // half floats are widened to the float working format.
    const image::Picture p{frame->picture(), 0, 0};
    if (frame->format() == image::PixelFormat::bgra8) return p;
    return image::converted(p, image::PixelFormat::rgbaF32);
}

bool SourceFrames::hasAlpha(const std::string& pixelFormat) {
    static constexpr std::array<std::string_view, 8> kWithAlpha{"yuva", "rgba", "bgra", "argb", "abgr", "gbrap", "ya8", "ya16"};
    for (std::string_view prefix : kWithAlpha)
        if (std::string_view(pixelFormat).starts_with(prefix)) return true;
    return false;
}

av::FramePtr SourceFrames::premultiplied(const av::FramePtr& frame) {
    if (!frame) return frame;
    auto out = av::VideoFrame::allocate(frame->width(), frame->height(), frame->format());
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = frame->color;
    bool changed = false;
    for (int y = 0; y < frame->height(); ++y) {
        const std::uint8_t* src = frame->row(y);
        std::uint8_t* dst = out->row(y);
        if (frame->format() == av::PixelFormat::bgra8) {
            for (int x = 0; x < frame->width(); ++x) {
                const unsigned a = src[4 * x + 3];
                if (a != 255) changed = true;
                for (int c = 0; c < 3; ++c) dst[4 * x + c] = static_cast<std::uint8_t>((src[4 * x + c] * a + 127) / 255);
                dst[4 * x + 3] = static_cast<std::uint8_t>(a);
            }
        } else {
            const auto* s = reinterpret_cast<const std::uint16_t*>(src);
            auto* d = reinterpret_cast<std::uint16_t*>(dst);
            for (int x = 0; x < frame->width(); ++x) {
                const float a = av::halfToFloat(s[4 * x + 3]);
                if (a != 1.0f) changed = true;
                for (int c = 0; c < 3; ++c) d[4 * x + c] = av::floatToHalf(av::halfToFloat(s[4 * x + c]) * a);
                d[4 * x + 3] = s[4 * x + 3];
            }
        }
    }
    return changed ? av::FramePtr(out) : frame;
}

av::FramePtr SourceFrames::read(Stream& s, double sourceTime) {
    while (!s.ended && s.next && av::startsAtOrBefore(*s.next, sourceTime)) {
        s.current = s.next;
        s.next = s.reader->next();
        if (!s.next) s.ended = true;
    }
    return s.current;
}

av::FramePtr SourceFrames::trackFrame(av::TrackID id, double time, const DecodeSize& decodeSize) {
    std::lock_guard<std::mutex> guard(lock_);
    const av::CompositionTrack* track = composition_ ? composition_->track(id) : nullptr;
    if (!track) return nullptr;
    const av::CompositionSegment* segment = track->segmentAt(av::toTicks(time));
    if (!segment) return nullptr;
    const double sourceTime = segment->sourceSeconds(time);
    const av::TrackInfo* info = segment->file ? segment->file->track(segment->sourceTrack) : nullptr;
    // Only opaque 8-bit frames are shrunk: straight alpha must be
    // premultiplied before it is filtered, and wide reads keep their values.
    QSize size;
    if (decodeSize && info && !overrides_.pixelFormat && !hasAlpha(info->pixelFormat)) {
        const QSize natural(info->width, info->height);
        size = decodeSize(natural);
        if (size == natural || size.width() > natural.width() || size.height() > natural.height()) size = QSize();
    }
    Stream& s = streams_[id];
    const bool reusable = s.reader && s.segment && s.segment->file == segment->file &&
                          s.segment->sourceTrack == segment->sourceTrack && s.size == size && s.current &&
                          av::startsAtOrBefore(*s.current, sourceTime) && sourceTime - s.current->pts < kLongestForwardRead;
    if (!reusable) {
        s = Stream{};
        av::VideoOutputSettings settings;
        if (size.isValid() && !size.isEmpty()) settings.width = size.width(), settings.height = size.height();
        s.reader = av::VideoReader::open(segment->file, segment->sourceTrack, av::TimeRange::toEnd(sourceTime),
                                         av::laidOver(settings, overrides_));
        if (!s.reader) return nullptr;
        s.size = size;
        if (info) s.alpha = hasAlpha(info->pixelFormat);
        s.current = s.reader->next();
        s.next = s.current ? s.reader->next() : nullptr;
        s.ended = !s.next;
    }
    s.segment = segment;
    const av::FramePtr frame = read(s, sourceTime);
    // Decoded pictures with alpha arrive straight; the picture layer holds
    // premultiplied alpha, so they are converted once, here.
    return s.alpha ? premultiplied(frame) : frame;
}

av::FramePtr SourceFrames::frame(const RenderLayer& layer, double time, const DecodeSize& decodeSize) {
    if (const auto* t = std::get_if<RenderLayer::TrackSource>(&layer.source))
        return av::oriented(trackFrame(t->trackID, time, t->orientation == 1 ? decodeSize : nullptr), t->orientation);
    if (const auto* r = std::get_if<RenderLayer::ReversedSource>(&layer.source)) {
        if (!r->frames) return nullptr;
        return av::oriented(r->frames->frameBefore(r->length - r->clock.sourceTime(time), r->limit), r->orientation);
    }
    if (const auto* d = std::get_if<RenderLayer::DecodedSource>(&layer.source)) {
        if (!d->frames) return nullptr;
        return av::oriented(d->frames->frameAt(d->clock.sourceTime(time), d->limit), d->orientation);
    }
    return nullptr;
}

}  // namespace qf
