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

    // Cuts out of the talking shot the ask names the sentences in which its words are said
    // (`value`: the telling words of what the user said, blank-separated): the run of one to
    // three sentences, told apart by the pauses between them, that holds most of those words,
    // from the middle of the pause before it to the middle of the pause after (the shot's own
    // edge where no words lie beyond), its sound with it, the clips after closing up. Every
    // such run holding them as well goes too. Said nowhere in the part of the shot the edit
    // plays, nothing changes and the note says so.
    static LocalPointed::Outcome cutSaying(const Ask& ask, const Project& project, const TranscriptOf& transcript);
    // The shots `cutSaying` looks in, for what it must hear first.
    static std::vector<Clip> sayingShots(const Ask& ask, const Project& project);

    // The words of what someone is said to say ("get the net", "about her costume") that tell
    // it apart from other talk: the little words heard in any talk left out.
    static std::vector<std::string> tellingWords(const std::string& said);
    // How many of the telling words `asked` are among the lower-cased words `heard`. The
    // recogniser hears loosely and people type fast: a word with another ending ("costumes",
    // "calling"), or of five letters or more with a letter left out, one too many or two the
    // wrong way round, is the word.
    static int heardOf(const std::vector<std::string>& asked, const std::vector<std::string>& heard);
    // Whether `held` of `asked` telling words fit what was said: every one of a single word,
    // all but one of two to four, all but a third of more.
    static bool fits(int held, std::size_t asked);
};

}  // namespace qf
