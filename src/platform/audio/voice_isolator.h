#pragma once

// Voice isolation of 48 kHz stereo sound: keeps speech and takes away steady
// noise, hum, tones and whatever lies outside the voice's band.
//
// A short-time spectral filter: frames of 2,048 samples (43 ms) every 512
// samples, analysed and resynthesised with square-root Hann windows. The
// noise of each frequency bin is followed by minimum statistics (the lowest
// smoothed power over the last 1.4 s, raised by a bias), so anything that
// stays, a hiss or a held tone, counts as noise, while speech, which comes
// and goes within syllables, does not. Frames that reach into digital
// silence (a lead-in, a gap) leave the noise estimate alone. Each bin is then weighted by a Wiener
// gain from a decision-directed estimate of its speech-to-noise ratio, and by
// the voice band (100 Hz to 8 kHz, tapering to nothing below 60 Hz and above
// 12 kHz). Both channels get the same gains, so the voice keeps its place.
//
// The output lags the input by one frame, 2,048 samples; latency() reports
// it in seconds.

#include <memory>

#include "platform/audio/audio_effect.h"

namespace qf {

class VoiceIsolator final : public AudioEffect {
public:
    static constexpr int kFrame = 2048;
    static constexpr int kHop = 512;

    VoiceIsolator();
    ~VoiceIsolator() override;
    VoiceIsolator(const VoiceIsolator&) = delete;
    VoiceIsolator& operator=(const VoiceIsolator&) = delete;

    double latency() const override { return static_cast<double>(kFrame) / kSampleRate; }
    void process(float* left, float* right, int frames) override;

    // The voice-band weight of a frequency in Hz (0 … 1).
    static double bandWeight(double hz);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf
