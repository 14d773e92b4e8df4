#pragma once

// Turns the sound of one media file into a transcript with the on-device
// recogniser. Blocking: the transcript store runs it on its worker.

#include <optional>
#include <string>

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

    // Whether someone seems to speak in the first `seconds` of the file's
    // first sound track, by its voicing and level alone (no recogniser, no
    // model: far quicker than read()). False for a file without sound; none
    // when the sound cannot be read.
    static std::optional<bool> hearsVoice(const std::string& path, double seconds);
};

}  // namespace qf
