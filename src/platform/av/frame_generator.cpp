#include "platform/av/frame_generator.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/av/video_reader.h"
#include "platform/core/serial_queue.h"

namespace qf::av {

namespace {
// A request this far ahead of the decoder's position keeps decoding forwards
// instead of seeking.
constexpr double kForwardReuse = 2.0;
constexpr double kSlack = 1e-6;
}  // namespace

struct FrameGenerator::Impl {
    std::shared_ptr<const MediaFile> file;
    Settings settings;
    std::mutex lock;  // guards generation
    long long generation = 0;

    // Decoding state, touched by one request at a time.
    std::shared_ptr<VideoReader> reader;
    FramePtr onScreen;   // latest delivered frame at or before the last request
    FramePtr lookahead;  // first frame after it, already read

    FramePtr generate(double time, double* actualTime, std::string* error);
};

FrameGenerator::FrameGenerator(std::shared_ptr<const MediaFile> file, Settings settings)
    : impl_(std::make_shared<Impl>()), queue_(std::make_unique<SerialQueue>("quillframe.generator")) {
    impl_->file = std::move(file);
    impl_->settings = settings;
}

FrameGenerator::~FrameGenerator() {
    // The queue answers what is queued before it goes; released by a handler
    // on the queue itself, it lets the rest run afterwards (the requests hold
    // the state they use).
    queue_.reset();
}

void FrameGenerator::generateAsync(double time, Handler handler) {
    long long g;
    {
        std::lock_guard l(impl_->lock);
        g = impl_->generation;
    }
    queue_->async([impl = impl_, g, time, handler = std::move(handler)] {
        {
            std::lock_guard l(impl->lock);
            if (impl->generation != g) {
                handler(nullptr, time, {});
                return;
            }
        }
        double actual = time;
        std::string error;
        FramePtr image = impl->generate(time, &actual, &error);
        handler(image, image ? actual : time, error);
    });
}

void FrameGenerator::cancelAll() {
    std::lock_guard l(impl_->lock);
    ++impl_->generation;
}

FramePtr FrameGenerator::generate(double time, double* actualTime, std::string* error) {
    return impl_->generate(time, actualTime, error);
}

FramePtr FrameGenerator::Impl::generate(double time, double* actualTime, std::string* error) {
    auto& s = *this;
    const TrackInfo* track = s.file ? s.file->firstTrack(MediaType::video) : nullptr;
    if (!track) {
        if (error) *error = "the file has no video track";
        return nullptr;
    }
    if (!std::isfinite(time)) {
        if (error) *error = "the time is not a number";
        return nullptr;
    }
    double t = std::max(time, track->timeRange.start);
    if (track->timeRange.duration > 0 && t > track->timeRange.end() + kSlack) {
        if (error) *error = "the time lies past the end";
        return nullptr;
    }

    // Output size: the upright picture fitted into the maximum, then laid
    // back into the coded orientation for the scaler.
    const bool turn = s.settings.appliesPreferredTrackTransform;
    const int orientation = turn ? track->orientation : 1;
    const bool quarter = orientation == 6 || orientation == 8;
    const int uprightW = quarter ? track->height : track->width;
    const int uprightH = quarter ? track->width : track->height;
    double k = 1;
    if (s.settings.maximumWidth > 0 && uprightW > 0) k = std::min(k, static_cast<double>(s.settings.maximumWidth) / uprightW);
    if (s.settings.maximumHeight > 0 && uprightH > 0) k = std::min(k, static_cast<double>(s.settings.maximumHeight) / uprightH);
    int outW = std::max(1, static_cast<int>(std::round(uprightW * k)));
    int outH = std::max(1, static_cast<int>(std::round(uprightH * k)));
    if (quarter) std::swap(outW, outH);

    bool reuse = s.reader && s.onScreen && s.reader->outputWidth() == outW && s.reader->outputHeight() == outH &&
                 startsAtOrBefore(*s.onScreen, t) && t - s.onScreen->pts <= kForwardReuse;
    if (!reuse) {
        VideoOutputSettings out;
        out.pixelFormat = PixelFormat::bgra8;
        out.width = outW;
        out.height = outH;
        out.colorProperties = s.settings.colorProperties;
        out.exactRounding = s.settings.exactRounding;
        s.onScreen.reset();
        s.lookahead.reset();
        s.reader = VideoReader::open(s.file, track->index, TimeRange::toEnd(t), out, error);
        if (!s.reader) return nullptr;
    }
    // Read until the frame after the one on screen at t.
    FramePtr candidate = s.onScreen;
    for (;;) {
        FramePtr f = s.lookahead ? std::move(s.lookahead) : s.reader->next();
        s.lookahead.reset();
        if (!f) break;
        const bool onScreenYet = startsAtOrBefore(*f, t);
        if (onScreenYet || !candidate) {
            candidate = f;
            if (onScreenYet) continue;
            break;  // t lies before the first frame: that frame is the answer
        }
        s.lookahead = f;
        break;
    }
    if (!candidate) {
        s.reader.reset();
        if (error) *error = "no frame could be decoded";
        return nullptr;
    }
    s.onScreen = candidate;
    if (actualTime) *actualTime = candidate->pts;
    return oriented(candidate, orientation);
}

}  // namespace qf::av
