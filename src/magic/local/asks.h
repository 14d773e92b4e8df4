#pragma once

// A typed Local request read once, into the things it asks for. The reader
// turns the words into asks; every route that carries a request out takes
// the asks it is given and never looks at the words again, so one reading
// decides what every route does. Plain values: nothing keeps one between
// requests.
//
// An ask says what is to change (`what`), what it is about (`target`), by
// how much (`amount`, absolute or relative to what is there), and the words
// of the request it came from (`words`, for the note; no route matches
// them). What the reader could not read is kept in `Asks::unread`, in the
// request's own words, so it can be named back instead of dropped.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/uuid.h"

namespace qf {

// How much an ask asks for. The unit belongs to the ask: seconds for a
// length, a factor for a speed, decibels for a level, a scale for a zoom.
struct AskAmount {
    enum class Kind {
        none,      // no amount given: the route's own measure
        absolute,  // `value` is what it should be: "30 seconds long", "2x speed", "at -20 dB"
        relative,  // `value` is added to what is there: "5 seconds longer" +5, "3 seconds shorter" −3, "lower" −6 dB
        factor,    // what is there times `value`: "twice as long" 2, "half the length" 0.5
    };
    Kind kind = Kind::none;
    double value = 0;
    // "a bit", "slightly", "a little": a small step; with Kind::none the
    // route picks the small step itself.
    bool slight = false;

    static AskAmount absolute(double v) { return {Kind::absolute, v, false}; }
    static AskAmount relative(double v) { return {Kind::relative, v, false}; }
    static AskAmount factor(double v) { return {Kind::factor, v, false}; }
    bool given() const { return kind != Kind::none; }
    // The value an amount gives when applied to `current`; none without an amount.
    std::optional<double> applied(double current) const {
        switch (kind) {
            case Kind::none: return std::nullopt;
            case Kind::absolute: return value;
            case Kind::relative: return current + value;
            case Kind::factor: return current * value;
        }
        return std::nullopt;
    }
    friend bool operator==(const AskAmount&, const AskAmount&) = default;
};

// What an ask is about.
struct AskTarget {
    enum class Kind {
        edit,       // the whole edit: "it", "the video", or nothing named
        files,      // library items, named by @-mention or by name in plain words ("the beach shot")
        clips,      // timeline clips named by @clip mentions
        selection,  // the selected clips
        range,      // the in/out range, or the typed span in `span`
        playhead,   // the place under the playhead
        music,      // the song under the edit; `files` holds the song named, if any
        titles,     // the title clips
        captions,   // the caption track
    };
    Kind kind = Kind::edit;
    std::vector<Uuid> files;  // library item ids (files, music)
    std::vector<Uuid> clips;  // clip ids (clips, selection as resolved when read)
    // Every clip or library item the request named for this ask, in the
    // order it named them (a shot order names "@b" before "@a").
    std::vector<Uuid> named;
    // A typed span, start below end, in timeline seconds (range); none: the in/out range.
    std::optional<std::pair<double, double>> span;
    // Every other clip or file: "everything but @city", "all except the beach".
    bool except = false;
    // files: only the clips of them that an add earlier in the same request put in ("add the
    // beach again at the end and make it black and white": the new one, never the beach
    // already there).
    bool added = false;
    // How the request named it: "@city", "the beach shot", "the music".
    std::string words;

    friend bool operator==(const AskTarget&, const AskTarget&) = default;
};

// Where something new goes in the edit (a clip, a title). Resolved on the
// project the route plans on, so a place "after beach" follows beach where
// the earlier asks of the same request have put it.
struct AskPlace {
    enum class Kind {
        start,     // the start of the edit
        end,       // the end of the edit
        playhead,  // the playhead
        time,      // `time` seconds on the timeline (a typed time, or a marker's time)
        after,     // after the clips in `clips`
        before,    // before the clips in `clips`
        ends,      // both ends of the edit: a length taken off is shared between its start and its end
    };
    Kind kind = Kind::end;
    double time = 0;
    // after/before: the clips it goes after or before; time or start: the clips whose
    // start the place was read from, where it follows them.
    std::vector<Uuid> clips;
    // How the note names the place: "at the end", "after beach.mp4", "at 0:01.5".
    std::string phrase = "at the end";
    // time or start with `clips`: how far into the stretch those clips play the thing goes,
    // 0 at their start, 0.5 in their middle, 1 ending with them ("at the end of the race");
    // none: over them from their start.
    std::optional<double> within = std::nullopt;

