// Frames for the viewer: taken from the current player's output (the
// retiring player's fills in for a moment after a hand-off), composed scrub
// frames from the scrub cache, or a still fitted into the render size. A
// viewer whose output stopped delivering gets a fresh one.

#include <algorithm>
#include <cmath>

#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "platform/image/operations.h"
#include "source/gate/scrub_caches.h"
#include "playback/playback_engine.h"
#include "playback/playback_engine_internal.h"
#include "playback/viewer_stall.h"
#include "render/composition/source_frames.h"
#include "render/compositor/timeline_compositor.h"
#include "render/render_layer.h"
#include "source/render_context.h"

namespace qf {

namespace {

constexpr double kPlayingOff = 3;        // frames
constexpr double kPausedOffExact = 2.5;  // frames
constexpr double kPausedOffFast = 0.8;   // seconds
constexpr double kReuseWithin = 0.15;
constexpr double kSeekWatchdog = 1.5;
constexpr double kHealEvery = 0.5;
// How far from the host clock a refresh's own time may stand.
constexpr double kDisplayReach = 0.1;

}  // namespace

av::FramePtr PlaybackEngine::take(av::PlayerItemVideoOutput& output, bool display, double host) {
    const double itemTime = output.itemTime(host);
    if (!output.hasNewPixelBuffer(itemTime)) return nullptr;
    double shown = 0;
    av::FramePtr buffer = output.copyPixelBuffer(itemTime, &shown);
    if (!buffer) return nullptr;
    const double frame = 1.0 / std::max(fps_, 1.0);
    if (player_->rate() != 0) {
        // Playing, the output hands over the newest frame made that is due,
        // and it is shown however late it came: it is still the nearest to
        // the clock there is. Turning a late one away keeps an older picture
        // on screen, and while making runs behind every frame after it comes
        // late too, so the picture would stand until making caught up. A frame
        // for a time more than a few frames ahead of the clock is not shown.
        if (std::isfinite(shown) && std::isfinite(itemTime) && shown - itemTime > kPlayingOff * frame) return nullptr;
    } else {
        const double tolerance = seekingExact_ ? kPausedOffExact * frame : kPausedOffFast;
        if (std::isfinite(shown) && std::fabs(shown - targetTime_) > tolerance) {
            qCDebug(lcPlayback, "Dropped a frame from %.*f (playhead %.*f)", 3, shown, 3, targetTime_);
            return nullptr;
        }
    }
    if (display) lastFrame_ = buffer;
    lastPlayerFrame_ = buffer;
    if (std::isfinite(shown)) {
        shownTime_ = shown;
        lastPlayerFrameTime_ = shown;
    }
    return buffer;
}

bool PlaybackEngine::retiringExpired() const { return !retiring_ || hostNow() > retiring_->until || isPaused(); }

// Keeps the retiring player's output drained while something else is shown,
// or stops it once it has had its time.
void PlaybackEngine::drainRetiring(double host) {
    if (!retiring_) return;
    if (retiringExpired()) {
        stopRetiring();
    } else if (retiring_->output) {
        take(*retiring_->output, false, host);
    }
}

av::FramePtr PlaybackEngine::pullFrame(double displayHost) {
    const double now = hostNow();
    // A viewer that stopped asking for a while (hidden, or the main thread
    // held by other work) is not kept waiting: its wait starts now.
    if (now - lastPull_ > playback::kAskingBreak) askingSince_ = now;
    lastPull_ = now;
    const double host = std::isfinite(displayHost) ? std::clamp(displayHost, now - kDisplayReach, now + kDisplayReach) : now;
    // A spare player due to take over does so before anything is shown.
    if (swapAt_ && host >= *swapAt_) swapToSpare();
    auto fromReady = [this](bool setShown) {
        ScrubResult r = std::move(*scrubReady_);
        scrubReady_.reset();
        if (setShown) shownTime_ = r.time;
        lastFrame_ = r.buffer;
        return r.buffer;
    };
    auto tookFromPlayer = [this] {
        lastTaken_ = hostNow();
        stopRetiring();
    };
    // A still shows over everything; the player's frames are only drained.
    if (stillShowing) {
        if (videoOutput_ && take(*videoOutput_, false, host)) {
            tookFromPlayer();
        } else {
            drainRetiring(host);
        }
        if (scrubReady_) return fromReady(false);
        return nullptr;
    }
    // Scrub frames, until the player has landed where the scrub ended.
    if (scrubActive_) {
        if (scrubReady_) return fromReady(true);
        if (releaseScrubOnSeek_ && !isSeeking_ && videoOutput_) {
            if (auto b = take(*videoOutput_, true, host)) {
                tookFromPlayer();
                scrubActive_ = false;
                releaseScrubOnSeek_ = false;
                return b;
            }
        }
        if (videoOutput_ && take(*videoOutput_, false, host)) {
            tookFromPlayer();
            return nullptr;
        }
        drainRetiring(host);
        return nullptr;
    }
    // Otherwise the player: a scrub frame that is still waiting comes first, then the player's own frame, else
    // the retiring player's.
    if (scrubReady_) return fromReady(true);
    if (restorePlayerFrame) {
        restorePlayerFrame = false;
        if ((isPlaying() || isStarting()) && videoOutput_) {
            if (auto b = take(*videoOutput_, true, host)) {
                tookFromPlayer();
                return b;
            }
        }
        if (lastPlayerFrame_ && (isPaused() || std::fabs(lastPlayerFrameTime_ - currentTime()) < kReuseWithin)) {
            lastFrame_ = lastPlayerFrame_;
            return lastFrame_;
        }
    }
    if (!videoOutput_) return nullptr;
    if (auto b = take(*videoOutput_, true, host)) {
        tookFromPlayer();
        return b;
    }
    healIfStuck();
    if (retiring_) {
        if (retiringExpired()) {
            stopRetiring();
            return nullptr;
        }
        if (retiring_->output) return take(*retiring_->output, true, host);
    }
    return nullptr;
}

void PlaybackEngine::healIfStuck() {
    const double now = hostNow();
    // The seek watchdog.
    if (isSeeking_ && now - seekStartedAt_ > kSeekWatchdog) {
        isSeeking_ = false;
        if (afterSeek_ == AfterSeek::startPlayback) {
            afterSeek_ = AfterSeek::none;
            play(targetTime_);
        }
    }
    // Only a player that should be showing frames, and has not healed or shown one lately, is looked at.
    const auto& item = player_->currentItem();
    if (stillShowing || scrubReady_ || isSeeking_ || handingOff_ || !item ||
        item->status() != av::PlayerItem::Status::readyToPlay || !videoOutput_ || now - lastHeal_ <= kHealEvery)
        return;
    // Stalled: playing, the picture lags the clock; paused, the latest seek
    // landed and never reached the screen. Either only while the viewer asks.
    const bool playing = isPlaying();
    const double playhead = playing ? currentTime() : targetTime_;
    playback::ViewerWait wait;
    wait.now = now;
    wait.playing = playing;
    wait.lastTaken = lastTaken_;
    wait.askingSince = askingSince_;
    wait.seekStarted = seekStartedAt_;
    wait.seekLanded = seekLanded_;
    if (scheduledStart_) wait.startsAt = scheduledStart_->host;
    wait.shown = shownTime_;
    wait.wanted = playhead;
    wait.fps = fps_;
    const std::optional<double> waited = playback::viewerStall(wait);
    if (!waited) return;
    // Heal with a fresh frame output, and ask for the paused frame again.
    lastHeal_ = now;
    ++heals_;
    qCInfo(lcPlayback, "Viewer stalled %ld ms (picture %.*f, playhead %.*f): fresh frame output",
           static_cast<long>(*waited * 1000), 3, shownTime_, 3, playhead);
    auto fresh = makeOutput();
    item->removeOutput(videoOutput_);
    item->addOutput(fresh);
    videoOutput_ = std::move(fresh);
    if (player_->rate() == 0) refresh(targetTime_);
}

// ---- scrub frames and stills -----------------------------------------------------------------------

bool PlaybackEngine::showScrubFrame(double t, ScrubCache& cache) {
    if (!instruction_ || !(duration_ > 0) || !isPaused()) return false;
    const double c = playableClamp(t);
    const double tt = c + kFrameTimeBias;
    std::map<int, av::FramePtr> pictures;
    for (std::size_t i = 0; i < instruction_->layers.size(); ++i) {
        const RenderLayer& layer = instruction_->layers[i];
        if (!(layer.start <= tt && tt < layer.end)) continue;
        if (std::holds_alternative<RenderLayer::ImageSource>(layer.source) ||
            std::holds_alternative<RenderLayer::ColorSource>(layer.source))
            continue;
        if (!layer.scrub) return false;
        double source = layer.scrub->clock.sourceTime(c);
        if (layer.scrub->reversedLength) source = *layer.scrub->reversedLength - source;
        av::FramePtr picture = cache.image(layer.scrub->asset, source);
        if (!picture) return false;
        pictures[static_cast<int>(i)] = std::move(picture);
    }
    scrubActive_ = true;
    releaseScrubOnSeek_ = false;
    scrubNext_ = ScrubRequest{tt, std::move(pictures), nullptr};
    drawScrubFrame();
    targetTime_ = c;
    return true;
}

void PlaybackEngine::showStill(const av::FramePtr& picture, int orientation, double time) {
    if (!picture) return;
    av::FramePtr upright = orientation == 1 ? picture : av::oriented(picture, orientation);
    if (!upright || upright->width() <= 0 || upright->height() <= 0) return;
    const int W = renderSize_.width(), H = renderSize_.height();
    if (W <= 0 || H <= 0) return;
    const double w = upright->width(), h = upright->height();
    const double s = std::min(H / h, W / w);
    image::Picture source = SourceFrames::picture(upright);
    const image::Affine fit =
        image::Affine::scale(s, s).then(image::Affine::translation((W - w * s) / 2 - source.x * s, (H - h * s) / 2 - source.y * s));
    const image::IntRect canvas{0, 0, W, H};
    const image::Picture fitted = image::transformed(source, fit, canvas);
    const image::Picture black = image::solid(canvas, {0, 0, 0, 1}, fitted.format());
    auto frame = std::make_shared<av::VideoFrame>(
        TimelineCompositor::output(image::cropped(image::over(fitted, black), canvas), false, av::PixelFormat::bgra8));
    frame->pts = time;
    scrubNext_ = ScrubRequest{time, {}, std::move(frame)};
    stillShowing = true;
    drawScrubFrame();
}

void PlaybackEngine::endScrubFrames() {
    scrubActive_ = false;
    ++scrubGeneration_;
    scrubNext_.reset();
    scrubReady_.reset();
}

void PlaybackEngine::drawScrubFrame() {
    if (scrubBusy_ || !scrubNext_ || !instruction_) return;
    ScrubRequest request = std::move(*scrubNext_);
    scrubNext_.reset();
    scrubBusy_ = true;
    const QSize size = renderSize_;
    const std::uint64_t generation = scrubGeneration_;
    QPointer<PlaybackEngine> weak(this);
    scrubQueue_->async([weak, request = std::move(request), size, generation, instruction = instruction_,
                        context = renderContext_, drawn = drawnSize_->get()] {
        av::FramePtr buffer = request.still;
        if (!buffer) {
            try {
                // The cache keeps its stills as the file codes them; the
                // compositor takes source pictures upright, with the clip's
                // quarter turns, as a layer's own frames come to it.
                const TimelineCompositor::FrameProvider provider = [&request](int index, const RenderLayer& layer) {
                    auto it = request.pictures.find(index);
                    if (it == request.pictures.end()) return av::FramePtr{};
                    const int orientation = layer.orientation();
                    return orientation == 1 ? it->second : av::oriented(it->second, orientation);
                };
                const image::Picture picture = TimelineCompositor::compose(*instruction, request.time, size, provider, *context);
                auto frame = std::make_shared<av::VideoFrame>(playback::drawnFrame(
                    TimelineCompositor::output(picture, instruction->hdr,
                                               instruction->hdr ? av::PixelFormat::rgbaF32 : av::PixelFormat::bgra8),
                    drawn));
                frame->pts = request.time;
                frame->color = TimelineCompositor::tag(instruction->hdr);
                buffer = std::move(frame);
            } catch (const std::exception&) {
                buffer = nullptr;  // no frame for this request; the next one is drawn
            }
        }
        onMainThread(weak, [weak, buffer, time = request.time, generation] {
            weak->scrubBusy_ = false;
            if (buffer && generation == weak->scrubGeneration_) weak->scrubReady_ = ScrubResult{buffer, time};
            weak->drawScrubFrame();
        });
    });
}

}  // namespace qf
