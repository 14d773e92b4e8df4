/*
 * Plays a composition as a set of lanes, each with a renderer on a common synchronizer and, while
 * it has sound to read, a feed that decodes its tracks. Public calls post their work to a queue
 * that owns the lanes; values that other threads read are copied out under small locks, and
 * generation counters let a newer start or stop overrule older queued work. A timer thread posts
 * pumps, which move sound from feeds to renderers up to a horizon a little ahead of the clock.
 * Render time runs on without jumps while media time wraps at a loop, and stretches record the
 * offset between them: render equals media plus offset. A mix is loaded first, then optionally
 * primed, then started.
 */
#include "playback/audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include "playback/audio_keep_alive.h"

namespace qf {

namespace {

// Caller seconds on the timeline's tick grid (1/60000 s, halves away from zero).
double onTicks(double seconds) { return static_cast<double>(std::llround(seconds * 60000.0)) / 60000.0; }

// Whole samples, halves away from zero.
std::int64_t samples(double seconds, double rate) { return std::llround(seconds * rate); }

constexpr double kJoinMargin = 0.1;    // a joining lane starts this far beyond the heard moment
constexpr double kCutMargin = 0.03;    // queued sound ending sooner than this cannot carry a cut
constexpr double kPrimeReach = 0.5;    // how far beyond the horizon a lane's first buffer may lie
constexpr double kStartMargin = 0.008; // the least time between setting a start and its host time

// Keeps samples [from, from + count) of an interleaved stereo buffer.
void keepFrames(std::vector<float>& s, std::int64_t from, std::int64_t count) {
    // Indices are doubled for stereo: from 2 with count 3 keeps values 4 up to 10. The tail is
    // erased first, while `a` and `b` still count from the old beginning. from + count must not
    // exceed the frames present.
    const auto a = static_cast<std::ptrdiff_t>(from * 2), b = static_cast<std::ptrdiff_t>((from + count) * 2);
    s.erase(s.begin() + b, s.end());
    s.erase(s.begin(), s.begin() + a);
}

}  // namespace

AudioStream::AudioStream() : AudioStream(audio::makeDefaultOutput(48000), &AudioKeepAlive::shared()) {
    // A new default device has its own latency. Made on the main thread,
    // where the device signals arrive.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Without a watcher, when made on another thread, the latency stays as measured until
        // deviceChanged() is called directly.
        deviceWatcher_ = new QMediaDevices;
        QObject::connect(deviceWatcher_, &QMediaDevices::audioOutputsChanged, [this] { deviceChanged(); });
    }
}

AudioStream::AudioStream(std::unique_ptr<audio::AudioOutput> output, AudioKeepAlive* keepAlive)
    : synchronizer_(std::make_unique<audio::Synchronizer>(std::move(output))), keepAlive_(keepAlive) {
    measureLatency();
    for (int i = 0; i < kSpareRenderers; ++i) spareRenderers_.push_back(synchronizer_->addRenderer());
    // Started last, when the synchronizer and the spare renderers it works towards exist.
    ticker_ = std::thread([this] { ticker(); });
}

// The watcher goes first so no further device signal arrives, then the ticker is joined so no
// further pump is posted. The final sync waits for its turn in the queue before cancelling the
// readers.
AudioStream::~AudioStream() {
    delete deviceWatcher_;
    {
        std::lock_guard g(tickLock_);
        tickQuit_ = true;
    }
    tickWake_.notify_all();
    ticker_.join();
    queue_.sync([this] {
        for (auto& [id, lane] : lanes_) dropFeed(lane);
    });
}

// ---- the timer ----------------------------------------------------------------------------------

void AudioStream::ticker() {
    std::unique_lock lock(tickLock_);
    while (!tickQuit_) {
        tickWake_.wait_for(lock, std::chrono::milliseconds(kPumpIntervalMs));
        if (tickQuit_) break;
        // The order of the two tests matters: the queued flag is raised only when the timer runs,
        // because a raised flag without a posted pump would stop pumping for good.
        if (!timerRunning_.load() || pumpQueued_.exchange(true)) continue;
        // One pump waits in the queue at most: a late queue is not flooded.
        queue_.async([this] {
            // Lowered before pumping, so a tick that falls during a long pump can still queue the
            // next one.
            pumpQueued_.store(false);
            // stop() may have run between the tick and this task, so the timer is asked again.
            if (timerRunning_.load()) pump(std::nullopt);
        });
    }
}

void AudioStream::pumpNow() {
    queue_.sync([this] { pump(std::nullopt); });
}

