#include "render/composition/source_frames.h"

#include <algorithm>
#include <condition_variable>

#include "platform/av/media_time.h"
#include "platform/image/operations.h"
#include "platform/core/worker_pool.h"
#include "platform/image/thread_pool.h"

namespace qf {

namespace {

// A request this far past the current frame opens a new reader (a seek)
// instead of decoding every frame in between.
constexpr double kLongestForwardRead = 2.0;
// A clip's start and its start in the source are kept in ticks, each up to
// half a tick off the frame start it was laid on (most 29.97 and 23.976 fps
// frame starts fall between ticks): a source
// picture that starts within a tick after the source time read there is the
// one that belongs to the frame, not the one before it.
constexpr double kTickSlack = 1.0 / static_cast<double>(av::kTimescale);
// How long before a cut the next segment's reader starts opening: enough
// for a slow first decode at the start of play, little enough that a seek
// rarely leaves one opened for nothing.
constexpr double kOpenAheadWithin = 1.0;

// Whether a reader of `reading`'s media at `readingSize`, whose latest
// frame is `current`, reaches `sourceTime` of `wanted` at `size` by reading
// on: the same media at the same size, a little further on.
bool readsOn(const av::CompositionSegment* reading, QSize readingSize, const av::FramePtr& current,
             const av::CompositionSegment& wanted, QSize size, double sourceTime) {
    return reading && current && reading->file == wanted.file && reading->sourceTrack == wanted.sourceTrack &&
           readingSize == size && av::startsAtOrBefore(*current, sourceTime) &&
           sourceTime - current->pts < kLongestForwardRead;
}

}  // namespace

struct SourceFrames::Opening {
    std::mutex lock;
    std::condition_variable changed;
    enum class State { queued, running, done, dropped } state = State::queued;
    Stream stream;
};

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

bool SourceFrames::hasAlpha(const std::string& pixelFormat) { return av::pixelFormatHasAlpha(pixelFormat); }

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
        // Frames the request jumps over (playback fell behind) are decoded,
        // as later ones need them, but never converted.
        s.next = s.reader->next(sourceTime);
        if (!s.next) s.ended = true;
    }
    return s.current;
}

SourceFrames::~SourceFrames() {
    for (auto& [id, ahead] : ahead_) {
        std::lock_guard<std::mutex> guard(ahead.opening->lock);
        if (ahead.opening->state == Opening::State::queued) ahead.opening->state = Opening::State::dropped;
    }
}

SourceFrames::Stats SourceFrames::stats() const {
    std::lock_guard<std::mutex> guard(lock_);
    Stats stats = stats_;
    for (const auto& [id, ahead] : ahead_) {
        std::lock_guard<std::mutex> opening(ahead.opening->lock);
        if (ahead.opening->state == Opening::State::done) ++stats.readyAhead;
    }
    return stats;
}

QSize SourceFrames::sizeFor(const av::CompositionSegment& segment, const DecodeSize& decodeSize,
                            const av::VideoReadOverrides& overrides) {
    const av::TrackInfo* info = segment.file ? segment.file->track(segment.sourceTrack) : nullptr;
    // Only opaque 8-bit frames are shrunk: straight alpha must be
    // premultiplied before it is filtered, and wide reads keep their values.
    if (!decodeSize || !info || overrides.pixelFormat || hasAlpha(info->pixelFormat)) return {};
    const QSize natural(info->width, info->height);
    const QSize size = decodeSize(natural);
    if (size == natural || size.width() > natural.width() || size.height() > natural.height()) return {};
    return size;
}

SourceFrames::Stream SourceFrames::open(const av::CompositionSegment& segment, double sourceTime, QSize size,
                                        const av::VideoReadOverrides& overrides) {
    Stream s;
    av::VideoOutputSettings settings;
    if (size.isValid() && !size.isEmpty()) settings.width = size.width(), settings.height = size.height();
    settings = av::laidOver(settings, overrides);
    std::shared_ptr<av::VideoReader> reader = av::VideoReader::open(
        segment.file, segment.sourceTrack, av::TimeRange::toEnd(sourceTime), settings);
    if (!reader) return s;
    s.size = size;
    if (const av::TrackInfo* info = segment.file->track(segment.sourceTrack)) s.alpha = hasAlpha(info->pixelFormat);
    const std::size_t frameBytes = static_cast<std::size_t>(reader->outputWidth()) * reader->outputHeight() *
                                   av::bytesPerPixel(settings.pixelFormat);
    const double rate = segment.file->track(segment.sourceTrack) ? segment.file->track(segment.sourceTrack)->nominalFrameRate : 0;
    s.reader = std::make_unique<av::DecodeAhead>(std::move(reader), av::DecodeAhead::depthFor(frameBytes, kAheadBytes, rate));
    s.current = s.reader->next();
    s.next = s.current ? s.reader->next() : nullptr;
    s.ended = !s.next;
    return s;
}

