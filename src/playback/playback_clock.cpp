// Play, pause, seek and the clock of the playback engine: picture and sound
// are started for one host time, seeks are coalesced (one in flight, the
// newest target next), and the picture is kept in step with the sound.

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "platform/core/main_thread.h"
#include "playback/audio_keep_alive.h"
#include "playback/playback_engine.h"
#include "playback/playback_engine_internal.h"

namespace qf {

namespace {

constexpr double kPrimedWithin = 0.002;
constexpr double kCloseFrames = 1.2;
constexpr double kRetimeAfter = 0.004;
constexpr double kEstimateTrusted = 0.5;
constexpr double kEstimateAgrees = 0.15;
constexpr double kFastTolerance = 0.75;
constexpr double kTargetMoved = 1e-6;
constexpr int kSeekRetries = 2;
constexpr double kPrimeDelay = 0.04;
constexpr double kDriftInterval = 0.5;
constexpr double kDriftLimit = 0.04;
constexpr double kRetimeLead = 0.03;
constexpr double kRestartLead = 0.06;

}  // namespace

double PlaybackEngine::currentTime() const {
    if (isSeeking_ || awaitingAudioStart_) return targetTime_;
    const double p = playerTime();
    if (scheduledStart_) {
        const double now = hostNow();
        if (now < scheduledStart_->host) return scheduledStart_->time;
        const double elapsed = now - scheduledStart_->host;
        if (scheduledStart_->needsSync) {
            const double est =
                std::max(0.0, std::min(duration_ - 0.5 / std::max(fps_, 1.0), scheduledStart_->time + elapsed));
            if (std::isfinite(p) && std::fabs(p - est) <= kEstimateAgrees) {
                scheduledStart_.reset();
                return std::max(p, 0.0);
            }
            if (elapsed < kEstimateTrusted) return est;
        }
        scheduledStart_.reset();
    }
    return std::isfinite(p) ? std::max(p, 0.0) : targetTime_;
}

void PlaybackEngine::play(std::optional<double> from) {
    // Only with something to play; a prime under way and the scrub pictures give way.
    if (!player_->currentItem()) return;
    cancelPrime();
    endScrubFrames();
    if (stillShowing) {
        stillShowing = false;
        restorePlayerFrame = false;
    }
    // A seek in flight starts playback when it lands.
    if (isSeeking_) {
        if (from) targetTime_ = playableClamp(*from);
        afterSeek_ = AfterSeek::startPlayback;
        if (hasAudio_) {
            if (keepAlive_) keepAlive_->touch();
            audio_->prime(targetTime_);
        }
        return;
    }
    // Where to start: the asked time, else where the player is now.
    const double p = playerTime();
    double f;
    if (from) {
        f = playableClamp(*from);
        targetTime_ = f;
    } else {
        f = std::isfinite(p) ? std::max(p, 0.0) : currentTime();
    }
    const std::uint64_t token = ++playToken_;
    awaitingAudioStart_ = false;
    if (hasAudio_ && keepAlive_) keepAlive_->touch();

    // The lead: shortest with the sound primed and the output warm.
    bool cold;
    const auto status = keepAlive_ ? keepAlive_->status() : AudioKeepAlive::Status{};
    if (status.running && hostClockSeconds() - status.startedAt >= kWarmAfter) {
        cold = false;
    } else {
        cold = hostNow() - lastPausedAt_ > kColdAfterPause;
    }
    const auto primedAt = audio_->primedTime();
    const bool primed = hasAudio_ && !audio_->isPlaying() && primedAt && std::fabs(*primedAt - f) <= kPrimedWithin;
    const double lead = primed ? (cold ? kLeadPrimedCold : kLeadPrimed) : (cold ? kLeadUnprimedCold : kLeadUnprimed);

    // The start on the host clock, the loop for the sound, and whether the
    // picture is close enough to start where it stands.
    const double host = hostNow() + audio_->latency() + lead;
    audio_->setLoop(loopSpan_);
    const bool close = std::isfinite(p) && std::fabs(p - f) <= kCloseFrames / std::max(fps_, 1.0);
    const std::optional<double> startAt = close ? std::nullopt : std::optional<double>(av::quantized(f));

    QPointer<PlaybackEngine> weak(this);
    if (hasAudio_ && primed) {
        // The sound is primed: both start at the planned time, and a sound
        // that starts off that time moves the picture to it.
        scheduledStart_ = ScheduledStart{f, host, !close};
        lastSyncCheck_ = hostNow();
        player_->setRate(1, startAt, host);
        audio_->start(f, host, [weak, token, f, host](double actual) {
            onMainThread(weak, [weak, token, f, host, actual] { weak->soundStarted(token, f, host, actual, true); });
        });
    } else if (hasAudio_) {
        // The picture waits for the sound to say when it starts.
        awaitingAudioStart_ = true;
        audio_->start(f, host, [weak, token, f, host](double actual) {
            onMainThread(weak, [weak, token, f, host, actual] { weak->soundStarted(token, f, host, actual, false); });
        });
        // A sound that never reports its start must not leave the picture
        // frozen: the picture starts alone, and the drift check brings the
        // sound along once it plays.
        QTimer::singleShot(static_cast<int>(kSoundStartTimeout * 1000), this, [this, token, f] {
            if (playToken_ != token || !awaitingAudioStart_) return;
            qCInfo(lcPlayback, "Sound did not start in time: picture starts alone");
            soundStarted(token, f, hostNow(), hostNow() + kLeadUnprimed, false);
        });
    } else {
        // No sound to wait for: both start at the planned time.
        audio_->start(f, host);
        scheduledStart_ = ScheduledStart{f, host, !close};
        lastSyncCheck_ = hostNow();
        player_->setRate(1, startAt, host);
    }
}

void PlaybackEngine::soundStarted(std::uint64_t token, double f, double planned, double actual, bool primed) {
    if (playToken_ != token) return;
    if (primed) {
        if (std::fabs(actual - planned) <= kRetimeAfter) return;
        scheduledStart_ = ScheduledStart{f, actual, true};
        lastSyncCheck_ = hostNow();
        player_->setRate(1, av::quantized(f), actual);
        return;
    }
    if (!awaitingAudioStart_) return;
    awaitingAudioStart_ = false;
    const double p = playerTime();
    const bool close = std::isfinite(p) && std::fabs(p - f) <= kCloseFrames / std::max(fps_, 1.0);
    scheduledStart_ = ScheduledStart{f, actual, !close};
    lastSyncCheck_ = hostNow();
    player_->setRate(1, close ? std::nullopt : std::optional<double>(av::quantized(f)), actual);
}

void PlaybackEngine::cancelPendingLoopStart() {
    swapAt_.reset();
    spare_->pause();
    primeSpare();
}

void PlaybackEngine::pause() {
    player_->pause();
    if (!isSeeking_ && !awaitingAudioStart_) targetTime_ = playableClamp(currentTime());
    ++playToken_;
    awaitingAudioStart_ = false;
    scheduledStart_.reset();
    stopRetiring();
    cancelPrime();
    audio_->stop();
    lastPausedAt_ = hostNow();
    afterSeek_ = AfterSeek::none;
    settleHandoff();
    if (swapAt_) cancelPendingLoopStart();
    scheduleAudioPrime(targetTime_, kPrimeDelay);
}

void PlaybackEngine::setPausedTime(double time) {
    if (!isPaused() || isSeeking_) return;
    targetTime_ = playableClamp(time);
    scheduleAudioPrime(targetTime_, kPrimeDelay);
}

void PlaybackEngine::scheduleAudioPrime(double at, double delay) {
    cancelPrime();
    if (isPlaying() || isStarting() || !(duration_ > 0)) return;
    if (hasAudio_ && keepAlive_) keepAlive_->touch();
    auto live = std::make_shared<bool>(true);
    primeWork_ = live;
    QTimer::singleShot(static_cast<int>(std::lround(delay * 1000)), this, [this, live, at] {
        if (!*live) return;
        if (primeWork_ == live) primeWork_.reset();
        if (!isPaused() || !(duration_ > 0)) return;
        if (hasAudio_) audio_->prime(playableClamp(at));
        // The pictures after the paused one are made now too, so a start
        // shows its second picture on time instead of waiting for it.
        if (!isSeeking_ && !scrubActive_) player_->preroll(1, nullptr);
    });
}

void PlaybackEngine::seek(double to, bool fast) {
    settleHandoff();
    cancelPrime();
    ++playToken_;
    awaitingAudioStart_ = false;
    scheduledStart_.reset();
    if (stillShowing) {
        stillShowing = false;
        restorePlayerFrame = false;
    }
    if (isPlaying()) {
        audio_->stop();
        afterSeek_ = AfterSeek::startSound;
    } else if (!fast && hasAudio_ && duration_ > 0) {
        if (keepAlive_) keepAlive_->touch();
        audio_->prime(playableClamp(to));
    }
    movePicture(to, fast);
}

void PlaybackEngine::movePicture(double to, bool fast) {
    targetTime_ = playableClamp(to);
    exactWanted_ = !fast;
    seekRetryCount_ = 0;
    if (swapAt_) cancelPendingLoopStart();
    if (player_->currentItem() && !isSeeking_) performSeek();
}

void PlaybackEngine::refresh(double at) {
    targetTime_ = playableClamp(at);
    seekRetryCount_ = 0;
    if (!isSeeking_) {
        performSeek();
    } else {
        refreshPending_ = true;
    }
}

void PlaybackEngine::performSeek() {
    auto item = player_->currentItem();
    if (!item) {
        isSeeking_ = false;
        return;
    }
    isSeeking_ = true;
    seekStartedAt_ = hostNow();
    const double t = targetTime_;
    const bool exact = exactWanted_;
    seekingExact_ = exact;
    const double tolerance = exact ? 0 : kFastTolerance;
    QPointer<PlaybackEngine> weak(this);
    player_->seek(av::quantized(t), tolerance, tolerance, [weak, item, t, exact](bool finished) {
        if (weak) weak->seekLandedAction(item, t, exact, finished);
    });
}

void PlaybackEngine::seekLandedAction(std::shared_ptr<av::PlayerItem> item, double t, bool exact, bool finished) {
    if (item != player_->currentItem()) return;
    if (std::fabs(targetTime_ - t) > kTargetMoved || refreshPending_ || (exactWanted_ && !exact)) {
        refreshPending_ = false;
        seekRetryCount_ = 0;
        performSeek();
        return;
    }
    if (!finished && seekRetryCount_ < kSeekRetries && item->status() != av::PlayerItem::Status::failed) {
        ++seekRetryCount_;
        performSeek();
        return;
    }
    // Landed.
    seekRetryCount_ = 0;
    isSeeking_ = false;
    seekLanded_ = hostNow();
    const AfterSeek action = afterSeek_;
    afterSeek_ = AfterSeek::none;
    switch (action) {
        case AfterSeek::startSound: syncSound(); break;
        case AfterSeek::pictureToSound: syncPicture(); break;
        case AfterSeek::startPlayback: play(targetTime_); break;
        case AfterSeek::none:
            if (player_->rate() == 0 && !awaitingAudioStart_) scheduleAudioPrime(targetTime_, kPrimeDelay);
            break;
    }
}

void PlaybackEngine::syncPicture() {
    const double host = hostNow() + kRetimeLead;
    if (isPlaying()) {
        if (auto t = audio_->timelineTime(host)) {
            player_->setRate(1, av::quantized(*t), host);
            return;
        }
    }
    syncSound();
}

void PlaybackEngine::syncSound() {
    const auto& item = player_->currentItem();
    if (!isPlaying() || !item || !item->hasTimebase()) return;
    const double host = hostNow() + audio_->latency() + kRestartLead;
    const double t = item->timeAtHost(host);
    if (!std::isfinite(t)) return;
    audio_->setLoop(loopSpan_);
    audio_->start(t, host);
}

void PlaybackEngine::checkSoundSync() {
    if (!isPlaying() || isSeeking_ || scheduledStart_ || swapAt_) return;
    const double now = hostNow();
    if (!(now - lastSyncCheck_ > kDriftInterval)) return;
    lastSyncCheck_ = now;
    const auto heard = audio_->timelineTime(now);
    if (!heard) return;
    const auto& item = player_->currentItem();
    if (!item || !item->hasTimebase()) return;
    const double shown = item->timeAtHost(now);
    if (std::isfinite(*heard) && std::isfinite(shown) && std::fabs(*heard - shown) > kDriftLimit) syncPicture();
}

}  // namespace qf
