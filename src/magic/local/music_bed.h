#pragma once

// The one place a song is laid under the picture, taken out, turned up or
// down, or swapped, whichever planner or request asks for it. Pure functions
// over a project value: they return the edits to apply, in order, on the
// project they were given, and what a caller needs to word its sentence.
//
// A song under talking never buries the voices: the song's track ducks under
// the track that holds the talking shots' sound, deep enough for speech to
// stay well above the song while someone speaks (measured loudness when the
// caller has it), and the talking shots keep their level. The sound of shots
// without speech goes down to kBesideDuck under the song, as a song under
// the cut asks, by the clip's own level: no clip is moved for the music, no
// track is set to duck under it (a track's setting would hold for clips and
// songs put there later), and a shot the song covers only in part keeps its
// level. A shot turned down to silence is not heard, so it neither talks
// (nothing ducks for it) nor goes down.
// Taking the music out brings that sound back up.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "magic/core/magic_edit.h"
#include "model/project.h"

namespace qf {

struct MusicAnalysis;

struct MusicBed {
    enum class Level { normal, quiet };
    // Stretches of a library item's sound, as (start, end) seconds into the
    // file in time order.
    using Stretches = std::vector<std::pair<double, double>>;
    // What is said in each library item: where its words (or its voice) are.
    using Spoken = std::map<Uuid, Stretches>;

    // The song's level under the picture (dB), before any ducking.
    static constexpr double kNormalGain = -2;
    static constexpr double kQuietGain = -12;
    // Shots without speech go this far down while the song plays.
    static constexpr double kBesideDuck = -16;
    // A shot without speech on the voices' track goes down by its own level, which holds
    // all along it: only when the song plays under all of it but this many seconds.
    static constexpr double kBesideSlack = 0.5;
    // How far the song ducks under speech when their loudness is not known,
    // and the bounds of the depth worked out from it.
    static constexpr double kUnmeasuredDuck = -20;
    static constexpr double kShallowestDuck = -10;
    static constexpr double kDeepestDuck = -40;
    // What the ducking aims for: speech this many LU above the song.
    static constexpr double kSpeechMargin = 10;
    // Sound files at least this long are songs (shorter ones are effects).
    static constexpr double kShortestSong = 8;
    // A song played again plays at least this long: a shorter scrap of its opening at
    // the end is a blip, so the play before runs to the song's end and the song stops.
    static constexpr double kShortestPlay = 2;
    // A song this little shorter than the span it is laid under is not played again:
    // it ends at its own end.
    static constexpr double kNotLoopedFor = 4;

    // Which song, and where in it each play starts.
    struct Song {
        MediaAsset asset;
        double source = 0;
        // A play lasts at most this long (whole bars) before the song starts
        // again from `source`; none: a play runs to the song's end.
        std::optional<double> loop;
    };
    // The song from its first downbeat, repeating in whole bars, when its
    // beats are known; else from its start, repeating whole.
    static Song from(const MediaAsset& asset, const MusicAnalysis* beats = nullptr);
    // The library's song for a request: `wanted` when the library holds it as
    // a sound file, else the longest sound file of at least kShortestSong
    // seconds (the earliest of equals); none without one.
    static std::optional<MediaAsset> pick(const Project& project, const std::optional<Uuid>& wanted = std::nullopt);

