/*
 * Streams float sound to disk as CAF or 16-bit WAV, and reads the CAF kind back. The writer's
 * constructor puts down a header before the length is known, each append adds interleaved frames
 * and counts them, and close() goes back to fill in the sizes from that count. The reader's
 * constructor walks the chunks until it finds the sound and works out its length; after that,
 * read() turns a frame position into a byte offset. Failures on both sides surface as
 * SoundFileError, except in the writer's destructor, which swallows them.
 */
#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qf {

namespace {

// The most frames of a 16-bit WAV whose sizes fit the header's 32-bit fields.
std::int64_t maxWavFrames(int channels) { return (0xFFFFFFFFll - 36) / (2 * channels); }
// CAF: file header (8), 'desc' chunk header and body (12 + 32), 'data'
// chunk header (12) and its edit count (4).
constexpr std::int64_t kCafDataSizeAt = 8 + 12 + 32 + 4;
constexpr std::uint32_t kCafFloat = 1, kCafLittleEndian = 2;

// Highest byte first, as CAF stores its header numbers: 32 in 4 bytes becomes 00 00 00 20.
void putBE(std::vector<char>& b, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Lowest byte first, as WAV stores them: 300 in 2 bytes becomes 2C 01.
void putLE(std::vector<char>& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// The cast to an unsigned byte matters where char is signed: a byte FF would otherwise widen to −1
// and set all the higher bits.
std::uint64_t getBE(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}
// Copies exactly four characters, so `tag` must have at least that many.
void putTag(std::vector<char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

QString quoted(const QString& path) { return QString::fromUtf8("\u201C") + path + QString::fromUtf8("\u201D"); }

}  // namespace

// ---- writing -----------------------------------------------------------------------------------

SoundFileWriter::SoundFileWriter(const QString& path, Format format, int sampleRate, int channels)
    : file_(path), format_(format), rate_(sampleRate), channels_(channels) {
    // Checked before the file is opened, so a rejected format leaves a file already at `path`
    // untouched.
    if (rate_ <= 0 || channels_ <= 0 || channels_ > 8)
        throw SoundFileError(("Couldn't create " + quoted(path) + ": " + QString::number(rate_) + " Hz, " +
                              QString::number(channels_) + " channels is no sound format")
                                 .toStdString());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("Couldn't create");
    open_ = true;
    writeHeader();
}

SoundFileWriter::~SoundFileWriter() {
    if (!open_) return;
    try {
        close();
    } catch (const SoundFileError&) {
    }
}

void SoundFileWriter::fail(const char* what) {
    throw SoundFileError((QString::fromUtf8(what) + " " + quoted(file_.fileName()) + ": " + file_.errorString())
                             .toStdString());
}

// Runs at the start of the file, with frames_ at 0 when called from the constructor. close() calls
// it again for WAV only; that header always takes 44 bytes, so the second pass covers the first
// exactly and leaves the samples alone.
void SoundFileWriter::writeHeader() {
    std::vector<char> h;
    if (format_ == Format::working) {
        putTag(h, "caff");
        putBE(h, 1, 2);  // version
        putBE(h, 0, 2);  // flags
        putTag(h, "desc");
        putBE(h, 32, 8);
        // CAF holds the rate as a 64-bit float, so the int is widened first and its bit pattern
        // then goes out as an integer.
        double rate = rate_;
        std::uint64_t rateBits;
        std::memcpy(&rateBits, &rate, 8);
        putBE(h, rateBits, 8);
        putTag(h, "lpcm");
        putBE(h, kCafFloat | kCafLittleEndian, 4);
        putBE(h, 4 * static_cast<std::uint64_t>(channels_), 4);  // bytes per packet
        putBE(h, 1, 4);                                          // frames per packet
        putBE(h, static_cast<std::uint64_t>(channels_), 4);
        putBE(h, 32, 4);
        putTag(h, "data");
        // Size unknown (−1) until closed, so that a file cut short by a crash
        // still reads to its end.
        putBE(h, 0xFFFFFFFFFFFFFFFFull, 8);
        putBE(h, 0, 4);  // edit count
    } else {
        const auto low32 = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0xFFFFFFFFull; };
        // The cap keeps 36 + bytes within 32 bits. The 36 is the header's 44 bytes less the 8 of
        // the RIFF tag and size, which that size doesn't count.
        const std::int64_t bytes = std::min(frames_, maxWavFrames(channels_)) * 2 * channels_;
        putTag(h, "RIFF");
        putLE(h, low32(36 + bytes), 4);
        putTag(h, "WAVE");
        putTag(h, "fmt ");
        putLE(h, 16, 4);
        putLE(h, 1, 2);  // integer PCM
        putLE(h, static_cast<std::uint64_t>(channels_), 2);
        putLE(h, static_cast<std::uint64_t>(rate_), 4);
        // Bytes per second, 192000 for 48 kHz stereo; the next field is bytes per frame, 4 for
        // stereo.
        putLE(h, static_cast<std::uint64_t>(rate_) * 2 * static_cast<std::uint64_t>(channels_), 4);
        putLE(h, 2 * static_cast<std::uint64_t>(channels_), 2);
        putLE(h, 16, 2);
        putTag(h, "data");
        putLE(h, low32(bytes), 4);
    }
    if (file_.write(h.data(), static_cast<qint64>(h.size())) != static_cast<qint64>(h.size())) fail("Couldn't write");
}

// With one channel the span ends after `left`, so `right` is never read and may be null.
void SoundFileWriter::append(const float* left, const float* right, std::int64_t frames) {
    const float* both[] = {left, right};
    append(std::span<const float* const>(both, channels_ == 1 ? 1 : 2), frames);
}

void SoundFileWriter::append(std::span<const float* const> channels, std::int64_t frames) {
    if (frames <= 0) return;
    if (static_cast<int>(channels.size()) != channels_)
        throw SoundFileError(("The sound has " + QString::number(channels.size()) + " channels, not " +
                              QString::number(channels_) + " as " + quoted(file_.fileName()))
                                 .toStdString());
    // Tested before anything is written, so a refused block changes neither the file nor the
    // count.
    if (format_ == Format::stem16 && frames_ + frames > maxWavFrames(channels_))
        throw SoundFileError(("The sound is too long for " + quoted(file_.fileName()) + ".").toStdString());
    const int bytesPerSample = format_ == Format::working ? 4 : 2;
    const auto width = static_cast<std::size_t>(channels_);
    scratch_.resize(static_cast<std::size_t>(frames) * width * static_cast<std::size_t>(bytesPerSample));
    char* out = scratch_.data();
    if (format_ == Format::working) {
        float* f = reinterpret_cast<float*>(out);
        for (std::size_t c = 0; c < width; ++c)
            for (std::int64_t i = 0; i < frames; ++i) f[static_cast<std::size_t>(i) * width + c] = channels[c][i];
    } else {
        const auto to16 = [](float x) {
            // Full scale is 32768: 0.5 becomes 16384 and −1.0 becomes −32768, while 1.0 would give
            // 32768, one too many for 16 bits, and is limited to 32767.
            const float s = std::nearbyint(x * 32768.0f);
            return static_cast<std::int16_t>(std::clamp(s, -32768.0f, 32767.0f));
        };
        std::int16_t* s = reinterpret_cast<std::int16_t*>(out);
        for (std::size_t c = 0; c < width; ++c)
            for (std::int64_t i = 0; i < frames; ++i) s[static_cast<std::size_t>(i) * width + c] = to16(channels[c][i]);
    }
    const qint64 bytes = static_cast<qint64>(scratch_.size());
    if (file_.write(out, bytes) != bytes) fail("Couldn't write");
    // Counted only after the whole block went out, since close() derives the header's sizes from
    // this.
    frames_ += frames;
}

// Goes through append() in blocks, so a long silence needs scratch space for 32768 frames at most.
// Every channel points at the same shared zeros.
void SoundFileWriter::appendSilence(std::int64_t frames) {
    constexpr std::int64_t kBlock = 32768;
    static const std::vector<float> zeros(kBlock, 0.0f);
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kBlock);
        const std::vector<const float*> silent(static_cast<std::size_t>(channels_), zeros.data());
        append(silent, n);
        frames -= n;
    }
}

