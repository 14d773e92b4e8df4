#pragma once

// Level measures of a clip's sound, read from its media's waveform: what
// Even Out Audio Levels compares.

#include <optional>
#include <vector>

#include "platform/core/uuid.h"

namespace qf {

struct Clip;
struct Project;
class MediaReads;
class MediaStore;

struct AudioLevels {
    // A stretch of timeline seconds in which a track has sound.
    struct Span {
        double start = 0;
        double end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // A 0.05 s window is active when its level is above this.
    static constexpr double kActiveLevel = 0.03;
    static constexpr double kWindow = 0.05;
    // Spans closer than this merge into one.
    static constexpr double kMergeGap = 0.35;
    // Ducking falls over this long before a span and rises over this long after.
    static constexpr double kDuckAttack = 0.15;
    static constexpr double kDuckRelease = 0.5;

    // Where the audio clips of a track have sound, from their waveforms,
    // sorted and merged; used to duck the tracks set to duck under it.
    static std::vector<Span> activity(const Uuid& track, const Project& project, MediaReads& media);
    // The gain (low…1) at a time under ducking by these spans.
    static double duckGain(double at, const std::vector<Span>& spans, double low);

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
