#pragma once

// A planned first cut: which stretches of which media play in which order,
// how each is corrected, where dissolves fall, which stretch of the song runs
// under them, and the cut's title and look. A plain value that names no
// clip or track; the choreographer turns it into edits.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/media_asset.h"

namespace qf {

struct EditDecision {
    struct Shot {
        MediaAsset asset;
        double source = 0;    // media seconds where the shot starts; 0 for a photo
        double duration = 0;  // timeline seconds
        double speed = 1;     // the planner plays at 1; a request for a speed sets it
        double exposure = 0;  // stops, −0.5…0.5 in tenths
        double gainDB = 0;    // the level of the shot's own sound; a song ducks it rather than this
        bool dissolve = false;
        double score = 0;  // quality of the chosen stretch; informational
    };
    struct Music {
        MediaAsset asset;
        double source = 0;    // a beat of the song
        double duration = 0;  // to the grid point the last shot ends on, plus a tail
        double fadeOut = 0;   // the tail plus 0.6 s
        // A song shorter than the cut plays again from `source` every `loop`
        // seconds, whole bars, so its beats go on where the cut is laid.
        std::optional<double> loop = std::nullopt;
        bool quiet = false;  // the song goes softly underneath
    };

    std::vector<Shot> shots;  // play order, back to back; never empty when returned
    std::optional<Music> music;
    std::string title;  // "" for no title
    std::string look;   // "" for no look
    std::optional<double> bpm;
    bool titleAtEnd = false;
    // What is said in the media and how loud, as the request's run heard it
    // (by library item: stretches of talking, source seconds; LUFS): a song
    // under the cut ducks under the shots that talk.
    std::map<Uuid, std::vector<std::pair<double, double>>> spoken;
    std::map<Uuid, double> loudness;

    // The cut's length: the shots back to back.
    double length() const {
        double total = 0;
        for (const Shot& s : shots) total += s.duration;
        return total;
    }
};

}  // namespace qf
