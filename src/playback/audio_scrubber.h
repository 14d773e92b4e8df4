#pragma once

// Scrub sound: short grains of the project's rendered mix, played while the
// playhead is dragged or the pointer skims the timeline.

#include <mutex>

namespace qf {

struct Project;
class MediaStore;

class AudioScrubber {
public:
    AudioScrubber() = default;
    virtual ~AudioScrubber() = default;

    // Starts the audio engine ahead of use.
    virtual void warmUp() { engineRunning_ = true; }
    // Renders the project's whole mix for scrubbing in the background; skipped
    // when the mix did not change.
    virtual void prepare(const Project& project, MediaStore& media);
    // Plays 2,560 samples (80 ms at 32 kHz) of the mix from `time` (negative as
    // 0) with a fade-in; returns at once.
    virtual void play(double time);
    // Pauses the audio engine.
    virtual void pauseEngine() { engineRunning_ = false; }

    // Guards the grain state shared with the audio thread.
    std::mutex lock;
    // Samples of the current grain still to play; 0 silences it.
    int remaining = 0;

    bool engineRunning() const { return engineRunning_; }

    static constexpr int kGrainSamples = 2560;

private:
    bool engineRunning_ = false;
};

}  // namespace qf
