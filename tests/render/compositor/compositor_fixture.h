/*
 * Hand-built clips become layers, and layers become one instruction in force from 0 to 100 s, so a
 * test can drive the compositor without a project or media files. Flat frames go in by track and
 * single pixels come out as (r, g, b, a), whatever the stored channel order. TestRequest plays the
 * compositor's client: one lock and condition variable link the thread that reads layers and
 * answers with the test thread that waits. Fill its frames and set its hold before handing the
 * request over.
 */
#pragma once

// Instructions made by hand for the compositor: layers of solid colours or
// of frames a test hands in, on a small canvas.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "render/compositor/timeline_compositor.h"

namespace qf::test {

inline RenderLayer colorLayer(double start, double duration, RGBA color, TransitionPlan plan = {}) {
    Clip clip{.kind = ClipKind::solid, .start = start, .duration = duration, .color = color};
    // The last argument is the flag trackLayer takes as `fills`: alpha 1 gives true, alpha 0.5
    // gives false.
    return RenderLayer(clip, RenderLayer::ColorSource{color}, std::nullopt, SourceColor::standard(), plan, std::nullopt,
                       color.a >= 0.999);
}

// `fills` is the caller's word and is not checked against any picture; pass false where the fitted
// frame leaves bands, such as 4:2 on an 8:2 canvas.
inline RenderLayer trackLayer(av::TrackID track, double start, double duration, TransitionPlan plan = {},
                              bool fills = true) {
    Clip clip{.kind = ClipKind::video, .start = start, .duration = duration};
    return RenderLayer(clip, RenderLayer::TrackSource{track, 1}, std::nullopt, SourceColor::standard(), plan, std::nullopt,
                       fills);
}

inline std::shared_ptr<TimelineInstruction> instructionOf(std::vector<RenderLayer> layers, QSizeF canvas = {8, 4},
                                                          bool hdr = false, QPointF offset = {0, 0}) {
    // Gathered before `layers` is moved from below. Colour layers add nothing, and a track used by
    // two layers is listed twice.
    std::vector<av::TrackID> tracks;
    for (const auto& l : layers)
        if (auto t = l.trackID()) tracks.push_back(*t);
    return std::make_shared<TimelineInstruction>(av::TickRange::seconds(0, 100), std::move(layers), tracks, canvas, offset,
                                                 std::vector<CaptionLayer>{}, false, hdr);
}

// An opaque frame of one 8-bit colour (B, G, R order as stored).
inline av::FramePtr flatFrame(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto f = av::VideoFrame::allocate(w, h, av::PixelFormat::bgra8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = f->row(y) + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return f;
}

// The 8-bit (r, g, b, a) at a pixel of an output frame, x from the left, y from the top.
inline std::array<int, 4> pixel(const image::Frame& f, int x, int y) {
    // Floats are scaled and rounded but not clamped: 0.5 reads as 128, and 1.2 as 306.
    if (f.format() == image::PixelFormat::rgbaF32) {
        const float* p = f.rowAs<float>(y) + 4 * x;
        return {int(std::lround(p[0] * 255)), int(std::lround(p[1] * 255)), int(std::lround(p[2] * 255)),
                int(std::lround(p[3] * 255))};
    }
    // Any other format is read as four bytes in B, G, R, A order.
    const std::uint8_t* p = f.row(y) + 4 * x;
    return {p[2], p[1], p[0], p[3]};
}

// A request whose answers a test can read, with frames by track, that can
// be held at its first frame read until released.
class TestRequest final : public CompositionRequest {
public:
    enum class Answer { none, finished, cancelled, failed };

    TestRequest(double time, std::shared_ptr<const av::VideoCompositionInstruction> instruction, QSize size = {8, 4})
        : time_(time), instruction_(std::move(instruction)), size_(size) {}

    std::map<av::TrackID, av::FramePtr> frames;
    // Clear it through release(); storing false directly wakes no waiting thread.
    std::atomic<bool> hold{false};

    double compositionTime() const override { return time_; }
    std::shared_ptr<const av::VideoCompositionInstruction> instruction() const override { return instruction_; }
    QSize renderSize() const override { return size_; }
    av::FramePtr layerFrame(int, const RenderLayer& layer, double) override {
        {
            std::unique_lock guard(lock_);
            // Announced before the wait, so waitStarted() can return while this read is still
            // held. The wait gives up the lock, which lets release() in.
            started_ = true;
            changed_.notify_all();
            changed_.wait(guard, [&] { return !hold; });
        }
        auto id = layer.trackID();
        // A layer without a track, or a track with no entry, gets a null frame.
        auto it = id ? frames.find(*id) : frames.end();
        return it == frames.end() ? nullptr : it->second;
    }
    void finish(ComposedFrame frame) override { answer(Answer::finished, std::move(frame)); }
    void finishCancelled() override { answer(Answer::cancelled, {}); }
    void finish(const CompositorError& error) override {
        // Stored before answer() takes the lock, so a thread that has seen the answer through
        // waitAnswered() also sees the error.
        errorCode = error.code;
        errorDomain = error.domain;
        answer(Answer::failed, {});
    }

    void release() {
        std::lock_guard guard(lock_);
        // Changed under the lock so that a reader between testing `hold` and falling asleep cannot
        // miss the wake-up.
        hold = false;
        changed_.notify_all();
    }
    // Waits (generously) until the compositor reads a frame of this request.
    bool waitStarted() {
        std::unique_lock guard(lock_);
        // Gives false after 60 s without a read. `started_` is never reset, so later calls return
        // at once.
        return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return started_; });
    }
    bool waitAnswered() {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return answers_ > 0; });
    }
    Answer answer() {
        std::lock_guard guard(lock_);
        return answer_;
    }
    int answers() {
        std::lock_guard guard(lock_);
        return answers_;
    }
    // Read it only after waitAnswered() returns true, as reading takes no lock. Cancelled and
    // failed answers leave it default-made.
    ComposedFrame frame;
    int errorCode = 0;
    std::string errorDomain;

private:
    void answer(Answer a, ComposedFrame f) {
        std::lock_guard guard(lock_);
        answer_ = a;
        frame = std::move(f);
        // A second answer overwrites the first one's kind and frame; only this count shows that
        // there were two.
        ++answers_;
        changed_.notify_all();
    }
    double time_;
    std::shared_ptr<const av::VideoCompositionInstruction> instruction_;
    QSize size_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false;
    Answer answer_ = Answer::none;
    int answers_ = 0;
};

}  // namespace qf::test
