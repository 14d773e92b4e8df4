#include "platform/av/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <ctime>

#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/av/media_time.h"
#include "platform/core/main_thread.h"
#include "platform/core/real_time.h"

namespace qf::av {

Q_LOGGING_CATEGORY(lcPlayer, "playback")

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Frame starts within this of a time count as at it (times pass through
// doubles from several sums).
constexpr double kSlack = 1e-6;
// How often a playing player looks at its clock: its thread for the frames
// the clock now wants, the main thread for the end of the item.
constexpr int kPollMs = 4;
// A frame stays queued this long after its time on screen ended while
// playing forwards: a display refresh that ran a little late asks for the
// frame due at its own deadline, which the clock may already have passed.
constexpr double kKeepShown = 0.05;

// The thread the players are used from shows their frames (the main thread,
// whose display refresh takes them): while any of them plays it runs under
// real-time scheduling where the process may, for the reason the player's
// own thread does (see Player::run), and goes back to normal scheduling once
// none plays. While playing it only wakes for the display refresh, the
// clock's end watch and the odd completion, and sleeps in its event loop
// between them; the work of editing happens while paused.
struct PlayingHere {
    int players = 0;
    ThreadScheduling scheduling;
};
thread_local PlayingHere playingHere;

void startedPlaying() {
    if (playingHere.players++ > 0) return;
    playingHere.scheduling = askRealTime(Player::kThreadPriority);
    static std::once_flag told;
    std::call_once(told, [] {
        qCInfo(lcPlayer, "%s while playing", describe(playingHere.scheduling, "The display thread").c_str());
    });
}

void stoppedPlaying() {
    if (playingHere.players == 0 || --playingHere.players > 0) return;
    leaveRealTime(playingHere.scheduling);
    playingHere.scheduling = {};
}

}  // namespace

double steadyHostSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double paceStride(double secondsPerFrameMade, double frameSeconds, double queuedAhead, double aheadWanted) {
    // A tenth over the frame time is measuring noise, not a compositor falling behind.
    if (!(frameSeconds > 0) || !(secondsPerFrameMade > 1.1 * frameSeconds) || queuedAhead >= aheadWanted / 3) return 1;
    return std::min(secondsPerFrameMade / frameSeconds, kMaxStride);
}

// ---- output ----------------------------------------------------------------------------------------

double PlayerItemVideoOutput::itemTime(double hostTime) const {
    auto item = item_.lock();
    if (!item) return kNaN;
    std::lock_guard g(item->lock_);
    if (!item->player_) return kNaN;
    return item->timeAtHostLocked(hostTime);
}

bool PlayerItemVideoOutput::hasNewPixelBuffer(double itemTime) const {
    auto item = item_.lock();
    if (!item || !std::isfinite(itemTime)) return false;
    std::lock_guard g(item->lock_);
    const PlayerItem::Entry* e = item->onScreen(itemTime);
    return e && e->serial != lastSerial_;
}

FramePtr PlayerItemVideoOutput::copyPixelBuffer(double itemTime, double* displayTime) {
    if (displayTime) *displayTime = kNaN;
    auto item = item_.lock();
    if (!item || !std::isfinite(itemTime)) return nullptr;
    std::lock_guard g(item->lock_);
    const PlayerItem::Entry* e = item->onScreen(itemTime);
    if (!e) return nullptr;
    lastSerial_ = e->serial;
    if (displayTime) *displayTime = e->pts;
    return e->frame;
}

// ---- item ------------------------------------------------------------------------------------------

PlayerItem::PlayerItem(std::shared_ptr<const Composition> composition, std::shared_ptr<const VideoComposition> video,
                       std::shared_ptr<ItemCompositor> compositor, std::shared_ptr<const AudioMix> audioMix)
    : composition_(std::move(composition)),
      compositor_(std::move(compositor)),
      audioMix_(std::move(audioMix)),
      video_(std::move(video)) {}

PlayerItem::~PlayerItem() = default;

std::shared_ptr<const VideoComposition> PlayerItem::videoComposition() const {
    std::lock_guard g(lock_);
    return video_;
}

void PlayerItem::setVideoComposition(std::shared_ptr<const VideoComposition> video) {
    std::lock_guard g(lock_);
    video_ = std::move(video);
    // Frames composed under the old composition are made again, from the
    // one on screen on; outputs keep what they gave until then.
    const double now = player_ ? timeAtHostLocked(clock_()) : anchorItem_;
    while (!frames_.empty() && frames_.back().pts > now + kSlack) frames_.pop_back();
    next_ = frames_.empty() ? gridFloor(now) : frames_.back().pts;
    if (!frames_.empty()) frames_.pop_back();
    dropInFlight();
    // A seek or preroll under way lands on the frames of the new
    // composition: the answers it waited for were just dropped.
    if (seek_) seek_->generation = generation_;
    if (preroll_) preroll_->generation = generation_;
}

void PlayerItem::dropInFlight() {
    ++generation_;
    inFlightNow_ = 0;
    lastAnswer_ = -1;
    strideCarry_ = 0;
    if (inFlight_ > 0 && compositor_) compositor_->cancelRequests();
}

std::optional<double> PlayerItem::forwardPlaybackEndTime() const {
    std::lock_guard g(lock_);
    return forwardEnd_;
}

void PlayerItem::setForwardPlaybackEndTime(std::optional<double> seconds) {
    std::lock_guard g(lock_);
    forwardEnd_ = seconds;
}

double PlayerItem::duration() const {
    std::lock_guard g(lock_);
    return durationLocked();
}

// The composition's media may end before its pictures do (titles, colours
// and gaps are drawn without media): the instructions cover the whole length.
double PlayerItem::durationLocked() const {
    Ticks end = composition_ ? composition_->duration() : 0;
    if (video_)
        for (const auto& i : video_->instructions)
            if (i) end = std::max(end, i->timeRange.end());
    return fromTicks(end);
}

PlayerItem::Status PlayerItem::status() const {
    std::lock_guard g(lock_);
    return status_;
}

void PlayerItem::addOutput(const std::shared_ptr<PlayerItemVideoOutput>& output) {
    if (!output) return;
    std::lock_guard g(lock_);
    if (std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return;
    output->item_ = weak_from_this();
    output->lastSerial_ = 0;
    outputs_.push_back(output);
}

void PlayerItem::removeOutput(const std::shared_ptr<PlayerItemVideoOutput>& output) {
    std::lock_guard g(lock_);
    auto it = std::find(outputs_.begin(), outputs_.end(), output);
    if (it == outputs_.end()) return;
    (*it)->item_.reset();
    outputs_.erase(it);
}

std::vector<std::shared_ptr<PlayerItemVideoOutput>> PlayerItem::outputs() const {
    std::lock_guard g(lock_);
    return outputs_;
}

bool PlayerItem::hasTimebase() const {
    std::lock_guard g(lock_);
    return player_ != nullptr;
}

double PlayerItem::timeAtHost(double host) const {
    std::lock_guard g(lock_);
    return player_ ? timeAtHostLocked(host) : kNaN;
}

std::optional<double> PlayerItem::hostTimeOf(double itemTime) const {
    std::lock_guard g(lock_);
    if (!player_ || rate_ == 0) return std::nullopt;
    return anchorHost_ + (itemTime - anchorItem_) / rate_;
}

bool PlayerItem::hasFrameFor(double itemTime) const {
    std::lock_guard g(lock_);
    const double want = gridFloor(std::min(itemTime, endTime() - frameSeconds() / 2));
    // Before a start's host time the clock reads earlier than anything
    // composed: the paused frame stays on screen.
    if (!frames_.empty() && want < frames_.front().pts - kSlack) return true;
    return std::any_of(frames_.begin(), frames_.end(), [want](const Entry& e) { return std::fabs(e.pts - want) < kSlack; });
}

std::uint64_t PlayerItem::skippedFrames() const {
    std::lock_guard g(lock_);
    return skipped_;
}

double PlayerItem::frameSeconds() const {
    const double s = video_ ? video_->frameSeconds() : 0;
    return s > 0 ? s : 1.0 / 30;
}

double PlayerItem::endTime() const {
    const double d = durationLocked();
    return forwardEnd_ ? std::min(*forwardEnd_, d) : d;
}

double PlayerItem::gridFloor(double t) const {
    const double fd = frameSeconds();
    if (video_ && video_->frameRate > 0) {
        // On a grid of 1 / 29.97 s the frame starts are k / 29.97, as the
        // timeline's own. They fall between the ticks times are rounded to:
        // a time up to half a tick before one is on it.
        const double k = std::floor((t + 0.5 / static_cast<double>(kTimescale)) * video_->frameRate + kSlack);
        return std::max(0.0, k / video_->frameRate);
    }
    return std::max(0.0, std::floor(t / fd + kSlack) * fd);
}

double PlayerItem::timeAtHostLocked(double host) const {
    double t = anchorItem_ + (host - anchorHost_) * rate_;
    if (rate_ > 0) t = std::min(t, endTime());
    return t;
}

std::size_t PlayerItem::aheadOf(double now) const {
    std::size_t passed = 0;
    while (passed + 1 < frames_.size() && frames_[passed + 1].pts <= now + kSlack) ++passed;
    return frames_.size() - passed;
}

bool PlayerItem::wantsFrame(double now, std::size_t current) const {
    const bool ahead = rate_ != 0 || prerolled_;
    const std::size_t queued = current + static_cast<std::size_t>(inFlightNow_);
    return next_ < endTime() - kSlack &&
           (queued == 0 || (ahead && queued < Player::kMaxQueued &&
                            next_ - frameSeconds() < now + Player::kAheadSeconds + composeSeconds_));
}

const PlayerItem::Entry* PlayerItem::onScreen(double itemTime) const {
    const Entry* shown = nullptr;
    for (const Entry& e : frames_) {
        if (e.pts > itemTime + kSlack) break;
        shown = &e;
    }
    return shown;
}

void PlayerItem::restartAt(double time) {
    const double start = gridFloor(std::clamp(time, 0.0, std::max(0.0, endTime())));
    // Frames are made for item times, not for the clock: a queue that already
    // runs from the new time stays (a re-timed start, a short hop).
    while (!frames_.empty() && frames_.front().pts < start - kSlack) frames_.pop_front();
    if (!frames_.empty() && std::fabs(frames_.front().pts - start) < kSlack) return;
    frames_.clear();
    next_ = start;
    dropInFlight();
}

// ---- player ----------------------------------------------------------------------------------------

// ---- the player's thread ----------------------------------------------------------------------------

void Player::Wakeup::notify() {
    word_.fetch_add(1, std::memory_order_release);
    // A wake of a futex only takes the kernel's own short lock: a caller on
    // the main thread never waits here for another thread to run.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Player::Wakeup::wait(std::uint32_t seen, int timeoutMs) {
    timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    // Returns at once when a notify came after `seen`; spurious returns only
    // make the thread look at its item once more.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, seen,
            timeoutMs >= 0 ? &timeout : nullptr, nullptr, 0);
}

// The player asks for its pictures from a thread of its own rather than from
// jobs on the shared pool: handing a job to the pool signals the pool's
// condition variable, whose internal lock every worker of a busy frame takes
// too, and a worker the scheduler put off while holding it held up the
// caller, the main thread among them, for as long as a frame is shown and
// more. Nor does the main thread kick this thread on every tick: while
// playing it looks at the clock itself.
//
// On a crowded machine a normally scheduled thread can wait tens of
// milliseconds for a processor, past a frame's turn, so the thread asks for
// a low real-time priority where the process may have one, as a sound
// engine's mixing thread does. It may: each wake only looks at the clock and
// the queue and hands requests to the compositor, then it sleeps on its
// futex again, so it never keeps a processor from the threads below it. The
// pictures are made on the pool, whose threads (even ones this thread starts)
// stay normally scheduled. Refused, it plays as before; the log says once
// which it got.
void Player::run() {
    pthread_setname_np(pthread_self(), "qf.player");
    const ThreadScheduling scheduling = askRealTime(kThreadPriority);
    static std::once_flag told;
    std::call_once(told, [&] { qCInfo(lcPlayer, "%s", describe(scheduling, "The player's thread").c_str()); });
    for (;;) {
        const std::uint32_t seen = wakeup_.seen();
        if (stopping_.load(std::memory_order_acquire)) return;
        std::shared_ptr<PlayerItem> item;
        {
            std::lock_guard g(threadLock_);
            item = threadItem_;
        }
        bool playing = false;
        if (item) {
            fill(item);
            std::lock_guard g(item->lock_);
            playing = item->player_ == this && item->rate_ != 0;
        }
        item.reset();
        wakeup_.wait(seen, playing ? kPollMs : -1);
    }
}

Player::Player(HostClock clock)
    : clock_(clock ? std::move(clock) : HostClock(steadyHostSeconds)), context_(std::make_unique<QObject>()) {
    timer_ = new QTimer(context_.get());
    timer_->setInterval(kPollMs);
    QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { poll(); });
    thread_ = std::thread([this] { run(); });
}

