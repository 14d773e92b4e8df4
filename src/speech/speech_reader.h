#pragma once

// Turns the sound of one media file into a transcript with the on-device
// recogniser. Blocking: the transcript store runs it on its worker.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/transcript.h"

namespace qf {

struct SpeechReader {
    // A reader that delivers no sound for this long is given up on.
    static constexpr double kStallLimit = 15;

    struct Result {
        Transcript transcript;
        // Reading stopped before the end of the sound (it stalled or failed
        // part way): the words are only those heard up to then.
        bool partial = false;
    };

    // The words of the file's first sound track, recognised in `locale` (an
    // installed one), sorted by start. A file without sound gives a
    // transcript with no words and no language. None, with `error` set, when
    // the file or its sound cannot be read or the model cannot be loaded.
    static std::optional<Result> read(const std::string& path, const std::string& locale, std::string* error = nullptr);

    // What the sound alone tells of a voice (no recogniser, no model: far
    // quicker than read()): whether someone seems to speak, by voicing and
    // level, and where the voice sounds, in seconds from the file's start,
    // in time order.
    struct Voice {
        bool speaks = false;
        std::vector<std::pair<double, double>> voiced;
    };
    // The voice in the first `seconds` of the file's first sound track, read
    // a minute at a time. No voice for a file without sound; none when the
    // sound cannot be read. A file is read again only once its size or time
    // of change differ: the answers of the last few hundred files are kept,
    // since every local Magic run asks for the voice of each movie it may cut.
    static std::optional<Voice> voiceIn(const std::string& path, double seconds);
};

}  // namespace qf
