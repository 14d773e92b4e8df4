#pragma once

// The music of an edit on the timeline, as one music ask says: a song laid
// under the picture (the one the ask names, else the library's), the music
// taken out, its level changed, or the song swapped for another. A song added
// under a stretch lies beside the songs there, in the room they leave it; the
// songs that play only inside a longer stretch asked ("the whole video") give
// way to it. The music bed lays and lifts the songs, keeping the voices above
// them. Pure over the project value.

#include <map>
#include <optional>
#include <string>

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"
#include "magic/local/music_bed.h"

namespace qf {

struct LocalMusic {
    // `spoken`: where the words are in each library item, so the song ducks
    // under the talking shots; `loudness`: how loud each talking item is over
    // its words and the song over its file (LUFS), so it ducks deep enough
    // for the voices to stay above it (a fixed depth where it is not known).
    static LocalPointed::Outcome plan(const Ask& ask, const Project& project, const MusicBed::Spoken& spoken = {},
                                      const std::map<Uuid, double>& loudness = {});

    // The song a music ask lays under the edit (add, or swap), so its
    // loudness can be measured before planning; none for other asks or
    // when the ask will lay nothing.
    static std::optional<MediaAsset> song(const Ask& ask, const Project& project);

    // What the note says of a song chosen for a kind or mood of song that no
    // file names ("the pop song"): which one was chosen, since nothing says
    // which is that kind. Empty for a song named or asked for without a kind.
    static std::string chosenFor(const MusicAsk& music, const std::string& song);

    // ", and the own sound of lake and traffic turned down to -16 dB under it":
    // the items whose shots' sound a song laid lowered; empty for none.
    static std::string loweredWords(const Project& project, const std::vector<Uuid>& items);

    // "The own sound of lake and traffic is back at its own level, with no song under it
    // now.": the items whose shots' sound was down at MusicBed::kBesideDuck under a song in
    // `before` and is back at 0 dB in `after`; empty for none.
    static std::string raisedWords(const Project& before, const Project& after);

};

}  // namespace qf
