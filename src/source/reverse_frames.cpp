#include "source/reverse_frames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/av/media_time.h"

namespace qf {

namespace {

constexpr double kWaitSeconds = 3.0;
constexpr double kIdleSeconds = 2.0;
constexpr std::size_t kMaxChunks = 3;
constexpr std::size_t kMaxForwardStreams = 4;
constexpr std::size_t kRingFrames = 12;
constexpr int kDecodeThreads = 3;
constexpr int kMaxChunkIndex = 1 << 30;

struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<ReverseFrames>> instances;
};

Registry& registry() {
    static Registry* r = new Registry;  // process-wide, never freed
    return *r;
}

int evenRound(double v) { return 2 * static_cast<int>(std::round(v / 2)); }

}  // namespace

// ---- chunks' completion ---------------------------------------------------

bool ReverseFrames::Chunk::waitDone(double seconds) {
    std::unique_lock l(doneLock);
    return doneSignal.wait_for(l, std::chrono::duration<double>(seconds), [this] { return done; });
}

void ReverseFrames::Chunk::markDone() {
    {
        std::lock_guard l(doneLock);
        done = true;
    }
    doneSignal.notify_all();
}

// ---- forward streams ------------------------------------------------------

struct ReverseFrames::ForwardStream {
    int limit = 0;
    std::shared_ptr<av::VideoReader> reader;
    int outW = 0, outH = 0;  // 0 when not scaling
    std::deque<Frame> ring;  // oldest first
    double lastPTS = -std::numeric_limits<double>::infinity();
    long long lastUsed = 0;
    bool finished = false;

    // The frame on screen at x: read on until a frame starts after x (or
    // exactly at it); the newest frame starting at or before x is the one.
    av::FramePtr frameAt(double x) {
        while (!finished && (ring.empty() || av::startsBefore(*ring.back().buffer, x))) {
            av::FramePtr f = reader->next();
            if (!f) {
                finished = true;
                break;
            }
            if (!std::isfinite(f->pts)) continue;
            ring.push_back({f->pts, f});
            lastPTS = f->pts;
            while (ring.size() > kRingFrames) ring.pop_front();
        }
        if (ring.empty()) return nullptr;
        for (auto it = ring.rbegin(); it != ring.rend(); ++it)
            if (av::startsAtOrBefore(*it->buffer, x)) return it->buffer;
        return ring.front().buffer;
    }
};

// ---- the instance ---------------------------------------------------------

std::shared_ptr<ReverseFrames> ReverseFrames::make(std::shared_ptr<const av::MediaFile> asset, int track, int naturalWidth,
                                                   int naturalHeight, bool tenBit, av::VideoReadOverrides readSettings) {
    std::shared_ptr<ReverseFrames> instance(
        new ReverseFrames(std::move(asset), track, naturalWidth, naturalHeight, tenBit, std::move(readSettings)));
    Registry& r = registry();
    std::lock_guard l(r.lock);
    std::erase_if(r.instances, [](const std::weak_ptr<ReverseFrames>& w) { return w.expired(); });
    r.instances.push_back(instance);
    return instance;
}

ReverseFrames::ReverseFrames(std::shared_ptr<const av::MediaFile> asset, int track, int naturalWidth, int naturalHeight,
                             bool tenBit, av::VideoReadOverrides readSettings)
    : asset_(std::move(asset)),
      track_(track),
      naturalWidth_(naturalWidth),
      naturalHeight_(naturalHeight),
      pixelFormat_(tenBit ? av::PixelFormat::rgba16f : av::PixelFormat::bgra8),
      readSettings_(std::move(readSettings)),
      lastTouched_(),  // the clock's epoch stands for the distant past: never asked
      decodes_("quillframe.reverse", kDecodeThreads) {
    if (const av::TrackInfo* t = asset_ ? asset_->track(track_) : nullptr) {
        if (t->nominalFrameRate > 1) fps_ = t->nominalFrameRate;
        alpha_ = av::pixelFormatHasAlpha(t->pixelFormat);
    }
}

ReverseFrames::~ReverseFrames() {
    // Decodes not yet started are dropped; the queue's own end then waits
    // for those in flight, before the members they use go.
    stopping_ = true;
}

void ReverseFrames::enqueueDecode(std::function<void()> job) {
    decodes_.async([this, job = std::move(job)] {
        if (!stopping_) job();
    });
}

double ReverseFrames::chunkLength(int limit, double fps) {
    if (limit <= 2000) return std::min(std::max(16.0 / fps, 0.15), 0.5);
    return std::min(std::max(8.0 / fps, 0.1), 0.25);
}

