#pragma once

// The tab's playback engine: turns the project into something that plays,
// keeps picture and sound in step, seeks, loops and shows composed scrub
// frames. Called on the main thread; the engine guards its own cross-thread
// state.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QObject>

#include "media/source_preview_state.h"
#include "playback/audio_stream.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;
class MediaStore;
class ScrubCache;

class PlaybackEngine : public QObject, public PreviewScreen {
    Q_OBJECT
public:
    enum class AfterSeek { none, startPlayback, startSound, pictureToSound };
    using Span = std::pair<double, double>;

    PlaybackEngine();
    ~PlaybackEngine() override;

    // Rebuilds what changed of the playable composition, keeps the given time
    // and pushes track audibility and gains to the output. Never fails; an
    // empty project leaves the player without an item.
    virtual void rebuild(const Project& project, MediaStore& media, double at, bool refresh);
    // Starts picture and sound together from `from`, or from where the player
    // stands.
    virtual void play(std::optional<double> from);
    virtual void pause();
    virtual void seek(double to, bool fast);
    // While paused and not seeking: records the paused time (held to the
    // duration) and primes the sound there a moment later; no seek.
    virtual void setPausedTime(double time);
    // Per-tick housekeeping while playing (sync check, loop hand-off).
    virtual void serviceLoop();
    // Composes a low-resolution frame at `time`; false when none can be.
    virtual bool showScrubFrame(double time, ScrubCache& cache);
    void endScrubFrames() override;
    double timelineDuration() const override { return duration; }
    virtual void scheduleAudioPrime(double at, double delay);
    // Releases players, lanes and output; the next rebuild installs them again.
    virtual void unload();

    // The range playback loops within; none: no looping.
    virtual void setLoopSpan(std::optional<Span> span) { loopSpan_ = span; }
    std::optional<Span> loopSpan() const { return loopSpan_; }

    // State read by the editor model.
    bool wrapped = false;
    double duration = 0;
    double currentTime() const { return currentTime_; }
    double shownTime = 0;
    bool isSeeking = false;
    bool spareReady = false;
    std::optional<double> swapAt;
    AfterSeek afterSeek = AfterSeek::none;
    bool awaitingAudioStart = false;
    bool releaseScrubOnSeek = false;
    bool showingScrubFrames = false;
    // The current player: whether it has an item, and its rate (0 stopped).
    bool hasCurrentItem() const { return hasItem_; }
    double rate() const { return rate_; }

    AudioStream& audio() { return *audio_; }

    // Called on the main thread when playback reaches the end of what it plays.
    std::function<void()> onEnded;

protected:
    double currentTime_ = 0;
    bool hasItem_ = false;
    double rate_ = 0;
    std::optional<Span> loopSpan_;
    std::unique_ptr<AudioStream> audio_;
};

}  // namespace qf
