#pragma once

// Where rendered sound goes: a device pulled by the system, or a null output
// that keeps the same clock without a device. Every output plays interleaved
// stereo 32-bit float at its own rate and counts the frames it has pulled;
// that count is the output's host clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qf::audio {

class AudioOutput {
public:
    // Fills `frames` interleaved stereo frames; `hostFrame` is the host clock
    // at the first of them. Runs on the output's own thread and must not wait:
    // `mayWait` is true only where nothing real-time calls it (the driven null
    // output), so the mixer may take its lock there instead of only trying.
    using Render = std::function<void(float* out, int frames, std::int64_t hostFrame, bool mayWait)>;

    static constexpr int kChannels = 2;
    static constexpr double kLatencyCap = 1.0;

    virtual ~AudioOutput() = default;

    // Sets what renders the sound; call before start().
    virtual void setRender(Render render) = 0;
    // Starts pulling (false when the device refuses); stop() stops it and the
    // clock stands still until the next start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool isNull() const = 0;
    // Whether its clock runs by itself in real time (not stepped by a caller).
    virtual bool runsInRealTime() const { return true; }

    int sampleRate() const { return rate_; }
    // Seconds from a frame being pulled to it being heard, at most 1 s.
    virtual double latency() const = 0;
    // Frames pulled since the output was made.
    std::int64_t hostFrames() const { return hostFrames_.load(std::memory_order_acquire); }
    double hostTime() const { return static_cast<double>(hostFrames()) / rate_; }

protected:
    explicit AudioOutput(int rate) : rate_(rate) {}
    int rate_;
    std::atomic<std::int64_t> hostFrames_{0};
};

// An output with no device. `driven`: its clock moves only when advance() is
// called (tests step it deterministically and can keep what it rendered).
// Otherwise a thread of its own pulls 10 ms blocks at the pace of the
// steady clock while started.
class NullAudioOutput : public AudioOutput {
public:
    enum class Mode { driven, realTime };
    NullAudioOutput(int rate, Mode mode, double latency = 0);
    ~NullAudioOutput() override;

    void setRender(Render render) override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_.load(); }
    bool isNull() const override { return true; }
    bool runsInRealTime() const override { return mode_ == Mode::realTime; }
    double latency() const override { return latency_; }

    // Driven mode: renders `frames` frames now on the calling thread (in
    // blocks of at most `block`) and moves the clock on; a stopped output
    // only moves its clock. Kept frames are appended to the capture.
    void advance(std::int64_t frames, int block = 480);
    void setCapture(bool on);
    std::vector<float> takeCaptured();
    // Frames rendered since the output was made (both modes).
    std::int64_t renderedFrames() const { return hostFrames(); }

private:
    void run();
    void renderBlock(int frames, bool mayWait);

    Mode mode_;
    double latency_;
    std::mutex renderLock_;  // guards render_ and the capture against setRender()
    Render render_;
    std::vector<float> scratch_;
    bool capture_ = false;
    std::vector<float> captured_;
    std::atomic<bool> running_{false};
    std::mutex threadLock_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

// The default output device through a QAudioSink in pull mode, on a thread of
// its own with an event loop; the null output (real time) when there is no
// device. `forceNull` makes the null output regardless.
std::unique_ptr<AudioOutput> makeDefaultOutput(int rate, bool forceNull = false);

// Whether the machine offers a default sound output.
bool hasOutputDevice();

}  // namespace qf::audio
