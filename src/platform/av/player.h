#pragma once

// A player of one composition at a time: an item holds the composition, the
// video composition that says how its pictures are made, and the audio mix;
// the player composes the item's pictures ahead of its clock on a worker,
// into a small queue of timestamped frames, and video outputs attached to
// the item take the frame on screen for a host time. The player itself makes
// no sound: the program plays all sound elsewhere and hands the player that
// sound's host clock, so picture and sound run on one clock.
//
// Players, items and outputs are used from the thread that made the player
// (the main thread); completions and the end-of-item callback arrive there,
// through its event loop. The player's own thread only asks for pictures and
// fills the queue; the main thread never waits for it nor for the pool the
// pictures are made on (see Player::run).

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/av/audio_mix.h"
#include "platform/av/composition.h"
#include "platform/av/video_composition.h"
#include "platform/av/video_frame.h"

class QObject;
class QTimer;

namespace qf::av {

// Seconds of a host clock. The default is the steady clock.
using HostClock = std::function<double()>;
double steadyHostSeconds();

// Makes the pictures of composition times under a video composition.
class ItemCompositor {
public:
    using Done = std::function<void(FramePtr)>;
    virtual ~ItemCompositor() = default;
    // The picture of one time, made now; it may block while the frame is
    // made. Null when no frame can be made there.
    virtual FramePtr compose(const std::shared_ptr<const VideoComposition>& video, double time) = 0;

    // How many pictures may be asked for before the first is answered.
    virtual int framesAhead() const { return 1; }
    // Asks for the picture of a time; `done` runs exactly once per accepted
    // request, in the order asked, on any thread (null: none could be made,
    // or the request was cancelled). False, and `done` is dropped, when
    // `framesAhead()` requests are out. This one makes the picture at once,
    // on the caller's thread.
    virtual bool request(const std::shared_ptr<const VideoComposition>& video, double time, Done done) {
        done(compose(video, time));
        return true;
    }
    // Requests not yet answered are answered as soon as they can be, with
    // nothing; their work is skipped where it has not started.
    virtual void cancelRequests() {}
};

class Player;
class PlayerItem;

// While playing forwards, how many frame steps apart the frames asked for
// lie: 1 while frames are made as fast as they are shown, or while the queue
// still holds at least a third of `aheadWanted` seconds ahead of the clock
// (it absorbs a slow frame). Once a frame takes longer to make than it is
// shown for (`secondsPerFrameMade`, measured while the compositor was busy
// throughout) and the queue has run low, frames are asked for that many
// steps apart, at most kMaxStride, so that the frames left out are spread
// evenly (every other one, one of three…) instead of the clock running away
// from the queue and the picture standing still until it catches up.
inline constexpr double kMaxStride = 4;
double paceStride(double secondsPerFrameMade, double frameSeconds, double queuedAhead, double aheadWanted);

// Takes pictures of the item it is attached to. The pixel format is the one
// the owner asks for; frames arrive as the item's compositor makes them.
class PlayerItemVideoOutput {
public:
    explicit PlayerItemVideoOutput(PixelFormat format) : format_(format) {}
    PixelFormat pixelFormat() const { return format_; }

    // The item time shown at a host time; NaN while not attached to an item
    // that plays on a player.
    double itemTime(double hostTime) const;
    // Whether the frame on screen at the item time differs from the one this
    // output gave last.
    bool hasNewPixelBuffer(double itemTime) const;
    // The frame on screen at the item time (null when none is composed yet);
    // `displayTime` gets its presentation time, NaN without a frame.
    FramePtr copyPixelBuffer(double itemTime, double* displayTime);

private:
    friend class PlayerItem;
    PixelFormat format_;
    std::weak_ptr<PlayerItem> item_;
    std::uint64_t lastSerial_ = 0;
};

class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status { unknown, readyToPlay, failed };

