/*
 * Drives a render callback from one of two kinds of output: a null one, stepped by a caller or
 * paced by a thread of its own, and a Qt audio sink fed from a thread with an event loop. In both,
 * a block starts as silence, the callback fills it from the current host frame, and the host clock
 * then moves on by the block's length. The callback runs under the lock that setRender() takes, so
 * swapping it waits for a block in progress.
 */
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace qf::audio {

// ---- null output --------------------------------------------------------------------------------

NullAudioOutput::NullAudioOutput(int rate, Mode mode, double latency)
    : AudioOutput(rate), mode_(mode), latency_(std::clamp(latency, 0.0, kLatencyCap)) {}

NullAudioOutput::~NullAudioOutput() {
    stop();
    {
        // Set under the lock the thread holds while it checks quit_, so the notice cannot fall
        // between that check and its wait.
        std::lock_guard g(threadLock_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NullAudioOutput::setRender(Render render) {
    std::lock_guard g(renderLock_);
    render_ = std::move(render);
}

bool NullAudioOutput::start() {
    // A second start leaves the running output as it is. The thread is made once and outlives
    // stop(), idling until the next start.
    if (running_.exchange(true)) return true;
    if (mode_ == Mode::realTime) {
        std::lock_guard g(threadLock_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
    return true;
}

void NullAudioOutput::stop() { running_.store(false); }

// Runs with renderLock_ held, so the callback must not call setRender(), setCapture() or
// takeCaptured() on this output. The clock moves last, as the callback is given the index of the
// block's first frame.
void NullAudioOutput::renderBlock(int frames, bool mayWait) {
    std::lock_guard g(renderLock_);
    scratch_.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    if (render_) render_(scratch_.data(), frames, hostFrames(), mayWait);
    if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
    hostFrames_.fetch_add(frames, std::memory_order_acq_rel);
}

void NullAudioOutput::advance(std::int64_t frames, int block) {
    while (frames > 0) {
        // A block below one frame counts as one, or the loop would never end. 1000 frames at 480 a
        // block go as 480, 480 and 40.
        const int n = static_cast<int>(std::min<std::int64_t>(frames, std::max(block, 1)));
        if (running_.load()) {
            renderBlock(n, true);
        } else {
            hostFrames_.fetch_add(n, std::memory_order_acq_rel);
        }
        frames -= n;
    }
}

void NullAudioOutput::setCapture(bool on) {
    std::lock_guard g(renderLock_);
    capture_ = on;
}

std::vector<float> NullAudioOutput::takeCaptured() {
    std::lock_guard g(renderLock_);
    return std::exchange(captured_, {});
}

// Pulls 10 ms blocks on the steady clock's pace; a late thread catches up in
// one go, so the clock never drifts from wall time.
void NullAudioOutput::run() {
    using Clock = std::chrono::steady_clock;
    const int block = std::max(1, rate_ / 100);
    auto origin = Clock::now();
    std::int64_t done = 0;
    bool wasRunning = false;
    std::unique_lock lock(threadLock_);
    while (!quit_) {
        if (!running_.load()) {
            wasRunning = false;
            // start() sets running_ without holding threadLock_, so its wake-up can be missed; the
            // time limit keeps that delay to about 50 ms.
            wake_.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        // Each run counts from a new origin, so time spent stopped is not rendered as a backlog.
        if (!wasRunning) {
            origin = Clock::now();
            done = 0;
            wasRunning = true;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - origin).count();
        const auto due = static_cast<std::int64_t>(elapsed * rate_);
        // Rendering happens unlocked, so start() can take threadLock_ meanwhile. At 48000 Hz, 25
        // ms after the origin 1200 frames are due: blocks of 480, 480 and 240.
        lock.unlock();
        while (done < due && running_.load()) {
            const int n = static_cast<int>(std::min<std::int64_t>(block, due - done));
            renderBlock(n, false);
            done += n;
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// ---- device output ------------------------------------------------------------------------------

namespace {

// The sink's pull side: every read renders straight into the sink's buffer.
class PullDevice : public QIODevice {
public:
    explicit PullDevice(std::function<qint64(char*, qint64)> read) : read_(std::move(read)) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return read_(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::function<qint64(char*, qint64)> read_;
};

// The sink is made, started, stopped and deleted on thread_, by way of onThread(), and the caller
// waits for each step. That needs context_ alive and the thread's event loop running.
class SinkAudioOutput : public AudioOutput {
public:
    SinkAudioOutput(int rate, QAudioDevice device) : AudioOutput(rate), device_(std::move(device)) {
        thread_.setObjectName("quillframe.audio-output");
        thread_.start(QThread::TimeCriticalPriority);
        context_ = new QObject;
        context_->moveToThread(&thread_);
    }
    ~SinkAudioOutput() override {
        stop();
        onThread([this] { delete context_; });
        thread_.quit();
        thread_.wait();
    }

    void setRender(Render render) override {
        std::lock_guard g(lock_);
        render_ = std::move(render);
    }

    bool start() override {
        bool ok = false;
        onThread([&] {
            if (sink_) {
                ok = true;
                return;
            }
            QAudioFormat format;
            format.setSampleRate(rate_);
            format.setChannelCount(kChannels);
            format.setSampleFormat(QAudioFormat::Float);
            if (!device_.isFormatSupported(format)) return;
            sink_ = new QAudioSink(device_, format);
            // About 40 ms of buffer: short enough to follow gain changes and
            // starts closely, long enough for a loaded machine.
            sink_->setBufferSize(static_cast<qsizetype>(rate_ / 25) * kChannels * sizeof(float));
            pull_ = new PullDevice([this](char* data, qint64 max) { return pull(data, max); });
            pull_->open(QIODevice::ReadOnly);
            sink_->start(pull_);
            // A failed start puts both pointers back to null, so stop() finds nothing to do and a
            // later start() tries afresh.
            if (sink_->error() != QAudio::NoError) {
                delete sink_;
                delete pull_;
                sink_ = nullptr;
                pull_ = nullptr;
                return;
            }
            // Taken from the sink's own figure after the start, not from the size asked for. 15360
            // bytes are 1920 stereo frames of 8 bytes, 0.04 s at 48000 Hz.
            const double bytes = static_cast<double>(sink_->bufferSize());
            latency_.store(std::min(bytes / (kChannels * sizeof(float)) / rate_, kLatencyCap));
            ok = true;
        });
        running_.store(ok);
        return ok;
    }

    void stop() override {
        onThread([&] {
            if (!sink_) return;
            sink_->stop();
            // The sink reads from pull_, so it goes first.
            delete sink_;
            delete pull_;
            sink_ = nullptr;
            pull_ = nullptr;
        });
        running_.store(false);
    }

    bool isRunning() const override { return running_.load(); }
    bool isNull() const override { return false; }
    double latency() const override { return latency_.load(); }

private:
    template <class F>
    void onThread(F&& f) {
        // A blocking call queued from thread_ to itself would never return, so there f runs
        // directly. From elsewhere the caller waits, which lets f capture locals by reference.
        if (QThread::currentThread() == &thread_) {
            f();
        } else {
            QMetaObject::invokeMethod(context_, [&] { f(); }, Qt::BlockingQueuedConnection);
        }
    }

    qint64 pull(char* data, qint64 max) {
        // Whole frames only: 4100 bytes hold 512 frames of 8 bytes, and 4096 is returned.
        const int frames = static_cast<int>(max / static_cast<qint64>(kChannels * sizeof(float)));
        if (frames <= 0) return 0;
        auto* out = reinterpret_cast<float*>(data);
        std::memset(out, 0, static_cast<std::size_t>(frames) * kChannels * sizeof(float));
        // The render function is only swapped before start; trying the lock
        // keeps the device thread from ever waiting.
        std::unique_lock g(lock_, std::try_to_lock);
        if (g.owns_lock() && render_) render_(out, frames, hostFrames(), false);
        // Moves on even when the block stayed silent, so the clock follows what the device pulled.
        hostFrames_.fetch_add(frames, std::memory_order_acq_rel);
        return static_cast<qint64>(frames) * kChannels * sizeof(float);
    }

    QAudioDevice device_;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_: where the sink is made and driven
    QAudioSink* sink_ = nullptr;  // lives on thread_
    PullDevice* pull_ = nullptr;
    std::mutex lock_;
    Render render_;
    std::atomic<bool> running_{false};
    std::atomic<double> latency_{0};
};

}  // namespace

bool hasOutputDevice() {
    // Without an application object no device is looked for, and makeDefaultOutput() gives the
    // null output.
    if (!QCoreApplication::instance()) return false;
    return !QMediaDevices::defaultAudioOutput().isNull();
}

std::unique_ptr<AudioOutput> makeDefaultOutput(int rate, bool forceNull) {
    if (!forceNull && hasOutputDevice()) return std::make_unique<SinkAudioOutput>(rate, QMediaDevices::defaultAudioOutput());
    return std::make_unique<NullAudioOutput>(rate, NullAudioOutput::Mode::realTime, 0.01);
}

}  // namespace qf::audio
