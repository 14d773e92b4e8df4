#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/av/reader.h"

namespace qf::av {

enum class SampleFormat { float32, int16 };

struct AudioOutputSettings {
    SampleFormat format = SampleFormat::float32;
    int sampleRate = 0;  // 0: the track's own rate
    int channels = 0;    // 0: the track's own channel count
};

// A block of interleaved samples in the reader's output format.
struct AudioBuffer {
    double pts = 0;  // seconds of the first frame, on the file's clock
    int frames = 0;
    int channels = 0;
    int sampleRate = 0;
    SampleFormat format = SampleFormat::float32;
    std::vector<std::uint8_t> data;  // frames × channels samples, little-endian

    const float* floats() const { return reinterpret_cast<const float*>(data.data()); }
    const std::int16_t* shorts() const { return reinterpret_cast<const std::int16_t*>(data.data()); }
};

// Reads the sound of one track over a time range, converted to the output
// format: any channel layout mixed to the requested count (one channel is
// copied to every output channel at full level), resampled to the requested
// rate, trimmed to the range to the sample. Times are the file's (as in
// TrackInfo::timeRange: from MediaFile::origin); the sound starts at the
// range's start, with silence before the track's first sample when the track
// starts later, so that a count of samples read is a time.
class AudioReader : public Cancellable {
public:
    static std::shared_ptr<AudioReader> open(const std::shared_ptr<const MediaFile>& file, int trackIndex, TimeRange range,
                                             const AudioOutputSettings& settings, std::string* error = nullptr);
    ~AudioReader() override;

    // Fills `out` with the next block; false at the end, on an error or once
    // cancelled (see status()). Blocking; one caller at a time.
    bool next(AudioBuffer& out);
    ReaderStatus status() const { return status_.load(); }
    void cancel() override;

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // How sound of more than two channels is mixed to stereo when two are
    // asked for: the left weights of the channels this reader delivers, then
    // the right ones. Known once next() has delivered sound in the track's own
    // channels; empty otherwise, and for sound of two channels or fewer.
    const std::vector<double>& stereoMix() const;

private:
    AudioReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int rate_ = 0;
    int channels_ = 0;
    std::atomic<ReaderStatus> status_{ReaderStatus::reading};
};

}  // namespace qf::av
