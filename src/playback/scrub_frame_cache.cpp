#include "playback/scrub_frame_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "media/media_work.h"
#include "platform/av/video_reader.h"
#include "platform/core/app_paths.h"
#include "platform/core/cache_reading.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "platform/core/whole_file.h"
#include "source/gate/playback_gate.h"
#include "source/cache_file.h"
#include "source/reverse_audio.h"

namespace qf {

// ---- mapped files ---------------------------------------------------------------------------

std::shared_ptr<const MappedFile> MappedFile::open(const QString& path) {
    // Non-blocking, so that something other than a plain file put in the
    // cache's place (a pipe) cannot stall the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<MappedFile> file(new MappedFile);
    file->size_ = static_cast<std::size_t>(info.st_size);
    if (file->size_ > 0) {
        void* mapping = ::mmap(nullptr, file->size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        file->mapping_ = mapping;
        file->data_ = static_cast<const std::uint8_t*>(mapping);
    }
    ::close(fd);  // the mapping stays valid without the descriptor
    return file;
}

MappedFile::~MappedFile() {
    if (mapping_) ::munmap(mapping_, size_);
}

// ---- pictures -------------------------------------------------------------------------------

av::FramePtr decodeCachedJpeg(const QByteArray& bytes, int longestSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    // Only the JPEG decoder, and pixels as stored: a damaged file can neither
    // pick another decoder nor turn the picture.
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > longestSide || size.height() > longestSide) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    return frameOf(image);
}

std::optional<QByteArray> encodeJpeg(const av::FramePtr& pixels, int quality) {
    if (!pixels || pixels->empty()) return std::nullopt;
    const QImage image = imageOf(pixels);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", quality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// ---- the use record -------------------------------------------------------------------------

namespace {

// When each ".scrub709" file was last loaded or written, by file name, kept
// in the folder itself: "QFSU", then a count and per entry a 32-bit name
// length, the UTF-8 name and a 64-bit time in ms since the epoch.
constexpr char kUseMagic[4] = {'Q', 'F', 'S', 'U'};
constexpr std::uint32_t kLongestName = 4096;
constexpr std::size_t kLargestRecord = 64ull * 1024 * 1024;

// Every reader and writer of the record (and the trim that follows it) in
// this process takes this lock, so two media stores' builds don't lose each
// other's entries.
std::mutex& useLock() {
    static std::mutex lock;
    return lock;
}

std::map<QString, qint64> readUses(const QString& path) {
    // A record far larger than any real one is not read into memory.
    const auto bytes = readCacheFile(path, kLargestRecord);
    return bytes ? ScrubFrameCache::decodeUses(*bytes) : std::map<QString, qint64>{};
}

void writeUses(const QString& path, const std::map<QString, qint64>& uses) {
    QByteArray bytes(kUseMagic, 4);
    const auto put = [&bytes](const auto& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(static_cast<std::uint64_t>(uses.size()));
    for (const auto& [name, when] : uses) {
        const QByteArray utf8 = name.toUtf8();
        put(static_cast<std::uint32_t>(utf8.size()));
        bytes.append(utf8);
        put(when);
    }
    replaceFileWhole(path, bytes);
}

QByteArray littleEndianWords(const std::vector<std::uint64_t>& words) {
    QByteArray bytes(static_cast<qsizetype>(words.size() * 8), '\0');
    if (!words.empty()) std::memcpy(bytes.data(), words.data(), words.size() * 8);  // the machine is little-endian
    return bytes;
}

}  // namespace

std::map<QString, qint64> ScrubFrameCache::decodeUses(const QByteArray& bytes) {
    std::map<QString, qint64> uses;
    const CheckedBytes in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!in.has(0, 4) || std::memcmp(in.data(), kUseMagic, 4) != 0) return uses;
    const auto count = in.read<std::uint64_t>(4);
    if (!count) return uses;
    std::size_t at = 12;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto length = in.read<std::uint32_t>(at);
        if (!length || *length > kLongestName || !in.has(at + 4, *length)) return {};
        const auto when = in.read<qint64>(at + 4 + *length);
        if (!when) return {};
        uses[QString::fromUtf8(reinterpret_cast<const char*>(in.data() + at + 4), *length)] = *when;
        at += 4 + *length + 8;
    }
    return uses;
}

QString ScrubFrameCache::useRecordFile() { return folder() + "/scrub709.uses"; }

void ScrubFrameCache::markUsed(const QString& file, qint64 atMs) {
    const qint64 when = atMs >= 0 ? atMs : QDateTime::currentMSecsSinceEpoch();
    std::lock_guard hold(useLock());
    const QString record = useRecordFile();
    auto uses = readUses(record);
    uses[QFileInfo(file).fileName()] = when;
    writeUses(record, uses);
}

// ---- the folder -----------------------------------------------------------------------------

QString ScrubFrameCache::folder() { return appDataSubdir("Scrub"); }

QString ScrubFrameCache::fileFor(const QString& url) {
    return folder() + "/" + ReverseAudio::cacheName(url) + kExtension;
}

void ScrubFrameCache::trim(std::uint64_t limit) {
    std::lock_guard hold(useLock());
    const QDir dir(folder());
    if (!dir.exists()) return;
    const QFileInfoList listing = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    struct Entry {
        QString path, name;
        qint64 used;
        std::uint64_t size;
    };
    const auto uses = readUses(useRecordFile());
    std::vector<Entry> files;
    for (const QFileInfo& info : listing) {
        const QString suffix = info.suffix();
        if (suffix == "scrubhd" || suffix == "scrub10") {
            QFile::remove(info.filePath());
            continue;
        }
        if (suffix != "scrub709") continue;
        const auto it = uses.find(info.fileName());
        // A file with no record of use counts as used longest ago.
        const qint64 used = it == uses.end() ? std::numeric_limits<qint64>::min() : it->second;
        files.push_back({info.filePath(), info.fileName(), used, static_cast<std::uint64_t>(std::max<qint64>(info.size(), 0))});
    }
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    std::uint64_t total = 0;
    for (const Entry& f : files) total += f.size;
    std::map<QString, qint64> kept;
    for (const Entry& f : files) {
        if (total > limit) {
            QFile::remove(f.path);
            total -= f.size;
            continue;
        }
        if (auto it = uses.find(f.name); it != uses.end()) kept.insert(*it);
    }
    // Entries of files that are gone leave the record with them.
    if (kept != uses) writeUses(useRecordFile(), kept);
}

// ---- files ----------------------------------------------------------------------------------

QByteArray ScrubFrameCache::Store::bytes(std::size_t k) const {
    const auto [begin, end] = ranges[k];
    return QByteArray(reinterpret_cast<const char*>(data->data() + begin), static_cast<qsizetype>(end - begin));
}

std::size_t ScrubFrameCache::frameCount(double duration) {
    return static_cast<std::size_t>(std::ceil(duration * kFramesPerSecond)) + 1;
}

int ScrubFrameCache::indexAt(double seconds, std::size_t count) {
    if (count == 0) return 0;
    const double index = std::round(seconds * kFramesPerSecond);  // halves away from zero
    if (!(index > 0)) return 0;                                    // also for a time that is not a number
    const double last = static_cast<double>(count - 1);
    return static_cast<int>(std::min(index, last));
}

std::optional<ScrubFrameCache::Ranges> ScrubFrameCache::frameRanges(const std::uint8_t* data, std::size_t size) {
    if (size <= 8) return std::nullopt;
    const CheckedBytes in(data, size);
    const auto n = in.read<std::uint64_t>(0);
    if (!n || *n < 1 || *n > kMostFrames) return std::nullopt;
    // The header holds the count and one end per frame, and each frame at
    // least one byte: a count the file cannot hold is refused before the
    // ranges are reserved.
    const auto header = CheckedBytes::span(8, static_cast<std::size_t>(*n), 8);
    if (!header || *header > in.size() || in.size() - *header < *n) return std::nullopt;
    const std::size_t room = in.size() - *header;  // bytes there are for frames
    Ranges ranges;
    ranges.reserve(static_cast<std::size_t>(*n));
    std::size_t start = *header;
    for (std::size_t k = 0; k < *n; ++k) {
        const std::uint64_t e = *in.read<std::uint64_t>(8 + 8 * k);
        if (e > room) return std::nullopt;
        const std::size_t end = *header + static_cast<std::size_t>(e);
        if (end <= start) return std::nullopt;
        ranges.emplace_back(start, end);
        start = end;
    }
    return ranges;
}

std::optional<ScrubFrameCache::Store> ScrubFrameCache::load(const QString& file) {
    auto mapped = MappedFile::open(file);
    if (!mapped) return std::nullopt;
    auto ranges = frameRanges(mapped->data(), mapped->size());
    if (!ranges) return std::nullopt;
    return Store{std::move(mapped), std::move(*ranges)};
}

std::optional<QByteArray> ScrubFrameCache::encode(const av::FramePtr& pixels) {
    if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) return std::nullopt;
    const int longest = std::max(pixels->width(), pixels->height());
    if (longest <= kLongestSide) return encodeJpeg(pixels, kQuality);
    const QImage scaled = imageOf(pixels).scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return encodeJpeg(frameOf(scaled), kQuality);
}