    struct Ask {
        Song song;
        double start = 0, end = 0;  // the timeline seconds the song plays under
        Level level = Level::normal;
        Spoken spoken;
        // Sound clips known to talk besides those `spoken` shows to.
        std::set<Uuid> talking;
        // Integrated loudness (LUFS) by library item: a talking item's over
        // its words, the song's over its file. Either missing: the song ducks
        // a fixed depth.
        std::map<Uuid, double> loudness;
        // The song's track; none: the first unlocked audio track with no clip
        // over the span and no shot's own sound anywhere, else a new one.
        std::optional<Uuid> track;
        double fadeIn = 0.3;
        // The longest fade at the song's end, at most a third of the last
        // play; none: 15 % of the last play, 2 s at most.
        std::optional<double> fadeOut;
        // A song that would end on a scrap of its opening ends at its own end
        // instead, a little before the span does (kShortestPlay, kNotLoopedFor).
        // Off where the picture is cut to the song and the song must reach its end.
        bool endsAtItsEnd = false;
        // The song's level; none: kNormalGain, or kQuietGain for a quiet bed.
        std::optional<double> gainDB;
        // The shots without speech under the song go down to kBesideDuck. Off where the
        // song takes another's place and the shots keep the levels they had under it.
        bool lowerBeside = true;
        // Played once: the song ends at its own end, however long the span it goes under.
        bool once = false;
        // swap: the new song plays on to here where the old ones ended sooner (a longer song
        // asked for to last to the end).
        std::optional<double> onTo = std::nullopt;
    };

    struct Laid {
        std::vector<MagicEdit> song;   // the track, the plays, their fades and levels
        std::vector<MagicEdit> sound;  // the song's track set to duck, and the other shots' sound lowered
        std::vector<Clip> pieces;      // one clip per play, as placed
        Uuid track;                    // the song's track
        long talking = 0;              // shots that talk: kept at their level, the song ducks under them
        long beside = 0;               // shots without speech under the song
        std::vector<Uuid> lowered;     // the items whose shots' sound went down to kBesideDuck, in edit order
        double gainDB = 0;             // the song's level
        std::optional<double> duckDB;  // how far it ducks under the voices
        double endsEarly = 0;          // seconds the song ends before the span, at its own end
        // The sentence part: "music added", "music added (the song is shorter
        // than the edit, so it plays 2 times)", then ", the voices kept above it"
        // when someone talks.
        std::string part;

        // Every edit, in order.
        std::vector<MagicEdit> edits() const;
    };
    static Laid lay(const Project& project, const Ask& ask);

    // The sound around music already on `songTrack`: the same ducking and
    // voices as a song laid now, without placing anything. Counts in `laid`.
    // `playsAt`: where the song plays that the shots beside it go down under (the plays
    // just laid, so shots under the same song elsewhere keep the levels they have); none:
    // every play of it on that track.
    static std::vector<MagicEdit> settle(const Project& project, const Uuid& songTrack, const Ask& ask,
                                         Laid* laid = nullptr, const Stretches* playsAt = nullptr);