Player::~Player() {
    if (timer_->isActive()) stoppedPlaying();
    if (item_) {
        std::lock_guard g(item_->lock_);
        item_->player_ = nullptr;
        item_->rate_ = 0;
    }
    stopping_.store(true, std::memory_order_release);
    wakeup_.notify();
    thread_.join();
}

void Player::setSourceClock(HostClock clock) {
    clock_ = clock ? std::move(clock) : HostClock(steadyHostSeconds);
    if (!item_) return;
    std::lock_guard g(item_->lock_);
    item_->clock_ = clock_;
}

double Player::hostNow() const { return clock_(); }

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (item == item_) return;
    std::optional<PlayerItem::Completion> seek, preroll;
    std::vector<PlayerItem::Completion> answeredSeeks;
    if (item_) {
        std::lock_guard g(item_->lock_);
        item_->player_ = nullptr;
        item_->rate_ = 0;
        item_->frames_.clear();
        item_->prerolled_ = false;
        item_->dropInFlight();
        seek = std::move(item_->seek_);
        preroll = std::move(item_->preroll_);
        answeredSeeks.swap(item_->seekAnswered_);
        item_->seek_.reset();
        item_->preroll_.reset();
    }
    // Seeks whose frame came before the item was let go landed.
    for (auto& done : answeredSeeks) finish(std::move(done), true);
    finish(std::move(seek), false);
    finish(std::move(preroll), false);
    item_ = std::move(item);
    {
        std::lock_guard g(threadLock_);
        threadItem_ = item_;
    }
    if (item_) {
        bool changed = false;
        {
            std::lock_guard g(item_->lock_);
            item_->player_ = this;
            item_->clock_ = clock_;
            item_->rate_ = 0;
            item_->anchorItem_ = 0;
            item_->anchorHost_ = clock_();
            item_->restartAt(0);
            const auto& v = item_->video_;
            const auto status = v && v->renderSize.width > 0 && v->renderSize.height > 0 && item_->compositor_
                                    ? PlayerItem::Status::readyToPlay
                                    : PlayerItem::Status::failed;
            changed = status != item_->status_;
            item_->status_ = status;
        }
        if (changed) {
            std::weak_ptr<PlayerItem> weak = item_;
            post([weak] {
                auto i = weak.lock();
                if (i && i->onStatusChanged) i->onStatusChanged(i->status());
            });
        }
        kick();
    }
    updateTimer();
}

