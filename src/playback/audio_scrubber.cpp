#include "playback/audio_scrubber.h"

namespace qf {

void AudioScrubber::prepare(const Project&, MediaStore&) {}

void AudioScrubber::play(double) {
    std::lock_guard guard(lock);
    remaining = kGrainSamples;
}

}  // namespace qf
