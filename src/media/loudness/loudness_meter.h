#pragma once

// Integrated loudness (K-weighted, gated 400 ms blocks), sample peak and true
// peak of the whole sound of a composition or a file, optionally after a
// static gain and a true-peak limiter, applied exactly as an export applies
// them, so what is measured is what will be written.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::av {
class Composition;
struct AudioMix;
}  // namespace qf::av

namespace qf {

struct LoudnessMeter {
    struct Result {
        double lufs = 0;        // integrated loudness
        double peakDB = 0;      // sample peak, dBFS
        double truePeakDB = 0;  // true peak, dBTP; never below the sample peak
        friend bool operator==(const Result&, const Result&) = default;
    };

    // One second-order section in transposed direct form II.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double process(double x) {
            const double y = b0 * x + z1;
            z1 = z2 + b1 * x - a1 * y;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    // The two sections of K-weighting at 48 kHz, applied in this order.
    static Biquad shelvingFilter();
    static Biquad highPassFilter();

    // Sub-blocks are 100 ms of 48 kHz sound; a gating block is four of them.
    static constexpr int kSampleRate = 48000;
    static constexpr int kSubBlockFrames = 4800;
    static constexpr double kAbsoluteGate = -70;
    static constexpr double kRelativeGate = -10;

    // Measures the mix of every audio track of a composition with `mix`'s
    // volume automation (null: every volume 1), after `gainDB` and, when
    // `limitDB` is given, a limiter with that ceiling. None when there is no
    // sound, it cannot be read, it is shorter than 400 ms or every block is
    // silence. Blocks until the whole mix has been read.
    static std::optional<Result> measure(std::shared_ptr<const av::Composition> asset,
                                         std::shared_ptr<const av::AudioMix> mix, double gainDB = 0,
                                         std::optional<double> limitDB = std::nullopt);
    // The same for a media file: every audio track of it, mixed.
    static std::optional<Result> measure(const std::string& path, double gainDB = 0,
                                         std::optional<double> limitDB = std::nullopt);

    // Fills the vector with the next block of 48 kHz interleaved stereo
    // floats; false at the end.
    using Source = std::function<bool(std::vector<float>& block)>;
    // The measurement itself, over whatever yields the sound.
    static std::optional<Result> measureSamples(const Source& next, double gainDB = 0,
                                                std::optional<double> limitDB = std::nullopt);

    // A whole composition of one file: one composition audio track per audio
    // track of the file, each from the file's start. None without sound.
    static std::shared_ptr<const av::Composition> soundOf(const std::string& path);
};

}  // namespace qf