double Player::rate() const {
    if (!item_) return 0;
    std::lock_guard g(item_->lock_);
    return item_->rate_;
}

void Player::setRate(double rate, std::optional<double> itemTime, std::optional<double> hostTime) {
    if (!item_) return;
    std::optional<PlayerItem::Completion> seek, preroll;
    {
        std::lock_guard g(item_->lock_);
        const double host = hostTime.value_or(clock_());
        const double now = clock_();
        const double from = itemTime ? *itemTime : item_->timeAtHostLocked(std::min(host, now));
        if (itemTime) {
            item_->restartAt(*itemTime);
            seek = std::move(item_->seek_);
            item_->seek_.reset();
        }
        item_->rate_ = rate;
        item_->anchorItem_ = from;
        item_->anchorHost_ = host;
        preroll = std::move(item_->preroll_);
        item_->preroll_.reset();
        if (rate == 0) item_->prerolled_ = false;
    }
    finish(std::move(seek), false);
    finish(std::move(preroll), false);
    kick();
    updateTimer();
}

void Player::pause() {
    if (!item_) return;
    {
        std::lock_guard g(item_->lock_);
        if (item_->rate_ == 0) return;
        item_->anchorItem_ = item_->timeAtHostLocked(clock_());
        item_->anchorHost_ = clock_();
        item_->rate_ = 0;
        item_->prerolled_ = false;
    }
    updateTimer();
}

