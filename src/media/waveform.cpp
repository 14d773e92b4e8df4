/*
 * Reduces an audio track to evenly spaced loudness buckets and keeps the result in a cache file.
 * WaveformReader::read pulls float buffers from the track and feeds them to a Builder, which
 * carries a partly filled bucket from one buffer to the next and gives up its result through
 * finish. The four lists of a Waveform run in step, one entry per bucket, and encode and decode
 * rely on that. Both must also agree on the byte layout, so a change to one needs the same change
 * in the other.
 */
#include "media/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>


#include "platform/av/audio_reader.h"
#include "platform/core/app_paths.h"
#include "platform/core/cache_reading.h"
#include "platform/core/whole_file.h"
#include "source/gate/stall_guard.h"
#include "source/cache_file.h"
#include "source/reverse_audio.h"

namespace qf {

Waveform Waveform::reversed() const {
    Waveform w{peaksPerSecond, peaks, left, right, rms};
    std::reverse(w.peaks.begin(), w.peaks.end());
    std::reverse(w.left.begin(), w.left.end());
    std::reverse(w.right.begin(), w.right.end());
    std::reverse(w.rms.begin(), w.rms.end());
    return w;
}

QString WaveformReader::folder() { return appDataSubdir("Waveforms"); }

QString WaveformReader::fileFor(const QString& path) { return folder() + "/" + ReverseAudio::cacheName(path) + ".wave"; }

// q_ is the number of audio frames per bucket and need not be whole: 44100 Hz at 200 peaks per
// second gives 220.5.
WaveformReader::Builder::Builder(double sampleRate, double peaksPerSecond) : q_(sampleRate / peaksPerSecond) {
    out_.peaksPerSecond = peaksPerSecond;
}

void WaveformReader::Builder::add(const float* samples, std::size_t frames, int channels,
                                  const std::vector<double>& stereoMix) {
    const int c = std::max(channels, 1);
    // The mix holds the left weights of all channels first, then the right ones, hence 2 * c
    // values. With any other size, or with one or two channels, channel 0 serves as left and
    // channel 1 as right; mono uses channel 0 for both.
    const bool mixed = c > 2 && stereoMix.size() == static_cast<std::size_t>(2 * c);
    if (frames < 1) return;
    if (frameMax_.size() < frames) frameMax_.resize(frames);
    float* fm = frameMax_.data();
    for (std::size_t i = 0; i < frames; ++i) {
        const float* f = samples + i * static_cast<std::size_t>(c);
        float m = std::fabs(f[0]);
        for (int ch = 1; ch < c; ++ch) m = std::max(m, std::fabs(f[ch]));
        fm[i] = m;
    }
    const int second = c >= 2 ? 1 : 0;
    std::size_t p = 0;
    while (p < frames) {
        // Frames still needed to fill this bucket; the fill carries over from
        // buffer to buffer so buffer boundaries never move bucket boundaries.
        const auto k = static_cast<std::size_t>(std::max(1.0, std::ceil(q_ - fill_)));
        // With q_ at 220.5 and an empty fill, the first bucket takes 221 frames and leaves 0.5
        // over; the second then needs 220. The lengths alternate and average exactly 220.5.
        const std::size_t n = std::min(frames - p, k);
        float peak = peak_, left = left_, right = right_;
        double squares = 0;
        for (std::size_t i = p; i < p + n; ++i) {
            peak = std::max(peak, fm[i]);
            squares += static_cast<double>(fm[i]) * fm[i];
            const float* f = samples + i * static_cast<std::size_t>(c);
            if (mixed) {
                double l = 0, r = 0;
                for (int ch = 0; ch < c; ++ch) {
                    l += stereoMix[static_cast<std::size_t>(ch)] * f[ch];
                    r += stereoMix[static_cast<std::size_t>(c + ch)] * f[ch];
                }
                left = std::max(left, static_cast<float>(std::fabs(l)));
                right = std::max(right, static_cast<float>(std::fabs(r)));
            } else {
                left = std::max(left, std::fabs(f[0]));
                right = std::max(right, std::fabs(f[second]));
            }
        }
        peak_ = peak;
        left_ = left;
        right_ = right;
        sumSquares_ += squares;
        fill_ += static_cast<double>(n);
        p += n;
        // The small tolerance absorbs rounding in the fractional fill, which could otherwise hold
        // a full bucket open for one more frame.
        if (fill_ >= q_ - 0.000001) {
            out_.peaks.push_back(peak_);
            // This is the root mean square of each frame's loudest channel, not of the channels
            // separately.
            out_.rms.push_back(std::sqrt(static_cast<float>(sumSquares_ / std::max(fill_, 1.0))));
            out_.left.push_back(left_);
            out_.right.push_back(right_);
            // Subtracted rather than set to zero: dropping the fraction would make buckets drift
            // away from their true times over a long file.
            fill_ -= q_;
            peak_ = left_ = right_ = 0;
            sumSquares_ = 0;
        }
    }
}

// Frames in an unfinished last bucket are left out: 1000 frames at 441 per bucket give two
// entries, and the remaining 118 give none. The builder's lists are moved out, so it is spent
// afterwards.
Waveform WaveformReader::Builder::finish() && { return std::move(out_); }

std::optional<Waveform> WaveformReader::read(const std::shared_ptr<const av::MediaFile>& file, int track,
                                              double peaksPerSecond) {
    if (!file || !(peaksPerSecond > 0)) return std::nullopt;
    const av::TrackInfo* info = file->track(track);
    if (!info || info->type != av::MediaType::audio) return std::nullopt;
    // The file's own rate and channels, as 32-bit float frames.
    std::shared_ptr<av::AudioReader> reader =
        av::AudioReader::open(file, track, av::TimeRange::toEnd(0), av::AudioOutputSettings{});
    if (!reader) return std::nullopt;
    StallGuard guard(reader, kStallSeconds);
    std::optional<Builder> builder;
    av::AudioBuffer buffer;
    while (reader->next(buffer)) {
        guard.noteProgress();
        if (buffer.frames < 1 || buffer.sampleRate <= 0) continue;
        // The bucket length is fixed by the first usable buffer, since the rate is known only
        // then.
        if (!builder) builder.emplace(buffer.sampleRate, peaksPerSecond);
        builder->add(buffer.floats(), static_cast<std::size_t>(buffer.frames), buffer.channels, reader->stereoMix());
    }
    guard.disarm();
    // The loop also ends when reading stops early, so the status decides; a partial waveform is
    // not returned.
    if (reader->status() != av::ReaderStatus::completed || !builder) return std::nullopt;
    Waveform w = std::move(*builder).finish();
    if (w.peaks.empty()) return std::nullopt;
    return w;
}

QByteArray WaveformReader::encode(const Waveform& w) {
    const std::size_t n = w.peaks.size();
    // Only one count is written for all four lists, so unequal lengths could not be read back. An
    // empty result tells save to write nothing.
    if (w.left.size() != n || w.right.size() != n || w.rms.size() != n || n > 0xFFFFFFFFu) return {};
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(kHeaderBytes + 16 * n));
    const auto put = [&bytes](const void* p, std::size_t size) {
        bytes.append(static_cast<const char*>(p), static_cast<qsizetype>(size));
    };
    const std::uint32_t magic = kMagic, version = kVersion, count = static_cast<std::uint32_t>(n);
    put(&magic, 4);
    put(&version, 4);
    put(&w.peaksPerSecond, 8);
    put(&count, 4);
    // The fields above take 20 bytes, with the count at offset 16; the lists follow as raw floats
    // in the machine's own byte order.
    for (const auto* list : {&w.peaks, &w.left, &w.right, &w.rms}) put(list->data(), 4 * n);
    return bytes;
}