// ---- latency ------------------------------------------------------------------------------------

void AudioStream::measureLatency() {
    const double seconds = std::clamp(synchronizer_->output().latency(), 0.0, audio::AudioOutput::kLatencyCap);
    // Two copies: `latency_` is used in the queue's calculations without a lock, and
    // `latencySeconds_` is the one other threads read.
    latency_ = seconds;
    std::lock_guard g(latencyLock_);
    latencySeconds_ = seconds;
}

void AudioStream::deviceChanged() {
    queue_.async([this] { measureLatency(); });
}

double AudioStream::latency() const {
    std::lock_guard g(latencyLock_);
    return latencySeconds_;
}

// ---- readers on other threads --------------------------------------------------------------------

bool AudioStream::isPlaying() const {
    std::lock_guard g(syncLock_);
    return sync_.playing;
}

std::optional<double> AudioStream::primedTime() const {
    std::lock_guard g(syncLock_);
    return sync_.primedTime;
}

double AudioStream::hostNow() const {
    const audio::AudioOutput& output = synchronizer_->output();
    // An output that does not follow real time is read directly; mixing in the steady clock would
    // move its time on between its own steps.
    if (!output.runsInRealTime()) return output.hostTime();
    using namespace std::chrono;
    return hostClock_.read(duration<double>(steady_clock::now().time_since_epoch()).count(), output.hostTime());
}

// Translates a host time into a media time through the newest stretch already begun. Playing from
// 2 s in a loop of 2 to 4 s gives stretches starting at render 2 with offset 0 and at render 4
// with offset 2, so render 5 is media 3. A moment before the first stretch uses the first one's
// offset.
std::optional<double> AudioStream::timelineTime(double host) const {
    std::vector<Stretch> stretches;
    {
        std::lock_guard g(syncLock_);
        if (!sync_.playing) return std::nullopt;
        stretches = sync_.stretches;
    }
    if (stretches.empty()) return std::nullopt;
    const double render = synchronizer_->renderTime(host);
    const Stretch* pick = &stretches.front();
    // Searched from the back because the latest stretch that has begun is the valid one; the small
    // tolerance absorbs rounding at its very start.
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        if (it->render <= render + 1e-9) {
            pick = &*it;
            break;
        }
    return render - pick->offset;
}

std::map<Uuid, bool> AudioStream::audible() const {
    std::lock_guard g(askedLock_);
    return askedAudible_;
}

std::map<Uuid, float> AudioStream::gains() const {
    std::lock_guard g(askedLock_);
    return askedGains_;
}

// ---- stretches ----------------------------------------------------------------------------------

std::optional<AudioStream::Stretch> AudioStream::stretch(double render) const {
    if (stretches_.empty()) return std::nullopt;
    for (auto it = stretches_.rbegin(); it != stretches_.rend(); ++it)
        if (it->render <= render + 1e-9) return *it;
    return stretches_.front();
}

void AudioStream::publishStretches() {
    std::lock_guard g(syncLock_);
    sync_.stretches = stretches_;
}

// ---- feeds --------------------------------------------------------------------------------------

void AudioStream::dropFeed(Lane& lane) {
    if (lane.feed && lane.feed->reader) lane.feed->reader->cancel();
    lane.feed.reset();
}

// Also throws away sound already queued in the renderer. Tracks, rate, volume and boost stay, so
// the lane can be fed again at once.
void AudioStream::resetLane(Lane& lane) {
    dropFeed(lane);
    lane.held.reset();
    lane.needsPrime = false;
    lane.queuedEnd.reset();
    lane.readEnd.reset();
    lane.renderer->flush();
}