    // The songs under the picture: audio clips of no link group whose item is
    // a sound file of at least kShortestSong seconds, in clip order.
    static std::vector<Clip> songs(const Project& project);
    struct Lifted {
        std::vector<MagicEdit> edits;
        long removed = 0;   // song clips taken out
        long restored = 0;  // shots' sound brought back up from an older −16 dB bed
    };
    // Takes every song clip on an unlocked track out (only those of `asset`
    // when given) and undoes the ducking that served them; `bringBack`: the
    // shots' sound a bed lowered comes back up where no song plays now.
    static Lifted lift(const Project& project, const std::optional<Uuid>& asset = std::nullopt, bool bringBack = true);
    // The shots' own sound a song lowered that no song plays under any more comes back to
    // its own level: each shot at kBesideDuck in `after` that was at that level in `before`
    // with a song playing under it, and that the songs of `after` leave for more than
    // kBesideSlack (a song laid now would not lower it). A shot at any other level keeps it:
    // that level is the user's. The edits apply on `after`; `items` the files whose shots
    // came back up, in edit order.
    struct Raised {
        std::vector<MagicEdit> edits;
        std::vector<Uuid> items;
    };
    static Raised bringBack(const Project& before, const Project& after);
    // Turns every song clip on an unlocked track up or down by `dB` (gain
    // edits, within −60…+12 dB); a louder song ducks further under the
    // voices, so speech stays above it.
    static std::vector<MagicEdit> level(const Project& project, double dB);
    // The same over [from, to] of the timeline only: the songs are split where the span
    // starts and ends (the halves play on as one) and the plays inside it change.
    // Nothing where no song plays in the span.
    static std::vector<MagicEdit> levelOver(const Project& project, double dB, double from, double to);
    // The same over each of several stretches at once, in one change: each is split and
    // changed on the songs as they are when it is applied. Nothing where no song plays in any.
    static std::vector<MagicEdit> levelOverEach(const Project& project, double dB,
                                                const std::vector<std::pair<double, double>>& stretches);
    // The songs ducked `dB` further (down, below 0) or less under the voices, within the
    // bounds of the worked-out depth; nothing for a song that ducks under nothing.
    static std::vector<MagicEdit> duckBy(const Project& project, double dB);
    // The last play of the songs (of `song` alone, when given) fades out over `seconds` (at
    // most its length); nothing where it fades so already.
    static std::vector<MagicEdit> fadeOutEnd(const Project& project, double seconds,
                                             const std::optional<Uuid>& song = std::nullopt);
    // The first play of the songs (of `song` alone, when given) fades in over `seconds` (at
    // most its length); nothing where it fades so already.
    static std::vector<MagicEdit> fadeInStart(const Project& project, double seconds,
                                              const std::optional<Uuid>& song = std::nullopt);
    // The songs on unlocked tracks taken out from `from` to `to` of the timeline and nowhere
    // else: a play reaching past either end is cut there and plays on outside as it did, from
    // the same moment of the song, fading out where it now stops and in where it comes back
    // (kCutFade, at most a third of what is left of it). Nothing where no song plays there.
    static std::vector<MagicEdit> clearOver(const Project& project, double from, double to);
    // The songs lifted and `ask.song` laid under the span they covered (the
    // asked span when there were none), on their track, at the level and with
    // the fades they had. The mix stays as it was: the shots' own sound keeps
    // its level (none lowered, none brought back up), and the song ducks under
    // the voices as a song laid does, so a louder song buries none of them.
    static Laid swap(const Project& project, Ask ask);

    // A cut of the picture that was not about the music (the first seconds cut, the pauses
    // taken out, the end cut off) leaves each song as it played: from where it starts after
    // the cut, in the plays it had, unbroken, shortened at its tail to end where the cut left
    // it, with its fade out there. `before` and `after` are the project either side of the
    // cut; the edits apply on `after`. A song the cut moved whole, or took out whole, or one
    // on a locked track, is left as the cut left it.
    struct Kept {
        std::vector<MagicEdit> edits;
        std::vector<Uuid> songs;  // the items laid again, in edit order
        std::vector<double> ends; // where each now ends, timeline seconds
        // The songs that ended with the picture and play on with it now that it ends later (a
        // shot slowed down or made longer), as far as their sound goes: each item, where it now
        // ends, and where the picture does.
        struct PlayedOn {
            Uuid song;
            double ends = 0;
            double pictureEnds = 0;
        };
        std::vector<PlayedOn> playedOn;
    };
    // A song whose plays include one of `leave` (clip ids) is left as it is.
    static Kept keepWhole(const Project& before, const Project& after, const std::set<Uuid>& leave = {});
    // A song's plays (`old`, in time order) laid again from `from` for `length` seconds at
    // most: each play where it was from the first, the last cut where the length ends (no
    // scrap of the song's opening: the play before runs on instead) and fading out there,
    // with the fade it had, kCutFade at least. New clip ids; nothing placed.
    static std::vector<Clip> replayed(const Project& project, const std::vector<Clip>& old, double from, double length);
    // The shortest fade out a song cut short gets.
    static constexpr double kCutFade = 1;

    // The stretches in time order, those that overlap or touch joined into
    // one, the empty ones left out.
    static Stretches joined(Stretches stretches);
    // Where the music stops and comes back inside the picture: the silences of more than a
    // frame between the plays of the songs on unlocked tracks, in time order.
    static Stretches breaks(const Project& project);

    // Integrated loudness (LUFS) of a file's sound over the stretches (source
    // seconds, in any order; the whole file when empty). Blocking: call it on a worker.
    // None without sound, or too little of it to measure.
    static std::optional<double> loudness(const std::string& path, const Stretches& stretches = {});
};

}  // namespace qf
