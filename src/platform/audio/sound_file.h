#pragma once

// Whole sound files written front to back and read in blocks, for offline
// processing. Two formats:
//  - the working format: 48 kHz stereo 32-bit float, little-endian, in a
//    CAF (.caf) file, a container whose length is not limited by 32-bit
//    sizes; every intermediate file of a processing pipeline has it (the
//    writer also makes CAF float files of another rate and channel count,
//    for the media layer to read; the reader below takes only the working
//    format);
//  - the stem format: 48 kHz stereo 16-bit integer WAV, for files that
//    players and the media layer read.
// Callers hand and receive non-interleaved blocks (one array per channel).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <QFile>
#include <QString>

namespace qf {

// A file could not be created, read or written; the message names the file.
struct SoundFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SoundFileWriter {
public:
    enum class Format { working, stem16 };
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // Creates (or truncates) the file at `path`. Throws SoundFileError, also
    // for a rate or channel count that is not positive (or above 8 channels).
    SoundFileWriter(const QString& path, Format format, int sampleRate = kSampleRate, int channels = kChannels);
    // Closes the file when close() was not called; errors are ignored then.
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Appends `frames` frames. Samples of the 16-bit format are rounded and
    // limited to the format's range. Throws SoundFileError. A one-channel file
    // takes `left` only; a file of more than two channels takes the other
    // form.
    void append(const float* left, const float* right, std::int64_t frames);
    // Appends `frames` frames from one array per channel of the file, in
    // channel order. Throws SoundFileError, also when the count of arrays is
    // not the file's channel count.
    void append(std::span<const float* const> channels, std::int64_t frames);
    // Appends silent frames.
    void appendSilence(std::int64_t frames);
    // Writes the final sizes into the header and closes. Throws SoundFileError.
    void close();

    std::int64_t length() const { return frames_; }
    QString path() const { return file_.fileName(); }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }

private:
    void writeHeader();
    [[noreturn]] void fail(const char* what);

    QFile file_;
    Format format_;
    int rate_;
    int channels_;
    std::int64_t frames_ = 0;
    std::vector<char> scratch_;
    bool open_ = false;
};

// Reads a working-format file. Throws SoundFileError when the file cannot be
// opened or is not in the working format.
class SoundFileReader {
public:
    explicit SoundFileReader(const QString& path);

    std::int64_t length() const { return frames_; }
    std::int64_t position() const { return position_; }
    bool atEnd() const { return position_ >= frames_; }
    // Moves the read position, limited to 0 … length.
    void seek(std::int64_t frame);
    // Reads up to `frames` frames from the read position into the two
    // arrays and returns how many were read (0 at the end). Throws
    // SoundFileError when the file cannot be read.
    std::int64_t read(float* left, float* right, std::int64_t frames);

private:
    QFile file_;
    std::int64_t dataStart_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    std::vector<float> scratch_;
};

}  // namespace qf
