#include "editor/transport.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_environment.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/published.h"
#include "editor/render_inputs.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "playback/audio_scrubber.h"
#include "playback/meter_state.h"
#include "playback/playback_engine.h"
#include "render/grade_baking.h"
#include "source/gate/playback_gate.h"

namespace qf {

namespace {

constexpr double kRebuildSpacing = 0.03;   // seconds between two scheduled rebuilds
constexpr double kSettleDelay = 0.09;      // exact frame after the pointer rests
constexpr double kAudioPrimeDelay = 0.035;
constexpr double kTickGap = 0.1;           // a tick within this means the transport's tick runs
constexpr double kScrubMeterHold = 0.13;   // meters follow a scrub grain this long
// Media-clock readings are sums of doubles: a grain exactly 0.13 s old may
// come out a hair younger and must still count as old.
constexpr double kClockSlack = 1e-9;
constexpr double kViewerReseek = 0.3;
// A playhead on the frame grid one frame before the end is k/fps, and
// end − 1/fps may come out a hair above it (1.5 s at 25 fps): such times
// count as reached.
constexpr double kFrameSlack = 1e-9;

}  // namespace

Transport::Transport(EditorModel& model, const EditorEnvironment& env, Scheduler& scheduler, EditorShell& shell,
                     Defaults& defaults)
    : model_(model), scheduler_(scheduler), shell_(shell), defaults_(defaults) {
    scrubber_ = madeBy(env.makeScrubber);
    loop_ = defaults_.boolValue("loopPlayback", false);
    clock_ = std::make_unique<Clock>();
    meters_ = madeBy(env.makeMeters);
    engine_ = madeBy(env.makeEngine);

    // End of playback. The engine is owned by this transport, so the callback
    // cannot outlive it; the guard is for calls that arrive during teardown.
    QPointer<Transport> weak(this);
    engine_->setOnEnded([weak] {
        if (weak) weak->playbackEnded();
    });
    // A new frame rate renumbers the clock's frame; the tick shows it.
    connect(&model_.history(), &DocumentHistory::projectChanged, this, [this] { requestTicks(); });
}

Transport::~Transport() {
    if (gateActive_) PlaybackGate::endPlayback();
    engine_->setOnEnded(nullptr);
}

void Transport::setLoop(bool on) {
    publishField(this, loop_, on, &Transport::loopChanged);
    defaults_.set("loopPlayback", on);
}

void Transport::setIsPlaying(bool playing) {
    const bool previous = isPlaying_;
    publishField(this, isPlaying_, playing, &Transport::isPlayingChanged);
    requestTicks();
    if (playing == previous) return;
    if (!playing) startOnRebuild_ = false;
    gateActive_ = playing;
    if (playing) {
        PlaybackGate::beginPlayback();
    } else {
        PlaybackGate::endPlayback();
    }
}

void Transport::setPlayhead(double t) {
    playhead_ = t;
    requestTicks();
}

void Transport::dropTickHandlers(const std::function<bool(const TickHandler&)>& gone) {
    std::erase_if(tickHandlers_, gone);
}

double Transport::snapToFrame(double t) const {
    const double fps = model_.project().fps;
    if (!(fps > 0) || !std::isfinite(t)) return std::max(t, 0.0);
    return std::max(std::round(t * fps) / fps, 0.0);
}

Transport::Span Transport::loopSpan() const {
    if (auto r = model_.project().playRange()) return {r->start, r->end};
    return {0, model_.project().duration()};
}

void Transport::setNeedsRebuild() {
    if (model_.isBackground()) {
        rebuildOnWake_ = true;
        return;
    }
    if (rebuildPending_) return;
    if (rebuildSuspended_) return;
    rebuildPending_ = true;
    const double delay = std::max(lastRebuild_ + kRebuildSpacing - scheduler_.mediaTime(), 0.0);
    QPointer<Transport> weak(this);
    scheduler_.post(delay, [weak] {
        if (weak) weak->rebuildNow(true);
    });
}

void Transport::renewRebuild() {
    rebuildPending_ = false;
    setNeedsRebuild();
}

void Transport::sleep() {
    if (startOnRebuild_) setIsPlaying(false);  // its rebuild is dropped with the pictures
    rebuildOnWake_ = true;
    engine_->unload();
    silenceScrub();
}

void Transport::wake() {
    if (!rebuildOnWake_) return;
    rebuildOnWake_ = false;
    setNeedsRebuild();
}

bool Transport::rebuildInFlight() const { return rebuildPending_ || engine_->rebuildInFlight(); }

namespace {

// Whether a picture of the project is graded with a look's ".cube" file:
// building it looks at the file on disk (and reads it when it changed), so
// such a rebuild is prepared on a worker whatever the project's size. Told
// from the project alone: the main loop never waits on the disk to decide.
bool gradesWithLookFiles(const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
        return (c.kind == ClipKind::video || c.kind == ClipKind::image) && GradeBaker::looksAtFile(c.grade);
    });
}

}  // namespace

