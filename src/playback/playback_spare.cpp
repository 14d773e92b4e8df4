// The spare player: a rebuilt picture handed over without a seek while
// playing, and the seamless loop (the spare waits prerolled at the loop start
// and is started for the host time of the loop end). Every preparation
// carries the `priming` generation it began with and stops quietly once a
// newer one took over.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QTimer>

#include "playback/playback_engine.h"
#include "playback/playback_engine_internal.h"

namespace qf {

namespace {

constexpr double kHandOffRoom = 0.6;
constexpr double kEndGuard = 0.1;
constexpr double kCoarseTolerance = 0.5;
constexpr double kLeastHostMargin = 0.01;
// A hand-off whose preparation took longer than its lead tries again
// further ahead while the current player plays on, rather than putting the
// new item in place cold (its picture would stand still until it decoded).
constexpr int kExactAttempts = 6;
constexpr double kLargestPrep = 0.8;
constexpr double kRetiringDrain = 0.4;
constexpr double kLoopSpareStart = 0.25;
constexpr int kReadinessWaitMs = 2000;

}  // namespace

void PlaybackEngine::setLoopSpan(std::optional<Span> span) {
    if (span == loopSpan_) return;
    loopSpan_ = span;
    if (const auto& item = player_->currentItem())
        item->setForwardPlaybackEndTime(span ? std::optional<double>(av::quantized(span->second)) : std::nullopt);
    audio_->setLoop(span);
    if (!handingOff_) {
        if (span) {
            primeSpare();
        } else {
            dropSpare();
        }
    } else if (const auto& spareItem = spare_->currentItem()) {
        spareItem->setForwardPlaybackEndTime(span ? std::optional<double>(av::quantized(span->second)) : std::nullopt);
    }
}

double PlaybackEngine::loopEndOr(double fallback) const { return loopSpan_ ? std::min(fallback, loopSpan_->second) : fallback; }

bool PlaybackEngine::handOff(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItemVideoOutput> output,
                             std::size_t signature) {
    if (swapAt_) cancelPendingLoopStart();
    const double p = playerTime();
    if (!std::isfinite(p)) return false;
    const double end = loopEndOr(duration_);
    if (!(p + kHandOffRoom < end - kEndGuard)) return false;
    const std::uint64_t generation = ++priming_;
    spareReady_ = false;
    spare_->pause();
    spare_->replaceCurrentItem(item);
    spare_->seek(av::quantized(p + std::max(1.5 * handoffPrep_ + 0.03, 0.06)), kCoarseTolerance, kCoarseTolerance, {});
    spareOutput_ = std::move(output);
    spareSignature_ = signature;
    handingOff_ = true;
    QPointer<PlaybackEngine> weak(this);
    waitReady(item, spare_.get(), generation, [weak, generation, end](bool ready) {
        if (!weak) return;
        if (!ready || generation != weak->priming_) {
            if (weak->handingOff_ && generation == weak->priming_) weak->settleHandoff();
            return;
        }
        weak->handOffStep(generation, end, std::max(1.5 * weak->handoffPrep_ + 0.025, 0.05), 0);
    });
    return true;
}

// One attempt of the exact seek, preroll and scheduled start of a hand-off.
void PlaybackEngine::handOffStep(std::uint64_t generation, double end, double lead, int attempt) {
    const auto& item = spare_->currentItem();
    if (!item || item->status() != av::PlayerItem::Status::readyToPlay || !(isPlaying() || isStarting()) ||
        generation != priming_) {
        settleHandoff();
        return;
    }
    const double t0 = hostNow();
    const double p = playerTime();
    if (!(end - kEndGuard > lead + p)) {
        settleHandoff();
        return;
    }
    const double target = p + lead;
    QPointer<PlaybackEngine> weak(this);
    spare_->seek(av::quantized(target), 0, 0, [weak, generation, end, lead, attempt, t0, target](bool finished) {
        if (!weak || generation != weak->priming_) return;
        if (!finished) {
            weak->settleHandoff();
            return;
        }
        weak->spare_->preroll(1, [weak, generation, end, lead, attempt, t0, target](bool prerolled) {
            if (!weak || generation != weak->priming_) return;
            PlaybackEngine& e = *weak;
            if (!prerolled || !(e.isPlaying() || e.isStarting())) {
                e.settleHandoff();
                return;
            }
            // The first attempt starts the new item's decoders cold; the next
            // hand-off leads by what that took, not by a warm retry's time.
            const double took = std::min(e.hostNow() - t0, kLargestPrep);
            e.handoffPrep_ = attempt == 0 ? took : std::max(e.handoffPrep_, took);
            std::optional<double> host;
            if (const auto& current = e.player_->currentItem(); current && current->hasTimebase()) {
                host = current->hostTimeOf(av::quantized(target));
            } else {
                host = e.hostNow() + (target - e.playerTime());
            }
            if (host && std::isfinite(*host) && *host > e.hostNow() + kLeastHostMargin) {
                e.spare_->setRate(1, av::quantized(target), *host);
                e.swapAt_ = *host;
                return;
            }
            if (attempt + 1 >= kExactAttempts) {
                e.settleHandoff();
                return;
            }
            e.handOffStep(generation, end, std::max(2 * lead, 1.6 * e.handoffPrep_ + 0.05), attempt + 1);
        });
    });
}

void PlaybackEngine::settleHandoff() {
    if (!handingOff_ || !spare_->currentItem() || !spareOutput_ || !spareSignature_) return;
    double t = playerTime();
    if (!std::isfinite(t)) t = targetTime_;
    handingOff_ = false;
    ++priming_;
    swapAt_.reset();
    spare_->pause();
    auto item = spare_->currentItem();
    spare_->replaceCurrentItem(nullptr);
    auto output = std::move(spareOutput_);
    const auto signature = spareSignature_;
    spareOutput_.reset();
    spareSignature_.reset();
    install(std::move(item), std::move(output), signature, t);
}

void PlaybackEngine::primeSpare() {
    const auto& current = player_->currentItem();
    if (!loopSpan_ || !current) return;
    const std::uint64_t generation = ++priming_;
    spareReady_ = false;
    if (signature_ != spareSignature_ || !spare_->currentItem()) {
        auto item = playback::makeItem(current->composition(), current->videoComposition(), renderContext_, drawnSize_);
        auto output = makeOutput();
        item->addOutput(output);
        spare_->replaceCurrentItem(item);
        spareOutput_ = std::move(output);
        spareSignature_ = signature_;
    }
    auto item = spare_->currentItem();
    item->setVideoComposition(current->videoComposition());
    item->setForwardPlaybackEndTime(av::quantized(loopSpan_->second));
    const double loopStart = av::quantized(loopSpan_->first);
    QPointer<PlaybackEngine> weak(this);
    waitReady(item, spare_.get(), generation, [weak, generation, loopStart](bool ready) {
        if (!weak || !ready || generation != weak->priming_) return;
        weak->spare_->seek(loopStart, 0, 0, [weak, generation](bool finished) {
            if (!weak || !finished || generation != weak->priming_ || weak->spare_->rate() != 0) return;
            weak->spare_->preroll(1, [weak, generation](bool prerolled) {
                if (weak && prerolled && generation == weak->priming_) weak->spareReady_ = true;
            });
        });
    });
}

void PlaybackEngine::serviceLoop() {
    checkSoundSync();
    if (!loopSpan_ || !player_->currentItem()) return;
    if (swapAt_) {
        if (hostNow() >= *swapAt_) swapToSpare();
        return;
    }
    if (spareReady_ && isPlaying()) {
        const double left = loopSpan_->second - playerTime();
        if (left < kLoopSpareStart) startSpare(std::max(left, 0.0));
    }
}

void PlaybackEngine::startSpare(double in) {
    if (!spareReady_ || swapAt_) return;
    const double host = hostNow() + in;
    spare_->setRate(1, std::nullopt, host);
    swapAt_ = host;
    spareReady_ = false;
}

void PlaybackEngine::swapToSpare() {
    if (!swapAt_) return;
    swapAt_.reset();
    ++playToken_;
    awaitingAudioStart_ = false;
    scheduledStart_.reset();
    const bool handOff = handingOff_;
    handingOff_ = false;
    if (handOff) {
        isSeeking_ = false;
        signature_ = spareSignature_;
        stopRetiring();
        retiring_ = Retiring{std::move(player_), std::move(videoOutput_), hostNow() + kRetiringDrain};
        player_ = std::move(spare_);
        videoOutput_ = std::move(spareOutput_);
        spare_ = makePlayer();
        spareOutput_.reset();
        spareSignature_.reset();
        if (loopSpan_) primeSpare();
        return;
    }
    wrapped_ = true;
    std::swap(player_, spare_);
    std::swap(videoOutput_, spareOutput_);
    std::swap(signature_, spareSignature_);
    isSeeking_ = false;
    spare_->pause();
    primeSpare();
}

void PlaybackEngine::playedToEnd(const std::shared_ptr<av::PlayerItem>& item) {
    if (item != player_->currentItem()) return;
    if (handingOff_ && takeOverAtEnd()) return;
    if (!loopSpan_ || (!spareReady_ && !swapAt_)) {
        audio_->stop();
        reportEnded();
        return;
    }
    if (!swapAt_) startSpare(0);
    swapToSpare();
}

// The item playing out was built before an edit that made the edit longer,
// and the spare taking up the rebuilt one is not in place yet (a busy machine
// prepares it slowly): its end is not the end of playback. A spare already
// started for its time on this clock takes over now; one still preparing is
// put in place at the old end and plays on from there, with the sound, which
// was never stopped.
bool PlaybackEngine::takeOverAtEnd() {
    const double end = playerTime();
    const double halfFrame = 0.5 / std::max(fps_, 1.0);
    if (!spare_->currentItem() || !spareOutput_ || !spareSignature_ || !std::isfinite(end) ||
        !(loopEndOr(duration_) > end + halfFrame))
        return false;
    if (swapAt_) {
        swapToSpare();
        return true;
    }
    settleHandoff();
    player_->playImmediately(1);
    afterSeek_ = AfterSeek::pictureToSound;
    return true;
}

void PlaybackEngine::dropSpare() {
    ++priming_;
    spareReady_ = false;
    if (swapAt_) {
        spare_->pause();
        swapAt_.reset();
    }
    spare_->replaceCurrentItem(nullptr);
    spareOutput_.reset();
    spareSignature_.reset();
}

void PlaybackEngine::waitReady(std::shared_ptr<av::PlayerItem> item, av::Player* player, std::uint64_t generation,
                               std::function<void(bool)> done) {
    using Status = av::PlayerItem::Status;
    auto check = [player](const av::PlayerItem& it) {
        const Status s = it.status();
        if (s == Status::failed || player->status() == av::Player::Status::failed) return std::optional<bool>(false);
        if (s == Status::readyToPlay && player->status() == av::Player::Status::readyToPlay)
            return std::optional<bool>(true);
        return std::optional<bool>();
    };
    if (auto now = check(*item)) {
        done(*now);
        return;
    }
    // Once only: the first of a status change and the time-out answers.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    std::weak_ptr<av::PlayerItem> weakItem = item;
    auto finish = [once, weakItem](bool ready) {
        if (!*once) return;
        auto d = std::move(*once);
        *once = nullptr;
        if (auto i = weakItem.lock()) i->onStatusChanged = nullptr;
        d(ready);
    };
    QPointer<PlaybackEngine> weak(this);
    item->onStatusChanged = [weak, weakItem, generation, check, finish](av::PlayerItem::Status) {
        auto it = weakItem.lock();
        if (!weak || !it || generation != weak->priming_) {
            finish(false);
            return;
        }
        if (auto now = check(*it)) finish(*now);
    };
    QTimer::singleShot(kReadinessWaitMs, this, [finish] { finish(false); });
}

}  // namespace qf
