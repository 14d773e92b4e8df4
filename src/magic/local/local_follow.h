#pragma once

// What lies over or under the shots on the other tracks — a song laid under
// part of the edit, a sound effect, a title, an overlay — follows the shots
// of the main video track when a step trims, shortens, removes, moves or
// retimes them.
//
// A song under part of the edit stays under the shots it played under: it
// starts with the first of them and ends with the last one's end, wherever
// they now are. Its tail is cut with a short fade where they now end sooner,
// and it plays on, as far as its sound goes, where they now end later. Where
// some of them moved away from the others, it stays under the stretch of them
// left together that still lies most where it played (the longest, where none
// does), never playing on over a talking shot that came between them (a shot
// with no talking that came between is played over): it goes with a shot
// moved away only when it played under that shot alone. Shots moved never
// make it shorter: it loses no more than its shots lost (taken out, cut
// shorter, played faster); where keeping to them would cut it, it plays its
// whole length from where the first of them left together now starts, or,
// where that has no room, stays where it was, over whatever now lies there.
//
// Anything else moves with the shot it starts under, by that shot's change
// of start (where that shot was taken out, it starts where the shot was),
// keeps its length, and ends with the picture, with a short fade out, where
// the picture now ends before it. A title or an overlay over a part of one
// shot that is played faster or cut shorter stays over that part, within the
// shot, never running past its end; a title or a still over a shot played slower or
// made longer stays over that part too, one over the whole shot covering it whole. A song under the whole edit stays at its
// start; it only ends with the picture.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "magic/core/magic_edit.h"
#include "model/project.h"

namespace qf {

struct LocalFollow {
    struct Followed {
        std::vector<MagicEdit> edits;  // apply on `after`
        std::vector<std::string> said;
        // The clips (ids in `after`) of each song laid under its shots here, moved or
        // not: they are where they belong, and nothing after needs to lay them again.
        std::set<Uuid> songs;
        // Which of `said` tell where a song (by its file) now plays: a later step's account
        // of the same song is the one that holds.
        std::map<std::size_t, Uuid> songSaid;
    };
    // What becomes of the songs (sound on other tracks that goes with no shot):
    // they follow and end with the picture here, follow here and a song under
    // the whole edit is ended by the music's own keeping after, or are left
    // to a planner that moves them itself.
    enum class Songs { followAndEnd, follow, stay };
    // Where the words are in each file (source seconds), where they were heard:
    // a shot of a file not in it may be talking.
    using Spoken = std::map<Uuid, std::vector<std::pair<double, double>>>;
    // `before` and `after` are the project either side of one step. Only
    // what the step itself left where it was follows: what the step moved or
    // cut was placed by it.
    static Followed follow(const Project& before, const Project& after, Songs songs, const Spoken* spoken = nullptr);
};

}  // namespace qf