std::optional<Waveform> WaveformReader::decode(const QByteArray& bytes) {
    const CheckedBytes in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (in.size() < kHeaderBytes) return std::nullopt;
    if (in.read<std::uint32_t>(0) != kMagic || in.read<std::uint32_t>(4) != kVersion) return std::nullopt;
    const auto count = in.read<std::uint32_t>(16);
    if (!count || *count == 0) return std::nullopt;
    const std::size_t n = *count;
    const auto end = CheckedBytes::span(kHeaderBytes, n, 16);
    // The size must match exactly, so a cut or lengthened file is refused before any list is read.
    // A count of 3 calls for 48 bytes after the header.
    if (!end || *end != in.size()) return std::nullopt;
    Waveform w;
    w.peaksPerSecond = *in.read<double>(8);
    if (!std::isfinite(w.peaksPerSecond) || !(w.peaksPerSecond > 0)) return std::nullopt;
    auto peaks = in.readArray<float>(kHeaderBytes, n);
    auto left = in.readArray<float>(kHeaderBytes + 4 * n, n);
    auto right = in.readArray<float>(kHeaderBytes + 8 * n, n);
    auto rms = in.readArray<float>(kHeaderBytes + 12 * n, n);
    if (!peaks || !left || !right || !rms) return std::nullopt;
    w.peaks = std::move(*peaks);
    w.left = std::move(*left);
    w.right = std::move(*right);
    w.rms = std::move(*rms);
    return w;
}

bool WaveformReader::save(const Waveform& waveform, const QString& path) {
    const QByteArray bytes = encode(waveform);
    if (bytes.isEmpty()) return false;
    return replaceFileWhole(path, bytes);
}

std::optional<Waveform> WaveformReader::load(const QString& path) {
    // A wave file of any real sound is far below this; a bigger one is not ours.
    constexpr std::size_t kLargest = kHeaderBytes + 16ull * 200 * 3600 * 48;
    const auto bytes = readCacheFile(path, kLargest);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

}  // namespace qf