double Player::currentTime() const {
    if (!item_) return kNaN;
    std::lock_guard g(item_->lock_);
    return item_->timeAtHostLocked(clock_());
}

void Player::seek(double time, double toleranceBefore, double toleranceAfter, std::function<void(bool)> done) {
    if (!item_) {
        if (done) post([done] { done(false); });
        return;
    }
    std::optional<PlayerItem::Completion> previous;
    {
        std::lock_guard g(item_->lock_);
        double target = std::clamp(time, 0.0, std::max(0.0, item_->endTime()));
        // On a 1 / 29.97 s grid a time rounded to the tick just before a
        // frame start is that frame's.
        if (item_->video_ && item_->video_->frameRate > 0)
            target = std::max(target, std::min(item_->gridFloor(target), std::max(0.0, item_->endTime())));
        // A tolerant seek lands on a frame start within reach: the frame
        // starts are the cheap places to stop at.
        if (toleranceBefore > 0 || toleranceAfter > 0) {
            const double start = item_->gridFloor(target);
            if (target - start <= toleranceBefore) target = start;
        }
        item_->restartAt(target);
        item_->anchorItem_ = target;
        item_->anchorHost_ = clock_();
        item_->prerolled_ = false;
        previous = std::move(item_->seek_);
        item_->seek_ = PlayerItem::Completion{item_->generation_, std::move(done)};
        if (item_->preroll_) {
            finish(std::move(item_->preroll_), false);
            item_->preroll_.reset();
        }
    }
    finish(std::move(previous), false);
    kick();
}

