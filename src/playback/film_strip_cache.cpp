#include "playback/film_strip_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <map>

#include <QCoreApplication>

#include "platform/core/app_paths.h"
#include "platform/core/cache_reading.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "platform/core/whole_file.h"
#include "source/gate/playback_gate.h"
#include "playback/scrub_frame_cache.h"
#include "source/cache_file.h"
#include "source/reverse_audio.h"

namespace qf {

namespace {

// Strips are at most 120 small JPEG pictures, a few megabytes; a file far
// larger than any strip is not read into memory.
constexpr std::size_t kLargestFile = 64ull * 1024 * 1024;

// ---- binary property lists: an array of data objects ----------------------------------------

constexpr char kMagic[] = "bplist00";
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kTrailerSize = 32;

// Bytes needed for an unsigned value: 1, 2, 4 or 8.
int widthFor(std::uint64_t value) {
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFFull) return 4;
    return 8;
}

void putBigEndian(QByteArray& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An object's marker with its length: in the marker's low half below 15,
// else 15 and an integer object after it.
void putMarker(QByteArray& out, std::uint8_t type, std::uint64_t length) {
    if (length < 15) {
        out.append(static_cast<char>((type << 4) | length));
        return;
    }
    out.append(static_cast<char>((type << 4) | 0xF));
    const int width = widthFor(length);
    const int power = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(static_cast<char>(0x10 | power));
    putBigEndian(out, length, width);
}

std::optional<std::uint64_t> bigEndian(const CheckedBytes& in, std::size_t offset, std::size_t width) {
    if (!in.has(offset, width)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | in.data()[offset + i];
    return value;
}

bool validWidth(std::uint64_t w) { return w == 1 || w == 2 || w == 4 || w == 8; }

// The type and length of the object at `offset`, and where its contents
// start; none when malformed or running past `limit`.
struct ObjectHead {
    std::uint8_t type;
    std::uint64_t length;
    std::size_t contents;
};
std::optional<ObjectHead> headAt(const CheckedBytes& in, std::size_t offset, std::size_t limit) {
    if (offset >= limit || !in.has(offset, 1)) return std::nullopt;
    const std::uint8_t marker = in.data()[offset];
    ObjectHead head{static_cast<std::uint8_t>(marker >> 4), static_cast<std::uint64_t>(marker & 0xF), offset + 1};
    if (head.length == 0xF) {
        if (head.contents >= limit) return std::nullopt;
        const std::uint8_t intMarker = in.data()[head.contents];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return std::nullopt;
        const std::size_t width = std::size_t{1} << (intMarker & 0xF);
        if (head.contents + 1 + width > limit) return std::nullopt;
        const auto length = bigEndian(in, head.contents + 1, width);
        if (!length) return std::nullopt;
        head.length = *length;
        head.contents += 1 + width;
    }
    return head;
}

}  // namespace

QByteArray FilmStripCache::encodeStrip(const std::vector<QByteArray>& frames) {
    // Object 0 is the array, objects 1…n its data, then the offset table.
    const std::uint64_t objects = frames.size() + 1;
    const int refWidth = widthFor(objects);
    QByteArray out(kMagic, kMagicSize);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects);
    offsets.push_back(static_cast<std::uint64_t>(out.size()));
    putMarker(out, 0xA, frames.size());
    for (std::uint64_t i = 1; i < objects; ++i) putBigEndian(out, i, refWidth);
    for (const QByteArray& frame : frames) {
        offsets.push_back(static_cast<std::uint64_t>(out.size()));
        putMarker(out, 0x4, static_cast<std::uint64_t>(frame.size()));
        out.append(frame);
    }
    const std::uint64_t tableOffset = static_cast<std::uint64_t>(out.size());
    const int offsetWidth = widthFor(tableOffset);
    for (const std::uint64_t o : offsets) putBigEndian(out, o, offsetWidth);
    out.append(QByteArray(6, '\0'));  // unused, and the sort version
    out.append(static_cast<char>(offsetWidth));
    out.append(static_cast<char>(refWidth));
    putBigEndian(out, objects, 8);
    putBigEndian(out, 0, 8);  // the top object
    putBigEndian(out, tableOffset, 8);
    return out;
}

std::optional<std::vector<QByteArray>> FilmStripCache::decodeStrip(const QByteArray& bytes) {
    const CheckedBytes in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (in.size() < kMagicSize + kTrailerSize || std::memcmp(in.data(), kMagic, kMagicSize) != 0) return std::nullopt;
    const std::size_t trailer = in.size() - kTrailerSize;
    const std::uint64_t offsetWidth = in.data()[trailer + 6];
    const std::uint64_t refWidth = in.data()[trailer + 7];
    const auto objects = bigEndian(in, trailer + 8, 8);
    const auto top = bigEndian(in, trailer + 16, 8);
    const auto tableOffset = bigEndian(in, trailer + 24, 8);
    if (!objects || !top || !tableOffset || !validWidth(offsetWidth) || !validWidth(refWidth)) return std::nullopt;
    if (*objects == 0 || *top >= *objects || *tableOffset < kMagicSize || *tableOffset > trailer) return std::nullopt;
    const auto tableEnd = CheckedBytes::span(static_cast<std::size_t>(*tableOffset), static_cast<std::size_t>(*objects),
                                             static_cast<std::size_t>(offsetWidth));
    if (!tableEnd || *tableEnd > trailer) return std::nullopt;
    const std::size_t objectsEnd = static_cast<std::size_t>(*tableOffset);  // every object lies before the table
    const auto offsetOf = [&](std::uint64_t object) -> std::optional<std::size_t> {
        const auto o = bigEndian(in, static_cast<std::size_t>(*tableOffset + object * offsetWidth),
                                 static_cast<std::size_t>(offsetWidth));
        if (!o || *o < kMagicSize || *o >= objectsEnd) return std::nullopt;
        return static_cast<std::size_t>(*o);
    };

    const auto rootAt = offsetOf(*top);
    if (!rootAt) return std::nullopt;
    const auto root = headAt(in, *rootAt, objectsEnd);
    if (!root || root->type != 0xA) return std::nullopt;
    // No build writes more pictures than kMost.
    if (root->length > static_cast<std::uint64_t>(kMost)) return std::nullopt;
    const auto refsEnd = CheckedBytes::span(root->contents, static_cast<std::size_t>(root->length),
                                            static_cast<std::size_t>(refWidth));
    if (!refsEnd || *refsEnd > objectsEnd) return std::nullopt;

    // The writer gives every picture bytes of its own, so the pictures
    // together never hold more than the file: a file whose references
    // (through repeated object numbers, repeated offsets or overlapping
    // objects) add up to more is damaged, and refused before it is copied.
    ReadBudget budget(in.size());
    std::vector<QByteArray> frames;
    frames.reserve(static_cast<std::size_t>(root->length));
    // Bytes already copied are shared by the pictures that name them again.
    std::map<std::pair<std::size_t, std::size_t>, QByteArray> seen;
    for (std::uint64_t i = 0; i < root->length; ++i) {
        const auto ref = bigEndian(in, root->contents + static_cast<std::size_t>(i * refWidth),
                                   static_cast<std::size_t>(refWidth));
        if (!ref || *ref >= *objects) return std::nullopt;
        const auto at = offsetOf(*ref);
        if (!at) return std::nullopt;
        const auto head = headAt(in, *at, objectsEnd);
        if (!head || head->type != 0x4) return std::nullopt;
        const auto end = CheckedBytes::span(head->contents, static_cast<std::size_t>(head->length), 1);
        if (!end || *end > objectsEnd || !budget.take(static_cast<std::size_t>(head->length))) return std::nullopt;
        const std::pair<std::size_t, std::size_t> range{head->contents, *end};
        if (auto it = seen.find(range); it != seen.end()) {
            frames.push_back(it->second);
            continue;
        }
        QByteArray data(reinterpret_cast<const char*>(in.data() + head->contents), static_cast<qsizetype>(head->length));
        seen.emplace(range, data);
        frames.push_back(std::move(data));
    }
    return frames;
}

// ---- counts and times ------------------------------------------------------------------------

QString FilmStripCache::folder() { return ScrubFrameCache::folder(); }

QString FilmStripCache::fileFor(const QString& url) {
    return folder() + "/" + ReverseAudio::cacheName(url) + kExtension;
}

int FilmStripCache::pictureCount(double duration) {
    const double n = std::trunc(duration * kPerSecond);
    if (!(n > kFewest)) return kFewest;  // also for a length that is not a number
    return n >= kMost ? kMost : static_cast<int>(n);
}

double FilmStripCache::pictureTime(int i, int n, double duration) {
    const double spread = n > 1 ? double(i) / double(n - 1) * duration : 0;
    return std::min(spread, std::max(duration - kEndMargin, 0.0));
}

int FilmStripCache::indexAt(double fraction, std::size_t count) {
    if (count == 0) return 0;
    const double last = static_cast<double>(count - 1);
    const double index = std::round(fraction * last);  // halves away from zero
    if (!(index > 0)) return 0;
    return static_cast<int>(std::min(index, last));
}

std::optional<QByteArray> FilmStripCache::jpeg(const av::FramePtr& image) { return encodeJpeg(image, kQuality); }

// ---- the build -------------------------------------------------------------------------------

std::optional<std::vector<QByteArray>> FilmStripCache::build(const QString& url, const std::shared_ptr<FrameGrabber>& grabber,
                                                             double duration,
                                                             const std::shared_ptr<const std::atomic<bool>>& cancelled) {
    const QString file = fileFor(url);
    if (const auto stored = readCacheFile(file, kLargestFile)) {
        auto frames = decodeStrip(*stored);
        if (frames && !frames->empty()) return frames;
    }
    if (!grabber) return std::nullopt;
    const int n = pictureCount(duration);
    std::vector<QByteArray> frames;
    frames.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (cancelled && cancelled->load()) return std::nullopt;
        PlaybackGate::waitUntilIdle();
        // Asked for on a grid of 1/600 s, one picture at a time.
        const double at = std::round(pictureTime(i, n, duration) * 600) / 600;
        auto answer = std::make_shared<std::promise<av::FramePtr>>();
        auto picture = answer->get_future();
        grabber->generateCGImageAsynchronously(
            at, [answer](av::FramePtr image, double, std::optional<std::string>) { answer->set_value(std::move(image)); });
        std::optional<QByteArray> bytes;
        if (av::FramePtr image = picture.get()) bytes = jpeg(image);
        // A picture that cannot be made repeats the one before it.
        if (bytes)
            frames.push_back(std::move(*bytes));
        else if (!frames.empty())
            frames.push_back(frames.back());
    }
    if (frames.size() != static_cast<std::size_t>(n)) return std::nullopt;  // picture 0 failed
    replaceFileWhole(file, encodeStrip(frames));
    return frames;
}