av::VideoOutputSettings ReverseFrames::outputSettings(int limit, bool forward) const {
    av::VideoOutputSettings s;
    s.pixelFormat = pixelFormat_;
    s = av::laidOver(s, readSettings_);
    const double m = std::max(naturalWidth_, naturalHeight_);
    if (limit * 1.02 < m && limit / m < 1) {
        const double scale = limit / m;
        s.width = evenRound(naturalWidth_ * scale);
        s.height = evenRound(naturalHeight_ * scale);
        if (forward || s.width < 2 || s.height < 2) {
            s.width = std::max(2, s.width);
            s.height = std::max(2, s.height);
        }
    }
    return s;
}

std::vector<ReverseFrames::Frame> ReverseFrames::decode(double from, double to, int limit) const {
    std::vector<Frame> frames;
    auto reader = av::VideoReader::open(asset_, track_, av::TimeRange::from(av::quantized(from), av::quantized(to)),
                                        outputSettings(limit, false));
    if (!reader) return frames;
    while (av::FramePtr f = reader->next()) {
        if (f->pts >= from - 0.0001 && f->pts < to - 0.0001) frames.push_back({f->pts, f});
    }
    return frames;
}

std::shared_ptr<ReverseFrames::Chunk> ReverseFrames::chunk(int index, int limit, double length) {
    std::shared_ptr<Chunk> c;
    {
        std::lock_guard l(lock_);
        ++clock_;
        lastTouched_ = Clock::now();
        Key key{index, limit};
        if (auto it = chunks_.find(key); it != chunks_.end()) {
            it->second->lastUsed = clock_;
            return it->second;
        }
        c = std::make_shared<Chunk>();
        c->lastUsed = clock_;
        chunks_[key] = c;
        if (chunks_.size() > kMaxChunks) {
            std::vector<std::pair<long long, Key>> others;
            for (const auto& [k, v] : chunks_)
                if (!(k == key)) others.push_back({v->lastUsed, k});
            std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::size_t drop = chunks_.size() - kMaxChunks;
            for (std::size_t i = 0; i < drop; ++i) chunks_.erase(others[i].second);
        }
    }
    trimIdleInstances();
    // The job holds the chunk, so a chunk evicted meanwhile still gets its
    // frames for whoever holds it.
    enqueueDecode([this, c, index, limit, length] {
        // The first chunk also holds whatever a stream shows before 0 (one
        // whose timestamps wrapped starts there), so no time from 0 on
        // lacks the frame on screen before it.
        double from = length * index;
        if (index == 0)
            if (const av::TrackInfo* t = asset_ ? asset_->track(track_) : nullptr) from = std::min(from, t->timeRange.start);
        std::vector<Frame> frames = decode(from, length * (index + 1), limit);
        {
            std::lock_guard l(lock_);
            c->frames = std::move(frames);
        }
        c->markDone();
    });
    return c;
}

av::FramePtr ReverseFrames::frameBefore(double x, int limit) {
    const double t = x - 0.000001;
    const double length = chunkLength(limit);
    // The chunk number in range of an int whatever the time: any time far
    // past the end behaves like one just past it, and a time that is not a
    // number like one before the start.
    const double slot = std::floor(t / length);
    int g = slot >= kMaxChunkIndex ? kMaxChunkIndex : slot >= 0 ? static_cast<int>(slot) : -1;
    // Past the track's end every chunk is empty: start in the last one that
    // can hold a frame rather than walk back through nothing.
    const std::optional<int> last = lastChunk(length);
    if (last && g > *last) g = *last;
    const int i = std::max(g, 0);
    std::shared_ptr<Chunk> c = chunk(i, limit, length);
    c->waitDone(kWaitSeconds);
    if (g > 0) chunk(i - 1, limit, length);  // prefetch the one before

    // Strictly before, compared exactly in the stream's units: a frame
    // starting at x itself is not before x.
    const auto latestBefore = [this, x](const Chunk& from) -> av::FramePtr {
        std::lock_guard l(lock_);
        for (auto it = from.frames.rbegin(); it != from.frames.rend(); ++it)
            if (av::startsBefore(*it->buffer, x)) return it->buffer;
        return nullptr;
    };
    // The earliest frame met: it starts at or after x, and once no frame is
    // found before x it is the stream's first.
    av::FramePtr first;
    const auto noteFirst = [this, &first](const Chunk& from) {
        std::lock_guard l(lock_);
        if (!from.frames.empty()) first = from.frames.front().buffer;
    };
    if (av::FramePtr f = latestBefore(*c)) return f;
    noteFirst(*c);
    // A chunk may hold no frame before x at all: x at the chunk's first frame,
    // or a gap in the stream longer than a chunk. Walk back chunk by chunk.
    // Without a known end a time may lie any distance past the frames, so the
    // walk then goes one chunk back only.
    const int lowest = last ? 0 : std::max(i - 1, 0);
    for (int j = i - 1; j >= lowest; --j) {
        std::shared_ptr<Chunk> previous = chunk(j, limit, length);
        previous->waitDone(kWaitSeconds);
        if (av::FramePtr f = latestBefore(*previous)) return f;
        noteFirst(*previous);
    }
    if (lowest > 0) return nullptr;
    // Nothing starts before x: x is at or before the first frame. When no
    // chunk up to x held a frame, the stream starts later still.
    for (int j = i + 1; !first && last && j <= *last; ++j) {
        std::shared_ptr<Chunk> next = chunk(j, limit, length);
        next->waitDone(kWaitSeconds);
        noteFirst(*next);
    }
    return first;
}

