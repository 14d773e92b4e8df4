#pragma once

// A video reader's frames decoded ahead of whoever reads them, on a thread
// of their own, into a short queue. A decoder on a busy machine can take far
// longer than a frame's time to give its next frame (its threads wait for a
// core); read only when the frame is wanted, that wait lands on the frame
// shown. Decoded ahead, it is spent while the frames already queued are
// shown, and the queue fills again once the decoder catches up.
//
// The frames are the reader's, converted as it converts them (at the size it
// was opened at, so a large source drawn small queues small frames), in the
// same order: reading through the queue gives exactly what reading the
// reader gives. The queue holds at most `depth` frames; it is never
// refilled from elsewhere, so a seek opens a new reader and a new queue.

#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/av/video_reader.h"

namespace qf::av {

class DecodeAhead {
public:
    // Takes `reader` over and starts decoding ahead at once. At least two
    // frames are queued: whether a frame is replaced by a time asked for is
    // known only from the frame after it.
    DecodeAhead(std::shared_ptr<VideoReader> reader, int depth);
    // Stops the decoding: the reader is cancelled, so a frame being decoded
    // ends soon, and the thread is joined.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // As VideoReader::next(passUntil): the next frame, passing over every
    // frame that a later one starting at or before `passUntil` replaces;
    // nullptr once the reader has nothing more. Blocks until decoded; one
    // caller at a time. Frames the decoding had not reached yet when a later
    // time was asked are passed over before their conversion.
    FramePtr next(double passUntil = -std::numeric_limits<double>::infinity());

    // How the reader ended (reading while frames may still come).
    ReaderStatus status() const;
    const VideoReader& reader() const { return *reader_; }
    int depth() const { return depth_; }
    // Frames decoded and waiting.
    int queued() const;
    // Waits until the queue holds `depth()` frames or the reader has ended;
    // the queued frames then.
    int waitFilled() const;

    // The name its thread runs under, as the system lists it.
    static constexpr const char* kThreadName = "qf.decodeahead";

    // How long the frames queued ahead should last: a decoder on a busy
    // machine now and then takes half a second over one 4K frame, and the
    // queue has to outlast that.
    static constexpr double kCoverSeconds = 0.6;
    // The depth for frames of `frameBytes` each coming `frameRate` a second
    // (0: unknown, taken as 30): frames for kCoverSeconds, as many as fit
    // within `budgetBytes`, between 2 and 24.
    static int depthFor(std::size_t frameBytes, std::size_t budgetBytes, double frameRate);

private:
    void run();

    std::shared_ptr<VideoReader> reader_;
    const int depth_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<FramePtr> queue_;
    // The latest time asked for: frames before the one on screen then are
    // never delivered, and decoding passes over them unconverted.
    double wanted_ = -std::numeric_limits<double>::infinity();
    bool ended_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qf::av
