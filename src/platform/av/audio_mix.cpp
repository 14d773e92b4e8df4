/*
 * Evaluates volume at one moment in a single pass over the ramps, which need not be sorted by
 * time.
 */
#include "platform/av/audio_mix.h"

namespace qf::av {

float AudioMixInputParameters::volume(double seconds) const {
    const double t = seconds * static_cast<double>(kTimescale);
    float v = 1;
    double latestEnd = -1;
    for (const VolumeRamp& r : ramps) {
        const auto start = static_cast<double>(r.timeRange.start);
        const auto end = static_cast<double>(r.timeRange.end());
        // The exclusive end keeps empty spans out, so the division below never sees zero.
        if (t >= start && t < end) {
            const double k = (t - start) / (end - start);
            return static_cast<float>(r.startVolume + (r.endVolume - r.startVolume) * k);
        }
        // Of ramps with equal ends, the first set wins.
        if (end <= t && end > latestEnd) {
            latestEnd = end;
            v = r.endVolume;
        }
    }
    return v;
}

}  // namespace qf::av
