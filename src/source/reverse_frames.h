#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"
#include "platform/av/video_reader.h"
#include "platform/core/worker_pool.h"

namespace qf {

// Frames of one asset's video track for clips that play it backwards, and for
// sources whose pictures the compositor decodes itself. Backwards: short
// spans of the source (chunks) are decoded forwards on background threads and
// a few are kept; any source time then gets the latest frame before it.
// Forwards: a few forward decoding streams serve frames in order.
//
// Every operation is safe from several threads at once; both frame
// operations may block their caller while frames decode.
class ReverseFrames : public std::enable_shared_from_this<ReverseFrames> {
public:
    using Clock = std::chrono::steady_clock;

    // The asset, its video track's index, the track's natural (untransformed)
    // size, whether to decode at ten-bit precision (16-bit float frames; else
    // 8-bit BGRA), and read settings laid over those defaults.
    static std::shared_ptr<ReverseFrames> make(std::shared_ptr<const av::MediaFile> asset, int track, int naturalWidth,
                                               int naturalHeight, bool tenBit, av::VideoReadOverrides readSettings = {});
    ~ReverseFrames();
    ReverseFrames(const ReverseFrames&) = delete;
    ReverseFrames& operator=(const ReverseFrames&) = delete;

    // The latest frame that starts strictly before `time`, scaled so its
    // longer side is at most `limit` (unless the source exceeds it by no
    // more than 2 %). Waits at most 3 s for each chunk it needs.
    av::FramePtr frameBefore(double time, int limit);
    // The frame on screen at `time`, decoded forwards.
    av::FramePtr frameAt(double time, int limit);

    // Seconds of source one chunk covers at this pixel limit: about 16 frames
    // (0.15…0.5 s) up to a limit of 2000, about 8 frames (0.1…0.25 s) above.
    double chunkLength(int limit) const { return chunkLength(limit, fps_); }
    static double chunkLength(int limit, double fps);
    double fps() const { return fps_; }
    av::PixelFormat pixelFormat() const { return pixelFormat_; }
    // Whether the track's pictures carry alpha; its frames keep it straight.
    bool hasAlpha() const { return alpha_; }

    // State inspection and ageing for tests.
    std::size_t chunkCount() const;
    std::vector<int> chunkIndices() const;
    std::size_t forwardStreamCount() const;
    void ageForTesting(double seconds);

private:
    struct Key {
        int index;
        int limit;
        bool operator<(const Key& o) const { return index != o.index ? index < o.index : limit < o.limit; }
        bool operator==(const Key&) const = default;
    };
    struct Frame {
        double pts;
        av::FramePtr buffer;
    };
    struct Chunk {
        std::mutex doneLock;
        std::condition_variable doneSignal;
        bool done = false;          // the group was left
        std::vector<Frame> frames;  // guarded by the owner's lock_
        long long lastUsed = 0;     // guarded by the owner's lock_
        bool waitDone(double seconds);
        void markDone();
    };
    struct ForwardStream;

    ReverseFrames(std::shared_ptr<const av::MediaFile> asset, int track, int naturalWidth, int naturalHeight, bool tenBit,
                  av::VideoReadOverrides readSettings);

    std::shared_ptr<Chunk> chunk(int index, int limit, double length);
    // The index of the last chunk that can hold a frame (one past the chunk
    // of the track's end); none when the track's length is unknown.
    std::optional<int> lastChunk(double length) const;
    std::vector<Frame> decode(double from, double to, int limit) const;
    av::VideoOutputSettings outputSettings(int limit, bool forward) const;
    void trimIdleInstances();
    void enqueueDecode(std::function<void()> job);

    std::shared_ptr<const av::MediaFile> asset_;
    int track_;
    int naturalWidth_, naturalHeight_;
    av::PixelFormat pixelFormat_;
    bool alpha_ = false;
    av::VideoReadOverrides readSettings_;
    double fps_ = 30;

    mutable std::mutex lock_;  // chunks_, clock_, lastTouched_ and every chunk's frames
    std::map<Key, std::shared_ptr<Chunk>> chunks_;
    long long clock_ = 0;
    Clock::time_point lastTouched_;

    mutable std::mutex forwardLock_;  // forwards_, forwardClock_ and every use of a stream
    std::vector<std::unique_ptr<ForwardStream>> forwards_;
    long long forwardClock_ = 0;

    std::atomic<bool> stopping_{false};
    // The decode queue "quillframe.reverse": a few decodes side by side on
    // the shared pool. Declared last, so that it goes first: its end waits
    // for decodes in flight while everything they use is still here.
    WorkQueue decodes_;
};

}  // namespace qf
