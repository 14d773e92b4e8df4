// Record, players and rebuild; unloading. Play, pause, seek and the clock
// are in playback_clock.cpp, frames in playback_frames.cpp, the spare player
// in playback_spare.cpp.

#include "playback/playback_engine.h"

#include <algorithm>
#include <cmath>

#include "media/media_store.h"
#include "model/project.h"
#include "platform/core/serial_queue.h"
#include "playback/audio_keep_alive.h"
#include "playback/lane_rate.h"
#include "playback/playback_engine_internal.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/timeline_renderer.h"
#include "source/render_context.h"

namespace qf {

Q_LOGGING_CATEGORY(lcPlayback, "playback")

namespace {

// Gains at or below this level are silence.
constexpr double kSilentDB = -59.5;
constexpr double kPrimeAfterRebuild = 0.05;

// A player item's pictures through the timeline's frame pipeline: the item's
// composition read by its own decoders, frames decoded ahead while earlier
// ones are composed, under whatever video composition the item carries at
// the time. A single picture asked for outright goes through the renderer.
class RendererCompositor final : public av::ItemCompositor {
public:
    RendererCompositor(std::shared_ptr<const av::Composition> composition,
                       std::shared_ptr<const av::VideoComposition> video, std::shared_ptr<RenderContext> context)
        : pipeline_(composition, video, context), renderer_(timeline(std::move(composition), std::move(video)), std::move(context)) {}

    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>& video, double time) override {
        return frameOf(renderer_.frame(time, video), time);
    }

    int framesAhead() const override { return pipeline_.capacity(); }

    bool request(const std::shared_ptr<const av::VideoComposition>& video, double time, Done done) override {
        return pipeline_.request(
            time, [time, done = std::move(done)](std::optional<ComposedFrame> composed) { done(frameOf(std::move(composed), time)); },
            video);
    }

    void cancelRequests() override { pipeline_.cancel(); }

private:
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
};

}  // namespace

std::shared_ptr<av::PlayerItem> playback::makeItem(const std::shared_ptr<const av::Composition>& composition,
                                                   const std::shared_ptr<const av::VideoComposition>& video,
                                                   const std::shared_ptr<RenderContext>& context) {
    return std::make_shared<av::PlayerItem>(composition, video,
                                            std::make_shared<RendererCompositor>(composition, video, context));
}

PlaybackEngine::PlaybackEngine() : PlaybackEngine(std::make_unique<AudioStream>(), &AudioKeepAlive::shared()) {}

PlaybackEngine::PlaybackEngine(std::unique_ptr<AudioStream> audio, AudioKeepAlive* keepAlive)
    : audio_(std::move(audio)),
      keepAlive_(keepAlive),
      scrubQueue_(std::make_unique<SerialQueue>("quillframe.scrub")),
      renderContext_(std::make_shared<RenderContext>()) {
    player_ = makePlayer();
    spare_ = makePlayer();
}