void SoundFileWriter::close() {
    if (!open_) return;
    // Cleared before the work that can throw, so after a failure neither a second close() nor the
    // destructor tries again.
    open_ = false;
    if (format_ == Format::working) {
        std::vector<char> size;
        // The chunk size includes the 4-byte edit count: 48000 stereo frames give 4 + 384000 =
        // 384004.
        putBE(size, static_cast<std::uint64_t>(4 + frames_ * 4 * channels_), 8);
        if (!file_.seek(kCafDataSizeAt) || file_.write(size.data(), 8) != 8) fail("Couldn't write");
    } else {
        if (!file_.seek(0)) fail("Couldn't write");
        writeHeader();
    }
    // Flushed and checked separately because QFile's close() ignores errors from its own flush.
    if (!file_.flush()) fail("Couldn't write");
    file_.close();
    if (file_.error() != QFileDevice::NoError) fail("Couldn't close");
}

// ---- reading -----------------------------------------------------------------------------------

SoundFileReader::SoundFileReader(const QString& path) : file_(path) {
    const auto fail = [&](const QString& why) {
        throw SoundFileError(("Couldn't read " + quoted(path) + ": " + why).toStdString());
    };
    if (!file_.open(QIODevice::ReadOnly)) fail(file_.errorString());
    const QByteArray head = file_.read(8);
    if (head.size() != 8 || head.left(4) != "caff") fail("not a sound file of this program");
    bool described = false;
    std::int64_t at = 8;
    const std::int64_t size = file_.size();
    while (at + 12 <= size) {
        if (!file_.seek(at)) fail(file_.errorString());
        const QByteArray chunk = file_.read(12);
        if (chunk.size() != 12) fail("cut short");
        const QByteArray type = chunk.left(4);
        // An unknown size, stored as all ones, turns into −1 here; the tests for a negative length
        // below depend on that.
        const auto length = static_cast<std::int64_t>(getBE(chunk.constData() + 4, 8));
        if (type == "desc") {
            const QByteArray d = file_.read(32);
            if (d.size() != 32) fail("cut short");
            const std::uint64_t rateBits = getBE(d.constData(), 8);
            double rate;
            std::memcpy(&rate, &rateBits, 8);
            // These checks fix a frame at 8 bytes, which the length below and the offsets in
            // read() take for granted.
            const bool working = rate == SoundFileWriter::kSampleRate && d.mid(8, 4) == "lpcm" &&
                                 getBE(d.constData() + 12, 4) == (kCafFloat | kCafLittleEndian) &&
                                 getBE(d.constData() + 16, 4) == 8 && getBE(d.constData() + 20, 4) == 1 &&
                                 getBE(d.constData() + 24, 4) == 2 && getBE(d.constData() + 28, 4) == 32;
            if (!working) fail("not 48 kHz stereo float sound");
            described = true;
        } else if (type == "data") {
            if (!described) fail("no format before the sound");
            dataStart_ = at + 12 + 4;
            // An unknown size means the sound runs to the end of the file, and a stated one is
            // still limited to what is there. With the sound starting at byte 68, an unclosed file
            // of 873 bytes has 805 bytes of it: 100 whole frames, the odd 5 bytes dropped.
            const std::int64_t bytes = length < 0 ? size - dataStart_ : std::min(length - 4, size - dataStart_);
            frames_ = std::max<std::int64_t>(bytes, 0) / 8;
            if (!file_.seek(dataStart_)) fail(file_.errorString());
            return;
        }
        // Without a length, the next chunk can't be found.
        if (length < 0) break;
        at += 12 + length;
    }
    fail("no sound in it");
}