// Opens a reader for the lane from media time `from`, with `offset` as render minus media and
// `lead` as the run-up decoded before it. Gives none when there is no composition, no audio track
// of the lane in it, nothing left to play, or no reader.
std::optional<AudioStream::Feed> AudioStream::makeFeed(Lane& lane, double from, double offset, double lead) {
    if (!composition_) return std::nullopt;
    std::vector<av::TrackID> present;
    for (av::TrackID id : lane.tracks)
        if (const auto* t = composition_->track(id); t && t->mediaType() == av::MediaType::audio) present.push_back(id);
    if (present.empty()) return std::nullopt;

    // A feed asked to start at the loop's end starts at its beginning, one
    // loop length later in render time.
    if (loop_) {
        const double period = 1.0 / lane.rate;
        // One sample of tolerance, so rounding cannot open a feed of almost no length. With a loop
        // of 2 to 4 s, from 4 at offset 0 becomes from 2 at offset 2: still render time 4.
        if (from >= loop_->second - period) {
            offset += loop_->second - loop_->first;
            from = loop_->first;
        }
    }
    const double end = loop_ ? std::min(duration_, loop_->second) : duration_;
    // Written as a negation so that a time that is not a number is refused too.
    if (!(end > from)) return std::nullopt;

    // The lane's part of the mix, in the mix's order; a spectral lane keeps
    // the pitch on every one of its tracks.
    auto mix = std::make_shared<av::AudioMix>();
    if (mix_)
        for (const auto& p : mix_->inputParameters)
            if (std::find(present.begin(), present.end(), p.trackID) != present.end()) mix->inputParameters.push_back(p);
    if (lane.needsSpectral) {
        // A track without parameters of its own gets an entry here, since the algorithm below is
        // set on entries.
        for (av::TrackID id : present)
            if (!mix->parameters(id)) {
                av::AudioMixInputParameters p;
                p.trackID = id;
                mix->inputParameters.push_back(p);
            }
        for (auto& p : mix->inputParameters) p.timePitchAlgorithm = av::TimePitchAlgorithm::spectral;
    }

    // The reader starts on a tenth of a second at least the lead before
    // `from` (never below 0) and runs a lead past the end.
    const double rangeStart = std::max(0.0, std::floor((from - lead) * 10.0)) / 10.0;
    const double rangeEnd = std::min(end + kLead, duration_);
    auto reader = av::AudioMixReader::open(composition_, mix, av::TimeRange::from(rangeStart, rangeEnd), present);
    if (!reader) return std::nullopt;

    // Lanes that wrap with the same offset share one stretch, so the list grows once per pass and
    // not once per lane. The oldest go when it is over its limit.
    if (stretches_.empty() || stretches_.back().offset != offset) {
        stretches_.push_back({from + offset, offset});
        if (stretches_.size() > kMaxStretches) stretches_.erase(stretches_.begin(), stretches_.end() - kMaxStretches);
        publishStretches();
    }
    Feed feed{reader, offset, from, end, lane.rate, nullptr};
    // The reader delivers one fixed rate, so the conversion is needed just for lanes that run at
    // another.
    if (lane.rate != kReaderRate)
        feed.resampler = std::make_shared<audio::LinearResampler>(static_cast<int>(kReaderRate), static_cast<int>(lane.rate));
    return feed;
}

void AudioStream::join(Lane& lane, bool pumpNow) {
    if (lane.tracks.empty()) return;
    // Far enough ahead that the sound can be decoded and queued before it is due. With the clock
    // at 10 s, a latency of 0.05 and an offset of 2, the lane joins at render 10.15, which is
    // media 8.15.
    const double t = synchronizer_->currentTime() + latency_ + kJoinMargin;
    const auto s = stretch(t);
    if (!s) return;
    const double media = t - s->offset;
    dropFeed(lane);
    lane.held.reset();
    // Marks the lane as read up to the joining moment; pump() reads on from this mark and skips a
    // lane without one.
    lane.readEnd = Cut{t, media};
    lane.feed = makeFeed(lane, media, s->offset, kLead);
    if (pumpNow) pump(std::nullopt);
}

// Takes decoded sound from the lane's feed until one buffer is held (true),
// or the feed ends (false; a loop opens the next pass).
bool AudioStream::readInto(Lane& lane) {
    Feed& feed = *lane.feed;
    av::AudioBuffer block;
    if (!feed.reader->next(block)) return false;
    double pts = block.pts;
    std::vector<float> data(block.floats(), block.floats() + static_cast<std::size_t>(block.frames) * 2);
    if (feed.resampler) {
        std::vector<float> out;
        const std::int64_t first = feed.resampler->push(data.data(), block.frames, samples(block.pts, kReaderRate), out);
        if (out.empty()) return true;  // nothing yet on the lane's grid; read on
        // The resampler tells the index of its first output sample on the lane's grid, so the time
        // is derived from that and not from the block's own.
        pts = static_cast<double>(first) / feed.rate;
        data = std::move(out);
    }
    auto frames = static_cast<std::int64_t>(data.size() / 2);
    // Cuts at the feed's end, since the reader runs on past it. With the end at 4 s and a block at
    // 3.99, 480 frames are kept at 48 kHz.
    const std::int64_t keep = samples(feed.until - pts, feed.rate);
    if (keep < 1) return false;
    if (frames > keep) {
        keepFrames(data, 0, keep);
        frames = keep;
    }
    if (pts < feed.from) {
        // Drops the run-up: a block at 3.26 for a feed from 3.27 loses 480 frames at 48 kHz, and
        // its time moves on by as much.
        const std::int64_t skip = samples(feed.from - pts, feed.rate);
        if (skip >= frames) return true;  // all before the start: read on
        if (skip > 0) {
            keepFrames(data, skip, frames - skip);
            frames -= skip;
            pts += static_cast<double>(skip) / feed.rate;
        }
    }
    if (!std::isfinite(pts)) return true;
    const double length = static_cast<double>(frames) / feed.rate;
    audio::SampleBuffer buffer{pts + feed.offset, static_cast<int>(feed.rate), std::move(data)};
    lane.held = Held{std::move(buffer), pts + feed.offset, pts, length};
    return true;
}

