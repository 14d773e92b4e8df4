// Record, players and rebuild; unloading. Play, pause, seek and the clock
// are in playback_clock.cpp, frames in playback_frames.cpp, the spare player
// in playback_spare.cpp.

#include "playback/playback_engine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "media/media_snapshot.h"
#include "media/media_store.h"
#include "model/project.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "platform/core/worker_pool.h"
#include "platform/image/operations.h"
#include "playback/audio_keep_alive.h"
#include "playback/playback_engine_internal.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/timeline_renderer.h"
#include "source/render_context.h"

namespace qf {

Q_LOGGING_CATEGORY(lcPlayback, "playback")

namespace {

constexpr double kPrimeAfterRebuild = 0.05;

// Drops a hold on something a long cut makes big (an item with its whole
// composition, layers and decoders; a video composition; a prepared
// rebuild) on a worker: freeing it can take the main thread longer than a frame.
template <class T>
void letGo(std::shared_ptr<T> held) {
    if (held) backgroundWork().async([held = std::move(held)]() mutable { held.reset(); });
}

// A player item's pictures through the timeline's frame pipeline: the item's
// composition read by its own decoders, frames decoded ahead while earlier
// ones are composed, under whatever video composition the item carries at
// the time. A single picture asked for outright goes through the renderer.
class RendererCompositor final : public av::ItemCompositor {
public:
    RendererCompositor(std::shared_ptr<const av::Composition> composition,
                       std::shared_ptr<const av::VideoComposition> video, std::shared_ptr<RenderContext> context,
                       std::shared_ptr<const playback::DrawnSize> drawn)
        : pipeline_(composition, video, context, previewShape(composition.get(), video.get())),
          renderer_(timeline(std::move(composition), std::move(video)), std::move(context)),
          drawn_(std::move(drawn)) {}

    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>& video, double time) override {
        auto composed = renderer_.frame(time, video);
        if (composed && drawn_) composed->frame = playback::drawnFrame(std::move(composed->frame), drawn_->get());
        return frameOf(std::move(composed), time);
    }

    int framesAhead() const override { return pipeline_.capacity(); }

    bool request(const std::shared_ptr<const av::VideoComposition>& video, double time, Done done) override {
        // Scaled to the drawn size on the worker that composed it, beside
        // the composing of the frames after it.
        FramePipeline::Finish toDrawn;
        if (drawn_)
            toDrawn = [drawn = drawn_](ComposedFrame& composed) {
                composed.frame = playback::drawnFrame(std::move(composed.frame), drawn->get());
            };
        return pipeline_.request(
            time, [time, done = std::move(done)](std::optional<ComposedFrame> composed) { done(frameOf(std::move(composed), time)); },
            video, std::move(toDrawn));
    }

    void cancelRequests() override { pipeline_.cancel(); }

private:
    // The pipeline's own shape for the timeline, for a picture on screen.
    static FramePipeline::Shape previewShape(const av::Composition* composition, const av::VideoComposition* video) {
        FramePipeline::Shape shape = FramePipeline::shapeOf(composition, video);
        shape.preview = true;
        return shape;
    }
    static av::FramePtr frameOf(std::optional<ComposedFrame> composed, double time) {
        if (!composed) return nullptr;
        auto frame = std::make_shared<av::VideoFrame>(std::move(composed->frame));
        frame->pts = time;
        frame->color = composed->color;
        return frame;
    }
    static BuiltTimeline timeline(std::shared_ptr<const av::Composition> composition,
                                  std::shared_ptr<const av::VideoComposition> video) {
        BuiltTimeline built;
        built.composition = std::move(composition);
        built.videoComposition = std::move(video);
        return built;
    }
    FramePipeline pipeline_;
    TimelineRenderer renderer_;
    std::shared_ptr<const playback::DrawnSize> drawn_;
};

// How far the drawn shape may stand from the picture's and the picture still
// be drawn into it: the viewer's own limit.
constexpr double kSameShape = 0.02;

}  // namespace

image::Frame playback::drawnFrame(image::Frame frame, QSize drawn) {
    const int w = frame.width(), h = frame.height();
    if (drawn.isEmpty() || frame.empty() || (drawn.width() == w && drawn.height() == h)) return frame;
    const double shape = (static_cast<double>(drawn.width()) / drawn.height()) / (static_cast<double>(w) / h);
    if (!(std::fabs(shape - 1) < kSameShape)) return frame;
    const image::Picture whole{std::move(frame), 0, 0};
    return image::resizedTo(whole, image::IntRect{0, 0, drawn.width(), drawn.height()}).frame;
}

