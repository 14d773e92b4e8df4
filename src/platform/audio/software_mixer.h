#pragma once

// A software mixer on one render clock: renderers (one per lane of sound)
// hold stereo float buffers stamped with render time, and the mixer adds
// what each holds for the moment being pulled, times the renderer's volume.
// The render clock stands still or runs at rate 1 from an anchor on the
// output's host clock, so several lanes start, stop and run together, and a
// start can be set for a host time in the future.
//
// The output thread never waits for the mixer lock. The pulls that take it
// keep the next stretch of host frames mixed ahead; a pull that finds the
// lock held (a lane being fed, its thread preempted on a busy machine) plays
// that sound instead of silence, as long as nothing changed what is heard
// since (a flush, a new rate, a volume, a removed lane, sound queued inside
// that stretch).

#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_output.h"

namespace qf::audio {

// Interleaved stereo float frames at `rate`, the first at render time `time`.
struct SampleBuffer {
    double time = 0;
    int rate = 48000;
    std::vector<float> samples;

    int frames() const { return static_cast<int>(samples.size() / 2); }
    double duration() const { return static_cast<double>(frames()) / rate; }
    double end() const { return time + duration(); }
};

class Synchronizer;

class Renderer {
public:
    enum class Status { rendering, failed };

    // Queues a buffer after those queued (times rising). `more` false: the
    // sound ends with it by intent, so running out there is no underrun.
    void enqueue(SampleBuffer buffer, bool more = true);
    // Drops everything queued.
    void flush();
    // Room for more: less than a second queued beyond the render clock.
    bool isReadyForMoreMediaData() const;
    void setVolume(float volume);  // sound mixed ahead is dropped
    float volume() const { return volume_.load(); }
    Status status() const { return failed_.load() ? Status::failed : Status::rendering; }
    // Marks the renderer failed (a lost device); its owner replaces it.
    void fail() { failed_.store(true); }
    // Whether any sound is queued.
    bool hasQueued() const;

private:
    friend class Synchronizer;
    struct Queued {
        SampleBuffer buffer;
        std::int64_t first = 0;  // buffer frame index of its start on the rate's grid
    };
    explicit Renderer(Synchronizer* owner) : owner_(owner) {}
    // Moves the buffers played out into `into` (under the mixer lock, off the output thread).
    void dropPlayed(std::deque<Queued>& into);

    Synchronizer* owner_;
    std::deque<Queued> queue_;  // guarded by the mixer lock
    std::int64_t playedTo_ = 0; // render frame (output rate) pulled so far
    bool fed_ = false;          // something was queued since the last flush
    bool dry_ = false;          // the queue ran out while the clock ran
    std::atomic<float> volume_{1};
    std::atomic<bool> failed_{false};
};

class Synchronizer {
public:
    // Takes the output, sets its render function and starts it.
    explicit Synchronizer(std::unique_ptr<AudioOutput> output);
    ~Synchronizer();
    Synchronizer(const Synchronizer&) = delete;
    Synchronizer& operator=(const Synchronizer&) = delete;

    std::shared_ptr<Renderer> addRenderer();
    void removeRenderer(const std::shared_ptr<Renderer>& renderer);
    std::size_t rendererCount() const;

    // Stands the clock still at `time` (rate 0) or runs it from `time` now.
    void setRate(double rate, double time);
    // Runs the clock at `rate` from `time` at host time `host`; before that
    // host time the clock reads earlier than `time` and nothing queued from
    // `time` on sounds yet.
    void setRate(double rate, double time, double host);
    double rate() const;
    double currentTime() const;
    // The render time at a host time (the clock's line, also before a start).
    double renderTime(double host) const;

    AudioOutput& output() { return *output_; }
    const AudioOutput& output() const { return *output_; }
    double hostNow() const { return output_->hostTime(); }
    int outputRate() const { return output_->sampleRate(); }

    // Times a renderer's queue ran dry while the clock ran (the end of the
    // sound counts too); output blocks left silent because the lock was busy
    // and nothing mixed ahead covered them; and blocks played from the sound
    // mixed ahead because the lock was busy.
    std::int64_t underruns() const { return underruns_.load(); }
    std::int64_t missedBlocks() const { return missed_.load(); }
    std::int64_t blocksFromMixAhead() const { return fromAhead_.load(); }

    // How far the pulls keep sound mixed ahead (about 85 ms at 48 kHz); it is
    // mixed again once half of it has played.
    static constexpr int kMixAheadFrames = 4096;

    // Tests: holds the mixer lock as a lane being fed would.
    std::unique_lock<std::mutex> holdLockForTesting() { return std::unique_lock(lock_); }

private:
    friend class Renderer;
    void render(float* out, int frames, std::int64_t hostFrame, bool mayWait);
    void mixLane(Renderer& lane, float* out, int frames, std::int64_t renderFrame);
    std::int64_t renderFrameAt(std::int64_t hostFrame) const;  // under lock_
    void mixAhead(std::int64_t hostFrame);                      // under lock_, output thread
    bool playAhead(float* out, int frames, std::int64_t hostFrame);  // output thread, lock busy
    // What was heard changed: sound mixed ahead before now is not played.
    void dropMixAhead() { aheadEpoch_.fetch_add(1, std::memory_order_acq_rel); }

    std::unique_ptr<AudioOutput> output_;
    mutable std::mutex lock_;  // the renderers' queues and the clock's anchor
    std::vector<std::shared_ptr<Renderer>> renderers_;
    double rate_ = 0;
    std::int64_t anchorRender_ = 0;  // render frame (output rate) at anchorHost_
    std::int64_t anchorHost_ = 0;    // host frame
    std::atomic<std::int64_t> underruns_{0};
    std::atomic<std::int64_t> missed_{0};
    std::atomic<std::int64_t> fromAhead_{0};

    // The sound mixed ahead; touched only by the thread that pulls.
    std::atomic<std::uint64_t> aheadEpoch_{0};
    std::vector<float> ahead_;
    std::uint64_t aheadMadeAt_ = 0;   // aheadEpoch_ when it was mixed
    std::int64_t aheadHost_ = 0;      // host frame of its first frame
    int aheadFrames_ = 0;             // 0: nothing mixed ahead
    std::int64_t aheadRender_ = 0;    // render frame of its first frame
    bool aheadRunning_ = false;       // the clock ran when it was mixed
    std::int64_t playedAheadFrom_ = -1;  // render frame where sound played from it began, until the next mix
    // Render frame where the mix ahead ends (lowest when the clock stood
    // still): sound queued before it changes the mix.
    std::atomic<std::int64_t> aheadEnd_{INT64_MIN};
};

}  // namespace qf::audio