    PlayerItem(std::shared_ptr<const Composition> composition, std::shared_ptr<const VideoComposition> video,
               std::shared_ptr<ItemCompositor> compositor, std::shared_ptr<const AudioMix> audioMix = nullptr);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::shared_ptr<const Composition>& composition() const { return composition_; }
    const std::shared_ptr<ItemCompositor>& compositor() const { return compositor_; }
    std::shared_ptr<const VideoComposition> videoComposition() const;
    // Pictures from now on are made under the new video composition; frames
    // already composed ahead are made again.
    void setVideoComposition(std::shared_ptr<const VideoComposition> video);
    const std::shared_ptr<const AudioMix>& audioMix() const { return audioMix_; }

    // Where forward playback ends: none plays to the end of the composition.
    std::optional<double> forwardPlaybackEndTime() const;
    void setForwardPlaybackEndTime(std::optional<double> seconds);
    // The length of the composition's pictures in seconds.
    double duration() const;

    Status status() const;
    // Called on the player's thread whenever the status changes.
    std::function<void(Status)> onStatusChanged;

    void addOutput(const std::shared_ptr<PlayerItemVideoOutput>& output);
    void removeOutput(const std::shared_ptr<PlayerItemVideoOutput>& output);
    std::vector<std::shared_ptr<PlayerItemVideoOutput>> outputs() const;

    // The item's clock: whether it runs on a player now, and the item time
    // at a host time / the host time of an item time (none while stopped or
    // detached).
    bool hasTimebase() const;
    double timeAtHost(double host) const;
    std::optional<double> hostTimeOf(double itemTime) const;

    // Whether the frame on screen at the item time is composed (benchmarks
    // and tests wait on it instead of on the clock).
    bool hasFrameFor(double itemTime) const;
    // Frame times composed but never shown because the clock passed them
    // first (playback fell behind).
    std::uint64_t skippedFrames() const;

private:
    friend class Player;
    friend class PlayerItemVideoOutput;
    struct Entry {
        double pts = 0;
        FramePtr frame;
        std::uint64_t serial = 0;
    };
    struct Completion {
        std::uint64_t generation = 0;
        std::function<void(bool)> done;
    };

    // Under lock_.
    double durationLocked() const;
    double frameSeconds() const;
    double endTime() const;
    double gridFloor(double t) const;
    double timeAtHostLocked(double host) const;
    const Entry* onScreen(double itemTime) const;
    // The frames queued from the one on screen at `now` on.
    std::size_t aheadOf(double now) const;
    // Whether the queue, with `current` frames from the one on screen on,
    // wants another frame asked for now.
    bool wantsFrame(double now, std::size_t current) const;
    void restartAt(double time);  // the queue runs from the frame on screen at `time`
    void dropInFlight();          // a new generation: what is being made is not wanted

    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<ItemCompositor> compositor_;
    std::shared_ptr<const AudioMix> audioMix_;

    mutable std::mutex lock_;
    std::shared_ptr<const VideoComposition> video_;
    std::optional<double> forwardEnd_;
    Status status_ = Status::unknown;
    std::vector<std::shared_ptr<PlayerItemVideoOutput>> outputs_;
    // The clock, set by the player: time = anchorItem + (host − anchorHost) × rate.
    Player* player_ = nullptr;
    HostClock clock_;
    double rate_ = 0;
    double anchorItem_ = 0;
    double anchorHost_ = 0;
    // The queue of composed frames, oldest first, and where composing goes on.
    std::deque<Entry> frames_;
    double next_ = 0;                // the next time to ask the compositor for
    int inFlight_ = 0;               // asked for and not yet answered, of any generation
    int inFlightNow_ = 0;            // of those, the ones of the current generation
    std::uint64_t generation_ = 1;  // raised by every jump; older composing is dropped
    std::uint64_t serial_ = 0;
    bool prerolled_ = false;
    std::uint64_t skipped_ = 0;
    double composeSeconds_ = 0;  // how long a frame takes to make, smoothed
    // The time between answers while more frames were being made throughout
    // (how often the compositor finishes a frame), smoothed; the steady time
    // of the last answer (negative: none since the last jump) and whether
    // frames were still in flight after it; the part of a frame step the
    // pacing carries to the next ask.
    double madeEvery_ = 0;
    double lastAnswer_ = -1;
    bool busyAfterAnswer_ = false;
    double strideCarry_ = 0;
    std::optional<Completion> seek_;
    std::optional<Completion> preroll_;
    // A seek an answer completed, told by the player's thread once it has
    // let go of the lock (answers arrive on the compositor's threads).
    std::vector<Completion> seekAnswered_;
};