namespace {
std::mutex compositorWrapLock;
playback::CompositorWrap compositorWrap;
}  // namespace

void playback::setCompositorWrapForTesting(CompositorWrap wrap) {
    std::lock_guard g(compositorWrapLock);
    compositorWrap = std::move(wrap);
}

std::shared_ptr<av::PlayerItem> playback::makeItem(const std::shared_ptr<const av::Composition>& composition,
                                                   const std::shared_ptr<const av::VideoComposition>& video,
                                                   const std::shared_ptr<RenderContext>& context,
                                                   std::shared_ptr<const DrawnSize> drawn) {
    std::shared_ptr<av::ItemCompositor> compositor =
        std::make_shared<RendererCompositor>(composition, video, context, std::move(drawn));
    {
        std::lock_guard g(compositorWrapLock);
        if (compositorWrap) compositor = compositorWrap(std::move(compositor));
    }
    return std::make_shared<av::PlayerItem>(composition, video, std::move(compositor));
}

void PlaybackEngine::setDrawnSize(QSize pixels) { drawnSize_->set(pixels); }
QSize PlaybackEngine::drawnSize() const { return drawnSize_->get(); }

PlaybackEngine::PlaybackEngine() : PlaybackEngine(std::make_unique<AudioStream>(), &AudioKeepAlive::shared()) {}

PlaybackEngine::PlaybackEngine(std::unique_ptr<AudioStream> audio, AudioKeepAlive* keepAlive)
    : audio_(std::move(audio)),
      keepAlive_(keepAlive),
      scrubQueue_(std::make_unique<SerialQueue>("quillframe.scrub")),
      renderContext_(std::make_shared<RenderContext>()),
      drawnSize_(std::make_shared<playback::DrawnSize>()),
      rebuildQueue_(std::make_unique<WorkQueue>("quillframe.rebuild", 1)) {
    player_ = makePlayer();
    spare_ = makePlayer();
}

PlaybackEngine::~PlaybackEngine() {
    // A preparation that has not started never does; one that runs ends
    // before the engine goes, and its result is dropped with the engine.
    dropRebuilds();
    rebuildQueue_.reset();
    // Scrub compositions and players' workers finish before what they use goes.
    scrubQueue_->drain();
    retiring_.reset();
    spare_.reset();
    player_.reset();
}

double PlaybackEngine::hostNow() const { return audio_->hostNow(); }

std::unique_ptr<av::Player> PlaybackEngine::makePlayer() {
    // Picture and sound run on one clock: the sound output's.
    AudioStream* stream = audio_.get();
    auto p = std::make_unique<av::Player>([stream] { return stream->hostNow(); });
    p->automaticallyWaitsToMinimizeStalling = false;
    p->actionAtItemEnd = av::Player::ActionAtItemEnd::pause;
    p->isMuted = true;
    QPointer<PlaybackEngine> weak(this);
    p->onPlayedToEnd = [weak](const std::shared_ptr<av::PlayerItem>& item) {
        if (weak) weak->playedToEnd(item);
    };
    return p;
}

std::shared_ptr<av::PlayerItemVideoOutput> PlaybackEngine::makeOutput() const {
    return std::make_shared<av::PlayerItemVideoOutput>(hdr_ ? av::PixelFormat::rgba16f : av::PixelFormat::bgra8);
}

double PlaybackEngine::playableClamp(double t) const {
    return std::max(0.0, std::min(t, duration_ - 0.5 / std::max(fps_, 1.0)));
}

bool PlaybackEngine::isPlaying() const { return player_->rate() != 0; }
bool PlaybackEngine::isStarting() const { return afterSeek_ == AfterSeek::startPlayback || awaitingAudioStart_; }
bool PlaybackEngine::hasCurrentItem() const { return player_->currentItem() != nullptr; }
double PlaybackEngine::rate() const { return player_->rate(); }

double PlaybackEngine::playerTime() const { return player_->currentTime(); }

void PlaybackEngine::cancelPrime() {
    if (primeWork_) *primeWork_ = false;
    primeWork_.reset();
}

std::uint64_t PlaybackEngine::skippedFrames() const {
    const auto& item = player_->currentItem();
    return item ? item->skippedFrames() : 0;
}

