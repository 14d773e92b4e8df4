#pragma once

// Level measures of a clip's sound, read from its media's waveform: what
// Even Out Audio Levels compares.

#include <optional>

namespace qf {

struct Clip;
class MediaStore;

struct AudioLevels {
    // Buckets whose peak is at or below this are silence and left out.
    static constexpr float kSilence = 0.003f;
    // The mean power of the waveform peaks over the part of the media the
    // clip plays, in dB; none without a waveform or without sound above silence.
    static std::optional<double> envelopeDB(const Clip& clip, MediaStore& media);
    // The largest waveform peak over the same part, in dBFS; none without a
    // waveform or when that peak is 0.
    static std::optional<double> peakDB(const Clip& clip, MediaStore& media);
};

}  // namespace qf