// Fills the lanes up to a horizon. A given `until` serves priming and starting, when the clock
// stands; without one the horizon follows the clock, and nothing happens unless playing.
void AudioStream::pump(std::optional<double> until) {
    pumps_.fetch_add(1, std::memory_order_relaxed);
    double horizon;
    if (until) {
        horizon = *until;
    } else if (playing_) {
        horizon = synchronizer_->currentTime() + latency_ + kAhead;
    } else {
        return;
    }
    for (auto& [id, lane] : lanes_) {
        // A failed renderer is replaced and its volume carried over. What it had queued is lost,
        // so the queued end is forgotten and the lane joins again slightly ahead.
        if (lane.renderer->status() == audio::Renderer::Status::failed) {
            const float volume = lane.renderer->volume();
            synchronizer_->removeRenderer(lane.renderer);
            lane.renderer = synchronizer_->addRenderer();
            lane.renderer->setVolume(volume);
            lane.queuedEnd.reset();
            join(lane, true);
            continue;
        }
        while (lane.renderer->isReadyForMoreMediaData()) {
            if (lane.held) {
                // A lane just cut over may take its first buffer from up to half a second beyond
                // the horizon, so its renderer has something to run on early. After one buffer, or
                // one found too far away, the normal horizon applies.
                const double limit = lane.needsPrime ? horizon + kPrimeReach : horizon;
                if (lane.held->render >= limit) {
                    lane.needsPrime = false;
                    break;
                }
                Held held = std::move(*lane.held);
                lane.held.reset();
                const Cut end{held.render + held.length, held.media + held.length};
                auto& s = held.buffer.samples;
                const bool silent = !s.empty() && std::all_of(s.begin(), s.end(), [](float v) { return v == 0.0f; });
                // Silence is not queued, but it counts as read. `queuedEnd` therefore marks the
                // end of the last audible sound, which is what the cuts in load() and setLoop() go
                // by.
                if (!silent) {
                    // The boost is multiplied in at the last moment, so a held buffer follows a
                    // gain change while one already queued keeps the old boost.
                    if (std::fabs(lane.boost - 1.0f) > 0.0001f)
                        for (float& v : s) v *= lane.boost;
                    lane.renderer->enqueue(std::move(held.buffer));
                    lane.queuedEnd = end;
                }
                lane.readEnd = end;
                lane.needsPrime = false;
                continue;
            }
            if (!lane.feed || !lane.readEnd) break;
            if (!(lane.readEnd->render < horizon || lane.needsPrime)) break;
            if (readInto(lane)) continue;
            // The feed ended: without a loop the lane is done; with one the
            // next pass opens at the loop start, one loop length later.
            const double offset = lane.feed->offset;
            dropFeed(lane);
            // Passing the loop's end makes makeFeed() wrap to its start and add one loop length to
            // the offset. If no feed comes back, the next turn leaves the lane.
            if (loop_) lane.feed = makeFeed(lane, loop_->second, offset, kLead);
        }
    }
}

// ---- prime --------------------------------------------------------------------------------------

void AudioStream::clearPrime() {
    if (!primed_) return;
    primed_.reset();
    {
        std::lock_guard g(syncLock_);
        sync_.primedTime.reset();
    }
    // During play the lanes hold sound that is being heard, so just the note of the prime is
    // dropped.
    if (playing_) return;
    for (auto& [id, lane] : lanes_) resetLane(lane);
}

void AudioStream::topUpSpares() {
    while (spareRenderers_.size() < static_cast<std::size_t>(kSpareRenderers))
        spareRenderers_.push_back(synchronizer_->addRenderer());
}