// ---- the cache -------------------------------------------------------------------------------

struct FilmStripCache::Life {
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<FrameGrabber> grabber;  // the running build's
    QMetaObject::Connection quitting;

    // The running build stops before its next picture and the queued ones
    // find nothing to do.
    void stop() {
        ended->store(true);
        // A picture still being waited for is answered at once, without one.
        if (grabber) grabber->cancelAllCGImageGeneration();
    }
};

FilmStripCache::FilmStripCache() : life_(std::make_shared<Life>()) {
    // A strip is made again whenever it is next wanted: the process does not
    // stay on after its windows have gone to finish one.
    if (QCoreApplication* app = QCoreApplication::instance())
        life_->quitting = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [weak = std::weak_ptr<Life>(life_)] {
            if (const auto life = weak.lock()) life->stop();
        });
}

FilmStripCache::~FilmStripCache() {
    QObject::disconnect(life_->quitting);
    life_->stop();
}

void FilmStripCache::make(const Uuid& id, const MediaRuntime& runtime, double duration, bool soon) {
    if (builds_.keepForAfterStaleBuild(id, {runtime, duration})) return;  // `soon` is not kept
    if (strips_.contains(id) || builds_.isWorking(id)) return;
    if (!runtime.hasVideoTrack || !(duration > 0) || !std::isfinite(duration)) return;
    if (soon)
        builds_.putFirst(id, {runtime, duration});
    else if (!builds_.isQueued(id))
        builds_.append(id, {runtime, duration});
    next();
}