class Player {
public:
    enum class Status { unknown, readyToPlay, failed };
    enum class ActionAtItemEnd { pause, none };

    // Frames composed ahead of the clock while playing or prerolled.
    static constexpr double kAheadSeconds = 0.25;
    static constexpr std::size_t kMaxQueued = 12;
    static constexpr int kPrerollFrames = 3;
    // The real-time priority the player's thread asks for: low, above every
    // normally scheduled thread and below the system's own real-time ones.
    static constexpr int kThreadPriority = 2;

    explicit Player(HostClock clock = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Set-up, as the owner configures it.
    bool automaticallyWaitsToMinimizeStalling = false;
    ActionAtItemEnd actionAtItemEnd = ActionAtItemEnd::pause;
    bool isMuted = true;
    // The clock the player's timebase runs on.
    void setSourceClock(HostClock clock);
    double hostNow() const;

    Status status() const { return Status::readyToPlay; }
    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
    // Detaches the old item (its clock stops, its queue empties) and attaches
    // the new one paused at its start.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    double rate() const;
    // Runs at `rate` from item time `itemTime` (none: from where the item
    // stands) at host time `hostTime` (none: now). Before the host time the
    // item's clock reads earlier than the start.
    void setRate(double rate, std::optional<double> itemTime, std::optional<double> hostTime);
    void playImmediately(double rate) { setRate(rate, std::nullopt, std::nullopt); }
    void pause();
    // The item time now; NaN without an item.
    double currentTime() const;

    // Moves to `time`. With zero tolerances the frame on screen at that time
    // is shown; otherwise the nearest frame start within the tolerances.
    // `done(true)` once that frame is composed; `done(false)` when a later
    // seek, a jump or a new item took over first.
    void seek(double time, double toleranceBefore, double toleranceAfter, std::function<void(bool)> done);
    // Composes ahead from where the item stands, as playing would, and calls
    // `done(true)` once a few frames are ready; false when a seek, a start or
    // a new item came first.
    void preroll(double rate, std::function<void(bool)> done);

    // Called on the player's thread when the item reaches its end while
    // playing (the player pauses there first).
    std::function<void(const std::shared_ptr<PlayerItem>&)> onPlayedToEnd;

private:
    // A wake-up of the player's thread that never blocks the caller: a
    // counter the thread sleeps on (a futex), with no lock shared with any
    // other thread.
    class Wakeup {
    public:
        void notify();
        std::uint32_t seen() const { return word_.load(std::memory_order_acquire); }
        // Sleeps until a notify after `seen`, at most `timeoutMs` (negative: no limit).
        void wait(std::uint32_t seen, int timeoutMs);

    private:
        std::atomic<std::uint32_t> word_{0};
    };

    // Wakes the player's thread to ask for what the item wants now.
    void kick();
    // The player's thread: fills the current item's queue when woken, and
    // while playing looks at the clock every few milliseconds on its own.
    void run();
    void fill(const std::shared_ptr<PlayerItem>& item);
    // A picture the compositor made for `item` (under its lock).
    // A frame it does not queue is left in `frame`, to go after the lock is let go.
    void answered(PlayerItem& item, double time, std::uint64_t generation, FramePtr& frame, double took);
    void poll();
    void post(std::function<void()> job);
    void finish(std::optional<PlayerItem::Completion> completion, bool finished);
    void updateTimer();

    HostClock clock_;
    std::shared_ptr<PlayerItem> item_;
    std::unique_ptr<QObject> context_;  // completions come back through it
    QTimer* timer_ = nullptr;           // owned by context_
    // The item the player's thread fills: item_, handed over under its own
    // lock, which nothing else takes.
    std::mutex threadLock_;
    std::shared_ptr<PlayerItem> threadItem_;
    Wakeup wakeup_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace qf::av
