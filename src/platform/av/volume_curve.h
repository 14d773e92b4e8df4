#pragma once

// One mix input's volume automation, looked up by time with a search instead
// of a scan: a long timeline's sound track holds thousands of ramps, and the
// mixer asks for the volume of every sample.

#include <vector>

#include "platform/av/audio_mix.h"

namespace qf::av {

class VolumeCurve {
public:
    // Reads `params` only while being made, unless its spans overlap; then
    // it must outlive the curve, which scans it as volume() does.
    explicit VolumeCurve(const AudioMixInputParameters& params);

    // The same value as params.volume(seconds).
    float at(double seconds) const;

private:
    const AudioMixInputParameters* overlapping_ = nullptr;
    std::vector<VolumeRamp> spans_;  // the ramps that cover time, by start
    struct End {
        double end;
        float volume;
    };
    std::vector<End> ends_;  // each distinct end once, rising, with the volume the earliest-set ramp there leaves
};

}  // namespace qf::av