void Player::preroll(double, std::function<void(bool)> done) {
    if (!item_) {
        if (done) post([done] { done(false); });
        return;
    }
    std::optional<PlayerItem::Completion> previous;
    {
        std::lock_guard g(item_->lock_);
        previous = std::move(item_->preroll_);
        item_->preroll_ = PlayerItem::Completion{item_->generation_, std::move(done)};
        item_->prerolled_ = true;
    }
    finish(std::move(previous), false);
    kick();
}

void Player::post(std::function<void()> job) {
    onMainThread(context_.get(), std::move(job));
}

void Player::finish(std::optional<PlayerItem::Completion> completion, bool finished) {
    if (!completion || !completion->done) return;
    post([done = std::move(completion->done), finished] { done(finished); });
}

// The poll timer runs exactly while the player plays.
void Player::updateTimer() {
    const bool running = rate() != 0;
    if (running && !timer_->isActive()) {
        timer_->start();
        startedPlaying();
    }
    if (!running && timer_->isActive()) {
        timer_->stop();
        stoppedPlaying();
    }
}

void Player::poll() {
    if (!item_) return;
    bool ended = false;
    {
        std::lock_guard g(item_->lock_);
        if (item_->rate_ > 0 && actionAtItemEnd == ActionAtItemEnd::pause) {
            const double end = item_->endTime();
            const double now = item_->anchorItem_ + (clock_() - item_->anchorHost_) * item_->rate_;
            if (now >= end - kSlack) {
                item_->anchorItem_ = end;
                item_->anchorHost_ = clock_();
                item_->rate_ = 0;
                item_->prerolled_ = false;
                ended = true;
            }
        }
    }
    if (ended) kick();
    if (ended) {
        updateTimer();
        if (onPlayedToEnd) onPlayedToEnd(item_);
    }
}

void Player::kick() { wakeup_.notify(); }