void Transport::rebuildNow(bool refreshPlayer) {
    if (!rebuildPending_) return;
    rebuildPending_ = false;
    if (model_.isBackground()) {
        rebuildOnWake_ = true;
        return;
    }
    lastRebuild_ = scheduler_.mediaTime();
    emit rebuilding();
    const Project& project = model_.project();
    if (project.clips.size() >= rebuildOffMainFrom_ || gradesWithLookFiles(project)) {
        QPointer<Transport> weak(this);
        engine_->rebuildLater(
            project, detachedRenderInputs(model_, project), [weak] { return weak ? weak->playhead_ : 0.0; },
            refreshPlayer, [weak] {
                if (weak) weak->afterRebuild();
            });
    } else {
        engine_->rebuild(project, renderInputs(model_), playhead_, refreshPlayer);
        afterRebuild();
    }
    if (model_.state().audioScrub() && !isPlaying_) scrubber_->prepare(model_.project(), model_.library().media());
}

void Transport::afterRebuild() {
    if (isPlaying_ && !engine_->hasCurrentItem()) setIsPlaying(false);
    // A preview shown while its rebuild was prepared is shown again from
    // the rebuilt cut (its settle waits for the newest one).
    if (previewOnRebuild_ != PreviewShown::none && !engine_->rebuildInFlight()) {
        const PreviewShown shown = std::exchange(previewOnRebuild_, PreviewShown::none);
        if (!isPlaying_) {
            if (shown == PreviewShown::held) {
                showPreview(false);
            } else {
                showPreviewEnd();
            }
        }
    }
    if (startOnRebuild_ && !engine_->rebuildInFlight()) {
        startOnRebuild_ = false;
        startPlaying();
    }
    emit rebuilt();
}

void Transport::play() {
    model_.library().sourcePreview().clear();
    if (skimTime_) {
        const bool fromSkimmer = storedBool(defaults_, "playFromSkimmer").value_or(true);
        if (fromSkimmer) {
            playhead_ = *skimTime_;
        } else {
            engine_->seek(playhead_, false);
        }
    }
    skimTime_.reset();
    settleWork_.reset();
    previewOnRebuild_ = PreviewShown::none;
    engine_->endScrubFrames();
    const double duration = model_.project().duration();
    if (!(duration > 0)) return;
    // A pending rebuild is made now, on a worker where it would be anyway;
    // the start then waits for it to land, the main loop never does.
    rebuildNow(true);
    if (engine_->rebuildInFlight()) {
        startOnRebuild_ = true;
        setIsPlaying(true);
        return;
    }
    startPlaying();
}

void Transport::startPlaying() {
    if (!engine_->hasCurrentItem()) {
        setIsPlaying(false);
        return;
    }
    const double duration = model_.project().duration();
    const auto [start, end] = loopSpan();
    const double frame = model_.project().fps > 0 ? 1 / model_.project().fps : 0;
    const bool atEnd = playhead_ >= duration - frame - kFrameSlack;
    const bool outsideRange = loop_ && model_.project().playRange().has_value() &&
                              (playhead_ < start || playhead_ >= end - frame - kFrameSlack);
    if (atEnd || outsideRange) {
        playhead_ = start;
        engine_->seek(start, false);
    }
    engine_->setLoopSpan(loop_ ? std::optional<Span>(Span{start, end}) : std::nullopt);
    if (shell_.hasVisibleMainWindow() && scheduler_.mediaTime() - lastTick_ > kTickGap) {
        startOnTick_ = true;  // start in step with the display
    } else {
        engine_->play(playhead_);
    }
    setIsPlaying(true);
}

