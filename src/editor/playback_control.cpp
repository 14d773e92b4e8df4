// Rebuild scheduling, the playhead and playback control.

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/render_inputs.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "playback/audio_scrubber.h"
#include "playback/meter_state.h"
#include "playback/playback_engine.h"

namespace qf {

namespace {

// Setting this to 0.03 caps scheduled rebuilds at roughly 33 a second while edits stream in;
// play() and the preview methods call rebuildNow() themselves and don't wait for it.
constexpr double kRebuildSpacing = 0.03;   // seconds between two scheduled rebuilds
constexpr double kSettleDelay = 0.09;      // exact frame after the pointer rests
constexpr double kAudioPrimeDelay = 0.035;
constexpr double kTickGap = 0.1;           // a display tick within this means the display link runs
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

double EditorModel::snapToFrame(double t) const {
    const double fps = project_.fps;
    if (!(fps > 0) || !std::isfinite(t)) return std::max(t, 0.0);
    return std::max(std::round(t * fps) / fps, 0.0);
}

EditorModel::Span EditorModel::loopSpan() const {
    if (auto r = project_.playRange()) return {r->start, r->end};
    return {0, project_.duration()};
}

// Many changes share one rebuild: the first posts it, later ones return early, and the posted call
// reads the project as it is by then. In the background only a mark is left for the wake-up.
void EditorModel::setNeedsRebuild() {
    if (isBackground_) {
        rebuildOnWake_ = true;
        return;
    }
    if (rebuildPending_) return;
    if (rebuildSuspended_) return;
    rebuildPending_ = true;
    // Last rebuild at 10.00 s and now 10.01 gives a delay of 0.02; now 10.05 gives a negative
    // number, so 0 and the rebuild is posted without delay.
    const double delay = std::max(lastRebuild_ + kRebuildSpacing - scheduler_.mediaTime(), 0.0);
    QPointer<EditorModel> weak(this);
    scheduler_.post(delay, [weak] {
        if (weak) weak->rebuildNow(true);
    });
}

// Acts only on a pending request, so callers may use it freely to bring the engine up to date at
// once. The task posted earlier then finds the flag cleared and does nothing.
void EditorModel::rebuildNow(bool refreshPlayer) {
    if (!rebuildPending_) return;
    // Cleared before the work, so that a change requested while the rebuild runs can schedule the
    // next one.
    rebuildPending_ = false;
    if (isBackground_) {
        rebuildOnWake_ = true;
        return;
    }
    lastRebuild_ = scheduler_.mediaTime();
    findMissingSubjects();
    engine_->rebuild(project_, renderInputs(*this), playhead_, refreshPlayer);
    if (audioScrub_ && !isPlaying_) scrubber_->prepare(project_, *media_);
    if (isPlaying_ && !engine_->hasCurrentItem()) setIsPlaying(false);
}

// The start position is settled first, then any pending rebuild is done, and only then is the
// engine asked whether it has something to play. An empty project still ends skimming, but doesn't
// start.
void EditorModel::play() {
    sourcePreview_->clear();
    if (skimTime_) {
        const bool fromSkimmer = storedBool(defaults_, "playFromSkimmer").value_or(true);
        if (fromSkimmer) {
            playhead_ = *skimTime_;
        } else {
            // The viewer may still show the skimmed frame, so it goes back to the playhead.
            engine_->seek(playhead_, false);
        }
    }
    skimTime_.reset();
    settleWork_.reset();
    engine_->endScrubFrames();
    const double duration = project_.duration();
    if (!(duration > 0)) return;
    rebuildNow(true);
    if (!engine_->hasCurrentItem()) return;

    const auto [start, end] = loopSpan();
    const double frame = project_.fps > 0 ? 1 / project_.fps : 0;
    // The last frame already counts as the end: 10 s at 25 fps gives 9.96, and a playhead there
    // starts over. The new position is the play range's start if there is one, even with looping
    // off.
    const bool atEnd = playhead_ >= duration - frame - kFrameSlack;
    // The play range confines the start only while looping; otherwise a playhead outside it plays
    // from where it stands.
    const bool outsideRange = loop_ && project_.playRange().has_value() &&
                              (playhead_ < start || playhead_ >= end - frame - kFrameSlack);
    if (atEnd || outsideRange) {
        playhead_ = start;
        engine_->seek(start, false);
    }
    engine_->setLoopSpan(loop_ ? std::optional<Span>(Span{start, end}) : std::nullopt);
    // The start waits for tick() only when a window is visible and no tick came within the last
    // 0.1 s. With ticks already arriving, or no visible window to wait for, the engine starts
    // right here.
    if (shell_.hasVisibleMainWindow() && scheduler_.mediaTime() - lastTick_ > kTickGap) {
        startOnTick_ = true;  // start in step with the display
    } else {
        engine_->play(playhead_);
    }
    setIsPlaying(true);
}

void EditorModel::pause() {
    if (!isPlaying_) return;
    startOnTick_ = false;
    engine_->pause();
    engine_->setLoopSpan(std::nullopt);
    setIsPlaying(false);
    playhead_ = snapToFrame(engine_->currentTime());
    const double fps = project_.fps;
    // One and a half frames, so 0.06 s at 25 fps. If the picture shown is that close and no seek
    // is running, only the paused time is set and the picture stays; otherwise an exact seek
    // corrects it.
    const double tolerance = fps > 1 ? 1.5 / fps : 1.5;
    if (std::abs(playhead_ - engine_->shownTime) > tolerance || engine_->isSeeking) {
        engine_->seek(playhead_, false);
    } else {
        engine_->setPausedTime(playhead_);
    }
    // rebuildNow() skips this while playing, so the scrubber catches up with the project here.
    if (audioScrub_) scrubber_->prepare(project_, *media_);
}

void EditorModel::seek(double to) {
    sourcePreview_->clear();
    skimTime_.reset();
    settleWork_.reset();
    engine_->endScrubFrames();
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead_ = snapToFrame(to);
    engine_->seek(playhead_, false);
}

// Shows a cached frame where there is one and otherwise seeks with the quicker flag; settleSoon()
// brings the exact frame once the calls stop.
void EditorModel::scrub(double to) {
    sourcePreview_->clear();
    skimTime_.reset();
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead_ = snapToFrame(to);
    if (engine_->showScrubFrame(playhead_, media_->scrubCache())) {
        engine_->scheduleAudioPrime(playhead_, kAudioPrimeDelay);
    } else {
        engine_->endScrubFrames();
        engine_->seek(playhead_, true);
    }
    settleSoon();
}

// Shows another time without moving the playhead. No value ends the skim and, unless playing,
// returns the viewer to the playhead.
void EditorModel::skim(std::optional<double> to) {
    if (!to) {
        if (!skimTime_) return;
        skimTime_.reset();
        if (!isPlaying_) engine_->seek(playhead_, false);
        return;
    }
    const double duration = project_.duration();
    if (!skimming_ || isPlaying_ || !(duration > 0)) return;
    // Snapping can step past an end that is off the frame grid: 1.5 s at 25 fps is 37.5 frames,
    // rounds to 38 and gives 1.52, hence the clamp.
    const double t = std::clamp(snapToFrame(*to), 0.0, duration);
    if (skimTime_ && *skimTime_ == t) return;  // the same frame is shown
    skimTime_ = t;
    if (!engine_->showScrubFrame(t, media_->scrubCache())) engine_->seek(t, true);
    settleSoon();
    if (audioScrub_ && !isPlaying_) {
        scrubber_->play(t);
        lastScrubSound_ = std::pair{t, scheduler_.mediaTime()};
    }
}

void EditorModel::scrubSound() {
    if (!audioScrub_ || isPlaying_) return;
    scrubber_->play(playhead_);
    lastScrubSound_ = std::pair{playhead_, scheduler_.mediaTime()};
}

void EditorModel::settleSoon() {
    QPointer<EditorModel> weak(this);
    // Each call puts new work in `settleWork_`. The time is read when the work runs, so the latest
    // skim or playhead position wins.
    settleWork_ = scheduler_.after(kSettleDelay, [weak] {
        if (!weak || weak->isPlaying_) return;
        weak->engine_->endScrubFrames();
        weak->engine_->seek(weak->skimTime_.value_or(weak->playhead_), false);
    });
}

void EditorModel::previewAt(double t) {
    skimTime_.reset();
    settleWork_.reset();
    if (isPlaying_) return;
    const double snapped = snapToFrame(t);
    const double previous = playhead_;
    playhead_ = snapped;
    // The playhead must be set before this, since the rebuild hands it to the engine.
    rebuildNow(false);
    if (engine_->showScrubFrame(playhead_, media_->scrubCache())) return;
    engine_->endScrubFrames();
    // Moving to another frame seeks with the quick flag; staying on the same one, where only the
    // content may have changed, asks for the exact frame.
    engine_->seek(playhead_, std::abs(snapped - previous) > 1e-6);
}

void EditorModel::endPreview(double returningTo) {
    skimTime_.reset();
    settleWork_.reset();
    if (isPlaying_) return;
    playhead_ = snapToFrame(returningTo);
    rebuildNow(false);
    if (engine_->showScrubFrame(playhead_, media_->scrubCache())) {
        // The cached frame stays up while the exact seek below runs, so the flag must be set
        // before that seek.
        engine_->releaseScrubOnSeek = true;
    } else {
        engine_->endScrubFrames();
    }
    engine_->seek(playhead_, false);
}

void EditorModel::tick() {
    lastTick_ = scheduler_.mediaTime();
    if (startOnTick_) {
        startOnTick_ = false;
        if (isPlaying_) engine_->play(playhead_);
    }
    if (isPlaying_) {
        const double duration = project_.duration();
        const auto range = project_.playRange();
        const double start = range ? range->start : 0;
        const double end = range ? range->end : duration;
        // Set again at each tick, so that changes to looping, the play range or the length take
        // effect during playback.
        engine_->setLoopSpan(loop_ && duration > 0 ? std::optional<Span>(Span{start, end}) : std::nullopt);
        engine_->serviceLoop();
        const bool wrapped = engine_->wrapped;
        // Cleared once read, so one wrap moves the playhead to the start only once.
        engine_->wrapped = false;
        if (wrapped && loop_) {
            playhead_ = start;
        } else {
            playhead_ = std::min(engine_->currentTime(), std::max(engine_->duration, 0.0));
        }
        // The engine may have no hand-off ready; wrap here then.
        const bool noHandOff = !engine_->loopSpan() || (!engine_->spareReady && !engine_->swapAt);
        if (loop_ && end > 0 && noHandOff) {
            const double frame = project_.fps > 0 ? 1 / project_.fps : 0;
            // A zero rate counts as stalled only if the engine is neither about to start after a
            // seek nor waiting for audio.
            const bool stalled = engine_->rate() == 0 &&
                                 engine_->afterSeek != PlaybackEngine::AfterSeek::startPlayback &&
                                 !engine_->awaitingAudioStart;
            if (playhead_ >= end - frame || stalled) {
                playhead_ = start;
                engine_->seek(start, false);
                engine_->play(std::nullopt);
            }
        }
    } else if (engine_->loopSpan()) {
        engine_->setLoopSpan(std::nullopt);
    }
    clock_->update(playhead_, project_.fps);
    const double now = scheduler_.mediaTime();
    // After a grain at 5.00 s the meters read the grain's position, as if playing, until 5.13 s;
    // from then on, or during playback, they follow the playhead.
    if (isPlaying_ || !lastScrubSound_ || now - lastScrubSound_->second >= kScrubMeterHold - kClockSlack) {
        meters_->update(project_, *media_, playhead_, isPlaying_, false);
    } else {
        meters_->update(project_, *media_, lastScrubSound_->first, true, false);
    }
    // A handler may add handlers; run the ones present now.
    const auto handlers = tickHandlers;
    for (const auto& h : handlers)
        if (h) h();
}

void EditorModel::playbackEnded() {
    const double duration = project_.duration();
    if (loop_ && duration > 0) {
        playhead_ = loopSpan().first;
        engine_->seek(playhead_, false);
        engine_->play(std::nullopt);
        return;
    }
    setIsPlaying(false);
    // Leaves the playhead at the end, which play() recognises and starts over from.
    playhead_ = duration;
}

void EditorModel::toggleViewerFullScreen() {
    if (!shell_.hasViewerWindow()) return;
    setViewerOnly(!viewerOnly_);
    if (viewerOnly_) {
        shell_.enterViewerScreen();
    } else {
        shell_.exitViewerScreen();
    }
    if (!isPlaying_) {
        QPointer<EditorModel> weak(this);
        scheduler_.post(kViewerReseek, [weak] {
            if (weak) weak->engine_->seek(weak->playhead_, false);
        });
    }
}

}  // namespace qf