void SourceFrames::openAhead(double time, const DecodeSize& decodeSize, const DecodeSizeAt& ahead,
                             std::vector<std::shared_ptr<Opening>>& replaced) {
    const av::Ticks now = av::toTicks(time);
    for (const av::CompositionTrack& track : composition_->tracks()) {
        if (track.mediaType() != av::MediaType::video) continue;
        const auto& all = track.segments();
        // The first piece of media starting after now: with clips placed on
        // alternating tracks, the one after a cut is usually on the other.
        auto it = std::upper_bound(all.begin(), all.end(), now,
                                   [](av::Ticks t, const av::CompositionSegment& s) { return t < s.target.start; });
        while (it != all.end() && it->isEmpty()) ++it;
        if (it == all.end() || av::fromTicks(it->target.start) - time > kOpenAheadWithin) continue;
        const av::CompositionSegment& following = *it;
        const av::TrackID id = track.trackID();
        const double sourceStart = av::fromTicks(following.source.start);
        if (auto a = ahead_.find(id); a != ahead_.end() && a->second.file == following.file &&
                                      a->second.sourceTrack == following.sourceTrack &&
                                      a->second.sourceStart == sourceStart)
            continue;  // already on its way
        // The size the layer drawing the following media reads it at.
        const double cut = av::fromTicks(following.target.start);
        const QSize size = ahead ? sizeFor(following, [&](QSize natural) { return ahead(id, cut, natural); }, overrides_)
                                 : sizeFor(following, decodeSize, overrides_);
        // A stream reads on by itself into the same source a little further on.
        if (auto s = tracks_.find(id); s != tracks_.end()) {
            const Track& stream = s->second;
            if (stream.hasReader && readsOn(stream.segment, stream.size, stream.current, following, size, sourceStart))
                continue;
        }
        if (auto a = ahead_.find(id); a != ahead_.end()) {
            std::lock_guard<std::mutex> guard(a->second.opening->lock);
            if (a->second.opening->state == Opening::State::queued) a->second.opening->state = Opening::State::dropped;
            replaced.push_back(a->second.opening);
        }
        auto opening = std::make_shared<Opening>();
        ahead_[id] = Ahead{following.file, following.sourceTrack, sourceStart, size, opening};
        ++stats_.openedAhead;
        WorkerPool::shared().post([opening, segment = following, sourceStart, size, overrides = overrides_] {
            {
                std::lock_guard<std::mutex> guard(opening->lock);
                if (opening->state == Opening::State::dropped) return;
                opening->state = Opening::State::running;
            }
            Stream stream = open(segment, sourceStart, size, overrides);
            {
                std::lock_guard<std::mutex> guard(opening->lock);
                opening->stream = std::move(stream);
                opening->state = Opening::State::done;
            }
            opening->changed.notify_all();
        });
    }
}

std::optional<SourceFrames::Stream> SourceFrames::takeAhead(av::TrackID id, const av::CompositionSegment& segment,
                                                            double sourceTime, QSize size,
                                                            std::shared_ptr<Opening>& looked) {
    // The entry stays until the track's standing shows what became of it:
    // an opener ahead on another track's thread meanwhile would otherwise
    // see neither and open the same reader again.
    Ahead ahead;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = ahead_.find(id);
        if (it == ahead_.end()) return std::nullopt;
        ahead = it->second;
    }
    looked = ahead.opening;
    Opening& opening = *ahead.opening;
    std::unique_lock<std::mutex> guard(opening.lock);
    const bool matches = ahead.file == segment.file && ahead.sourceTrack == segment.sourceTrack && ahead.size == size &&
                         sourceTime >= ahead.sourceStart - 1e-6 && sourceTime - ahead.sourceStart < kLongestForwardRead;
    // A reader not yet started is opened here rather than waited for: the
    // pool may be busy with work that this request is holding up.
    if (!matches || opening.state == Opening::State::queued) {
        if (opening.state == Opening::State::queued) opening.state = Opening::State::dropped;
        return std::nullopt;
    }
    opening.changed.wait(guard, [&] { return opening.state == Opening::State::done; });
    if (!opening.stream.reader || !opening.stream.current) return std::nullopt;
    // Reading forwards from its first frame must reach the time asked for.
    if (!av::startsAtOrBefore(*opening.stream.current, sourceTime)) return std::nullopt;
    Stream taken = std::move(opening.stream);
    guard.unlock();
    std::lock_guard<std::mutex> counting(lock_);
    ++stats_.usedAhead;
    return taken;
}

