#pragma once

// An asset's sound reduced to peaks: per bucket (200 a second for the store)
// the loudest sample over all channels, of the first and of the second
// channel, and the RMS of the per-frame loudest value. Sound of more than two
// channels gives, for left and right, the loudest sample of the left and right
// of the stereo mix it plays as, so a centre or surround channel shows on the
// output meters. Kept on disk as a ".wave" file named by the media file's
// cache name.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/av/media_file.h"

namespace qf {

struct Waveform {
    double peaksPerSecond = 0;
    std::vector<float> peaks;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> rms;

    // The same waveform back to front.
    Waveform reversed() const;
    friend bool operator==(const Waveform&, const Waveform&) = default;
};

// Reduces sound to peaks and reads and writes ".wave" files.
struct WaveformReader {
    static constexpr std::uint32_t kMagic = 0x46575245;  // "ERWF" in file order
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kHeaderBytes = 20;
    static constexpr double kStallSeconds = 15;

    // "Waveforms" in the app data folder, created when missing.
    static QString folder();
    // The ".wave" file of the opened media file at `path`.
    static QString fileFor(const QString& path);

    // Decodes the sound track `track` of `file` to peaks. Blocking; none when
    // nothing decodes, the reading stalls for 15 s or not one bucket fills.
    static std::optional<Waveform> read(const std::shared_ptr<const av::MediaFile>& file, int track, double peaksPerSecond);

    // The accumulator of read(), fed interleaved float frames; exposed so the
    // bucket arithmetic is tested on exact sample counts.
    class Builder {
    public:
        Builder(double sampleRate, double peaksPerSecond);
        // `stereoMix`, when it holds 2 × channels weights (left ones, then
        // right ones), makes left and right those of the mix.
        void add(const float* samples, std::size_t frames, int channels, const std::vector<double>& stereoMix = {});
        Waveform finish() &&;

    private:
        double q_;
        double fill_ = 0;
        float peak_ = 0, left_ = 0, right_ = 0;
        double sumSquares_ = 0;
        Waveform out_;
        std::vector<float> frameMax_;
    };

    // The bytes of a ".wave" file; empty when the lists differ in length.
    static QByteArray encode(const Waveform& waveform);
    // A waveform from ".wave" bytes; none unless well formed.
    static std::optional<Waveform> decode(const QByteArray& bytes);
    // Writes atomically; errors are ignored (false when nothing was written).
    static bool save(const Waveform& waveform, const QString& path);
    static std::optional<Waveform> load(const QString& path);
};

}  // namespace qf