// Fills the renderers while the clock stands at `at`, so a following start() needs only to set the
// rate. The generations are taken at the call, and a later prime, start or stop makes this work
// drop out when its turn comes.
void AudioStream::prime(double at) {
    std::uint64_t generation, primeGeneration;
    {
        std::lock_guard g(syncLock_);
        generation = sync_.generation;
        primeGeneration = ++sync_.primeGeneration;
    }
    queue_.async([this, at, generation, primeGeneration] {
        {
            std::lock_guard g(syncLock_);
            if (sync_.generation != generation || sync_.primeGeneration != primeGeneration) return;
        }
        if (playing_ || !composition_) return;
        const double t = onTicks(at);
        if (!(t < duration_)) return;
        // Already primed for this moment, composition and duration: the queued sound is kept as it
        // is.
        if (primed_ && primed_->composition == composition_.get() && std::fabs(primed_->time - t) < 0.001 &&
            primed_->duration == duration_)
            return;
        for (auto& [id, lane] : lanes_) resetLane(lane);
        for (auto& r : spareRenderers_) r->flush();
        topUpSpares();
        // The clock is parked at `t`, which makes render and media time equal at the outset, hence
        // the single stretch with offset 0.
        synchronizer_->setRate(0, t);
        stretches_ = {{t, 0}};
        for (auto& [id, lane] : lanes_) {
            if (lane.tracks.empty()) continue;
            lane.readEnd = Cut{t, t};
            lane.feed = makeFeed(lane, t, 0, kStartLead);
        }
        pump(t + latency_ + kPrimeAhead);
        std::lock_guard g(syncLock_);
        // Asked again because a start or stop may have come in during the decoding. The prime is
        // then not recorded, and a start fills the lanes afresh.
        if (sync_.generation == generation && sync_.primeGeneration == primeGeneration) {
            primed_ = PrimedState{t, composition_.get(), duration_};
            sync_.primedTime = t;
        }
    });
}

// Tells whether the sound already queued can serve a start at `t`. One failed renderer spoils it,
// because that lane's queued sound is gone.
bool AudioStream::validPrime(double t) const {
    if (playing_ || !primed_) return false;
    for (const auto& [id, lane] : lanes_)
        if (lane.renderer->status() == audio::Renderer::Status::failed) return false;
    return primed_->composition == composition_.get() && std::fabs(primed_->time - t) < 0.002 &&
           primed_->duration == duration_;
}

// ---- start and stop -----------------------------------------------------------------------------

void AudioStream::start(double at, double host, std::function<void(double)> onHostReady) {
    std::uint64_t generation;
    {
        // Done on the caller's thread, so readers see the old play as over at once and queued work
        // of an older generation gives up.
        std::lock_guard g(syncLock_);
        generation = ++sync_.generation;
        sync_.playing = false;
        sync_.stretches.clear();
        sync_.primedTime.reset();
    }
    queue_.async([this, at, host, generation, onHostReady = std::move(onHostReady)] {
        {
            std::lock_guard g(syncLock_);
            if (sync_.generation != generation) return;
        }
        const double t = onTicks(at);
        const bool valid = validPrime(t);
        // A prime serves one start; from here its sound is being played.
        primed_.reset();
        if (keepAlive_) keepAlive_->setPlaying(true);

        // Nothing usable is queued, so the lanes are emptied and filled on the spot, with the
        // clock parked at `t` as in prime().
        if (!valid) {
            for (auto& [id, lane] : lanes_) {
                dropFeed(lane);
                lane.renderer->flush();
            }
            for (auto& r : spareRenderers_) r->flush();
            if (!playing_) topUpSpares();
            synchronizer_->setRate(0, t);
            stretches_ = {{t, 0}};
            for (auto& [id, lane] : lanes_) {
                lane.held.reset();
                lane.needsPrime = false;
                lane.queuedEnd.reset();
                lane.readEnd.reset();
                if (lane.tracks.empty()) continue;
                lane.readEnd = Cut{t, t};
                lane.feed = makeFeed(lane, t, 0, kStartLead);
            }
            pump(t + latency_ + kPrimeAhead);
            std::lock_guard g(syncLock_);
            if (sync_.generation != generation) return;  // a newer start or a stop took over
        }
        // A host time too near or past is moved back. Asked for 100 with the host at 99.99 and a
        // latency of 0.05, the start falls at 100.048; the callback is given this time, not the
        // one asked for.
        const double when = std::max(host, synchronizer_->hostNow() + latency_ + kStartMargin);
        synchronizer_->setRate(1.0, t, when);
        playing_ = true;
        stretches_ = {{t, 0}};
        {
            std::lock_guard g(syncLock_);
            // A stop or newer start during the setup has already cleared the published state,
            // which must not be set again here.
            if (sync_.generation == generation) {
                sync_.playing = true;
                sync_.stretches = stretches_;
            }
        }
        if (onHostReady) onHostReady(when);
        timerRunning_.store(true);
        // A prime may reach less far than the playing horizon, so it is topped up now; a start
        // without one was filled just above.
        if (valid) pump(std::nullopt);
        warmIdleRenderers(t);
    });
}