// Asks for frames until the queue, with what is being made, reaches far
// enough ahead of the clock: one frame while paused, a quarter second while
// playing or prerolled, no more at once than the compositor makes ahead.
// Asking falls back onto the clock when it lags (the frames it passed count
// as skipped). The answers queue the frames and ask for more.
void Player::fill(const std::shared_ptr<PlayerItem>& item) {
    for (;;) {
        std::shared_ptr<const VideoComposition> video;
        double t = 0;
        std::uint64_t generation = 0;
        double step = 1;  // frame steps to the next time asked for
        std::optional<PlayerItem::Completion> seekDone, prerollDone;
        std::vector<PlayerItem::Completion> answeredSeeks;
        // Frames the clock has passed go once the lock is let go: the last
        // reference hands the memory back to the picture pool, under the
        // pool's own lock, which the main thread must not wait behind.
        std::vector<FramePtr> passed;
        {
            std::lock_guard g(item->lock_);
            if (item->player_ != this || !item->compositor_) return;
            answeredSeeks.swap(item->seekAnswered_);
            const double now = item->timeAtHostLocked(clock_());
            const double fd = item->frameSeconds();
            const double keepFrom = item->rate_ > 0 ? now - kKeepShown : now;
            while (item->frames_.size() >= 2 && item->frames_[1].pts <= keepFrom + kSlack) {
                passed.push_back(std::move(item->frames_.front().frame));
                item->frames_.pop_front();
            }
            // Frames already passed by the clock are kept, not counted as made ahead.
            const std::size_t current = item->aheadOf(now);
            if (item->rate_ != 0 && item->next_ + kSlack < item->gridFloor(now)) {
                // Behind the clock: go on with the frame that will be due once
                // it is made, so what is made is still worth showing.
                const double resume = item->gridFloor(now + item->composeSeconds_ * item->rate_);
                item->skipped_ += static_cast<std::uint64_t>(std::llround((resume - item->next_) / fd));
                item->next_ = resume;
            }
            const bool wanted = item->wantsFrame(now, current);
            const bool more = wanted && item->inFlight_ < std::max(1, item->compositor_->framesAhead());
            const bool settled = !wanted && item->inFlightNow_ == 0;
            if (item->preroll_ && item->preroll_->generation == item->generation_ &&
                (current >= static_cast<std::size_t>(kPrerollFrames) || settled)) {
                prerollDone = std::move(item->preroll_);
                item->preroll_.reset();
            }
            if (!more) {
                if (settled && item->seek_ && item->seek_->generation == item->generation_) {
                    seekDone = std::move(item->seek_);
                    item->seek_.reset();
                }
            } else {
                video = item->video_;
                t = item->next_;
                generation = item->generation_;
                // Falling behind for good: the frames left out are spread evenly.
                if (item->rate_ > 0) {
                    const double queuedAhead = item->frames_.empty() ? 0 : item->frames_.back().pts + fd - now;
                    const double stride = paceStride(item->madeEvery_, fd, queuedAhead, kAheadSeconds);
                    step = std::max(1.0, std::floor(item->strideCarry_ + stride + kSlack));
                    item->strideCarry_ = std::max(0.0, item->strideCarry_ + stride - step);
                    item->skipped_ += static_cast<std::uint64_t>(step - 1);
                }
                item->next_ = t + fd * step;
                ++item->inFlight_;
                ++item->inFlightNow_;
            }
        }
        passed.clear();
        for (auto& done : answeredSeeks) finish(std::move(done), true);
        finish(std::move(seekDone), true);
        finish(std::move(prerollDone), true);
        if (!video) return;

        const auto asked = std::chrono::steady_clock::now();
        std::weak_ptr<PlayerItem> weak = item;
        const bool taken = item->compositor_->request(video, t, [this, weak, t, generation, asked](FramePtr frame) {
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            // A frame not taken into the queue goes after the lock is let go.
            if (auto i = weak.lock()) {
                std::lock_guard g(i->lock_);
                answered(*i, t, generation, frame, took);
            }
        });
        if (!taken) {
            // The compositor is still busy with frames no longer wanted; their
            // answers ask again.
            std::lock_guard g(item->lock_);
            --item->inFlight_;
            if (item->generation_ == generation) {
                --item->inFlightNow_;
                if (std::fabs(item->next_ - (t + item->frameSeconds() * step)) < kSlack) {
                    item->next_ = t;
                    item->skipped_ -= static_cast<std::uint64_t>(step - 1);
                }
            }
            return;
        }
    }
}

void Player::answered(PlayerItem& item, double time, std::uint64_t generation, FramePtr& frame, double took) {
    --item.inFlight_;
    if (item.generation_ == generation) --item.inFlightNow_;
    // A player that let the item go may be gone: nothing of it is touched then.
    if (item.player_ != this) return;
    item.composeSeconds_ = item.composeSeconds_ * 0.8 + took * 0.2;
    if (item.generation_ == generation) {
        const double at = steadyHostSeconds();
        if (item.rate_ > 0 && item.lastAnswer_ >= 0 && item.busyAfterAnswer_) {
            const double gap = at - item.lastAnswer_;
            item.madeEvery_ = item.madeEvery_ > 0 ? item.madeEvery_ * 0.8 + gap * 0.2 : gap;
        }
        item.lastAnswer_ = at;
        item.busyAfterAnswer_ = item.inFlightNow_ > 0;
    }
    if (item.generation_ == generation) {
        if (frame) item.frames_.push_back({time, std::move(frame), ++item.serial_});
        if (item.seek_ && item.seek_->generation == generation) {
            item.seekAnswered_.push_back(std::move(*item.seek_));
            item.seek_.reset();
        }
    }
    // More frames are wanted now there is room, and a seek answered is told:
    // the player's thread does both once woken. Nothing here waits on another
    // thread while the lock the main thread reads frames under is held. The
    // player cannot go meanwhile: it lets the item go under this lock first.
    kick();
}

}  // namespace qf::av
