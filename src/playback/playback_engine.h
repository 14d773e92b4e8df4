#pragma once

// The tab's playback engine: keeps the edit playable in the viewer. The
// picture plays, muted, in two players (the current one and a spare that
// takes over seamlessly after a rebuild or at a loop point); all sound plays
// through the engine's audio stream, started for the same host time on the
// same clock. After every coalesced edit the owner calls rebuild(); sound and
// picture are rebuilt separately, each only when its fingerprint changed.
// While the user skims or trims, the engine composes small scrub frames
// itself; a still can stand in for the player's frames.
//
// Everything here runs on the main thread; asynchronous answers (seeks,
// prerolls, the sound's start) come back to it, and a play token or a
// generation number makes late answers harmless. A rebuild may be prepared
// on a worker (rebuildLater): only its apply runs here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QSize>

#include "media/source_preview_state.h"
#include "platform/av/player.h"
#include "playback/audio_stream.h"
#include "playback/playback_fingerprints.h"
#include "playback/rebuild_preparation.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;
struct CompositionInputs;
class ScrubCache;
class SerialQueue;
class WorkQueue;
class RenderContext;
class AudioKeepAlive;
struct TimelineInstruction;
namespace playback {
class DrawnSize;
}

class PlaybackEngine : public QObject, public PreviewScreen {
    Q_OBJECT
public:
    enum class AfterSeek { none, startPlayback, startSound, pictureToSound };
    using Span = std::pair<double, double>;

    // Start leads: sound primed at the start time / not primed or no sound,
    // each longer after a pause long enough for the output to go cold.
    static constexpr double kLeadPrimed = 0.014;
    static constexpr double kLeadUnprimed = 0.025;
    static constexpr double kLeadPrimedCold = 0.035;
    static constexpr double kLeadUnprimedCold = 0.045;
    static constexpr double kWarmAfter = 0.35;
    static constexpr double kColdAfterPause = 2;
    // A start whose sound never tells when it starts starts the picture
    // alone after this long, rather than leaving it frozen.
    static constexpr double kSoundStartTimeout = 0.5;

    // The default sound output and the shared keep-alive.
    PlaybackEngine();
    // A given audio stream and keep-alive (tests, benchmarks: a driven null output).
    PlaybackEngine(std::unique_ptr<AudioStream> audio, AudioKeepAlive* keepAlive);
    ~PlaybackEngine() override;

    // Rebuilds what changed of the playable edit, keeps the given time and
    // pushes track audibility and gains to the sound. Never fails; an empty
    // project leaves the player without an item. Whether the picture changed
    // is judged on everything the inputs hand to the build.
    // A rebuild prepared off the main thread meanwhile is overtaken.
    virtual void rebuild(const Project& project, const CompositionInputs& inputs, double at, bool refresh);
    // The same, prepared on a worker from inputs that read a media snapshot
    // (inputs without one are built here at once) and applied on the main
    // thread at the time `at` gives then; `applied` runs after it. At most
    // one preparation runs: a request made meanwhile waits for it and
    // overtakes it (its result is dropped), and the newest request waiting
    // wins. unload() and a rebuild() drop what is in flight.
    virtual void rebuildLater(const Project& project, CompositionInputs inputs, std::function<double()> at, bool refresh,
                              std::function<void()> applied);
    // Whether a rebuild asked of rebuildLater is still to be applied.
    bool rebuildInFlight() const;
    // Applies the newest rebuild still to be applied now, for callers that
    // need it at once (an inspector's preview): waits for its preparation when that runs,
    // prepares it here when it has not started.
    void finishRebuild();
    // Starts picture and sound together from `from`, or from where the player stands.
    virtual void play(std::optional<double> from);
    virtual void pause();
    virtual void seek(double to, bool fast);
    // While paused and not seeking: records the paused time (held to the
    // duration) and primes the sound there a moment later; no seek.
    virtual void setPausedTime(double time);
    virtual void scheduleAudioPrime(double at, double delay);
    // Per-tick housekeeping while playing (sync check, loop hand-off).
    virtual void serviceLoop();
    // Composes the frame at `time` from the scrub cache; false when it cannot
    // (the caller then seeks instead).
    virtual bool showScrubFrame(double time, ScrubCache& cache);
    void endScrubFrames() override;
    void showStill(const av::FramePtr& picture, int orientation, double time) override;
    double timelineDuration() const override { return duration_; }
    // Releases pictures and sound when the tab sleeps; the next rebuild makes them again.
    virtual void unload();

    // The buffer to show now; none: keep what is on screen. Called once per
    // display refresh while the player has an item, with the host time the
    // refresh stands for (its deadline, not the moment its timer fired; held
    // within a tenth of a second of the host clock).
    av::FramePtr pullFrame(double displayHost);
    av::FramePtr pullFrame() { return pullFrame(hostNow()); }
    // The buffer pullFrame() last handed out (none before the first); a
    // different buffer means a new picture. Readers never change it.
    const av::FramePtr& lastFrame() const { return lastFrame_; }