// Idle renderers get a short silent buffer at the start so that a lane
// joining later finds its renderer already running.
void AudioStream::warmIdleRenderers(double at) {
    // The buffer is 256 stereo frames, about 5 ms at 48 kHz.
    auto silent = [at] { return audio::SampleBuffer{at, 48000, std::vector<float>(256 * 2, 0.0f)}; };
    for (auto& r : spareRenderers_)
        if (r->isReadyForMoreMediaData()) r->enqueue(silent(), false);
    for (auto& [id, lane] : lanes_)
        if (lane.tracks.empty() && lane.renderer->isReadyForMoreMediaData()) lane.renderer->enqueue(silent(), false);
}

void AudioStream::stop() {
    {
        std::lock_guard g(syncLock_);
        ++sync_.generation;
        sync_.playing = false;
        sync_.stretches.clear();
        sync_.primedTime.reset();
    }
    if (keepAlive_) keepAlive_->setPlaying(false);
    queue_.async([this] {
        playing_ = false;
        primed_.reset();
        // Freezes the clock where it is instead of moving it.
        synchronizer_->setRate(0, synchronizer_->currentTime());
        timerRunning_.store(false);
        for (auto it = lanes_.begin(); it != lanes_.end();) {
            // Lanes the last load no longer named were kept to let their sound end. Now they go,
            // and their renderers refill the spares as long as there is room.
            if (wanted_.contains(it->first)) {
                ++it;
                continue;
            }
            Lane& lane = it->second;
            dropFeed(lane);
            lane.renderer->flush();
            if (spareRenderers_.size() > static_cast<std::size_t>(kSpareRenderers - 1)) {
                synchronizer_->removeRenderer(lane.renderer);
            } else {
                spareRenderers_.push_back(lane.renderer);
            }
            it = lanes_.erase(it);
        }
        topUpSpares();
        for (auto& r : spareRenderers_) r->flush();
        for (auto& [id, lane] : lanes_) resetLane(lane);
        // With no stretch left, join() has no offset to work from and does nothing until the next
        // start or prime.
        stretches_.clear();
    });
}

// ---- loop and duration --------------------------------------------------------------------------

void AudioStream::setDuration(double seconds) {
    const double d = onTicks(seconds);
    // Feeds already open keep their old end. A prime made with another duration no longer passes
    // validPrime().
    queue_.async([this, d] { duration_ = d; });
}

void AudioStream::setLoop(std::optional<Loop> loop) {
    if (loop) loop = Loop{onTicks(loop->first), onTicks(loop->second)};
    queue_.async([this, loop] {
        if (!loop && !loop_) return;
        if (loop && loop_ && *loop == *loop_) return;
        loop_ = loop;
        if (playing_) {
            for (auto& [id, lane] : lanes_) {
                dropFeed(lane);
                lane.held.reset();
                if (lane.tracks.empty()) continue;
                const double t = synchronizer_->currentTime() + latency_ + kCutMargin;
                // Enough sound is queued to bridge the change, so the new feed takes over exactly
                // where it ends: queued up to render 10 and media 8, it opens at 8 with offset 2.
                // Otherwise the lane joins a little ahead.
                if (lane.queuedEnd && lane.queuedEnd->render > t) {
                    const Cut cut = *lane.queuedEnd;
                    lane.readEnd = cut;
                    lane.needsPrime = true;
                    lane.feed = makeFeed(lane, cut.media, cut.render - cut.media, kLead);
                    pump(std::nullopt);
                } else {
                    join(lane, true);
                }
            }
        }
        // The primed sound already runs past the new loop's end, where it should have wrapped.
        if (loop && primed_ && primed_->time + latency_ + kPrimeAhead >= loop->second) clearPrime();
    });
}

// ---- gains --------------------------------------------------------------------------------------

