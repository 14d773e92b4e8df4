#pragma once

// All the sound of the edit while the viewer plays: one lane per timeline
// track with sound, each a renderer on one shared render clock, fed from a
// reader of that track's part of the built mix. A pump every 10 ms keeps each
// renderer half a second (plus the output latency) ahead of what is heard, so
// that a pump held up on a busy machine finds sound still queued; a prime or a
// start reads only 0.2 s before the sound can begin. Lanes are
// primed while paused, started together for one host time, looped without a
// gap, and switched to a new mix while playing at a common cut point.
//
// Two clocks: render time, the synchronizer's own, set equal to the timeline
// position at a start and then running on; and media time, the timeline
// position. Within one stretch media = render − the stretch's offset; each
// loop wrap begins a new stretch, so render time only ever increases.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/resampler.h"
#include "platform/audio/software_mixer.h"
#include "platform/av/audio_mix.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/av/composition.h"
#include "platform/core/serial_queue.h"
#include "platform/core/uuid.h"
#include "playback/host_clock.h"

class QMediaDevices;

namespace qf {

class AudioKeepAlive;

class AudioStream {
public:
    // What the engine gives per timeline track when it loads a mix.
    struct LaneConfig {
        std::vector<av::TrackID> tracks;  // the track's composition audio tracks; empty: no sound now
        double rate = 48000;              // the rate the lane's sound is decoded at
        bool needsSpectral = false;       // stretch with the pitch kept
        std::size_t signature = 0;        // equal signatures: equal sound
        friend bool operator==(const LaneConfig&, const LaneConfig&) = default;
    };
    using Loop = std::pair<double, double>;

    static constexpr double kAhead = 0.5;        // pumped ahead of now + latency while playing
    static constexpr double kPrimeAhead = 0.2;   // read by a prime or a start before the sound begins
    static constexpr double kLead = 0.25;        // read-ahead of a joining feed; overrun of every reader
    static constexpr double kStartLead = 0.05;   // read-ahead of a feed made by a prime or a start
    static constexpr int kSpareRenderers = 6;
    static constexpr std::size_t kMaxStretches = 8;
    static constexpr int kPumpIntervalMs = 10;
    static constexpr double kReaderRate = av::AudioMixReader::kSampleRate;

    // The default output (a null one without a device) and the shared keep-alive.
    AudioStream();
    // A given output and keep-alive (tests: a driven null output); a null
    // keep-alive is not told about plays.
    AudioStream(std::unique_ptr<audio::AudioOutput> output, AudioKeepAlive* keepAlive);
    virtual ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // ---- driving (any thread; each returns at once, the work runs on the stream's queue in order) --
    void prime(double at);
    // Starts at timeline `at` at host time `host` (moved later when too close);
    // `onHostReady` gets the host time used, on the stream's queue.
    void start(double at, double host, std::function<void(double)> onHostReady = {});
    void stop();
    void setLoop(std::optional<Loop> loop);
    void setDuration(double seconds);
    virtual void setAudible(const std::map<Uuid, bool>& audible);
    virtual void setTrackGains(const std::map<Uuid, float>& gains);
    void load(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix, double duration,
              std::map<Uuid, LaneConfig> tracks);
    // The default device changed: the latency is measured again.
    void deviceChanged();

    // ---- reading (any thread, no waiting on the queue) ---------------------------------------------
    // The timeline seconds heard at a host time; none when not playing.
    std::optional<double> timelineTime(double host) const;
    bool isPlaying() const;
    std::optional<double> primedTime() const;
    double latency() const;
    // The output's host clock, read smoothly while the output runs in real
    // time (see SmoothHostClock); an output stepped by its caller (tests)
    // is read as it stands.
    double hostNow() const;
    // The last maps given (what the caller asked, not yet necessarily applied).
    std::map<Uuid, bool> audible() const;
    std::map<Uuid, float> gains() const;