    // The size the viewer draws the pictures at, in device pixels (empty:
    // none): pictures are made at that size from now on where it has their
    // shape, so that showing one only copies it.
    void setDrawnSize(QSize pixels);
    QSize drawnSize() const;

    // The range playback loops within; none: no looping.
    virtual void setLoopSpan(std::optional<Span> span);
    virtual std::optional<Span> loopSpan() const { return loopSpan_; }

    // The time the viewer is at.
    virtual double currentTime() const;
    // The current player: whether it has an item, and its rate (0 stopped).
    virtual bool hasCurrentItem() const;
    virtual double rate() const;
    const av::Player& player() const { return *player_; }
    AudioStream& audio() { return *audio_; }
    // Host time: the sound output's clock, which the players run on.
    double hostNow() const;

    // Called on the main thread when playback reaches the end with no loop to take over.
    void setOnEnded(std::function<void()> ended) { onEnded_ = std::move(ended); }

    // Whether playback wrapped to the loop start since the last call; the
    // call clears it, so the owner sees each wrap once.
    bool takeWrapped() { return std::exchange(wrapped_, false); }
    // The length of the playable edit (0: none).
    double duration() const { return duration_; }
    // The time of the picture last handed to the viewer.
    double shownTime() const { return shownTime_; }
    bool isSeeking() const { return isSeeking_; }
    // Whether the spare player is prerolled for the loop hand-off, and the
    // host time it takes over at once scheduled.
    bool spareReady() const { return spareReady_; }
    const std::optional<double>& swapAt() const { return swapAt_; }
    AfterSeek afterSeek() const { return afterSeek_; }
    // A start waiting for the sound to say when it starts.
    bool awaitingAudioStart() const { return awaitingAudioStart_; }
    // The scrub frames stay on screen until the next seek lands, then give
    // way to the player's picture.
    void releaseScrubOnNextSeek() { releaseScrubOnSeek_ = true; }
    bool releasesScrubOnSeek() const { return releaseScrubOnSeek_; }
    bool showingScrubFrames() const { return scrubActive_; }
    double targetTime() const { return targetTime_; }

    // ---- benchmarks and tests ------------------------------------------------------------------
    // Frames the current player passed without composing them.
    std::uint64_t skippedFrames() const;
    // Whether the current item has the frame on screen at its clock's time
    // `ahead` seconds from now composed.
    bool frameReady(double ahead = 0) const;
    std::uint64_t healCount() const { return heals_; }

protected:
    // For engines that stand in for this one (tests): the state the owner
    // reads, kept as the stand-in's own rules say.
    void setDuration(double duration) { duration_ = duration; }
    void setShownTime(double time) { shownTime_ = time; }
    void setIsSeeking(bool seeking) { isSeeking_ = seeking; }
    void setAfterSeek(AfterSeek after) { afterSeek_ = after; }
    void setAwaitingAudioStart(bool awaiting) { awaitingAudioStart_ = awaiting; }
    void setReleaseScrubOnSeek(bool release) { releaseScrubOnSeek_ = release; }
    // Tells the owner that playback reached the end.
    void reportEnded() {
        if (onEnded_) onEnded_();
    }

private:
    struct ScheduledStart {
        double time = 0;
        double host = 0;
        bool needsSync = false;
    };
    struct Retiring {
        std::unique_ptr<av::Player> player;
        std::shared_ptr<av::PlayerItemVideoOutput> output;
        double until = 0;
    };
    struct ScrubRequest {
        double time = 0;
        std::map<int, av::FramePtr> pictures;
        av::FramePtr still;
    };
    struct ScrubResult {
        av::FramePtr buffer;
        double time = 0;
    };

    struct RebuildRequest;
    struct Preparation;
    RebuildBasis basis() const;
    // Puts a prepared rebuild in place. False, changing nothing, when it was
    // prepared on a basis the engine no longer has and lacks a half it needs.
    bool apply(const PreparedRebuild& prepared, double at, bool refreshPaused);
    void startPreparation(std::shared_ptr<const RebuildRequest> request);
    void prepared(std::shared_ptr<Preparation> preparation);
    void applyRequested(const RebuildRequest& request, const PreparedRebuild& prepared);
    void dropRebuilds();

    std::unique_ptr<av::Player> makePlayer();
    std::shared_ptr<av::PlayerItemVideoOutput> makeOutput() const;
    double playableClamp(double t) const;
    bool isPlaying() const;
    bool isStarting() const;
    bool isPaused() const { return !isPlaying() && !isStarting(); }
    double playerTime() const;
    void clearPicture();
    void install(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItemVideoOutput> output,
                 std::optional<std::size_t> signature, double at);
    void stopRetiring();
    void cancelPrime();

