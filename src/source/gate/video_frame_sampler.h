#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "platform/av/video_frame.h"

class QObject;

namespace qf {

// Still pictures of a video file at a list of times, upright, fitted into a
// maximum size (only ever shrunk) and converted to Rec. 709, as bgra8. Times
// within 3 s of each other share one reader; each reader loop is watched by a
// stall guard. A namespace; it has no instances.
struct VideoFrameSampler {
    struct Sample {
        double time;  // the requested time, not the frame's
        av::FramePtr image;
    };

    // Blocking: opens, reads and returns pairs in ascending time order; a time
    // that could not be served has no pair. Run it off the main thread.
    // `decoderThreads` 0 decodes and scales on every core; a caller reading
    // several files at a time gives each fewer (the decoder's and the
    // scaler's threads each).
    static std::vector<Sample> read(const QString& path, std::vector<double> times, int maxWidth, int maxHeight,
                                    double stallTimeout, int decoderThreads = 0);
    // Runs read() as one operation of the reading queue and hands the result
    // to `then` on `context`'s thread.
    static void frames(const QString& path, std::vector<double> times, int maxWidth, int maxHeight, double stallTimeout,
                       QObject* context, std::function<void(std::vector<Sample>)> then);

    // The request's times, finite and not negative, sorted, split into runs:
    // a time joins the current run when at most 3 s after its last time.
    static std::vector<std::vector<double>> runs(std::vector<double> times);
};

}  // namespace qf
