#include "playback/playback_engine.h"

#include <algorithm>
#include <cmath>

#include "media/media_store.h"
#include "model/project.h"

namespace qf {

namespace {

double projectLength(const Project& project) {
    double end = 0;
    for (const auto& c : project.clips) end = std::max(end, c.start + c.duration);
    return end;
}

// Gains at or below this level are silence.
constexpr double kSilentDB = -59.5;

}  // namespace

PlaybackEngine::PlaybackEngine() : audio_(std::make_unique<AudioStream>()) {}
PlaybackEngine::~PlaybackEngine() = default;

void PlaybackEngine::rebuild(const Project& project, MediaStore&, double at, bool) {
    duration = projectLength(project);
    hasItem_ = duration > 0;
    currentTime_ = std::clamp(at, 0.0, std::max(duration, 0.0));
    shownTime = currentTime_;
    std::map<Uuid, bool> audible;
    std::map<Uuid, float> gains;
    bool anySolo = std::any_of(project.audioTracks.begin(), project.audioTracks.end(),
                               [](const Track& t) { return t.solo; });
    for (const auto& t : project.audioTracks) {
        audible[t.id] = !t.muted && (!anySolo || t.solo);
        gains[t.id] = t.gainDB <= kSilentDB ? 0.0f : static_cast<float>(std::pow(10.0, t.gainDB / 20));
    }
    audio_->setAudible(audible);
    audio_->setTrackGains(gains);
    if (!hasItem_) rate_ = 0;
}

void PlaybackEngine::play(std::optional<double> from) {
    if (!hasItem_) return;
    if (from) currentTime_ = std::clamp(*from, 0.0, duration);
    rate_ = 1;
}

void PlaybackEngine::pause() { rate_ = 0; }

void PlaybackEngine::seek(double to, bool) {
    currentTime_ = std::clamp(to, 0.0, std::max(duration, 0.0));
    shownTime = currentTime_;
    if (releaseScrubOnSeek) {
        releaseScrubOnSeek = false;
        showingScrubFrames = false;
    }
}

void PlaybackEngine::setPausedTime(double time) {
    if (rate_ != 0 || isSeeking) return;
    currentTime_ = std::clamp(time, 0.0, std::max(duration, 0.0));
}

void PlaybackEngine::serviceLoop() {}

bool PlaybackEngine::showScrubFrame(double, ScrubCache&) { return false; }

void PlaybackEngine::endScrubFrames() { showingScrubFrames = false; }

void PlaybackEngine::scheduleAudioPrime(double, double) {}

void PlaybackEngine::unload() {
    hasItem_ = false;
    rate_ = 0;
    isSeeking = false;
    showingScrubFrames = false;
    releaseScrubOnSeek = false;
    afterSeek = AfterSeek::none;
    awaitingAudioStart = false;
    loopSpan_.reset();
}

}  // namespace qf
