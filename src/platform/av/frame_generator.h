#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"

namespace qf {
class SerialQueue;
}

namespace qf::av {

// Makes single pictures of a video file at requested times, upright and
// scaled down to fit a maximum size, as bgra8. Requests run one after
// another on the generator's own serial queue (on the shared worker pool, so
// an idle generator holds no thread); a generator keeps its decoder
// between requests, so a run of nearby times decodes forwards once.
class FrameGenerator {
public:
    struct Settings {
        int maximumWidth = 0;   // 0: no limit
        int maximumHeight = 0;  // 0: no limit
        // Accepted distance of the delivered frame's time from the requested
        // time, before and after. Unset: any frame near the time will do (the
        // key frame at or before it, the fastest to decode).
        std::optional<double> toleranceBefore;
        std::optional<double> toleranceAfter;
        bool appliesPreferredTrackTransform = true;
        // Laid over bgra8 output (e.g. an HDR source read as Rec. 709).
        std::optional<ColorTags> colorProperties;
        // Each value rounded to the nearest also at the natural size (slower):
        // for frames that are measured.
        bool exactRounding = false;
    };
    // Image or none, the time of the frame (the requested time when none),
    // and an error text (empty when none).
    using Handler = std::function<void(FramePtr image, double actualTime, const std::string& error)>;

    FrameGenerator(std::shared_ptr<const MediaFile> file, Settings settings);
    ~FrameGenerator();  // answers what is queued, then stops (at once when released on its own queue)
    FrameGenerator(const FrameGenerator&) = delete;
    FrameGenerator& operator=(const FrameGenerator&) = delete;

    // Answers exactly once, on the generator's queue.
    void generateAsync(double time, Handler handler);
    // Requests made before this call that have not started are answered
    // with no image.
    void cancelAll();

    // Synchronous form used by the queue; callable from any one thread at a time.
    FramePtr generate(double time, double* actualTime, std::string* error);

private:
    // Shared with the requests queued, so that the generator may be released
    // while requests wait, or by the last handler it answers (on its own
    // queue).
    struct Impl;
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace qf::av
