#pragma once

// The volume automation of a composition's sound: per composition audio
// track, volume ramps over timeline spans and how retimed sound is stretched.
// A plain value, built by the composition builder and read by whatever
// renders the sound.

#include <vector>

#include "platform/av/composition.h"

namespace qf::av {

// How sound played faster or slower is stretched: `varispeed` changes the
// pitch with the speed (like tape), `spectral` keeps the pitch.
enum class TimePitchAlgorithm { varispeed, spectral };

// A straight change of volume from `startVolume` to `endVolume` over a span.
struct VolumeRamp {
    float startVolume = 1;
    float endVolume = 1;
    TickRange timeRange;
    friend bool operator==(const VolumeRamp&, const VolumeRamp&) = default;
};

struct AudioMixInputParameters {
    TrackID trackID = kInvalidTrackID;
    TimePitchAlgorithm timePitchAlgorithm = TimePitchAlgorithm::varispeed;
    std::vector<VolumeRamp> ramps;  // in the order set; spans do not overlap

    void setVolumeRamp(float from, float to, TickRange range) { ramps.push_back({from, to, range}); }
    // The volume at a timeline time: along the ramp that spans it, else the
    // end volume of the latest ramp before it, else 1.
    float volume(double seconds) const;
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;
    // The parameters of a composition track, or null.
    const AudioMixInputParameters* parameters(TrackID track) const {
        for (const auto& p : inputParameters)
            if (p.trackID == track) return &p;
        return nullptr;
    }
};

}  // namespace qf::av