void Transport::pause() {
    if (!isPlaying_) return;
    if (startOnRebuild_) {
        // Nothing started yet: the viewer stays at the playhead.
        setIsPlaying(false);
        engine_->seek(playhead_, false);
        return;
    }
    startOnTick_ = false;
    engine_->pause();
    engine_->setLoopSpan(std::nullopt);
    setIsPlaying(false);
    playhead_ = snapToFrame(engine_->currentTime());
    const double fps = model_.project().fps;
    const double tolerance = fps > 1 ? 1.5 / fps : 1.5;
    if (std::abs(playhead_ - engine_->shownTime()) > tolerance || engine_->isSeeking()) {
        engine_->seek(playhead_, false);
    } else {
        engine_->setPausedTime(playhead_);
    }
    if (model_.state().audioScrub()) scrubber_->prepare(model_.project(), model_.library().media());
}

void Transport::seek(double to) {
    model_.library().sourcePreview().clear();
    skimTime_.reset();
    previewOnRebuild_ = PreviewShown::none;
    settleWork_.reset();
    engine_->endScrubFrames();
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead_ = snapToFrame(to);
    engine_->seek(playhead_, false);
    requestTicks();
}

void Transport::scrub(double to) {
    model_.library().sourcePreview().clear();
    skimTime_.reset();
    previewOnRebuild_ = PreviewShown::none;
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead_ = snapToFrame(to);
    if (engine_->showScrubFrame(playhead_, model_.library().media().scrubCache())) {
        engine_->scheduleAudioPrime(playhead_, kAudioPrimeDelay);
    } else {
        engine_->endScrubFrames();
        engine_->seek(playhead_, true);
    }
    settleSoon();
    requestTicks();
}

void Transport::skim(std::optional<double> to) {
    if (!to) {
        if (!skimTime_) return;
        skimTime_.reset();
        if (!isPlaying_) engine_->seek(playhead_, false);
        requestTicks();
        return;
    }
    const double duration = model_.project().duration();
    if (!model_.state().skimming() || isPlaying_ || !(duration > 0)) return;
    const double t = std::clamp(snapToFrame(*to), 0.0, duration);
    if (skimTime_ && *skimTime_ == t) return;  // the same frame is shown
    skimTime_ = t;
    previewOnRebuild_ = PreviewShown::none;
    if (!engine_->showScrubFrame(t, model_.library().media().scrubCache())) engine_->seek(t, true);
    settleSoon();
    requestTicks();
    if (model_.state().audioScrub() && !isPlaying_) {
        scrubber_->play(t);
        lastScrubSound_ = std::pair{t, scheduler_.mediaTime()};
    }
}

void Transport::scrubSound() {
    if (!model_.state().audioScrub() || isPlaying_) return;
    scrubber_->play(playhead_);
    lastScrubSound_ = std::pair{playhead_, scheduler_.mediaTime()};
    requestTicks();
}

void Transport::silenceScrub() {
    {
        std::lock_guard guard(scrubber_->lock);
        scrubber_->remaining = 0;  // a sounding grain stops at once
    }
    scrubber_->pauseEngine();
}

void Transport::settleSoon() {
    QPointer<Transport> weak(this);
    settleWork_ = scheduler_.after(kSettleDelay, [weak] {
        if (!weak || weak->isPlaying_) return;
        weak->engine_->endScrubFrames();
        weak->engine_->seek(weak->skimTime_.value_or(weak->playhead_), false);
    });
}

void Transport::previewAt(double t) {
    skimTime_.reset();
    settleWork_.reset();
    if (isPlaying_) return;
    const double snapped = snapToFrame(t);
    const double previous = playhead_;
    playhead_ = snapped;
    requestTicks();
    // A large project or a look file is prepared on a worker as an edit's
    // would be: the picture at the new time shows now from the cut as it
    // stands, and again once the rebuild lands.
    rebuildNow(false);
    showPreview(std::abs(snapped - previous) > 1e-6);
    previewOnRebuild_ = engine_->rebuildInFlight() ? PreviewShown::held : PreviewShown::none;
}

void Transport::showPreview(bool fast) {
    if (engine_->showScrubFrame(playhead_, model_.library().media().scrubCache())) return;
    engine_->endScrubFrames();
    engine_->seek(playhead_, fast);
}

void Transport::endPreview(double returningTo) {
    skimTime_.reset();
    settleWork_.reset();
    if (isPlaying_) return;
    playhead_ = snapToFrame(returningTo);
    requestTicks();
    rebuildNow(false);
    showPreviewEnd();
    previewOnRebuild_ = engine_->rebuildInFlight() ? PreviewShown::ended : PreviewShown::none;
}

void Transport::showPreviewEnd() {
    if (engine_->showScrubFrame(playhead_, model_.library().media().scrubCache())) {
        engine_->releaseScrubOnNextSeek();
    } else {
        engine_->endScrubFrames();
    }
    engine_->seek(playhead_, false);
}