PlaybackEngine::~PlaybackEngine() {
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

void PlaybackEngine::rebuild(const Project& project, const CompositionInputs& inputs, double at, bool refreshPaused) {
    MediaStore& media = inputs.media;
    // The frame rate and range the clock and the players work in.
    fps_ = project.fps;
    hdr_ = project.hdr.value_or(false);
    const double total = project.duration();

    // Audibility and gains reach the sound on every rebuild.
    std::map<Uuid, bool> audible;
    std::map<Uuid, float> gains;
    const bool anySolo = std::any_of(project.audioTracks.begin(), project.audioTracks.end(),
                                     [](const Track& t) { return t.solo; });
    for (const Track& t : project.audioTracks) {
        audible[t.id] = !t.muted && (!anySolo || t.solo);
        gains[t.id] = t.gainDB > kSilentDB ? static_cast<float>(std::pow(10.0, t.gainDB / 20)) : 0.0f;
    }
    audio_->setAudible(audible);
    audio_->setTrackGains(gains);

    // The sound.
    std::vector<Clip> soundClips;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::audio) soundClips.push_back(c);
    const std::size_t key = PlaybackFingerprints::audioFingerprint(project, soundClips, media);
    if (!(total > 0)) {
        if (audioKey_) {
            audioKey_.reset();
            audioDuration_ = 0;
            cancelPrime();
            audio_->stop();
            audio_->load(nullptr, nullptr, 0, {});
        }
    } else if (audioKey_ == key) {
        if (std::fabs(audioDuration_ - total) > 1e-6) {
            audioDuration_ = total;
            audio_->setDuration(total);
        }
    } else {
        audioKey_ = key;
        audioDuration_ = total;
        // The sound's build and the lanes' signatures read one set of crossfades.
        const bool transitions = PlaybackFingerprints::hasTransitions(project);
        CompositionInputs soundInputs = inputs;
        if (transitions) soundInputs.crossfades = std::make_shared<const CrossfadeIndex>(project);
        auto built =
            CompositionBuilder::build(project, soundInputs, QSizeF(16, 16), false, true, std::nullopt, true, false);
        std::map<Uuid, std::vector<Clip>> byTrack;
        for (const Clip& c : soundClips) byTrack[c.trackID].push_back(c);
        std::map<Uuid, AudioStream::LaneConfig> lanes;
        for (const Track& t : project.audioTracks) {
            AudioStream::LaneConfig lane;
            if (built) {
                auto it = built->audioTracks.find(t.id);
                if (it != built->audioTracks.end()) lane.tracks = it->second;
            }
            lane.rate = laneRate(project, media, t.id);
            const auto& clips = byTrack[t.id];
            lane.needsSpectral = std::any_of(clips.begin(), clips.end(), [](const Clip& c) {
                return std::fabs(c.speed - 1) > 1e-6 || (c.ramp && c.freeze != true);
            });
            lane.signature = PlaybackFingerprints::trackAudioSignature(t, clips, project, media, transitions,
                                                                       soundInputs.crossfades.get());
            lanes[t.id] = std::move(lane);
        }
        hasAudio_ = built && built->hasAudio;
        audio_->load(hasAudio_ ? built->composition : nullptr, built ? built->audioMix : nullptr, total,
                     std::move(lanes));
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
        return;
    }

    // An unchanged picture stays.
    const std::size_t vkey = PlaybackFingerprints::videoFingerprint(project, inputs, total);
    if (videoKey_ == vkey && player_->currentItem()) {
        duration_ = total;
        return;
    }

    // A new picture: the composition built for the preview size.
    auto built = CompositionBuilder::build(project, inputs, CompositionBuilder::previewSize(project), true, false,
                                           std::nullopt, true, false);
    if (!built || !built->videoComposition) {
        dropHandOff();
        stopSound();
        clearPicture();
        return;
    }
    videoKey_ = vkey;
    duration_ = built->duration;
    instruction_ = built->scrubInstruction;
    renderSize_ = QSize(static_cast<int>(std::lround(built->videoComposition->renderSize.width)),
                        static_cast<int>(std::lround(built->videoComposition->renderSize.height)));

    // A hand-off in progress with the same layout takes the new pictures.
    if (handingOff_) {
        if (spareSignature_ == built->signature && spare_->currentItem()) {
            spare_->currentItem()->setVideoComposition(built->videoComposition);
            return;
        }
        dropHandOff();
    }

    // The same layout: only the video composition changes.
    if (signature_ == built->signature && player_->currentItem()) {
        player_->currentItem()->setVideoComposition(built->videoComposition);
        if (spareSignature_ == signature_ && spare_->currentItem())
            spare_->currentItem()->setVideoComposition(built->videoComposition);
        const bool paused = player_->rate() == 0 && afterSeek_ != AfterSeek::startPlayback && !awaitingAudioStart_;
        if (paused && refreshPaused && !scrubActive_) refresh(at);
        return;
    }

    // A new item, handed to the spare while playing, else installed.
    auto item = playback::makeItem(built->composition, built->videoComposition, renderContext_);
    auto output = makeOutput();
    item->addOutput(output);
    if (loopSpan_) item->setForwardPlaybackEndTime(av::quantized(loopSpan_->second));
    if (isPlaying() && handOff(item, output, built->signature)) return;
    install(std::move(item), std::move(output), built->signature, at);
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
    retiring_->player->replaceCurrentItem(nullptr);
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
    player_->replaceCurrentItem(std::move(item));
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
