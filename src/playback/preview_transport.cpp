/*
 * Plays a built project with one muted video player for the picture and an audio stream for the
 * sound, both timed by the stream's host clock. A successful load puts the new composition into
 * the player and hands the stream one lane per audio track. After that, seek and prime prepare a
 * position, start schedules both halves for one host time, and newFrame is polled for pictures.
 * Load and unload advance a generation count, so that a late answer about when the sound began
 * cannot move a newer item.
 */
#include "playback/preview_transport.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QObject>
#include <QPointer>

#include "media/media_store.h"
#include "model/crossfade_index.h"
#include "model/project.h"
#include "platform/core/main_thread.h"
#include "playback/lane_rate.h"
#include "playback/playback_engine_internal.h"
#include "playback/playback_fingerprints.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "source/render_context.h"

namespace qf {

namespace {

// Gains at or below this level are silence.
constexpr double kSilentDB = -59.5;
constexpr double kTimescale = 60000;

// Seconds on the 60000 timescale, the tick count rounded half away from zero.
double onTimescale(double seconds) { return std::round(seconds * kTimescale) / kTimescale; }

}  // namespace

// A null stream is replaced by a default one, so audio_ is set from here on. The guard object ties
// callbacks posted to the main thread to this object's lifetime.
PreviewTransport::PreviewTransport(std::unique_ptr<AudioStream> audio)
    : audio_(audio ? std::move(audio) : std::make_unique<AudioStream>()),
      context_(std::make_shared<RenderContext>()),
      guard_(std::make_unique<QObject>()) {
    // Picture and sound run on one clock: the sound output's.
    AudioStream* stream = audio_.get();
    // The clock holds a bare pointer to the stream, so the stream must outlive the player.
    player_ = std::make_unique<av::Player>([stream] { return stream->hostNow(); });
    player_->automaticallyWaitsToMinimizeStalling = false;
    player_->actionAtItemEnd = av::Player::ActionAtItemEnd::pause;
    player_->isMuted = true;
    // The sound stops before the listener is told, so a listener that starts playback again does
    // not have its new sound cut off.
    player_->onPlayedToEnd = [this](const std::shared_ptr<av::PlayerItem>&) {
        audio_->stop();
        if (onPlayedToEnd) onPlayedToEnd();
    };
}

// The player goes while the stream its clock reads still exists.
PreviewTransport::~PreviewTransport() {
    audio_->stop();
    player_->replaceCurrentItem(nullptr);
    player_.reset();
}

// When the build fails, this returns false with playback paused but the earlier item, sound,
// duration and generation left in place.
bool PreviewTransport::load(const Project& project, const CompositionInputs& inputs, QSize size) {
    pause();
    // The build and the lanes' signatures read one set of crossfades, found once.
    const bool transitions = PlaybackFingerprints::hasTransitions(project);
    CompositionInputs indexed = inputs;
    if (transitions && !indexed.crossfades) indexed.crossfades = std::make_shared<const CrossfadeIndex>(project);
    auto built = CompositionBuilder::build(project, indexed, QSizeF(size), true, true, std::nullopt, false, false);
    if (!built || !built->videoComposition) return false;
    ++generation_;

    // The item; the player pauses at its end.
    auto item = playback::makeItem(built->composition, built->videoComposition, context_);
    output_ = std::make_shared<av::PlayerItemVideoOutput>(av::PixelFormat::bgra8);
    item->addOutput(output_);
    player_->replaceCurrentItem(item);

    // The sound: one lane per audio track, at its tracks' levels.
    std::map<Uuid, bool> audible;
    std::map<Uuid, float> gains;
    const bool anySolo =
        std::any_of(project.audioTracks.begin(), project.audioTracks.end(), [](const Track& t) { return t.solo; });
    for (const Track& t : project.audioTracks) {
        // Mute wins over solo: a track that is both stays silent, and one solo anywhere silences
        // each track without it.
        audible[t.id] = !t.muted && (!anySolo || t.solo);
        // Decibels become a linear factor: 0 dB gives 1, -20 dB gives 0.1, and -59.5 dB or less
        // gives exactly 0.
        gains[t.id] = t.gainDB > kSilentDB ? static_cast<float>(std::pow(10.0, t.gainDB / 20)) : 0.0f;
    }
    std::map<Uuid, AudioStream::LaneConfig> lanes;
    for (const Track& t : project.audioTracks) {
        AudioStream::LaneConfig lane;
        // A track the build made nothing for still gets a lane, with no composition tracks in it.
        if (auto it = built->audioTracks.find(t.id); it != built->audioTracks.end()) lane.tracks = it->second;
        lane.rate = laneRate(project, inputs.media, t.id);
        std::vector<Clip> clips;
        for (const Clip& c : project.clips)
            if (c.trackID == t.id && c.kind == ClipKind::audio) clips.push_back(c);
        // One clip off normal speed, or with a ramp that is not frozen, is enough to set this for
        // the whole lane.
        lane.needsSpectral = std::any_of(clips.begin(), clips.end(), [](const Clip& c) {
            return std::fabs(c.speed - 1) > 1e-6 || (c.ramp && c.freeze != true);
        });
        lane.signature = PlaybackFingerprints::trackAudioSignature(t, clips, project, inputs.media, transitions,
                                                                    indexed.crossfades.get());
        lanes[t.id] = std::move(lane);
    }
    // Without both audio and a mix the stream is loaded with nulls, and prime and start then leave
    // it alone.
    hasSound_ = built->hasAudio && built->audioMix;
    audio_->setAudible(audible);
    audio_->setTrackGains(gains);
    audio_->load(hasSound_ ? built->composition : nullptr, hasSound_ ? built->audioMix : nullptr, built->duration,
                 std::move(lanes));
    duration_ = built->duration;
    return true;
}

void PreviewTransport::unload() {
    pause();
    player_->replaceCurrentItem(nullptr);
    output_.reset();
    hasSound_ = false;
    duration_ = 0;
    ++generation_;
}

void PreviewTransport::seek(double seconds, std::function<void(bool)> landed) {
    // The target is exact to the tick with zero tolerance: 1.00001 s is 60000.6 ticks and becomes
    // 60001.
    player_->seek(onTimescale(seconds), 0, 0, std::move(landed));
}

void PreviewTransport::prime(double seconds) {
    if (hasSound_) audio_->prime(seconds);
    // The frames after the paused one are made now, so a start shows its
    // second picture on time.
    player_->preroll(1, nullptr);
}

void PreviewTransport::start(double from, double lead) {
    // With the clock at 10, a latency of 0.02 and a lead of 0.1, both halves are asked to begin at
    // 10.12.
    const double host = audio_->hostNow() + audio_->latency() + lead;
    player_->setRate(1, onTimescale(from), host);
    if (!hasSound_) return;
    const std::uint64_t generation = generation_;
    // The sound may begin a little later than asked: the picture follows it.
    QPointer<QObject> guard(guard_.get());
    // If the sound reports 10.15 instead of 10.12, the picture is rescheduled to show `from` at
    // 10.15. Differences under 0.1 ms are ignored, and so is an answer that arrives after a pause
    // or another load.
    audio_->start(from, host, [this, guard, generation, from, host](double actual) {
        if (std::fabs(actual - host) < 1e-4) return;
        onMainThread(guard, [this, generation, from, actual] {
            if (generation_ == generation && player_->rate() != 0) player_->setRate(1, onTimescale(from), actual);
        });
    });
}

void PreviewTransport::pause() {
    player_->pause();
    audio_->stop();
}

double PreviewTransport::currentTime() const { return player_->currentTime(); }

// Returns null when nothing is loaded or no new picture is due, so the caller keeps what it has.
// The player's own time stands in when the output cannot map the host time.
av::FramePtr PreviewTransport::newFrame() {
    if (!output_) return nullptr;
    const double t = output_->itemTime(player_->hostNow());
    const double at = std::isfinite(t) ? t : player_->currentTime();
    if (!std::isfinite(at) || !output_->hasNewPixelBuffer(at)) return nullptr;
    double shown = 0;
    return output_->copyPixelBuffer(at, &shown);
}

}  // namespace qf