std::optional<ScrubFrameCache::Store> ScrubFrameCache::build(const QString& url, double duration,
                                                             const std::shared_ptr<const std::atomic<bool>>& cancelled) {
    const auto stopped = [&cancelled] { return cancelled && cancelled->load(); };
    const QString file = fileFor(url);
    if (auto store = load(file)) {
        markUsed(file);
        return store;
    }
    if (!(duration > 0) || !std::isfinite(duration) || frameCount(duration) > kMostFrames) return std::nullopt;
    auto media = av::MediaFile::open(url.toStdString());
    if (!media) return std::nullopt;
    const av::TrackInfo* track = media->firstTrack(av::MediaType::video);
    if (!track || track->width <= 0 || track->height <= 0) return std::nullopt;

    // Decoded straight to the stored size, in the track's coded orientation.
    av::VideoOutputSettings settings;
    settings.pixelFormat = av::PixelFormat::bgra8;
    const double scale = std::min(double(kLongestSide) / std::max(track->width, track->height), 1.0);
    settings.width = std::max(1, static_cast<int>(std::lround(track->width * scale)));
    settings.height = std::max(1, static_cast<int>(std::lround(track->height * scale)));
    auto reader = av::VideoReader::open(media, track->index, av::TimeRange::toEnd(std::min(0.0, track->timeRange.start)),
                                        settings);
    if (!reader) return std::nullopt;

    const std::size_t n = frameCount(duration);
    const QString part = file + ".part";
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
    const auto abandon = [&]() -> std::optional<Store> {
        reader->cancel();
        out.close();
        QFile::remove(part);
        return std::nullopt;
    };
    out.write(QByteArray(static_cast<qsizetype>(8 + 8 * n), '\0'));  // the header, written last

    std::vector<std::uint64_t> offsets;
    offsets.reserve(n);
    std::uint64_t total = 0;
    QByteArray last;
    const auto append = [&](const QByteArray& bytes) {
        out.write(bytes);
        total += static_cast<std::uint64_t>(bytes.size());
        offsets.push_back(total);
    };
    constexpr double kHalfFrame = 1.0 / (2 * kFramesPerSecond);
    while (offsets.size() < n) {
        if (stopped()) return abandon();
        av::FramePtr picture = reader->next();
        if (!picture) break;
        // Playback comes first; this picture is used once it has ended.
        PlaybackGate::waitUntilIdle();
        if (stopped()) return abandon();
        // The picture fills every empty frame up to half a frame after its
        // own time, and is encoded at most once.
        std::optional<QByteArray> bytes;
        while (offsets.size() < n && double(offsets.size()) / kFramesPerSecond <= picture->pts + kHalfFrame) {
            if (!bytes) {
                bytes = encode(picture);
                if (!bytes) return abandon();
            }
            append(*bytes);
        }
        if (bytes) last = std::move(*bytes);
    }
    reader->cancel();
    if (last.isEmpty()) return abandon();
    // Frames after the last decoded picture repeat it.
    while (offsets.size() < n) append(last);

    std::vector<std::uint64_t> header;
    header.reserve(n + 1);
    header.push_back(n);
    header.insert(header.end(), offsets.begin(), offsets.end());
    // Failed writes are not checked here: a short file fails load() below.
    out.seek(0);
    out.write(littleEndianWords(header));
    out.close();
    // Renaming over the old file replaces it in one step: a reader sees the
    // old file or the whole new one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(part);
        return std::nullopt;
    }
    markUsed(file);
    trim();
    return load(file);
}