    // ---- tests and benchmarks ----------------------------------------------------------------------
    audio::Synchronizer& synchronizer() { return *synchronizer_; }
    // Runs a pump on the queue and waits for it (and all queued before it).
    void pumpNow();
    // Waits for everything queued so far.
    void waitUntilIdle() { queue_.drain(); }
    // Runs `job` on the queue and waits (state of the lanes, for tests).
    struct LaneView {
        bool hasFeed = false;
        std::optional<double> queuedEnd;  // render time
        float volume = 0;
        float boost = 1;
        std::vector<av::TrackID> tracks;
    };
    std::map<Uuid, LaneView> lanesNow();
    std::size_t spareCount();
    std::vector<std::pair<double, double>> stretchesNow();
    std::uint64_t pumpCount() const { return pumps_.load(); }

private:
    struct Cut {
        double render = 0;
        double media = 0;
    };
    struct Held {
        audio::SampleBuffer buffer;  // already stamped with render time
        double render = 0;
        double media = 0;
        double length = 0;
    };
    struct Feed {
        std::shared_ptr<av::AudioMixReader> reader;
        double offset = 0;  // render − media
        double from = 0;    // media time where its sound starts to count
        double until = 0;   // media time where it ends
        double rate = 48000;
        std::shared_ptr<audio::LinearResampler> resampler;  // when the lane's rate is not the reader's
    };
    struct Lane {
        std::shared_ptr<audio::Renderer> renderer;
        std::vector<av::TrackID> tracks;
        double rate = 48000;
        bool needsSpectral = false;
        std::size_t signature = 0;
        float boost = 1;
        std::optional<Feed> feed;
        std::optional<Cut> queuedEnd;
        std::optional<Cut> readEnd;
        std::optional<Held> held;
        bool needsPrime = false;
    };
    struct Stretch {
        double render = 0;
        double offset = 0;
    };
    struct SyncState {
        std::uint64_t generation = 0;
        std::uint64_t primeGeneration = 0;
        bool playing = false;
        std::vector<Stretch> stretches;
        std::optional<double> primedTime;
    };
    struct PrimedState {
        double time = 0;
        const av::Composition* composition = nullptr;
        double duration = 0;
    };

    // All below run on the queue.
    void clearPrime();
    std::optional<Feed> makeFeed(Lane& lane, double from, double offset, double lead);
    void join(Lane& lane, bool pumpNow);
    void pump(std::optional<double> until);
    bool readInto(Lane& lane);  // one decoded buffer into `held`; false when the feed ended
    std::optional<Stretch> stretch(double render) const;
    void applyGain(const Uuid& id, Lane& lane);
    void warmIdleRenderers(double at);
    void topUpSpares();
    void dropFeed(Lane& lane);
    void resetLane(Lane& lane);  // no feed, nothing held or queued, renderer flushed
    void publishStretches();
    bool validPrime(double t) const;
    void measureLatency();
    void ticker();

    std::unique_ptr<audio::Synchronizer> synchronizer_;
    mutable SmoothHostClock hostClock_;
    AudioKeepAlive* keepAlive_;
    QMediaDevices* deviceWatcher_ = nullptr;  // default stream only

    mutable std::mutex syncLock_;
    SyncState sync_;
    mutable std::mutex latencyLock_;
    double latencySeconds_ = 0;
    mutable std::mutex askedLock_;
    std::map<Uuid, bool> askedAudible_;
    std::map<Uuid, float> askedGains_;

    // Owned by the queue.
    std::optional<PrimedState> primed_;
    double latency_ = 0;
    std::shared_ptr<const av::Composition> composition_;
    std::shared_ptr<const av::AudioMix> mix_;
    double duration_ = 0;
    std::optional<Loop> loop_;
    std::map<Uuid, Lane> lanes_;
    std::vector<std::shared_ptr<audio::Renderer>> spareRenderers_;
    std::map<Uuid, bool> audible_;
    std::map<Uuid, float> trackGains_;
    std::vector<Stretch> stretches_;
    bool playing_ = false;
    std::set<Uuid> wanted_;

    // The 10 ms timer: a thread that queues a pump while playing.
    std::atomic<bool> timerRunning_{false};
    std::atomic<bool> pumpQueued_{false};
    std::atomic<std::uint64_t> pumps_{0};
    std::mutex tickLock_;
    std::condition_variable tickWake_;
    bool tickQuit_ = false;
    std::thread ticker_;

    SerialQueue queue_{"quillframe.audio-stream"};  // last: drained first on destruction
};

}  // namespace qf
