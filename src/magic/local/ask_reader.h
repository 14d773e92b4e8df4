#pragma once

// The one reading of a typed Local request: the words become asks (asks.h),
// each with what it changes, what it is about and by how much. Every phrase
// is matched as whole words, so "slower" holds no "lower" and "subtitles" no
// "title"; each word is read by one ask at most, so a title's text or a
// place ("over the music") is never read again as a look or a level. What
// the words ask that nothing here reads is kept in the request's own words.
// Pure: it reads the project and the pointers it is given and changes
// nothing.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "analysis/song_feel.h"
#include "magic/core/magic_times.h"
#include "magic/local/asks.h"

namespace qf {

struct Project;
struct MediaAsset;
class LibraryIndex;

namespace AskReader {

struct Context {
    const Project& project;
    // Where the user pointed when asking: the selection, the range, the playhead.
    MagicPointers pointers{};
    // The library with its scene keywords, for "add a shot of the dog"; none
    // reads no scene keywords.
    const LibraryIndex* library = nullptr;
    // The library items in whose sound words were heard: "the guy talking"
    // names their clips.
    std::set<Uuid> talking{};
    // How a song feels as measured on its sound (how lively, which mode), for
    // a song asked for by its feel ("something upbeat", "calm music", "tense
    // music"); none where it is not known. May read and measure the file: the
    // reader runs off the main thread.
    std::function<std::optional<SongFeel>(const MediaAsset&)> feel{};
    // A picture's mean brightness, 0…1, measured on its frames, for a shot told
    // by how it looks ("the dark clip"); none where it is not known. May read
    // and measure the file.
    std::function<std::optional<double>(const MediaAsset&)> brightness{};
    // How loud a file's own sound is, in LUFS, measured on it, for a shot told by how it
    // sounds ("the quiet one", "the loudest clip"); none where it has none or it is not known.
    // May read and measure the file.
    std::function<std::optional<double>(const MediaAsset&)> loudness{};
    // The words heard in each library item's sound, as they were said, for a shot told by
    // what its speaker talks about ("the woman talking about her car"); none where not known.
    std::map<Uuid, std::string> heard{};
    // The library items with sound whose words are not read yet: whether anyone talks in them is
    // not known, so shots told apart by it ("the shots without talking") are asked back.
    std::set<Uuid> unheard{};
};

// `typed`: the request as typed, with its @-mentions (marker mentions
// already written as their clock times).
Asks read(const std::string& typed, const Context& context);

// A short line of what was read, for the developer log and tests:
// "look Mono on files city.mp4; title “Hi” at the end | unread: add a lens flare".
std::string describe(const Asks& asks, const Project& project);

}  // namespace AskReader
}  // namespace qf