// ---- the cache ------------------------------------------------------------------------------

struct ScrubFrameCache::Life {
    // Set when the cache goes or the application quits: the running build
    // stops and takes its partial file with it, and the queued ones find
    // nothing to do.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::Connection quitting;
};

ScrubFrameCache::ScrubFrameCache() : life_(std::make_shared<Life>()) {
    // Scrub frames are made again whenever they are next wanted: the process
    // does not stay on after its windows have gone to finish them.
    if (QCoreApplication* app = QCoreApplication::instance())
        life_->quitting = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [ended = life_->ended] {
            ended->store(true);
        });
}

ScrubFrameCache::~ScrubFrameCache() {
    QObject::disconnect(life_->quitting);
    life_->ended->store(true);
}

void ScrubFrameCache::make(const Uuid& id, const std::string& url, double duration) {
    if (builds_.keepForAfterStaleBuild(id, {url, duration})) return;
    if (frames_.contains(id) || builds_.isWorking(id)) return;
    if (!(duration > 0) || !std::isfinite(duration)) return;
    if (builds_.isQueued(id)) return;  // the waiting request stays as it is
    builds_.append(id, {url, duration});
    next();
}

void ScrubFrameCache::forget(const Uuid& id) {
    frames_.erase(id);
    if (lastImage_ && lastImage_->id == id) lastImage_.reset();
    builds_.forget(id);
}

