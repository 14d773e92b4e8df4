/*
 * Translates the recipe's pace, music and frame settings to and from their text names, and answers
 * questions about which settings a recipe carries. One table per enum serves both directions, so
 * reading and writing can't disagree. The remaining methods only read the fields, and the summary
 * takes its words for pace and frame from the same tables.
 */
#include "magic/local/local_recipe.h"

#include <array>
#include <cmath>
#include <charconv>
#include <utility>

#include "magic/local/local_support.h"

namespace qf {

using local_support::joined;

namespace {

// Walks the table for an exact match, so "Calm" or a padded name gives no value.
template <class E, std::size_t N>
std::optional<E> fromRaw(const std::array<std::pair<E, std::string_view>, N>& names, std::string_view raw) {
    for (const auto& [value, name] : names)
        if (name == raw) return value;
    return std::nullopt;
}

// The returned view points at a string literal from the table and stays valid after the call. A
// value without a row gives an empty view.
template <class E, std::size_t N>
std::string_view toRaw(const std::array<std::pair<E, std::string_view>, N>& names, E value) {
    for (const auto& [v, name] : names)
        if (v == value) return name;
    return {};
}

// A new case of any of these enums needs a row in its table and a higher count. Without the row it
// has no name, and its text can't be read back.
constexpr std::array<std::pair<LocalRecipe::Pace, std::string_view>, 3> paceNames{
    {{LocalRecipe::Pace::unchanged, "unchanged"}, {LocalRecipe::Pace::calm, "calm"}, {LocalRecipe::Pace::fast, "fast"}}};
constexpr std::array<std::pair<LocalRecipe::Music, std::string_view>, 3> musicNames{
    {{LocalRecipe::Music::unchanged, "unchanged"}, {LocalRecipe::Music::off, "off"}, {LocalRecipe::Music::add, "add"}}};
constexpr std::array<std::pair<LocalRecipe::Frame, std::string_view>, 4> frameNames{
    {{LocalRecipe::Frame::unchanged, "unchanged"},
     {LocalRecipe::Frame::vertical, "vertical"},
     {LocalRecipe::Frame::horizontal, "horizontal"},
     {LocalRecipe::Frame::square, "square"}}};

}  // namespace

// Built at program start because it holds maps and sets, so static initialisers in other source
// files can't rely on it being ready.
const LocalRecipe LocalRecipe::plain{};

std::optional<LocalRecipe::Pace> LocalRecipe::paceFromRaw(std::string_view raw) { return fromRaw(paceNames, raw); }
std::optional<LocalRecipe::Music> LocalRecipe::musicFromRaw(std::string_view raw) { return fromRaw(musicNames, raw); }
std::optional<LocalRecipe::Frame> LocalRecipe::frameFromRaw(std::string_view raw) { return fromRaw(frameNames, raw); }
std::string_view LocalRecipe::rawValue(Pace p) { return toRaw(paceNames, p); }
std::string_view LocalRecipe::rawValue(Music m) { return toRaw(musicNames, m); }
std::string_view LocalRecipe::rawValue(Frame f) { return toRaw(frameNames, f); }

// Looks at requested changes, not at supporting data: a recipe holding just the `asked` text or
// measured loudness is still empty.
bool LocalRecipe::isEmpty() const {
    return !seconds && pace == Pace::unchanged && !look && music == Music::unchanged && frame == Frame::unchanged &&
           keepOnly.empty() && takeOut.empty() && !speed && !soundEffects && !levelAudio && !title && !wholeLibrary &&
           !shots;
}

bool LocalRecipe::onlyLevels() const {
    return levelAudio && !seconds && pace == Pace::unchanged && music == Music::unchanged &&
           frame == Frame::unchanged && keepOnly.empty() && takeOut.empty() && !speed && !soundEffects;
}

// One name in either set is enough, and `onlyAsked` does it without any.
bool LocalRecipe::isFocused() const { return !keepOnly.empty() || !takeOut.empty() || onlyAsked; }

std::string LocalRecipe::summary() const {
    std::vector<std::string> notes;
    // Cut to whole seconds, not rounded: 12.9 reads "12s".
    if (seconds) notes.push_back(std::to_string(static_cast<long long>(std::trunc(*seconds))) + "s");
    if (pace != Pace::unchanged) notes.emplace_back(rawValue(pace));
    // "none" is a real request to take looks off, so it gets its own words, while an unset look
    // adds nothing.
    if (look) notes.push_back(*look == "none" ? "no look" : *look);
    if (music == Music::add) notes.emplace_back("music added");
    if (music == Music::off) notes.emplace_back("no music");
    if (frame != Frame::unchanged) notes.emplace_back(rawValue(frame));
    if (speed) {
        // printf's %g, but never the user's decimal comma.
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, *speed, std::chars_format::general, 6).ptr;
        // to_chars writes no terminating zero, so the string is built from the start and the
        // returned end.
        notes.push_back("speed \u00d7" + std::string(text, end));
    }
    // The plus sign presents the count as a minimum: 5 reads "5+ shots".
    if (shots) notes.push_back(std::to_string(*shots) + "+ shots");
    if (soundEffects) notes.emplace_back("sound effects");
    if (levelAudio) notes.emplace_back("audio levelled");
    // The set holds ids, which would mean little in a log, so the text comes from `mediaNames`.
    if (!keepOnly.empty()) notes.push_back("only " + joined(mediaNames, ", "));
    if (!takeOut.empty()) notes.push_back(joined(mediaNames, ", ") + " out");
    return joined(notes, ", ");
}

}  // namespace qf