void AudioStream::applyGain(const Uuid& id, Lane& lane) {
    float gain = 1;
    if (auto a = audible_.find(id); a != audible_.end() && !a->second) {
        gain = 0;
    } else if (auto g = trackGains_.find(id); g != trackGains_.end()) {
        gain = g->second;
    }
    const float volume = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
    if (lane.renderer->volume() != volume) lane.renderer->setVolume(volume);
    lane.boost = std::max(std::isnan(gain) ? 0.0f : gain, 1.0f);
}

void AudioStream::setAudible(const std::map<Uuid, bool>& audible) {
    {
        // Kept apart from the queue's copy, so audible() returns what was last asked for even
        // before the queue has applied it.
        std::lock_guard g(askedLock_);
        askedAudible_ = audible;
    }
    queue_.async([this, audible] {
        audible_ = audible;
        for (auto& [id, lane] : lanes_) applyGain(id, lane);
    });
}

void AudioStream::setTrackGains(const std::map<Uuid, float>& gains) {
    {
        std::lock_guard g(askedLock_);
        askedGains_ = gains;
    }
    queue_.async([this, gains] {
        trackGains_ = gains;
        bool boostMoved = false;
        for (auto& [id, lane] : lanes_) {
            const float before = lane.boost;
            applyGain(id, lane);
            if (std::fabs(lane.boost - before) > 0.0001f) boostMoved = true;
        }
        // Primed samples were scaled with the old boost.
        if (boostMoved && !playing_ && primed_) clearPrime();
    });
}

// ---- loading a mix ------------------------------------------------------------------------------

