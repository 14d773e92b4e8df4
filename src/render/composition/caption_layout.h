#pragma once

// Captions on screen: blocks of words laid out from the transcripts of the
// captioned clips, with the user's fixes applied. Computed, never stored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/caption_records.h"
#include "platform/core/uuid.h"
#include "model/transcript.h"

namespace qf {

struct Project;
struct Clip;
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
    // The words' texts, one space between them.
    std::string text() const;
    // The file times of every transcript word the block stands for, in order,
    // each once.
    std::vector<double> covered() const;
    friend bool operator==(const CaptionBlock&, const CaptionBlock&) = default;
};

namespace CaptionLayout {

// Phrases aim at this many characters and seconds; a break after a comma
// counts as this many characters closer to the aim.
inline constexpr int kCharactersPerPhrase = 26;
inline constexpr double kSecondsPerPhrase = 2.6;
inline constexpr int kCommaBonus = 6;
// A pause this long starts a new sentence.
inline constexpr double kPause = 0.5;
// A block shows at least this long, and stays this long after its last word,
// room permitting.
inline constexpr double kMinimumShowing = 0.6;
inline constexpr double kHold = 0.25;
// Where blocks of different clips overlap, the earlier one ends at the later
// one's start, but shows at least this long.
inline constexpr double kMinimumAfterOverlap = 0.05;

using TranscriptFor = std::function<std::optional<Transcript>(const MediaAsset&)>;

// Every caption block of the project's captioned clips, fixes applied, sorted
// by start. Pure.
std::vector<CaptionBlock> blocks(const Project& project, const TranscriptFor& transcript);

// The blocks of one clip from its media's transcript words and fixes.
std::vector<CaptionBlock> blocks(const Clip& clip, const MediaAsset& asset, const std::vector<Transcript::Word>& words,
                                 const std::vector<CaptionFix>& fixes);

// One sentence's words broken into phrases of readable length.
std::vector<std::vector<CaptionBlock::Word>> phrases(const std::vector<CaptionBlock::Word>& words);

}  // namespace CaptionLayout

}  // namespace qf
