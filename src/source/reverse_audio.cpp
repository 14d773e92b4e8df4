#include "source/reverse_audio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/av/audio_reader.h"
#include "platform/core/app_paths.h"
#include "platform/core/part_file.h"
#include "platform/core/uuid.h"
#include "source/render_log.h"

namespace qf {

namespace {

constexpr std::size_t kFlushBytes = 4 * 1024 * 1024;
constexpr std::int64_t kBlockFrames = 262144;

void putU32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putU16(QByteArray& b, std::uint16_t v) {
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>(v >> 8));
}

QString dateText(const struct stat* st) {
    if (!st) return "0001-01-01 00:00:00 +0000";
    std::time_t seconds = st->st_mtim.tv_sec;  // whole seconds: the fraction is dropped
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) return "0001-01-01 00:00:00 +0000";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buf;
}

[[noreturn]] void fileError(const QString& what, const QFileDevice& f) {
    throw ReverseAudio::Failure((what + ": " + f.errorString()).toStdString());
}

}  // namespace

QByteArray ReverseAudio::cacheKey(const QString& path) {
    struct stat st {};
    QByteArray native = QFile::encodeName(path);
    bool have = ::stat(native.constData(), &st) == 0;
    QByteArray key = path.toUtf8();
    key += '|';
    key += QByteArray::number(have ? static_cast<qulonglong>(st.st_size) : 0ull);
    key += '|';
    key += dateText(have ? &st : nullptr).toUtf8();
    key += '|';
    key += QByteArray::number(have ? static_cast<qulonglong>(st.st_ino) : 0ull);
    return key;
}

std::uint64_t ReverseAudio::fnv1a64(const QByteArray& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

QString ReverseAudio::base36(std::uint64_t v) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (v == 0) return "0";
    char buf[16];
    int n = 0;
    while (v) {
        buf[n++] = digits[v % 36];
        v /= 36;
    }
    std::reverse(buf, buf + n);
    return QString::fromLatin1(buf, n);
}

QString ReverseAudio::cacheName(const QString& path) {
    QString hash = base36(fnv1a64(cacheKey(path)));
    QString name = path.mid(path.lastIndexOf('/') + 1);
    int dot = name.lastIndexOf('.');
    QString stem = dot >= 0 ? name.left(dot) : name;
    QByteArray stemBytes = stem.toUtf8();
    const int room = kMaxCacheNameBytes - 1 - static_cast<int>(hash.size());
    if (stemBytes.size() > room) {
        // Cut on a character boundary: never inside a UTF-8 sequence.
        int cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stemBytes[cut]) & 0xC0) == 0x80) --cut;
        stemBytes.truncate(cut);
        stem = QString::fromUtf8(stemBytes);
    }
    return stem + "-" + hash;
}

QByteArray ReverseAudio::wavHeader(std::int64_t frames, int rate) {
    QByteArray h;
    h.reserve(44);
    const auto low32 = [](std::int64_t v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFull); };
    h.append("RIFF", 4);
    putU32(h, low32(36 + frames * 4));
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    putU32(h, 16);
    putU16(h, 1);
    putU16(h, 2);
    putU32(h, static_cast<std::uint32_t>(rate));
    putU32(h, static_cast<std::uint32_t>(rate) * 4u);
    putU16(h, 4);
    putU16(h, 16);
    h.append("data", 4);
    putU32(h, low32(frames * 4));
    return h;
}

QString Reverser::folder() { return appDataSubdir("Reversed"); }