bool PlaybackEngine::frameReady(double ahead) const {
    const auto& item = player_->currentItem();
    if (!item) return false;
    const double t = item->timeAtHost(hostNow() + ahead);
    return std::isfinite(t) && item->hasFrameFor(t);
}

// ---- rebuild ---------------------------------------------------------------------------------------

// One rebuildLater call: what the worker reads, and what the apply needs on
// the main thread.
struct PlaybackEngine::RebuildRequest {
    Project project;
    CompositionInputs inputs;
    std::function<double()> at;
    bool refresh = false;
    std::function<void()> applied;
};

// One preparation on the worker queue, shared with its job. The job skips a
// preparation dropped before it starts; finishRebuild waits for one that runs.
struct PlaybackEngine::Preparation {
    enum class State { queued, running, done, dropped };
    std::shared_ptr<const RebuildRequest> request;
    RebuildBasis basis;
    std::shared_ptr<CompositionBuilder::BuildReuse> reuse;
    std::uint64_t generation = 0;
    std::mutex lock;
    std::condition_variable ended;
    State state = State::queued;
    std::optional<PreparedRebuild> result;
};

RebuildBasis PlaybackEngine::basis() const { return {audioKey_, videoKey_, player_->currentItem() != nullptr}; }

void PlaybackEngine::rebuild(const Project& project, const CompositionInputs& inputs, double at, bool refreshPaused) {
    dropRebuilds();
    apply(prepareRebuild(project, inputs, basis(), buildReuse_.get()), at, refreshPaused);
}

void PlaybackEngine::rebuildLater(const Project& project, CompositionInputs inputs, std::function<double()> at,
                                  bool refresh, std::function<void()> applied) {
    if (!inputs.snapshot) {
        // Without a snapshot the build reads the store, which only this thread may.
        rebuild(project, inputs, at ? at() : currentTime(), refresh);
        if (applied) applied();
        return;
    }
    auto request = std::make_shared<const RebuildRequest>(
        RebuildRequest{project, std::move(inputs), std::move(at), refresh, std::move(applied)});
    if (preparing_) {
        // The one running is overtaken; this one follows it.
        ++rebuildGeneration_;
        letGo(std::exchange(waitingRequest_, std::move(request)));
        std::lock_guard guard(preparing_->lock);
        if (preparing_->state == Preparation::State::queued) preparing_->state = Preparation::State::dropped;
        return;
    }
    startPreparation(std::move(request));
}

void PlaybackEngine::startPreparation(std::shared_ptr<const RebuildRequest> request) {
    auto preparation = std::make_shared<Preparation>();
    preparation->request = std::move(request);
    preparation->basis = basis();
    preparation->reuse = buildReuse_;
    preparation->generation = ++rebuildGeneration_;
    preparing_ = preparation;
    runThenOnMain(
        *rebuildQueue_, this,
        [preparation] {
            {
                std::lock_guard guard(preparation->lock);
                if (preparation->state == Preparation::State::dropped) return;
                preparation->state = Preparation::State::running;
            }
            auto result = prepareRebuild(preparation->request->project, preparation->request->inputs,
                                         preparation->basis, preparation->reuse.get());
            {
                std::lock_guard guard(preparation->lock);
                preparation->result = std::move(result);
                preparation->state = Preparation::State::done;
            }
            preparation->ended.notify_all();
        },
        [this, preparation]() mutable { prepared(std::move(preparation)); });
}

void PlaybackEngine::prepared(std::shared_ptr<Preparation> preparation) {
    // Finished on this thread already (finishRebuild).
    if (preparation != preparing_) return letGo(std::move(preparation));
    preparing_.reset();
    if (preparation->generation == rebuildGeneration_ && preparation->result)
        applyRequested(*preparation->request, *preparation->result);
    letGo(std::move(preparation));
    if (auto next = std::exchange(waitingRequest_, nullptr)) startPreparation(std::move(next));
}

void PlaybackEngine::applyRequested(const RebuildRequest& request, const PreparedRebuild& prepared) {
    const double at = request.at ? request.at() : currentTime();
    // Prepared on a basis the engine has left (it let its sound go, say):
    // made again here from the same inputs, which read the snapshot.
    if (!apply(prepared, at, request.refresh))
        apply(prepareRebuild(request.project, request.inputs, basis(), buildReuse_.get()), at, request.refresh);
    request.inputs.snapshot->passOnRequests();
    if (request.applied) request.applied();
}