std::optional<int> ReverseFrames::lastChunk(double length) const {
    const av::TrackInfo* track = asset_ ? asset_->track(track_) : nullptr;
    if (!track || !(track->timeRange.duration > 0) || !std::isfinite(track->timeRange.end())) return std::nullopt;
    // One chunk of margin past the end's own: a declared length may fall a
    // little short of the last frame.
    const double slot = std::floor((track->timeRange.end() + 0.0001) / length) + 1;
    return slot >= kMaxChunkIndex ? kMaxChunkIndex : std::max(static_cast<int>(slot), 0);
}

av::FramePtr ReverseFrames::frameAt(double x, int limit) {
    {
        std::lock_guard l(lock_);
        lastTouched_ = Clock::now();
    }
    std::lock_guard forward(forwardLock_);
    ++forwardClock_;
    const double t = x > 0 ? x : 0.0;  // a time that is not a number reads as 0

    ForwardStream* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (auto& s : forwards_) {
        if (s->limit != limit) continue;
        bool afterOldest = s->ring.empty() ? t == std::numeric_limits<double>::infinity() : t >= s->ring.front().pts - 0.0001;
        if (!afterOldest || !(t <= s->lastPTS + 0.75)) continue;
        double distance = std::abs(t - s->lastPTS);
        if (distance < best) {
            best = distance;
            chosen = s.get();
        }
    }
    if (chosen) {
        chosen->lastUsed = forwardClock_;
        if (av::FramePtr f = chosen->frameAt(t)) return f;
    }

    trimIdleInstances();
    const double start = t - std::min(2.0 / fps_, t);
    auto stream = std::make_unique<ForwardStream>();
    stream->limit = limit;
    av::VideoOutputSettings settings = outputSettings(limit, true);
    stream->outW = settings.width;
    stream->outH = settings.height;
    stream->reader = av::VideoReader::open(asset_, track_, av::TimeRange::toEnd(av::quantized(std::max(start, 0.0))), settings);
    if (!stream->reader) return nullptr;
    stream->lastUsed = forwardClock_;
    ForwardStream* opened = stream.get();
    forwards_.push_back(std::move(stream));
    if (forwards_.size() > kMaxForwardStreams) {
        auto oldest = std::min_element(forwards_.begin(), forwards_.end(),
                                       [](const auto& a, const auto& b) { return a->lastUsed < b->lastUsed; });
        forwards_.erase(oldest);  // never the new one: it was used last
    }
    return opened->frameAt(t);
}

void ReverseFrames::trimIdleInstances() {
    std::vector<std::shared_ptr<ReverseFrames>> others;
    {
        Registry& r = registry();
        std::lock_guard l(r.lock);
        for (const auto& w : r.instances)
            if (auto p = w.lock(); p && p.get() != this) others.push_back(std::move(p));
    }
    const auto now = Clock::now();
    for (const auto& other : others) {
        bool idle;
        {
            std::lock_guard l(other->lock_);
            idle = now - other->lastTouched_ > std::chrono::duration<double>(kIdleSeconds);
            if (idle) other->chunks_.clear();
        }
        // An instance reading forwards right now is not idle; never wait for it.
        if (idle && other->forwardLock_.try_lock()) {
            other->forwards_.clear();
            other->forwardLock_.unlock();
        }
    }
}

std::size_t ReverseFrames::chunkCount() const {
    std::lock_guard l(lock_);
    return chunks_.size();
}

std::vector<int> ReverseFrames::chunkIndices() const {
    std::lock_guard l(lock_);
    std::vector<int> out;
    for (const auto& [k, v] : chunks_) out.push_back(k.index);
    return out;
}

std::size_t ReverseFrames::forwardStreamCount() const {
    std::lock_guard l(forwardLock_);
    return forwards_.size();
}

void ReverseFrames::ageForTesting(double seconds) {
    std::lock_guard l(lock_);
    if (lastTouched_ != Clock::time_point{})
        lastTouched_ -= std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace qf