av::FramePtr SourceFrames::trackFrame(av::TrackID id, double time, const DecodeSize& decodeSize,
                                      const DecodeSizeAt& ahead) {
    const av::CompositionTrack* track = composition_ ? composition_->track(id) : nullptr;
    if (!track) return nullptr;
    const av::CompositionSegment* segment = track->segmentAt(av::toTicks(time));
    if (!segment) return nullptr;
    const double sourceTime = segment->sourceSeconds(time) + kTickSlack;
    const QSize size = sizeFor(*segment, decodeSize, overrides_);
    Track* t = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        t = &tracks_[id];  // map nodes stay where they are
    }
    // Decoding and opening happen under the track's own lock only, so
    // another track decodes meanwhile.
    std::lock_guard<std::mutex> reading(t->reading);
    Stream& s = t->stream;
    const bool reusable = s.reader && readsOn(s.segment, s.size, s.current, *segment, size, sourceTime);
    bool opened = false;
    std::shared_ptr<Opening> looked;
    std::vector<std::shared_ptr<Opening>> replaced;
    if (!reusable) {
        // The old reader stops first: its decoding ahead would otherwise
        // take cores from the opening of the new one.
        s = Stream{};
        if (std::optional<Stream> taken = takeAhead(id, *segment, sourceTime, size, looked)) {
            s = std::move(*taken);
        } else {
            s = open(*segment, sourceTime, size, overrides_);
            opened = true;
        }
    }
    s.segment = segment;
    const av::FramePtr frame = s.reader ? read(s, sourceTime) : nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (opened) ++stats_.openedOnRequest;
        if (const auto a = ahead_.find(id); looked && a != ahead_.end() && a->second.opening == looked) ahead_.erase(a);
        t->segment = s.segment;
        t->hasReader = s.reader != nullptr;
        t->size = s.size;
        t->current = s.current;
        if (s.reader) openAhead(time, decodeSize, ahead, replaced);
    }
    if (!s.reader) return nullptr;
    // Decoded pictures with alpha arrive straight; the picture layer holds
    // premultiplied alpha, so they are converted once, here.
    return s.alpha ? premultiplied(frame) : frame;
}

av::FramePtr SourceFrames::frame(const RenderLayer& layer, double time, const DecodeSize& decodeSize,
                                 const DecodeSizeAt& ahead) {
    if (const auto* t = std::get_if<RenderLayer::TrackSource>(&layer.source)) {
        // A frame a hair before a cut already draws the clip that starts
        // there; its track holds that clip's media only from the cut on, so
        // the picture is read at the cut (the clip's first picture), not
        // from the empty stretch before it.
        const double at = std::max(time, layer.start);
        return av::oriented(trackFrame(t->trackID, at, t->orientation == 1 ? decodeSize : nullptr, ahead),
                            t->orientation);
    }
    // Our own decoder's frames keep the source's alpha straight, as the
    // track readers' do.
    const auto held = [](const ReverseFrames& frames, av::FramePtr frame) {
        return frames.hasAlpha() ? premultiplied(frame) : frame;
    };
    if (const auto* r = std::get_if<RenderLayer::ReversedSource>(&layer.source)) {
        if (!r->frames) return nullptr;
        return av::oriented(held(*r->frames, r->frames->frameBefore(r->length - r->clock.sourceTime(time), r->limit)),
                            r->orientation);
    }
    if (const auto* d = std::get_if<RenderLayer::DecodedSource>(&layer.source)) {
        if (!d->frames) return nullptr;
        return av::oriented(held(*d->frames, d->frames->frameAt(d->clock.sourceTime(time), d->limit)), d->orientation);
    }
    return nullptr;
}

}  // namespace qf