void FilmStripCache::forget(const Uuid& id) {
    strips_.erase(id);
    builds_.forget(id);
    if (decodedFor_ == id) {
        decoded_.clear();
        decodedFor_.reset();
    }
}

av::FramePtr FilmStripCache::frame(const Uuid& id, double fraction) {
    const auto it = strips_.find(id);
    if (it == strips_.end() || it->second.frames.empty()) return nullptr;
    const int index = indexAt(fraction, it->second.frames.size());
    if (decodedFor_ != id) {
        decoded_.clear();
        decodedFor_ = id;
    }
    if (auto d = decoded_.find(index); d != decoded_.end()) return d->second;
    av::FramePtr picture = decodeCachedJpeg(it->second.frames[static_cast<std::size_t>(index)], kLongestSide);
    if (!picture) return nullptr;
    decoded_[index] = picture;
    return picture;
}

void FilmStripCache::next() {
    auto entry = builds_.start();
    if (!entry) return;
    // Grabbers are made on the main thread; this one is handed back to it
    // with the answer and let go there.
    std::shared_ptr<FrameGrabber> grabber = entry->request.runtime.makeGenerator(kLongestSide, kLongestSide, kTolerance);
    life_->grabber = grabber;
    std::weak_ptr<Life> weak = life_;
    std::shared_ptr<const std::atomic<bool>> ended = life_->ended;
    const QString url = QString::fromStdString(entry->request.runtime.path());
    const double duration = entry->request.duration;
    backgroundWork().async([this, weak, ended, grabber, url, duration, id = entry->id]() mutable {
        PlaybackGate::waitUntilIdle();
        auto frames = std::make_shared<std::optional<std::vector<QByteArray>>>(
            ended->load() ? std::nullopt : build(url, grabber, duration, ended));
        onMainThread([this, weak, id, frames, grabber = std::move(grabber)] {
            if (!weak.lock()) return;
            finished(id, std::move(*frames));
        });
    });
}

void FilmStripCache::finished(const Uuid& id, std::optional<std::vector<QByteArray>> frames) {
    life_->grabber.reset();
    if (builds_.end(id) && frames && !frames->empty()) strips_[id] = Strip{std::move(*frames)};
    next();
    // Last: the callback may let the cache go.
    if (onBuilt) onBuilt(id, strips_.contains(id));
}

}  // namespace qf
