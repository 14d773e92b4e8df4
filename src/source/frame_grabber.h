#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/av/frame_generator.h"
#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"
#include "platform/core/serial_queue.h"
#include "source/source_color.h"

namespace qf {

// Single frames of a media file fetched at a time: posters, thumbnails,
// skimming and viewer frames. Pictures are bgra8, upright, Rec. 709.
class FrameGrabber {
public:
    // The picture or none, the time of the frame (the requested time when
    // there is none), and an error or none.
    using Handler = std::function<void(av::FramePtr image, double time, std::optional<std::string> error)>;

    virtual ~FrameGrabber() = default;
    // Answers exactly once, on a thread of the grabber's choosing.
    virtual void generateCGImageAsynchronously(double requestedTime, Handler completionHandler) = 0;
    // Requests made before this call are answered without a picture if they
    // have not started.
    virtual void cancelAllCGImageGeneration() = 0;
};

// The media layer's frame generator as a grabber, for Rec. 709 sources:
// results pass through unchanged.
class GeneratorGrabber : public FrameGrabber {
public:
    GeneratorGrabber(std::shared_ptr<const av::MediaFile> asset, av::FrameGenerator::Settings settings);
    void generateCGImageAsynchronously(double requestedTime, Handler completionHandler) override;
    void cancelAllCGImageGeneration() override;

private:
    av::FrameGenerator generator_;
};

// Decodes frames of a source that is not Rec. 709 (HLG, PQ, Apple Log) itself
// and converts them to Rec. 709. Requests run in order on the grabber's own
// serial queue "quillframe.grab"; each reads at most half a second from the
// requested time and uses its first frame.
class ColorFrameGrabber : public FrameGrabber {
public:
    // `track` is the video track's index; `orientation` turns the decoded
    // picture upright (1 = up); frames are reduced to fit the maximum size
    // (upright), never enlarged.
    // `context` holds the cube (shared with the grabber's owner; a context
    // of its own when null).
    ColorFrameGrabber(std::shared_ptr<const av::MediaFile> asset, int track, int orientation, SourceColor color,
                      int maximumWidth, int maximumHeight, std::shared_ptr<RenderContext> context = nullptr);
    ~ColorFrameGrabber() override;

    void generateCGImageAsynchronously(double requestedTime, Handler completionHandler) override;
    void cancelAllCGImageGeneration() override;

    // One frame, decoded on the calling thread: the picture or none, and the
    // time of the frame (the requested time when there is none).
    std::pair<av::FramePtr, double> grab(double time) const;

private:
    // What a request needs, shared with the requests queued, so that a
    // grabber may be released while requests wait, or by the last handler it
    // answers (on its own queue).
    struct State {
        std::shared_ptr<const av::MediaFile> asset;
        int track;
        int orientation;
        SourceColor color;
        int maximumWidth, maximumHeight;
        std::shared_ptr<RenderContext> context;
        std::mutex lock;  // guards generation
        long long generation = 0;
    };
    static std::pair<av::FramePtr, double> grab(const State& state, double time);

    std::shared_ptr<State> state_;
    std::unique_ptr<SerialQueue> queue_;
};

// A grabber for a probed source: a ColorFrameGrabber for a source that is not
// standard and has a video track, else the media layer's generator with the
// track transform applied, the maximum size and, when given, the tolerance
// before and after. `context` holds the colour grabber's cube (see above).
std::unique_ptr<FrameGrabber> makeFrameGrabber(const std::shared_ptr<const av::MediaFile>& asset, const SourceColor& color,
                                               int maximumWidth, int maximumHeight, std::optional<double> tolerance,
                                               std::shared_ptr<RenderContext> context = nullptr);

}  // namespace qf
