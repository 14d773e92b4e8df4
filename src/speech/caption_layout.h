#pragma once

// Captions on screen: blocks of words laid out from the transcripts of the
// captioned clips, with the user's fixes applied. Computed, never stored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/uuid.h"
#include "speech/transcripts.h"

namespace qf {

struct Project;
struct MediaAsset;

struct CaptionBlock {
    struct Word {
        double start = 0;  // timeline seconds
        double end = 0;
        std::string text;
        double source = 0;           // file time of the word
        std::vector<double> covers;  // file times of the transcript words it stands for
        friend bool operator==(const Word&, const Word&) = default;
    };

    Uuid clipID;
    std::optional<Uuid> assetID;
    double start = 0;  // timeline seconds
    double end = 0;
    std::vector<Word> words;

    // The clip id's text, "@", and the first word's file time in whole
    // milliseconds (0 without words).
    std::string id() const;
    friend bool operator==(const CaptionBlock&, const CaptionBlock&) = default;
};

namespace CaptionLayout {

using TranscriptFor = std::function<std::optional<Transcript>(const MediaAsset&)>;

// Every caption block of the project's captioned clips, fixes applied, sorted
// by start. Pure.
std::vector<CaptionBlock> blocks(const Project& project, const TranscriptFor& transcript);

}  // namespace CaptionLayout

}  // namespace qf