bool PlaybackEngine::rebuildInFlight() const {
    return waitingRequest_ || (preparing_ && preparing_->generation == rebuildGeneration_);
}

void PlaybackEngine::finishRebuild() {
    if (!rebuildInFlight()) return;
    std::shared_ptr<const RebuildRequest> request = std::exchange(waitingRequest_, nullptr);
    std::optional<PreparedRebuild> result;
    std::shared_ptr<Preparation> preparation = std::exchange(preparing_, nullptr);
    if (preparation) {
        std::unique_lock guard(preparation->lock);
        if (preparation->state == Preparation::State::queued) preparation->state = Preparation::State::dropped;
        if (!request) {
            // The newest request is the one being prepared: its result is
            // nearer than a build from scratch.
            request = preparation->request;
            preparation->ended.wait(guard, [&] {
                return preparation->state == Preparation::State::done || preparation->state == Preparation::State::dropped;
            });
            if (preparation->state == Preparation::State::done) result = std::move(preparation->result);
        }
    }
    ++rebuildGeneration_;
    if (!result) result = prepareRebuild(request->project, request->inputs, basis(), buildReuse_.get());
    applyRequested(*request, *result);
    letGo(std::move(preparation));
    letGo(std::move(request));
}

void PlaybackEngine::dropRebuilds() {
    ++rebuildGeneration_;
    letGo(std::exchange(waitingRequest_, nullptr));
    if (!preparing_) return;
    std::lock_guard guard(preparing_->lock);
    if (preparing_->state == Preparation::State::queued) preparing_->state = Preparation::State::dropped;
}

bool PlaybackEngine::apply(const PreparedRebuild& prepared, double at, bool refreshPaused) {
    const double total = prepared.total;
    // A half the engine needs that the preparation did not make, as the
    // engine played something else when it started: nothing is applied.
    const bool soundNeeded = total > 0 && audioKey_ != prepared.audioKey;
    const bool pictureNeeded = total > 0 && !(videoKey_ == prepared.videoKey && player_->currentItem());
    if ((soundNeeded && !prepared.soundBuilt) || (pictureNeeded && !prepared.pictureBuilt)) return false;

    // The frame rate and range the clock and the players work in.
    fps_ = prepared.fps;
    hdr_ = prepared.hdr;

    // Audibility and gains reach the sound on every rebuild.
    audio_->setAudible(prepared.audible);
    audio_->setTrackGains(prepared.gains);

    // The sound.
    if (!(total > 0)) {
        if (audioKey_) {
            audioKey_.reset();
            audioDuration_ = 0;
            cancelPrime();
            audio_->stop();
            audio_->load(nullptr, nullptr, 0, {});
        }
    } else if (!soundNeeded) {
        if (std::fabs(audioDuration_ - total) > 1e-6) {
            audioDuration_ = total;
            audio_->setDuration(total);
        }
    } else {
        audioKey_ = prepared.audioKey;
        audioDuration_ = total;
        hasAudio_ = prepared.hasAudio;
        audio_->load(hasAudio_ ? prepared.soundComposition : nullptr, prepared.soundMix, total, prepared.lanes);
        if (keepAlive_) {
            if (hasAudio_) {
                keepAlive_->touch();
            } else {
                keepAlive_->stop();
            }
        }
        if (player_->rate() == 0 && afterSeek_ != AfterSeek::startPlayback && !awaitingAudioStart_ && hasAudio_)
            scheduleAudioPrime(at, kPrimeAfterRebuild);
    }

    // The picture of an empty edit.
    auto dropHandOff = [this] {
        if (!handingOff_) return;
        handingOff_ = false;
        swapAt_.reset();
        dropSpare();
    };
    auto stopSound = [this] {
        cancelPrime();
        audio_->stop();
    };
    if (!(total > 0)) {
        dropHandOff();
        stopSound();
        hasAudio_ = false;
        if (keepAlive_) keepAlive_->stop();
        clearPicture();
        return true;
    }

    // An unchanged picture stays.
    if (!pictureNeeded) {
        duration_ = total;
        return true;
    }

    // A new picture: the composition built for the preview size.
    const auto& built = prepared.picture;
    if (!built || !built->videoComposition) {
        dropHandOff();
        stopSound();
        clearPicture();
        return true;
    }
    videoKey_ = prepared.videoKey;
    duration_ = built->duration;
    letGo(std::exchange(instruction_, built->scrubInstruction));
    renderSize_ = QSize(static_cast<int>(std::lround(built->videoComposition->renderSize.width)),
                        static_cast<int>(std::lround(built->videoComposition->renderSize.height)));

    // A hand-off in progress with the same layout takes the new pictures.
    if (handingOff_) {
        if (spareSignature_ == built->signature && spare_->currentItem()) {
            std::shared_ptr<const av::VideoComposition> before = spare_->currentItem()->videoComposition();
            spare_->currentItem()->setVideoComposition(built->videoComposition);
            letGo(std::move(before));
            return true;
        }
        dropHandOff();
    }

    // The same layout: only the video composition changes.
    if (signature_ == built->signature && player_->currentItem()) {
        // The pictures before go on a worker once the items let them go.
        std::shared_ptr<const av::VideoComposition> before = player_->currentItem()->videoComposition();
        player_->currentItem()->setVideoComposition(built->videoComposition);
        if (spareSignature_ == signature_ && spare_->currentItem())
            spare_->currentItem()->setVideoComposition(built->videoComposition);
        letGo(std::move(before));
        const bool paused = player_->rate() == 0 && afterSeek_ != AfterSeek::startPlayback && !awaitingAudioStart_;
        if (paused && refreshPaused && !scrubActive_) refresh(at);
        return true;
    }

    // A new item, handed to the spare while playing, else installed.
    auto item = playback::makeItem(built->composition, built->videoComposition, renderContext_, drawnSize_);
    auto output = makeOutput();
    item->addOutput(output);
    if (loopSpan_) item->setForwardPlaybackEndTime(av::quantized(loopSpan_->second));
    if (isPlaying() && handOff(item, output, built->signature)) return true;
    install(std::move(item), std::move(output), built->signature, at);
    return true;
}

