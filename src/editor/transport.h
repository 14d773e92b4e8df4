#pragma once

// One tab's transport: the playhead, playing and looping, skimming and
// scrubbing, the scheduling of rebuilds of the playable edit, and the
// per-frame tick that moves the playhead while playing, wraps the loop and
// updates the clock and the meters. It owns the playback engine, the audio
// scrubber, the clock and the meters. Lives on the main thread and publishes
// like the model: `aboutToChange` before a published field changes, then the
// field's own signal.
//
// The tick runs on the transport's own timer, at the display's refresh rate,
// while there is something for it to show: while playing or about to start,
// while a scrub grain holds the meters, and once after anything it shows
// moved (the playhead, the skimmer, the project). At rest it sleeps; the
// viewer only paints.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>

#include "editor/scheduler.h"

namespace qf {

class AudioScrubber;
class Clock;
class Defaults;
class EditorModel;
class EditorShell;
class MeterState;
class PlaybackEngine;
struct EditorEnvironment;

class Transport : public QObject {
    Q_OBJECT
public:
    using Span = std::pair<double, double>;
    using TickHandler = std::function<void()>;

    // `model` is the tab this transport plays; the services come from the
    // environment's factories.
    Transport(EditorModel& model, const EditorEnvironment& environment, Scheduler& scheduler, EditorShell& shell,
              Defaults& defaults);
    ~Transport() override;

    // ---- published state ---------------------------------------------------------
    double playhead() const { return playhead_; }
    bool isPlaying() const { return isPlaying_; }
    bool loop() const { return loop_; }
    std::optional<double> skimTime() const { return skimTime_; }
    // Whether this tab holds a count in the playback gate.
    bool gateActive() const { return gateActive_; }

    void setIsPlaying(bool playing);
    void setLoop(bool on);
    // Puts the playhead at `t` without showing the frame there (a loaded
    // document starts at 0; its first rebuild shows the frame).
    void setPlayhead(double t);

    // ---- owned services (made once, never replaced) --------------------------------
    PlaybackEngine& engine() { return *engine_; }
    AudioScrubber& scrubber() { return *scrubber_; }
    Clock& clock() { return *clock_; }
    MeterState& meters() { return *meters_; }

    // ---- rebuilds ----------------------------------------------------------------------
    void setNeedsRebuild();
    // A request even when one is already scheduled: the next rebuild then
    // sees what changed since that one was asked for.
    void renewRebuild();
    // Holds rebuild requests back (the Magic show); whoever clears it asks for
    // a rebuild afterwards.
    void setRebuildSuspended(bool suspended) { rebuildSuspended_ = suspended; }
    bool rebuildSuspended() const { return rebuildSuspended_; }
    bool rebuildPending() const { return rebuildPending_; }
    bool rebuildOnWake() const { return rebuildOnWake_; }
    double lastRebuild() const { return lastRebuild_; }
    // Projects of at least this many clips are prepared for playback on a
    // worker after an edit, so the edit shows at once; smaller ones are
    // rebuilt on the spot, in time for the next frame. play() starts once a
    // rebuild in flight lands; a preview shows again when it does.
    static constexpr std::size_t kRebuildOffMainFrom = 600;
    void setRebuildOffMainFrom(std::size_t clips) { rebuildOffMainFrom_ = clips; }
    // Whether an edit's rebuild is asked for or prepared and not yet applied.
    bool rebuildInFlight() const;
    // A sleeping tab lets its pictures and sound go and rebuilds when woken.
    void sleep();
    void wake();

    // ---- playback ----------------------------------------------------------------------
    void tick();
    void play();
    void pause();
    void seek(double to);
    void scrub(double to);
    void skim(std::optional<double> to);
    // A grain of sound at the playhead for a scrub step, when audio scrubbing
    // is on and nothing plays; the meters show that moment.
    void scrubSound();
    // A sounding scrub grain stops at once and the scrubber's output pauses.
    void silenceScrub();
    void previewAt(double t);
    void endPreview(double returningTo);
    // The in/out range when set, else 0 to the duration.
    Span loopSpan() const;
    void toggleViewerFullScreen();
    // t on the frame grid: t × fps rounded half away from zero, over fps.
    double snapToFrame(double t) const;
    bool startOnTick() const { return startOnTick_; }
    // play() came while the rebuild it needs is prepared on a worker: the
    // start follows when that lands (isPlaying already says playing).
    bool startOnRebuild() const { return startOnRebuild_; }

    // ---- the per-frame tick ------------------------------------------------------------
    // The tick's period: the refresh interval of the display showing the
    // picture, as its viewer reports it (1/60 s until one does).
    void setTickInterval(double seconds);
    double tickInterval() const { return tickInterval_; }
    // Whether the transport's own tick is running now.
    bool ticking() const { return tickTimer_ != nullptr; }

    // Run after every tick, in the order added.
    const std::vector<TickHandler>& tickHandlers() const { return tickHandlers_; }
    void addTickHandler(TickHandler handler) { tickHandlers_.push_back(std::move(handler)); }
    // Drops the handlers `gone` says are gone.
    void dropTickHandlers(const std::function<bool(const TickHandler&)>& gone);

signals:
    void aboutToChange();
    void isPlayingChanged();
    void loopChanged();
    // Before every rebuild of the playable edit.
    void rebuilding();
    // After a rebuild was applied to the engine (later than `rebuilding`
    // for one prepared on a worker).
    void rebuilt();
    // The full-screen viewer switch asks for the viewer-only layout on or off.
    void viewerOnlyRequested(bool on);

private:
    // A rebuild asked for is made now: prepared on a worker when the project
    // is large or a look file is to be read, so the main loop never waits.
    void rebuildNow(bool refreshPlayer);
    void afterRebuild();
    // The picture of an inspector preview at the playhead, held or ended.
    void showPreview(bool fast);
    void showPreviewEnd();
    // play() from where the rebuild is done: the restart at the end, the
    // loop, and the engine's start.
    void startPlaying();
    void settleSoon();
    void playbackEnded();
    // Starts the tick when it sleeps, and keeps it for one more tick at least.
    void requestTicks();
    void scheduleTick();
    void displayTick();
    bool holdingScrubMeters(double now) const;

    EditorModel& model_;
    Scheduler& scheduler_;
    EditorShell& shell_;
    Defaults& defaults_;

    std::unique_ptr<AudioScrubber> scrubber_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<MeterState> meters_;
    std::unique_ptr<PlaybackEngine> engine_;

    double playhead_ = 0;
    bool isPlaying_ = false;
    bool loop_ = false;
    bool gateActive_ = false;
    std::optional<double> skimTime_;
    std::optional<std::pair<double, double>> lastScrubSound_;  // (time, media-clock time)
    bool rebuildPending_ = false;
    double lastRebuild_ = 0;
    std::size_t rebuildOffMainFrom_ = kRebuildOffMainFrom;
    bool rebuildOnWake_ = false;
    bool rebuildSuspended_ = false;
    double lastTick_ = 0;
    bool startOnTick_ = false;
    bool startOnRebuild_ = false;
    // A preview shown from the cut before the rebuild in flight.
    enum class PreviewShown { none, held, ended };
    PreviewShown previewOnRebuild_ = PreviewShown::none;
    Scheduler::TimerHandle settleWork_;
    std::vector<TickHandler> tickHandlers_;
    Scheduler::TimerHandle tickTimer_;
    double tickInterval_ = 1.0 / 60;
    double nextTickDue_ = 0;  // media-clock seconds
    bool tickWanted_ = false;
};

}  // namespace qf
