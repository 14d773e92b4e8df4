#pragma once

// The playback engine's two per-store caches of small pictures for scrubbing:
// the film strip of each asset and the file of small Rec. 709 frames used for
// instant scrubbing. The media store owns one of each and asks them to build
// and forget. The bodies here build nothing and answer "not made": the
// file-backed caches (playback/scrub_frame_cache.h, playback/film_strip_cache.h)
// fill them in, and the application hands those to each media store it makes.

#include <optional>
#include <string>

#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"

namespace qf {

struct MediaRuntime;

class ScrubStrips {
public:
    virtual ~ScrubStrips() = default;
    // Queues building the asset's film strip unless present or queued; `soon`
    // moves it to the front of the queue. Returns at once.
    virtual void make(const Uuid& /*asset*/, const MediaRuntime& /*runtime*/, double /*duration*/, bool /*soon*/) {}
    // Drops the asset's strip and its queued build.
    virtual void forget(const Uuid& /*asset*/) {}
    // The strip's picture at a fraction of the asset's length (0…1), or none
    // when the strip is not made.
    virtual av::FramePtr frame(const Uuid& /*asset*/, double /*fraction*/) { return nullptr; }
};

class ScrubCache {
public:
    virtual ~ScrubCache() = default;
    // Queues building the asset's scrub-frame file unless present or queued.
    virtual void make(const Uuid& /*asset*/, const std::string& /*path*/, double /*duration*/) {}
    // Drops the asset's scrub frames and its queued build.
    virtual void forget(const Uuid& /*asset*/) {}
    // The cached frame nearest to the source time, or none without a scrub cache.
    virtual av::FramePtr image(const Uuid& /*asset*/, double /*seconds*/) { return nullptr; }
    // The number of the frame `image` would answer with, or none when the
    // asset has no loaded file.
    virtual std::optional<int> frameIndex(const Uuid& /*asset*/, double /*seconds*/) { return std::nullopt; }
};

}  // namespace qf