void PlaybackEngine::clearPicture() {
    player_->replaceCurrentItem(nullptr);
    videoOutput_.reset();
    dropSpare();
    signature_.reset();
    videoKey_.reset();
    instruction_.reset();
    duration_ = 0;
    isSeeking_ = false;
    lastFrame_.reset();
    lastPlayerFrame_.reset();
    endScrubFrames();
}

void PlaybackEngine::stopRetiring() {
    if (!retiring_) return;
    retiring_->player->pause();
    std::shared_ptr<av::PlayerItem> old = retiring_->player->currentItem();
    retiring_->player->replaceCurrentItem(nullptr);
    letGo(std::move(old));
    retiring_.reset();
}

void PlaybackEngine::install(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItemVideoOutput> output,
                             std::optional<std::size_t> signature, double at) {
    const bool wasPlaying = player_->rate() != 0;
    const bool wasStarting = isStarting();
    ++playToken_;
    awaitingAudioStart_ = false;
    scheduledStart_.reset();
    stopRetiring();
    dropSpare();
    std::shared_ptr<av::PlayerItem> old = player_->currentItem();
    player_->replaceCurrentItem(std::move(item));
    letGo(std::move(old));
    videoOutput_ = std::move(output);
    signature_ = signature;
    isSeeking_ = false;
    movePicture(at, false);
    if (wasPlaying) {
        player_->playImmediately(1);
        afterSeek_ = AfterSeek::pictureToSound;
    } else if (wasStarting) {
        afterSeek_ = AfterSeek::startPlayback;
    }
    if (loopSpan_) primeSpare();
}

void PlaybackEngine::unload() {
    dropRebuilds();
    if (handingOff_) {
        handingOff_ = false;
        swapAt_.reset();
        dropSpare();
    }
    if (swapAt_) {
        swapAt_.reset();
        spare_->pause();
        primeSpare();
    }
    cancelPrime();
    audio_->stop();
    hasAudio_ = false;
    if (keepAlive_) keepAlive_->stop();
    audio_->load(nullptr, nullptr, 0, {});
    audioKey_.reset();
    audioDuration_ = 0;
    videoKey_.reset();
    player_->pause();
    player_->replaceCurrentItem(nullptr);
    videoOutput_.reset();
    dropSpare();
    stopRetiring();
    signature_.reset();
    instruction_.reset();
    duration_ = 0;
    isSeeking_ = false;
    ++playToken_;
    awaitingAudioStart_ = false;
    scheduledStart_.reset();
    afterSeek_ = AfterSeek::none;
    stillShowing = false;
    endScrubFrames();
    restorePlayerFrame = false;
    lastFrame_.reset();
    lastPlayerFrame_.reset();
}

}  // namespace qf
