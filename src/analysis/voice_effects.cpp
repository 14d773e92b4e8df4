/*
 * Designs second-order filter sections and applies them, or a level-dependent gain, to stereo
 * sound in place. The design functions return coefficients that Equalizer copies into one chain
 * per channel, while DynamicsProcessor follows an envelope and turns it into a gain through its
 * static curve. Both carry state from one process call to the next, so the blocks of one sound
 * must arrive in order, and a new sound needs a new object.
 */
#include "analysis/voice_effects.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace qf {

namespace {

constexpr double kRate = AudioEffect::kSampleRate;

// Dividing by a0 makes the leading denominator term 1, which responseDB takes for granted.
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad b;
    b.b0 = b0 / a0;
    b.b1 = b1 / a0;
    b.b2 = b2 / a0;
    b.a1 = a1 / a0;
    b.a2 = a2 / a0;
    return b;
}

}  // namespace

namespace biquads {

Biquad highPass(double hz, double q) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// `a` is the square root of the linear gain, hence 40 and not 20: the centre's gain works out as
// a². At 0 dB numerator and denominator are equal and sound passes unchanged. `hz` must lie
// strictly between 0 and 24000, because alpha divides by the sine.
Biquad peaking(double hz, double octaves, double gainDB) {
    const double a = std::pow(10.0, gainDB / 40), w = 2 * std::numbers::pi * hz / kRate, c = std::cos(w),
                 s = std::sin(w);
    const double alpha = s * std::sinh(std::numbers::ln2 / 2 * octaves * w / s);
    return normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

Biquad highShelf(double hz, double gainDB, double slope) {
    const double a = std::pow(10.0, gainDB / 40), w = 2 * std::numbers::pi * hz / kRate, c = std::cos(w),
                 s = std::sin(w);
    const double alpha = s / 2 * std::sqrt((a + 1 / a) * (1 / slope - 1) + 2), root = 2 * std::sqrt(a) * alpha;
    return normalised(a * ((a + 1) + (a - 1) * c + root), -2 * a * ((a - 1) + (a + 1) * c),
                      a * ((a + 1) + (a - 1) * c - root), (a + 1) - (a - 1) * c + root, 2 * ((a - 1) - (a + 1) * c),
                      (a + 1) - (a - 1) * c - root);
}

double responseDB(const Biquad& b, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / kRate), z2 = z1 * z1;
    const auto h = (b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2);
    return 20 * std::log10(std::abs(h));
}

}  // namespace biquads

// ---- equaliser ---------------------------------------------------------------------------------

Equalizer::Equalizer(std::vector<Band> bands) : bands_(std::move(bands)) {
    for (const Band& band : bands_) {
        if (band.bypass) continue;
        Biquad b;
        switch (band.type) {
            case FilterType::highPass: b = biquads::highPass(band.frequency, std::numbers::sqrt2 / 2); break;
            case FilterType::parametric: b = biquads::peaking(band.frequency, band.bandwidth, band.gain); break;
            case FilterType::highShelf: b = biquads::highShelf(band.frequency, band.gain, band.bandwidth); break;
        }
        // Two copies, as each channel needs its own filter memory.
        sections_.push_back({b, b});
    }
}

double Equalizer::responseDB(double hz) const {
    double db = 0;
    // Sections run in series, so their gains multiply and their decibels add.
    for (const auto& s : sections_) db += biquads::responseDB(s[0], hz);
    return db;
}

void Equalizer::process(float* left, float* right, int frames) {
    for (auto& s : sections_)
        for (int i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(s[0].process(left[i]));
            right[i] = static_cast<float>(s[1].process(right[i]));
        }
}

// ---- dynamics ----------------------------------------------------------------------------------

DynamicsProcessor::DynamicsProcessor(Parameters parameters)
    : p_(parameters),
      attack_(std::exp(-1 / (std::max(p_.attackTime, 1e-6) * kRate))),
      release_(std::exp(-1 / (std::max(p_.releaseTime, 1e-6) * kRate))) {}

// With the default parameters a level of -10 is 10 dB over: the output is -20 + 5 × (1 - e^-2),
// about -15.7, so the gain is about -5.7 dB. A level of -110 gets -10 dB. The curve starts with
// slope 1 at the threshold, so there is no jump.
double DynamicsProcessor::gainDB(double level) const {
    if (level > p_.compressionThreshold) {
        const double room = std::max(p_.headRoom, 0.1);
        const double out = p_.compressionThreshold + room * (1 - std::exp(-(level - p_.compressionThreshold) / room));
        return out - level;
    }
    if (level < p_.expansionThreshold)
        return std::max((level - p_.expansionThreshold) * (p_.expansionRatio - 1), kLeastGainDB);
    return 0;
}

void DynamicsProcessor::process(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double x = std::max(std::abs(left[i]), std::abs(right[i]));
        // Moves a fraction of the way to the new peak, using the attack coefficient when rising
        // and the release one when falling.
        envelope_ = x + (envelope_ - x) * (x > envelope_ ? attack_ : release_);
        // The small offset keeps the logarithm finite in silence, at about -180 dB.
        const double level = 20 * std::log10(envelope_ + 1e-9);
        const auto g = static_cast<float>(std::pow(10.0, gainDB(level) / 20));
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace qf
