#pragma once

// A typed Local request read as settings: what the first-cut planner, the
// improver and the request handlers act on. A plain value; nothing keeps one
// between requests.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/uuid.h"

namespace qf {

struct LocalRecipe {
    // Raw text = case name; any other text builds no value (readers then use
    // `unchanged`).
    enum class Pace { unchanged, calm, fast };
    enum class Music { unchanged, off, add };
    enum class Frame { unchanged, vertical, horizontal, square };

    std::optional<double> seconds;
    Pace pace = Pace::unchanged;
    std::optional<std::string> look;  // "none" takes looks off; nil leaves them
    Music music = Music::unchanged;
    Frame frame = Frame::unchanged;
    std::string cannotDo;
    std::set<Uuid> keepOnly;
    std::set<Uuid> takeOut;
    std::vector<std::string> mediaNames;
    bool clearRest = false;
    std::map<Uuid, std::vector<double>> moments;
    std::vector<Uuid> shown;
    std::string asked;
    bool wholeLibrary = false;
    std::optional<int> shots;
    bool every = false;
    bool onlyAsked = false;
    std::optional<double> speed;
    bool soundEffects = false;
    bool askedJudgement = false;
    std::optional<std::string> title;
    bool titleAtEnd = false;
    bool levelAudio = false;
    // Every sentence said stays whole, though a length is asked: the other shots and the
    // pauses give up the time.
    bool keepTalk = false;
    // The request asks for cuts on the beat of the music.
    bool beat = false;
    // The song the request named, to be the one laid; none lets the planner choose.
    std::optional<Uuid> song;
    // A quiet bed of music was asked for ("soft background music").
    bool musicQuiet = false;
    // The request said to leave the music as it is: the songs keep where and how long they
    // play, cut only where the picture now ends before them.
    bool musicKept = false;
    // Items whose `spoken` stretches are recognised words (sentences known);
    // for the others they are where the sound itself is voiced, heard without
    // recognition.
    std::set<Uuid> transcribed;
    // Integrated loudness (LUFS) of each library item's sound, measured by the
    // run: a talking item's over its words, a song's over the file. The music
    // bed keeps speech above the song with it.
    std::map<Uuid, double> loudness;
    std::map<Uuid, double> levelGains;
    std::vector<std::string> levelSilent;
    // The words said in each library item's sound, as (start, end) seconds
    // into the file in time order: the planners cut only in the pauses
    // between them. Filled from the transcripts known when the request is run.
    std::map<Uuid, std::vector<std::pair<double, double>>> spoken;
    // Where the subject of each library item's picture sits, as fractions of
    // its width and height from the top-left: a new frame shape is filled
    // toward it. Found by the run when the frame changes.
    std::map<Uuid, std::pair<double, double>> subjects;

    friend bool operator==(const LocalRecipe&, const LocalRecipe&) = default;

    // The shared empty recipe.
    static const LocalRecipe plain;

    // Asks for none of the things a planner acts on.
    bool isEmpty() const;
    // Only evening out the audio levels is asked for.
    bool onlyLevels() const;
    // Names media to keep or take out, or asks only for particular changes.
    bool isFocused() const;
    // A short description for developer log lines; "" for an empty recipe.
    std::string summary() const;

    static std::optional<Pace> paceFromRaw(std::string_view raw);
    static std::optional<Music> musicFromRaw(std::string_view raw);
    static std::optional<Frame> frameFromRaw(std::string_view raw);
    static std::string_view rawValue(Pace p);
    static std::string_view rawValue(Music m);
    static std::string_view rawValue(Frame f);
};

}  // namespace qf