std::optional<int> ScrubFrameCache::frameIndex(const Uuid& id, double seconds) {
    const auto it = frames_.find(id);
    if (it == frames_.end() || it->second.ranges.empty()) return std::nullopt;
    return indexAt(seconds, it->second.count());
}

av::FramePtr ScrubFrameCache::image(const Uuid& id, double seconds) {
    const auto index = frameIndex(id, seconds);
    if (!index) return nullptr;
    if (lastImage_ && lastImage_->id == id && lastImage_->index == *index) return lastImage_->image;
    av::FramePtr picture = decodeCachedJpeg(frames_.at(id).bytes(static_cast<std::size_t>(*index)), kLongestSide);
    if (!picture) return nullptr;
    lastImage_ = LastImage{id, *index, picture};
    return picture;
}

void ScrubFrameCache::next() {
    auto entry = builds_.start();
    if (!entry) return;
    std::weak_ptr<Life> weak = life_;
    std::shared_ptr<const std::atomic<bool>> ended = life_->ended;
    backgroundWork().async([this, weak, ended, id = entry->id, request = entry->request] {
        PlaybackGate::waitUntilIdle();
        auto store = std::make_shared<std::optional<Store>>(
            ended->load() ? std::nullopt : build(QString::fromStdString(request.url), request.duration, ended));
        // Handed to the application object, which outlives every cache; the
        // cache itself is looked for again on the main thread.
        onMainThread([this, weak, id, store] {
            if (!weak.lock()) return;
            finished(id, std::move(*store));
        });
    });
}

void ScrubFrameCache::finished(const Uuid& id, std::optional<Store> store) {
    if (builds_.end(id) && store) frames_[id] = std::move(*store);
    next();
    // Last: the callback may let the cache go.
    if (onBuilt) onBuilt(id, frames_.contains(id));
}

}  // namespace qf
