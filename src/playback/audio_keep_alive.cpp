/*
 * Runs a sound output under three kinds of thread that share little state. The public calls post
 * to a serial queue, where the armed, active and playing flags decide whether the output starts or
 * stops. A second thread watches the idle deadline and, when it passes, posts the stop back to
 * that queue instead of stopping the output itself. The output's own thread calls the render
 * callback, which takes the playing flag from a small locked state and fills the buffer with tone
 * or zeros.
 */
#include "playback/audio_keep_alive.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QObject>

#include "platform/core/main_thread.h"

namespace qf {

double hostClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

AudioKeepAlive& AudioKeepAlive::shared() {
    static AudioKeepAlive* instance = [] {
        auto* k = new AudioKeepAlive(audio::makeDefaultOutput(kSampleRate));
        k->watchApplication();
        return k;
    }();
    return *instance;
}

AudioKeepAlive::AudioKeepAlive(std::unique_ptr<audio::AudioOutput> output, double idleSeconds)
    : output_(std::move(output)), idleSeconds_(idleSeconds) {
    output_->setRender([this](float* out, int frames, std::int64_t, bool) { render(out, frames); });
    idleThread_ = std::thread([this] { idleLoop(); });
}

// The order matters. The idle thread is joined first because it posts to the queue, then the queue
// is drained because its tasks use the output, and the callback, which captures `this`, is cleared
// after the output stops.
AudioKeepAlive::~AudioKeepAlive() {
    {
        std::lock_guard g(idleLock_);
        idleQuit_ = true;
    }
    idleWake_.notify_all();
    idleThread_.join();
    queue_.drain();
    output_->stop();
    output_->setRender({});
    delete watcher_;
}

// Follows the application's active state and the default device, from the
// main thread where those signals live.
void AudioKeepAlive::watchApplication() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    onMainThread([this, app] {
        watcher_ = new QObject;
        if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
            // The signal reports changes only, so the present state is read once by hand.
            setAppActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, watcher_,
                             [this](Qt::ApplicationState s) { setAppActive(s == Qt::ApplicationActive); });
        }
        auto* devices = new QMediaDevices(watcher_);
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, watcher_, [this] { deviceChanged(); });
    });
}

// Arms even while the application is inactive; the output then starts when setAppActive(true)
// finds the flag set.
void AudioKeepAlive::touch() {
    queue_.async([this] {
        armed_ = true;
        if (!appActive_) return;
        startUnitIfNeeded();
        resetIdleTimer();
    });
}

void AudioKeepAlive::stop() {
    queue_.async([this] {
        armed_ = false;
        cancelIdleTimer();
        stopUnit();
    });
}

void AudioKeepAlive::setPlaying(bool playing) {
    {
        // The render thread's copy changes at once, ahead of any queued work. The queue's own copy
        // below changes in order with touches and stops.
        std::lock_guard g(renderState_.lock);
        renderState_.playing = playing;
    }
    queue_.async([this, playing] {
        playing_ = playing;
        if (playing) {
            cancelIdleTimer();
        } else if (armed_ && appActive_) {
            startUnitIfNeeded();
            resetIdleTimer();
        }
    });
}

void AudioKeepAlive::setAppActive(bool active) {
    queue_.async([this, active] {
        appActive_ = active;
        if (!active) {
            cancelIdleTimer();
            stopUnit();
        } else if (armed_) {
            startUnitIfNeeded();
            resetIdleTimer();
        }
    });
}

// The idle deadline is left alone, so a change of device does not lengthen the countdown.
void AudioKeepAlive::deviceChanged() {
    queue_.async([this] {
        if (!unit_) return;
        stopUnit();
        if (appActive_ && armed_) startUnitIfNeeded();
    });
}

AudioKeepAlive::Status AudioKeepAlive::status() const {
    std::lock_guard g(statusLock_);
    return status_;
}

float AudioKeepAlive::phase() const { return renderState_.phase.load(std::memory_order_relaxed); }

void AudioKeepAlive::startUnitIfNeeded() {
    if (unit_) return;
    if (!output_->start()) return;  // tried again on the next touch, activation or end of play
    unit_ = true;
    std::lock_guard g(statusLock_);
    status_ = {true, hostClockSeconds()};
}

// Leaves startedAt as it was, so a stopped status still tells when the last run began.
void AudioKeepAlive::stopUnit() {
    if (!unit_) return;
    unit_ = false;
    {
        std::lock_guard g(statusLock_);
        status_.running = false;
    }
    output_->stop();
}

void AudioKeepAlive::resetIdleTimer() {
    // Cancelling first also raises the generation, which disowns an expiry already posted to the
    // queue. During play no new deadline is set.
    cancelIdleTimer();
    if (playing_) return;
    std::lock_guard g(idleLock_);
    idleDeadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(idleSeconds_));
    idleWake_.notify_all();
}

void AudioKeepAlive::cancelIdleTimer() {
    std::lock_guard g(idleLock_);
    idleDeadline_.reset();
    ++idleGeneration_;
    idleWake_.notify_all();
}

void AudioKeepAlive::idleLoop() {
    std::unique_lock lock(idleLock_);
    while (!idleQuit_) {
        if (!idleDeadline_) {
            idleWake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < *idleDeadline_) {
            idleWake_.wait_until(lock, *idleDeadline_);
            continue;
        }
        // Cleared before posting, so one deadline posts one stop. The generation noted here lets
        // the task see whether a touch, stop or play came between.
        idleDeadline_.reset();
        const std::uint64_t generation = idleGeneration_;
        queue_.async([this, generation] {
            {
                std::lock_guard g(idleLock_);
                if (generation != idleGeneration_) return;  // touched again meanwhile
            }
            if (!playing_) stopUnit();
        });
    }
}

// The output's thread: never waits. A busy lock renders the tone.
void AudioKeepAlive::render(float* out, int frames) {
    std::unique_lock g(renderState_.lock, std::try_to_lock);
    if (g.owns_lock()) {
        const bool playing = renderState_.playing;
        g.unlock();
        if (playing) {
            // The phase does not advance during silence, so the tone later resumes where it broke
            // off.
            std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
            return;
        }
    }
    float phase = renderState_.phase.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        const float s = std::sin(phase) * kToneAmplitude;
        phase += kPhaseStep;
        // One turn is about 2667 steps, so a single subtraction is enough to bring the phase back
        // into range.
        if (phase >= kFullTurn) phase -= kFullTurn;
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    renderState_.phase.store(phase, std::memory_order_relaxed);
}

}  // namespace qf