void AudioStream::load(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix,
                       double duration, std::map<Uuid, LaneConfig> tracks) {
    // Sorts the lanes by what the new mix does to them (joining, switching or retiring), chooses
    // the moments at which old sound gives way to new, and opens the feeds there. Unchanged lanes
    // play on with the feeds they have.
    queue_.async([this, composition = std::move(composition), mix = std::move(mix), duration,
                  tracks = std::move(tracks)]() mutable {
        composition_ = std::move(composition);
        mix_ = std::move(mix);
        duration_ = onTicks(duration);
        if (!playing_ && primed_) clearPrime();
        // Without a composition the named lanes stay, but with no tracks.
        if (!composition_)
            for (auto& [id, config] : tracks) config = LaneConfig{{}, 48000, false, config.signature};
        // stop() uses this set to tell lanes to keep from those merely playing out.
        wanted_.clear();
        for (const auto& [id, config] : tracks) wanted_.insert(id);
        const double now = synchronizer_->currentTime();

        // These point into `lanes_` while others are erased and added below, so the container must
        // keep its elements in place.
        std::vector<Lane*> switching, joining, retiring;
        for (auto it = lanes_.begin(); it != lanes_.end();) {
            if (tracks.contains(it->first)) {
                ++it;
                continue;
            }
            Lane& lane = it->second;
            if (playing_) {
                // A lane dropped during play first loses its tracks and retires. A later load that
                // finds it without a feed and with its queued sound over takes its renderer back.
                const bool had = !lane.tracks.empty();
                lane.tracks.clear();
                if (had) {
                    retiring.push_back(&lane);
                } else if (!lane.feed && (!lane.queuedEnd || lane.queuedEnd->render <= now)) {
                    // Its queued sound has played out: the renderer becomes a spare.
                    lane.renderer->flush();
                    spareRenderers_.push_back(lane.renderer);
                    it = lanes_.erase(it);
                    continue;
                }
                ++it;
            } else {
                resetLane(lane);
                synchronizer_->removeRenderer(lane.renderer);
                it = lanes_.erase(it);
            }
        }
        for (auto& [id, config] : tracks) {
            if (auto it = lanes_.find(id); it != lanes_.end()) {
                Lane& lane = it->second;
                const bool had = !lane.tracks.empty();
                const bool changed = config.signature != lane.signature || config.rate != lane.rate ||
                                     config.needsSpectral != lane.needsSpectral || had != !config.tracks.empty();
                lane.tracks = config.tracks;
                lane.rate = config.rate;
                lane.needsSpectral = config.needsSpectral;
                lane.signature = config.signature;
                if (!config.tracks.empty()) {
                    if (playing_ && changed) (had ? switching : joining).push_back(&lane);
                } else if (playing_) {
                    if (had) retiring.push_back(&lane);
                } else {
                    resetLane(lane);
                }
                continue;
            }
            Lane lane;
            lane.tracks = config.tracks;
            lane.rate = config.rate;
            lane.needsSpectral = config.needsSpectral;
            lane.signature = config.signature;
            // A spare is preferred during play because it was warmed at the start; a new renderer
            // is added when none is left.
            if (playing_ && !spareRenderers_.empty()) {
                lane.renderer = spareRenderers_.back();
                spareRenderers_.pop_back();
            } else {
                lane.renderer = synchronizer_->addRenderer();
            }
            applyGain(id, lane);
            Lane& stored = lanes_[id] = std::move(lane);
            if (playing_ && !stored.tracks.empty()) joining.push_back(&stored);
        }

        // The earliest moment a cut can still be prepared for; queued sound ending before it
        // cannot carry one.
        const double t0 = synchronizer_->currentTime() + latency_ + kCutMargin;
        std::optional<Cut> retireCut, switchCut;
        // If new sound is coming in, it should enter where the retiring sound ends, so the latest
        // queued end among those lanes is taken. With nothing coming in there is no such cut, and
        // the retiring lanes are silenced at once.
        if (!joining.empty() || !switching.empty()) {
            for (Lane* lane : retiring)
                if (lane->queuedEnd && lane->queuedEnd->render > t0 && (!retireCut || lane->queuedEnd->render > retireCut->render))
                    retireCut = lane->queuedEnd;
            // When two or more lanes change together, the latest queued end of the switching ones
            // gives lanes without queued sound a common moment to enter.
            if (joining.size() + switching.size() >= 2)
                for (Lane* lane : switching)
                    if (lane->queuedEnd && lane->queuedEnd->render > t0 &&
                        (!switchCut || lane->queuedEnd->render > switchCut->render))
                        switchCut = lane->queuedEnd;
        }
        for (Lane* lane : retiring) {
            if (!retireCut) {
                resetLane(*lane);
            } else {
                // Stops reading; its queued sound plays out to its own end.
                dropFeed(*lane);
                lane->held.reset();
                lane->readEnd.reset();
            }
        }
        std::vector<Lane*> changing = joining;
        changing.insert(changing.end(), switching.begin(), switching.end());
        for (Lane* lane : changing) {
            dropFeed(*lane);
            lane->held.reset();
            if (lane->tracks.empty()) continue;
            std::optional<Cut> cut;
            // The lane's own queued end comes first, put off to the retiring cut if that is later:
            // with its own at 10.6 and the retiring one at 10.9, it resumes at 10.9. A lane
            // without usable sound takes a shared cut.
            if (lane->queuedEnd && lane->queuedEnd->render > t0) {
                cut = lane->queuedEnd;
                if (retireCut && retireCut->render > cut->render) cut = retireCut;
            } else {
                cut = retireCut ? retireCut : switchCut;
            }
            // Nothing to line up with, so the lane enters just ahead of the clock, as in join().
            if (!cut) {
                const double t = synchronizer_->currentTime() + latency_ + kJoinMargin;
                const auto s = stretch(t);
                if (!s) continue;
                const double media = t - s->offset;
                lane->readEnd = Cut{t, media};
                lane->feed = makeFeed(*lane, media, s->offset, kLead);
                continue;
            }
            lane->readEnd = cut;
            lane->needsPrime = true;
            lane->feed = makeFeed(*lane, cut->media, cut->render - cut->media, kLead);
        }
        // Pumped once after the feeds are set, so the changed lanes fill in the same pass.
        if (playing_ && !changing.empty()) pump(std::nullopt);
    });
}

// ---- views for tests ----------------------------------------------------------------------------

std::map<Uuid, AudioStream::LaneView> AudioStream::lanesNow() {
    std::map<Uuid, LaneView> out;
    // Read in the queue, where the lanes may be touched without a lock; `out` outlives the call
    // because sync waits.
    queue_.sync([&] {
        for (const auto& [id, lane] : lanes_) {
            LaneView v;
            v.hasFeed = lane.feed.has_value();
            if (lane.queuedEnd) v.queuedEnd = lane.queuedEnd->render;
            v.volume = lane.renderer->volume();
            v.boost = lane.boost;
            v.tracks = lane.tracks;
            out[id] = v;
        }
    });
    return out;
}

std::size_t AudioStream::spareCount() {
    std::size_t n = 0;
    queue_.sync([&] { n = spareRenderers_.size(); });
    return n;
}

std::vector<std::pair<double, double>> AudioStream::stretchesNow() {
    std::vector<std::pair<double, double>> out;
    queue_.sync([&] {
        for (const auto& s : stretches_) out.emplace_back(s.render, s.offset);
    });
    return out;
}

}  // namespace qf