void Transport::tick() {
    lastTick_ = scheduler_.mediaTime();
    if (startOnTick_) {
        startOnTick_ = false;
        if (isPlaying_) engine_->play(playhead_);
    }
    if (isPlaying_ && !startOnRebuild_) {
        const double duration = model_.project().duration();
        const auto range = model_.project().playRange();
        const double start = range ? range->start : 0;
        const double end = range ? range->end : duration;
        engine_->setLoopSpan(loop_ && duration > 0 ? std::optional<Span>(Span{start, end}) : std::nullopt);
        engine_->serviceLoop();
        const bool wrapped = engine_->takeWrapped();
        if (wrapped && loop_) {
            playhead_ = start;
        } else {
            playhead_ = std::min(engine_->currentTime(), std::max(engine_->duration(), 0.0));
        }
        // The engine may have no hand-off ready; wrap here then.
        const bool noHandOff = !engine_->loopSpan() || (!engine_->spareReady() && !engine_->swapAt());
        if (loop_ && end > 0 && noHandOff) {
            const double frame = model_.project().fps > 0 ? 1 / model_.project().fps : 0;
            const bool stalled = engine_->rate() == 0 &&
                                 engine_->afterSeek() != PlaybackEngine::AfterSeek::startPlayback &&
                                 !engine_->awaitingAudioStart();
            if (playhead_ >= end - frame || stalled) {
                playhead_ = start;
                engine_->seek(start, false);
                engine_->play(std::nullopt);
            }
        }
    } else if (engine_->loopSpan()) {
        engine_->setLoopSpan(std::nullopt);
    }
    clock_->update(playhead_, model_.project().fps);
    const double now = scheduler_.mediaTime();
    if (isPlaying_ || !lastScrubSound_ || now - lastScrubSound_->second >= kScrubMeterHold - kClockSlack) {
        meters_->update(model_.project(), model_.library().media(), playhead_, isPlaying_, false);
    } else {
        meters_->update(model_.project(), model_.library().media(), lastScrubSound_->first, true, false);
    }
    // A handler may add handlers; run the ones present now.
    const auto handlers = tickHandlers_;
    for (const auto& h : handlers)
        if (h) h();
}

void Transport::setTickInterval(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) tickInterval_ = seconds;
}

bool Transport::holdingScrubMeters(double now) const {
    return lastScrubSound_ && now - lastScrubSound_->second < kScrubMeterHold - kClockSlack;
}

void Transport::requestTicks() {
    tickWanted_ = true;
    if (tickTimer_) return;
    nextTickDue_ = scheduler_.mediaTime();
    scheduleTick();
}

void Transport::scheduleTick() {
    QPointer<Transport> weak(this);
    tickTimer_ = scheduler_.after(std::max(nextTickDue_ - scheduler_.mediaTime(), 0.0), [weak] {
        if (weak) weak->displayTick();
    });
}

// Aims every tick at its own deadline, so whole milliseconds of timer
// resolution never add up to a slower rate; a tick that fell more than a
// period behind starts counting again from now.
void Transport::displayTick() {
    tickWanted_ = false;
    tick();
    const double now = scheduler_.mediaTime();
    if (!isPlaying_ && !startOnTick_ && !tickWanted_ && !holdingScrubMeters(now)) {
        tickTimer_.reset();
        return;
    }
    nextTickDue_ += tickInterval_;
    if (nextTickDue_ < now - tickInterval_) nextTickDue_ = now;
    scheduleTick();
}

void Transport::playbackEnded() {
    const double duration = model_.project().duration();
    if (loop_ && duration > 0) {
        playhead_ = loopSpan().first;
        engine_->seek(playhead_, false);
        engine_->play(std::nullopt);
        return;
    }
    setIsPlaying(false);
    playhead_ = duration;
    requestTicks();
}

void Transport::toggleViewerFullScreen() {
    if (!shell_.hasViewerWindow()) return;
    emit viewerOnlyRequested(!model_.state().viewerOnly());
    if (model_.state().viewerOnly()) {
        shell_.enterViewerScreen();
    } else {
        shell_.exitViewerScreen();
    }
    if (!isPlaying_) {
        QPointer<Transport> weak(this);
        scheduler_.post(kViewerReseek, [weak] {
            if (weak) weak->engine_->seek(weak->playhead_, false);
        });
    }
}

}  // namespace qf