    // play, pause, seek and clock
    void movePicture(double to, bool fast);
    void performSeek();
    void refresh(double at);
    void seekLandedAction(std::shared_ptr<av::PlayerItem> item, double t, bool exact, bool finished);
    void syncPicture();
    void syncSound();
    void checkSoundSync();
    void soundStarted(std::uint64_t token, double f, double planned, double actual, bool primed);
    void cancelPendingLoopStart();
    // The smaller of `fallback` and the loop end.
    double loopEndOr(double fallback) const;

    // frames
    av::FramePtr take(av::PlayerItemVideoOutput& output, bool display, double host);
    void drainRetiring(double host);
    bool retiringExpired() const;
    void healIfStuck();
    void drawScrubFrame();

    // spare, hand-off and loop
    bool handOff(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItemVideoOutput> output,
                 std::size_t signature);
    void handOffStep(std::uint64_t generation, double end, double lead, int attempt);
    void settleHandoff();
    void primeSpare();
    void startSpare(double in);
    void swapToSpare();
    void dropSpare();
    void playedToEnd(const std::shared_ptr<av::PlayerItem>& item);
    bool takeOverAtEnd();
    void waitReady(std::shared_ptr<av::PlayerItem> item, av::Player* player, std::uint64_t generation,
                   std::function<void(bool)> done);

    std::function<void()> onEnded_;
    bool wrapped_ = false;
    double duration_ = 0;
    double shownTime_ = 0;
    bool isSeeking_ = false;
    bool spareReady_ = false;
    std::optional<double> swapAt_;
    AfterSeek afterSeek_ = AfterSeek::none;
    bool awaitingAudioStart_ = false;
    bool releaseScrubOnSeek_ = false;

    // Fields, in the order the engine's record gives them.
    std::unique_ptr<av::Player> player_;
    std::unique_ptr<AudioStream> audio_;
    AudioKeepAlive* keepAlive_ = nullptr;
    std::optional<std::size_t> audioKey_;
    double audioDuration_ = 0;
    bool hasAudio_ = false;
    std::optional<std::size_t> videoKey_;
    double fps_ = 30;
    bool hdr_ = false;
    std::shared_ptr<av::PlayerItemVideoOutput> videoOutput_;
    std::optional<std::size_t> signature_;
    double seekStartedAt_ = 0;
    int seekRetryCount_ = 0;
    double lastPausedAt_ = -1e9;
    std::uint64_t playToken_ = 0;
    mutable std::optional<ScheduledStart> scheduledStart_;  // the clock drops it once the player agrees
    double targetTime_ = 0;
    std::shared_ptr<bool> primeWork_;  // the pending delayed prime; cleared to cancel it
    double lastSyncCheck_ = 0;
    bool exactWanted_ = true;
    bool seekingExact_ = true;
    bool refreshPending_ = false;
    std::unique_ptr<av::Player> spare_;
    std::shared_ptr<av::PlayerItemVideoOutput> spareOutput_;
    std::optional<std::size_t> spareSignature_;
    std::uint64_t priming_ = 0;
    std::optional<Span> loopSpan_;
    std::optional<Retiring> retiring_;
    bool handingOff_ = false;
    double handoffPrep_ = 0.06;
    double lastTaken_ = 0;
    double lastPull_ = -1e9;     // the viewer's last ask for a frame
    double askingSince_ = 0;     // since when it has asked at every refresh
    double seekLanded_ = 0;
    double lastHeal_ = -1e9;
    std::shared_ptr<const TimelineInstruction> instruction_;
    QSize renderSize_{1920, 1080};
    std::unique_ptr<SerialQueue> scrubQueue_;
    bool scrubBusy_ = false;
    std::optional<ScrubRequest> scrubNext_;
    std::optional<ScrubResult> scrubReady_;
    std::uint64_t scrubGeneration_ = 0;
    bool scrubActive_ = false;
    av::FramePtr lastPlayerFrame_;
    double lastPlayerFrameTime_ = -1;
    av::FramePtr lastFrame_;

    std::shared_ptr<RenderContext> renderContext_;
    std::shared_ptr<playback::DrawnSize> drawnSize_;
    std::uint64_t heals_ = 0;

    // Rebuilds prepared on a worker: the one running (or queued) and the
    // newest request waiting for it.
    std::unique_ptr<WorkQueue> rebuildQueue_;
    std::shared_ptr<Preparation> preparing_;
    std::shared_ptr<const RebuildRequest> waitingRequest_;
    std::uint64_t rebuildGeneration_ = 0;
    // The video tracks of the last picture build, taken over by the next
    // where they did not change.
    std::shared_ptr<CompositionBuilder::BuildReuse> buildReuse_ = std::make_shared<CompositionBuilder::BuildReuse>();
};

}  // namespace qf
