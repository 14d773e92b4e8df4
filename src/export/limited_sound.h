#pragma once

// The sound path of a levelled export: a static gain, then the look-ahead
// true-peak limiter, with the limiter's delay taken out again so the written
// sound starts with its first real sample and keeps its full length.
// Interleaved 48 kHz stereo float; used by one thread at a time.

#include <optional>
#include <vector>

#include "media/loudness/peak_limiter.h"

namespace qf {

class LimitedSound {
public:
    LimitedSound(double gainDB, std::optional<double> limitDB);

    // Whether the sound is changed at all (a gain other than 0 dB or a ceiling).
    bool processing() const { return processing_; }
    // Frames the limiter holds back: its look-ahead plus the detector's latency.
    int latency() const { return latency_; }

    // The frames of one buffer that are ready, in order; the first `latency`
    // frames of the whole stream are the limiter's start-up silence and are
    // never returned.
    std::vector<float> process(const float* samples, int frames);
    // The frames still inside the limiter at the end of the sound (as many
    // as are owed, at most `latency`).
    std::vector<float> tail();

    long long framesRead() const { return read_; }
    long long framesEmitted() const { return emitted_; }

private:
    bool processing_ = false;
    float gain_ = 1;
    std::optional<PeakLimiter> limiter_;
    int latency_ = 0;
    long long read_ = 0;
    long long emitted_ = 0;
};

}  // namespace qf
