#pragma once

// The effects of the voice's polishing chain besides the isolation itself:
// an equaliser of second-order sections and a feed-forward compressor with a
// downward expander, both for 48 kHz stereo float sound.

#include <array>
#include <vector>

#include "media/loudness/loudness_meter.h"
#include "platform/audio/audio_effect.h"

namespace qf {

// The program's one second-order section (transposed direct form II).
using Biquad = LoudnessMeter::Biquad;

// Designs of sections at 48 kHz (the common "cookbook" forms).
namespace biquads {
// A high-pass at `hz` with quality `q` (Butterworth at 1/√2).
Biquad highPass(double hz, double q);
// A peak (bell) of `gainDB` at `hz`, `octaves` wide between its half-gain points.
Biquad peaking(double hz, double octaves, double gainDB);
// A high shelf of `gainDB` with its midpoint at `hz`; `slope` 1 is the
// steepest shelf without a bump.
Biquad highShelf(double hz, double gainDB, double slope);
// The section's gain at `hz`, in dB.
double responseDB(const Biquad& b, double hz);
}  // namespace biquads

class Equalizer final : public AudioEffect {
public:
    enum class FilterType { highPass, parametric, highShelf };
    struct Band {
        FilterType type = FilterType::parametric;
        double frequency = 1000;  // Hz
        // Octaves for a parametric band, the slope of a shelf; a high-pass is
        // always Butterworth and ignores it.
        double bandwidth = 1;
        double gain = 0;  // dB; a high-pass ignores it
        bool bypass = false;
    };

    explicit Equalizer(std::vector<Band> bands);
    const std::vector<Band>& bands() const { return bands_; }
    // The gain of every band that is not bypassed at `hz`, in dB.
    double responseDB(double hz) const;
    void process(float* left, float* right, int frames) override;

private:
    std::vector<Band> bands_;
    std::vector<std::array<Biquad, 2>> sections_;  // per active band, one per channel
};

// A compressor above its threshold and an expander below a lower one, driven
// by the louder channel's peak envelope (the same gain for both channels).
// Above the compression threshold the output rises ever more slowly and
// approaches threshold + head room; below the expansion threshold every dB
// the level falls becomes `expansionRatio` dB.
class DynamicsProcessor final : public AudioEffect {
public:
    struct Parameters {
        double compressionThreshold = -20;  // dB
        double headRoom = 5;                // dB
        double expansionRatio = 2;
        double expansionThreshold = -100;  // dB
        double attackTime = 0.001;         // s
        double releaseTime = 0.05;         // s
        friend bool operator==(const Parameters&, const Parameters&) = default;
    };
    // The deepest the expander reaches, so silence stays a finite gain.
    static constexpr double kLeastGainDB = -120;

    explicit DynamicsProcessor(Parameters parameters);
    const Parameters& parameters() const { return p_; }
    // The static curve: the gain in dB applied at an envelope level in dBFS.
    double gainDB(double levelDB) const;
    void process(float* left, float* right, int frames) override;

private:
    Parameters p_;
    double attack_, release_;
    double envelope_ = 0;
};

}  // namespace qf
