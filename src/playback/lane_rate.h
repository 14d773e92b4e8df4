#pragma once

// The rate one timeline track's sound is decoded at for playback.

#include "platform/core/uuid.h"

namespace qf {

struct Project;
class MediaReads;

// The sample rate that dominates the track's sound clips: clip durations are
// summed per rate of their opened media (rates above 0 only) and the largest
// sum wins, the rate met first on a tie. 48000 when no clip has a rate, or
// when the winner lies outside 8000…192000 Hz.
double laneRate(const Project& project, const MediaReads& media, const Uuid& trackID);

}  // namespace qf
