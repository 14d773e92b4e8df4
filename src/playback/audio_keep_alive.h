#pragma once

// Keeps the default sound output running while the user works on an edit: an
// inaudible 18 Hz tone while the timeline's own sound is not playing, plain
// silence while it is, so a play starts on a device that is already awake.
// The output stops 180 s after the last touch, when the application goes
// inactive, and when asked.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/audio/audio_output.h"
#include "platform/core/serial_queue.h"

class QObject;

namespace qf {

// Seconds of the steady host clock, the base of every "since when" here.
double hostClockSeconds();

class AudioKeepAlive {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr float kToneAmplitude = 0.000032f;
    static constexpr float kPhaseStep = 0.0023561944f;  // 2π × 18 Hz ÷ 48000
    static constexpr float kFullTurn = 6.283185f;
    static constexpr double kIdleSeconds = 180;

    struct Status {
        bool running = false;
        double startedAt = 0;  // hostClockSeconds() when the output last started
    };

    // The process-wide keep-alive on the default output, following the
    // application's active state and the default device; never destroyed.
    static AudioKeepAlive& shared();

    // A keep-alive on a given output (tests: a driven null output, a short idle time).
    explicit AudioKeepAlive(std::unique_ptr<audio::AudioOutput> output, double idleSeconds = kIdleSeconds);
    ~AudioKeepAlive();
    AudioKeepAlive(const AudioKeepAlive&) = delete;
    AudioKeepAlive& operator=(const AudioKeepAlive&) = delete;

    // The engine wants the output alive: starts it (when active) and restarts the idle count.
    void touch();
    // Disarms and stops the output.
    void stop();
    // The timeline's sound started or stopped; the tone turns to silence (or
    // back) from the next render cycle.
    void setPlaying(bool playing);
    // The application became active or inactive.
    void setAppActive(bool active);
    // The default output device changed: a running output restarts on it.
    void deviceChanged();

    Status status() const;
    // Waits for the work queued so far (tests).
    void drain() { queue_.drain(); }
    audio::AudioOutput& output() { return *output_; }
    // The tone's phase, radians in [0, 2π).
    float phase() const;

private:
    struct RenderState {
        std::atomic<float> phase{0};  // touched only by the render callback
        std::mutex lock;
        bool playing = false;
    };

    void render(float* out, int frames);
    void startUnitIfNeeded();
    void stopUnit();
    void resetIdleTimer();
    void cancelIdleTimer();
    void idleLoop();
    void watchApplication();

    std::unique_ptr<audio::AudioOutput> output_;
    double idleSeconds_;
    mutable std::mutex statusLock_;
    Status status_;
    RenderState renderState_;
    bool unit_ = false;  // the output runs (queue only)
    bool appActive_ = true;
    bool armed_ = false;
    bool playing_ = false;

    // The idle timer: a deadline watched by a thread of its own.
    std::mutex idleLock_;
    std::condition_variable idleWake_;
    std::optional<std::chrono::steady_clock::time_point> idleDeadline_;
    std::uint64_t idleGeneration_ = 0;
    bool idleQuit_ = false;
    std::thread idleThread_;

    QObject* watcher_ = nullptr;  // application and device signals (shared instance only)
    SerialQueue queue_{"quillframe.audio-keepalive"};  // last: drained first on destruction
};

}  // namespace qf
