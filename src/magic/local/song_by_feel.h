#pragma once

// The library's song for a request that describes the song rather than naming
// it: "slow sad music", "something soft and sunny", "an upbeat happy tune",
// "calm piano". Every word of the description counts: what it asks of how
// lively the song is (calm, lively), of its key (happy is major; sad, tense,
// dark and dramatic are minor), and what plays it or what kind it is
// ("piano", "jazz"), which only a song's name can say. A name that says what
// was asked settles it without a measure; otherwise how each song sounds,
// measured on it, chooses, and when no song stands apart the ones it could be
// are asked back. Pure over the project and the measure it is given.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/song_feel.h"
#include "model/project.h"

namespace qf {

struct SongByFeel {
    // What a word asks of how a song feels.
    enum class Feel { none, calm, lively, happy, sad, tense, dark, dramatic };
    static Feel feelOf(std::string_view word);
    // A word that says what plays a song or what kind it is ("piano", "strings", "jazz"),
    // as a song's name may carry it.
    static bool isSound(std::string_view word);
    // The word a comparative is made from: "jazzier" jazzy, "funkiest" funky; else the word.
    static std::string plain(std::string_view word);
    // What a word for how music sounds points at, as a song's name may say it: what plays it
    // or the dance it is ("oompah" tuba, brass, polka; "twangy" guitar, banjo; "plinky"
    // piano, music box, pizzicato; "skirling" bagpipes), said with its "-y", "-ish" or
    // "-ier" or without. Empty for a word that says none.
    static std::vector<std::string_view> playedBy(std::string_view word);
    // Whether a word of a song's name in the library says `word` ("jazzier" of "jazzy-sax",
    // "folky" of "folk-fiddle"): what a song is called says what it is and how it feels.
    static bool namedBy(std::string_view word, const Project& project);
    // Whether the song's name says `word` or what it points at ("bagpipes" of highland-bagpipes,
    // "jazz" of late-night-jazz-trio, "oompah" of tuba-polka).
    static bool says(std::string_view word, const MediaAsset& song);

    // Liveliness (0…1) this far apart tells two songs apart; closer, either could be meant.
    static constexpr double kLivelierBy = 0.08;
    // Where the liveliness scale turns from calm to lively: a moderately loud mix with a
    // few new notes a second and a middling brightness.
    static constexpr double kLivelyFrom = 0.45;

    struct Felt {
        // The song that clearly fits, with the reason in plain words for the note.
        std::optional<Uuid> chosen;
        std::string why;
        // The songs it could be, to ask back, when none stands apart.
        std::vector<Uuid> among;
        // The words that asked it, for the question back: "sad", "slow and sad", "like piano".
        std::string feltWord;
        // What plays it or its kind was asked ("japanese", "violin") and no song's name says it:
        // `among` is every song there, and `feltWord` the words no name says ("japanese").
        bool noneSays = false;
    };
    using FeelOf = std::function<std::optional<SongFeel>(const MediaAsset&)>;

    // The song `words` describe among the library's songs (sound files of at least
    // MusicBed::kShortestSong seconds) other than `leaving`. None when the words ask
    // nothing of a song, when the library has no song, or when only a measure could tell
    // and there is none (then the route chooses, and its note says nothing told which).
    // What plays it or its kind, said and carried by no song's name, is never guessed: every
    // song is asked back (`noneSays`), even when one song is all there is.
    static std::optional<Felt> choose(const std::string& words, const Project& project, const FeelOf& feel,
                                      const std::optional<Uuid>& leaving = std::nullopt);
};

}  // namespace qf