    friend bool operator==(const AskPlace&, const AskPlace&) = default;
};

// The music of the edit: add a song, take the music out, set its level,
// swap the song for another, fade the song already under the edit, or cut
// its own opening (head: it plays from further into the song, the ask's
// amount the seconds cut when said), or close a break between its plays
// (close: the play before the silence plays on to where the music comes back;
// the target's span, when said, tells which break: the one at or nearest it).
struct MusicAsk {
    enum class Op { add, remove, level, swap, fade, head, close };
    Op op = Op::add;
    // The song asked for: a library sound item named by @-mention or in
    // words ("the short groove song"); none lets the route choose. For swap,
    // none means "another song than the one under the edit".
    std::optional<Uuid> song;
    // The words that named the song, for the note.
    std::string songWords;
    // The kind or mood of song asked for when no file was named ("pop",
    // "chill"): nothing in the library says which song that is, so the
    // note names the song chosen for it.
    std::string style;
    // Why `song` was the one chosen for `style` when no file was named: "the
    // fastest song in your Media, 132 bpm", "its name says calm".
    std::string why;
    // Asked to fade out at the end, which a song laid always does: the note says so.
    // fade: the song there fades out at its end (`fadeOut`), in at its start
    // (`fadeIn`), or both; the ask's amount is the fade's seconds when said.
    bool fadeOut = false;
    // fade; add or swap: the song laid fades in at its start, over `fadeSeconds` when said.
    bool fadeIn = false;
    double fadeSeconds = 0;
    // A quiet bed was asked for ("soft music", "quiet background music",
    // "keep the music low"): the song lies low under the picture.
    bool quiet = false;
    // Whether a song shorter than where it goes plays again ("loop it") or only once
    // ("don't loop it", "just play it once"); none: the route's own choice (again, in
    // whole bars, ending at its own end rather than on a scrap of its opening).
    std::optional<bool> loop;
    // Only where the song there begins was said ("start the music at the forest", "have the
    // song come in at the descent"): it moves whole, keeping the length it plays for, cut at
    // the edit's end or its own end if either comes first.
    bool keepLength = false;
    // level: how the level changes is the ask's amount, in dB (relative −6
    // for "lower", +6 for "louder"; absolute for "at -20 dB").

    friend bool operator==(const MusicAsk&, const MusicAsk&) = default;
};

struct Ask {
    enum class What {
        look,          // `value`: a look name, "none" takes looks off
        exposure,      // brighter or darker: amount in stops, relative ("brighter" +0.5, "darker" −0.5)
        saturation,    // stronger or weaker colours: amount relative, on the grade's −100…100 scale
        contrast,      // more or less contrast: amount relative, on the grade's −50…50 scale
        warmth,        // warmer or cooler colours: amount relative, in mireds taken off the white balance
                       // (above 0 warmer, "warmer" +20, "a bit cooler" −10); nothing else of the grade moves
        freeze,        // hold a frame: `value` "first" or "last" frame of the target's clips; amount: seconds
        reverse,       // play the target's clips backwards
        fade,          // `value`: "in" (from black at the start), "out" (to black at the end) or "both"; amount: seconds
        transition,    // dissolves at the cuts: between the target's clips and the next, or at every cut; amount: seconds;
                       // `black`: dips to black instead
        speed,         // amount: a speed factor (absolute), or relative/slight
        length,        // amount: seconds (absolute), ± seconds (relative) or a factor of the edit's length
                       // (`value` "at most": an absolute length that only shortens, said with a cutting verb)
        pace,          // `value`: "fast" or "calm"
        music,         // `music` holds the details
        frame,         // `value`: "vertical", "horizontal" or "square"
        title,         // `value`: the title's text ("" when none given); `place` where it goes; `remove` takes titles off
        captions,      // add captions to the target, or `remove` them
        pauses,        // cut the pauses between spoken passages of the target
        saying,        // cut out of the target's talking shot the sentences in which `value`'s words are said
                       // (its telling words, blank-separated), at the pauses around them, closing up after
        speechEdge,    // cut the target shot's head before its first words (`value` "start") or its tail after its
                       // last ("end"); the edit's first or last shot when none is named
        zoom,          // `value`: "in", "out", "inOut"; `remove` takes zooms off; amount: a scale; `steady`
        ramp,          // `value`: "cuts" (ramps at the cuts) or "moment"; amount: the ramp's speed
        order,         // `value`: "swap", "before", "after", "start", "end"; target files/clips in request order;
                       // `target.named` the shots moved (to the start or end: every one, keeping their order)
        add,           // add clips: `count`, `place`; target files when named (else unused library items)
        gap,           // a stretch of black put in at a cut (`place`: after or before its clips, or an end of the
                       // edit), the shots after it playing that much later; amount: seconds
        shown,         // add a shot of what `value` names, from the library items in target.files
        remove,        // take the target out (clips, files, the range)
        keep,          // keep only the target (files, the range)
        levels,        // even out the sound levels of the target
        gain,          // the target's own sound louder or quieter: amount in dB
        soundEffects,  // sound effects on the edit's strong moments
        split,         // split at the playhead
        endHere,       // end the edit at the playhead
        startHere,     // start the edit at the playhead
        improve,       // make the edit better in general ("polish it", "make it pop")
        newCut,        // a new cut from the library; `count` the shots asked for
    };

