#pragma once

// Cutting the pauses between spoken passages out of the talking shots of the
// main video track, from their transcripts, in one edit.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "magic/local/local_pointed.h"
#include "model/transcript.h"

namespace qf {

struct LocalSpeech {
    // Words closer than this form one passage.
    static constexpr double kSpeechGap = 0.45;
    // What stays before and after each passage.
    static constexpr double kLeadIn = 0.12;
    static constexpr double kTail = 0.2;
    // A gap between what stays shorter than this is not cut.
    static constexpr double kShortestPause = 0.3;
    static constexpr double kSpeedTolerance = 0.001;

    // The transcript of a library item, or none while it has none yet.
    using TranscriptOf = std::function<std::optional<Transcript>(const Uuid& asset)>;

    // `only`: the shots with these clip ids; none: every shot of the main track.
    static LocalPointed::Outcome plan(const Project& project, const std::optional<std::set<Uuid>>& only,
                                      const TranscriptOf& transcript);

    // Cuts the head of the shots the ask names up to a breath before their
    // first words (`value` "start"), or their tail from a breath after their
    // last ("end"); with no shot named, the edit's first or last shot. The
    // shot's own sound goes with it and the clips after close up, as a
    // shot's other trims do. A shot in which no words were heard stays.
    static LocalPointed::Outcome edge(const Ask& ask, const Project& project, const TranscriptOf& transcript);
    // The shots `edge` trims, for what it must hear first.
    static std::vector<Clip> edgeShots(const Ask& ask, const Project& project);
};

}  // namespace qf