void ReverseAudio::renderLimited(const std::shared_ptr<const av::MediaFile>& asset, int track, const QString& destination,
                                 std::int64_t maxFrames) {
    const av::TrackInfo* info = asset ? asset->track(track) : nullptr;
    if (!info || info->type != av::MediaType::audio) throw Failure(kCannotRead);
    const int rate = info->sampleRate >= 8000 ? info->sampleRate : 48000;

    // A sound that clearly cannot fit a WAV file is refused before decoding.
    if (info->timeRange.duration * rate > static_cast<double>(maxFrames) * 1.01) throw Failure(kTooLong);

    av::AudioOutputSettings settings;
    settings.format = av::SampleFormat::int16;
    settings.sampleRate = rate;
    settings.channels = 2;
    auto reader = av::AudioReader::open(asset, track, av::TimeRange::toEnd(0), settings);
    if (!reader) throw Failure(kCannotRead);

    const QString rawPath = QDir::tempPath() + "/" + QString::fromStdString(Uuid::random().toString()) + ".raw";
    // The decoded sound is the user's media: only the owner may read it. It
    // has no name in the folder (or loses it at once where the file system
    // can't make a nameless file), so however this process ends nothing of
    // it stays in the temporary folder; it is read back through the open file.
    QFile raw;
    if (const int fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        fd >= 0) {
        if (!raw.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fileError("Couldn't create " + rawPath, raw);
        }
    } else {
        raw.setFileName(rawPath);
        if (!raw.open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            fileError("Couldn't create " + rawPath, raw);
        QFile::remove(rawPath);
    }

    std::int64_t rawBytes = 0;
    {
        QByteArray pending;
        pending.reserve(static_cast<int>(kFlushBytes + 65536));
        av::AudioBuffer buffer;
        // A file whose length the container does not tell is stopped as soon
        // as it outgrows the header's sizes, not after gigabytes of decoding.
        const std::int64_t maxBytes = std::min(maxFrames, kMaxWavFrames) * 4 + 3;
        while (reader->next(buffer)) {
            if (rawBytes + pending.size() + static_cast<std::int64_t>(buffer.data.size()) > maxBytes) {
                reader->cancel();
                throw Failure(kTooLong);
            }
            pending.append(reinterpret_cast<const char*>(buffer.data.data()), static_cast<qsizetype>(buffer.data.size()));
            if (static_cast<std::size_t>(pending.size()) > kFlushBytes) {
                if (raw.write(pending) != pending.size()) fileError("Couldn't write " + rawPath, raw);
                rawBytes += pending.size();
                pending.clear();
            }
        }
        if (!pending.isEmpty()) {
            if (raw.write(pending) != pending.size()) fileError("Couldn't write " + rawPath, raw);
            rawBytes += pending.size();
        }
        if (!raw.flush()) fileError("Couldn't write " + rawPath, raw);
    }
    if (reader->status() != av::ReaderStatus::completed) throw Failure(kCannotRead);

    const std::int64_t frames = rawBytes / 4;  // 1 to 3 bytes left over are ignored
    // Sizes beyond 32 bits would wrap in the header: refuse rather than
    // write a file whose header lies.
    if (frames > std::min(maxFrames, kMaxWavFrames)) throw Failure(kTooLong);

    const std::uint8_t* mapped = nullptr;
    if (frames > 0) {
        mapped = raw.map(0, frames * 4);
        if (!mapped) fileError("Couldn't map " + rawPath, raw);
    }

    // The reversed sound is written under a name of its own beside the
    // destination, held while it is written; what a render of a killed copy
    // left there goes first.
    const std::string folder = QFileInfo(destination).absolutePath().toStdString();
    sweepStaleParts(folder);
    std::string why;
    const auto held = PartFile::create(QFileInfo(destination).absoluteFilePath().toStdString(), &why);
    if (!held) throw Failure(("Couldn't create a file beside " + destination + ": " + QString::fromStdString(why)).toStdString());
    const QString partPath = QString::fromStdString(held->path());
    // A render that fails takes its part file with it.
    UnfinishedPart unfinished{partPath.toStdString()};
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) fileError("Couldn't create " + partPath, part);
    QByteArray header = wavHeader(frames, rate);
    if (part.write(header) != header.size()) fileError("Couldn't write " + partPath, part);
    if (frames > 0) {
        std::vector<std::uint32_t> scratch(static_cast<std::size_t>(std::min<std::int64_t>(frames, kBlockFrames)));
        std::int64_t end = frames;
        while (end > 0) {
            std::int64_t start = std::max<std::int64_t>(end - kBlockFrames, 0);
            const std::int64_t count = end - start;
            // Whole frames as 4-byte units, so left and right keep their order.
            for (std::int64_t k = 0; k < count; ++k)
                std::memcpy(&scratch[static_cast<std::size_t>(k)], mapped + (end - 1 - k) * 4, 4);
            const qint64 bytes = count * 4;
            if (part.write(reinterpret_cast<const char*>(scratch.data()), bytes) != bytes) fileError("Couldn't write " + partPath, part);
            end = start;
        }
    }
    if (!part.flush()) fileError("Couldn't write " + partPath, part);
    part.close();
    if (part.error() != QFileDevice::NoError) fileError("Couldn't close " + partPath, part);
    raw.close();

    QFile::remove(destination);
    if (!QFile::rename(partPath, destination))
        throw Failure(("Couldn't move " + partPath + " to " + destination).toStdString());
    unfinished.done = true;
    qCInfo(lcRenderSource) << "reversed sound written:" << QFileInfo(destination).fileName() << frames << "frames at" << rate << "Hz";
}

}  // namespace qf
