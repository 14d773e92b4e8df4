#pragma once

// One stage of an offline effect chain: 48 kHz stereo float sound in blocks,
// processed in place. A stage that looks ahead reports the delay between a
// sound going in and its processed self coming out, so the chain runner can
// take it off the front of its output.

namespace qf {

class AudioEffect {
public:
    static constexpr int kSampleRate = 48000;

    virtual ~AudioEffect() = default;

    // The delay of the output behind the input, in seconds.
    virtual double latency() const { return 0; }
    // Processes `frames` frames of both channels in place.
    virtual void process(float* left, float* right, int frames) = 0;
};

}  // namespace qf
