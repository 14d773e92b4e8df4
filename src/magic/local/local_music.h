#pragma once

// The music of an edit on the timeline, as one music ask says: a song laid
// under the picture (the one the ask names, else the library's), the music
// taken out, its level changed, or the song swapped for another. The music
// bed lays and lifts the songs, keeping the voices above them. Pure over
// the project value.

#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"
#include "magic/local/music_bed.h"

namespace qf {

struct LocalMusic {
    // `spoken`: where the words are in each library item, so the song ducks
    // under the talking shots.
    static LocalPointed::Outcome plan(const Ask& ask, const Project& project, const MusicBed::Spoken& spoken = {});
};

}  // namespace qf