    What what = What::improve;
    AskTarget target;
    AskAmount amount;
    std::string value;
    // The words of the request this ask was read from.
    std::string words;
    // Takes the thing off rather than putting it on (titles, captions, zooms).
    bool remove = false;
    // A steady (linear) zoom rather than an eased one.
    bool steady = false;
    // length: read from a remark alone on how the whole edit plays ("it drags a bit", "feels too
    // long"), which says which way but not how far: the small step, the note saying so and how
    // to take more or put it back.
    bool remark = false;
    // length, shortening: every sentence said stays whole ("without cutting anyone off", "keep
    // what he says"): the cut takes the pauses and the shots without talking, never a word.
    bool keepTalk = false;
    // length: the length a talking clip is given instead of what the amount makes of it, its cut
    // moved to the pause between sentences nearest that (clip id, seconds).
    std::vector<std::pair<Uuid, double>> endsInPause;
    // zoom: how quickly it moves. `slow` over the whole shot, by a gentle amount ("a slow
    // zoom in", "gradually"); `quick` in a moment ("punch in", "a fast zoom").
    enum class Tempo { usual, slow, quick };
    Tempo tempo = Tempo::usual;
    // transition: a dip to black rather than a dissolve.
    bool black = false;
    // title: the words on a black card of their own, put in at a cut (after or before the
    // shots of `place`, between two shots, or at an end of the edit), the shots after it
    // playing that much later; otherwise the words lie over the picture.
    bool card = false;
    // title: how long its words stay on screen when said ("for 5 seconds"), in seconds; 0: the usual.
    // zoom: how long the part of its shot it moves in lasts ("in the last 2 seconds"), with
    // `place`'s `within` saying where in the shot that part lies; 0: the usual.
    double lasting = 0;
    // How many (clips to add, shots of a new cut); 0 when not given. An order "before" or
    // "after": how many of `target.named`, from the first, are the shots moved, the rest being
    // the shots they go next to; 0: the first one is moved.
    int count = 0;
    std::optional<AskPlace> place;
    std::optional<MusicAsk> music;
    // shown: the source seconds at which the first item shows what is asked.
    std::vector<double> times;
    // title: how its words stand on the picture. `caption`: words the user gave for a
    // caption or a subtitle, written low where captions stand, as a title (the captions of
    // what is said are the captions ask); `lowerThird`: low on the picture, as a name strap;
    // `top`: high on the picture. A title's `amount` is a factor of its letters' usual size
    // ("in big letters" 1.5, "small text" 0.55); a line feed in `value` starts its second line.
    enum class Lettering { title, lowerThird, caption, top };
    Lettering lettering = Lettering::title;
    // title: a change to a title already in the edit, not a new one ("make the title red",
    // "move the title to the bottom", "change the title to say Fin", "make the title last
    // longer"). Each part said is set; what is not said stays as it is.
    struct Retitle {
        std::optional<std::string> words;  // its new words
        std::string colour;                // the colour named for its letters ("orange"); "" none
        double size = 0;                   // a factor of its letters' size now; 0 none
        std::optional<double> height;      // where its middle stands, 0 the top of the picture, 1 the bottom
        double raise = 0;                  // moved up (above 0) or down by this much of the picture's height
        AskAmount length;                  // how long it stays on screen, in seconds
        // Which title, when the request said: "first", "last", "all", or words it shows.
        std::string which;
        // When in the edit it plays, moved whole: the start or the end of the edit, or over a shot
        // from that shot's start (a `time` place with the shot in `clips`); none: where it is.
        std::optional<AskPlace> when;
        friend bool operator==(const Retitle&, const Retitle&) = default;
    };
    std::optional<Retitle> retitle;
    // title, a new one: how it is to look, said right after it in the request ("add a title
    // saying Hi and make it red", "…and make it bigger", "…and put it at the bottom"), as a
    // change to a title there says it; its words and `which` stay unset.
    std::optional<Retitle> styled;

    friend bool operator==(const Ask&, const Ask&) = default;
};

struct Asks {
    std::vector<Ask> asks;
    // What the request asks that Local can't read or do, each piece in the
    // request's own words ("add a lens flare").
    std::vector<std::string> unread;
    // Names typed a letter or two off, each with the file it was read as
    // ("\"interveiw\" as interview.mp4"), so the note can say so.
    std::vector<std::string> readAs;
    // The request only asks something ("what's the length?").
    bool question = false;
    // The request leaves the choice to Local ("if you think it needs it").
    bool judgement = false;
    // The request only says how things are or that they are liked ("the beach is such a calm
    // moment", "I love the sunset shot"): it asks for no change.
    bool said = false;
    // The request says the music is to stay as it is ("without changing the music", "but keep
    // the song as it is"): what else it asks leaves the songs where and how long they play.
    bool musicKept = false;

    bool empty() const { return asks.empty(); }
    // The asks of one kind, in request order.
    std::vector<const Ask*> of(Ask::What what) const {
        std::vector<const Ask*> out;
        for (const Ask& a : asks)
            if (a.what == what) out.push_back(&a);
        return out;
    }
    const Ask* first(Ask::What what) const {
        for (const Ask& a : asks)
            if (a.what == what) return &a;
        return nullptr;
    }
    friend bool operator==(const Asks&, const Asks&) = default;
};

}  // namespace qf
