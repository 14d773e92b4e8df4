#pragma once

// Scrub sound: the project's whole mix rendered once into memory (16-bit
// stereo at 32 kHz), and for every scrub position an 80 ms grain of it played
// through an output of the scrubber's own, with a 3 ms fade-in and a 5 ms
// fade-out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/audio_output.h"

class QObject;

namespace qf {

struct Project;
class MediaStore;

class AudioScrubber {
public:
    static constexpr int kSampleRate = 32000;
    static constexpr int kGrainSamples = 2560;  // frames: 80 ms
    static constexpr int kFadeIn = 96;          // frames: 3 ms
    static constexpr int kFadeOut = 160;        // the grain's last frames: 5 ms
    static constexpr float kSampleScale = 1.0f / 32768.0f;
    static constexpr double kLongestProject = 2700;  // seconds; longer projects get no scrub sound

    // On the default output (the null output without a device).
    AudioScrubber();
    // On a given output (tests: a driven null output at 32 kHz).
    explicit AudioScrubber(std::unique_ptr<audio::AudioOutput> output);
    virtual ~AudioScrubber();
    AudioScrubber(const AudioScrubber&) = delete;
    AudioScrubber& operator=(const AudioScrubber&) = delete;

    // Starts the output if it is not running (a failure is ignored; the next call tries again).
    virtual void warmUp();
    // Brings the rendered mix up to date with the project, rendering in the
    // background when its sound changed. Main thread.
    virtual void prepare(const Project& project, MediaStore& media);
    // Starts a grain at timeline `time` (negative as 0) from the next render
    // cycle; without a mix the grain is silent.
    virtual void play(double time);
    // Stops a sounding grain and pauses the output.
    virtual void silence();
    // Pauses the output.
    virtual void pauseEngine();

    // The largest magnitude of the mix over [time, time + seconds), both
    // channels, as a fraction of full scale; 0 outside the mix.
    float peak(double time, double seconds);

    // Guards the grain state and the mix shared with the output's thread.
    std::mutex lock;
    // Frames of the current grain still to play; 0 silences it.
    int remaining = 0;

    bool engineRunning() const { return output_->isRunning(); }
    // A rendered mix is in place (main thread).
    bool ready() const { return ready_; }
    // Renders started so far (main thread).
    int rendersStarted() const { return rendersStarted_; }
    audio::AudioOutput& output() { return *output_; }

    // A render running in the background (its cancel switch and reader).
    struct Task;

private:
    struct Shared;

    void render(float* out, int frames, bool mayWait);
    void install(std::vector<std::int16_t> mix, std::uint64_t generation);

    std::unique_ptr<audio::AudioOutput> output_;
    // Guarded by `lock`.
    std::vector<std::int16_t> samples_;
    std::int64_t readFrame_ = 0;
    int fadeIn_ = 0;

    // Main thread.
    std::optional<std::size_t> fingerprint_;
    std::shared_ptr<Task> renderTask_;
    std::uint64_t generation_ = 0;  // bumped by every preparation that changes the mix
    bool ready_ = false;
    int rendersStarted_ = 0;
    std::shared_ptr<Shared> shared_;  // how a finished render finds its way back
};

}  // namespace qf