// Moves only the frame position; the file itself is repositioned by the next read().
void SoundFileReader::seek(std::int64_t frame) { position_ = std::clamp<std::int64_t>(frame, 0, frames_); }

std::int64_t SoundFileReader::read(float* left, float* right, std::int64_t frames) {
    // A negative request counts as zero, which also keeps the clamp's upper bound from falling
    // below its lower one.
    const std::int64_t n = std::clamp<std::int64_t>(frames_ - position_, 0, std::max<std::int64_t>(frames, 0));
    if (n == 0) return 0;
    scratch_.resize(static_cast<std::size_t>(n) * 2);
    const qint64 bytes = n * 8;
    const qint64 at = dataStart_ + position_ * 8;
    // Blocks read in sequence find the file already in place and skip the seek.
    if ((file_.pos() != at && !file_.seek(at)) ||
        file_.read(reinterpret_cast<char*>(scratch_.data()), bytes) != bytes)
        throw SoundFileError(("Couldn't read " + quoted(file_.fileName()) + ": " + file_.errorString()).toStdString());
    for (std::int64_t i = 0; i < n; ++i) {
        left[i] = scratch_[static_cast<std::size_t>(2 * i)];
        right[i] = scratch_[static_cast<std::size_t>(2 * i + 1)];
    }
    // Advanced only after a full read, so the position stays put when the read throws.
    position_ += n;
    return n;
}

}  // namespace qf
