/*
 * Holds the fixed sequence of check names and answers where a name stands in it. Both functions
 * read the same constant array, so a position returned by the lookup is also a valid index into
 * the span. Moving an entry changes the positions of the entries between its old and new place.
 */
#include "diagnostics/run_order.h"

namespace qf::diagnostics {

namespace {

// The export family's members have names of their own: the four exports of
// the base project, the three tone exports, and the crossfade export that
// follows the crossfade check.
constexpr std::string_view kOrder[] = {
    "EXPORT base", "EXPORT tone",
    "AUDIO CROSSFADE", "EXPORT crossfade.wav",
    "VOICE ISOLATION",
    "LEVELS MIDTONES", "CUBE FILES",
    "TRANSITION SHORT HANDLES", "SPEED GROUP",
    "RAMP", "VIEW LIMITS",
    "RELINK", "RELOAD", "STICKY", "TRACKS", "HISTORY",
    "AI RESULT SHOW", "SEARCH WORDS", "MARKER MENTIONS", "LOCAL TITLE", "LOCAL CAPTIONS", "CAPTION UNDO",
    "LOCAL ADD", "LOCAL COMBINED",
    "OPENING", "RIPPLE TRIM", "ZOOM TOOL", "LOCAL ZOOM",
    "IMPORT SHOWN", "UPSCALE", "PROMISED FILES", "REPLACED FILE", "RELOAD ROTATED", "FOLDERS",
    "ZOOM", "TIMECODE", "TRANSITIONS", "DUCK",
    "LOUDNESS loud_14.wav", "LOUDNESS loud_burst.wav", "LOUDNESS loud_burst.mp4",
    "PLACEMENT", "AUDIO SCRUB", "METERS",
    "GAPS+PASTE", "EFFECTS",
    "SPEED MANY STICKY", "SPEED MIXED", "TRANSITIONS MANY", "TRANSITION ROOM",
    "PROPERTIES", "EFFECTS PIP", "TITLE STYLE", "MENTION FOLDER", "PASTE ACROSS", "GRADE LEVELS",
    "HDR", "SPEECH LANGUAGE", "OVERWRITE LINKS",
    "FREEZE", "REVERSE", "RANGE", "STICKY EDGE", "FILM PRINT", "GRADE PASTE", "SHAPES",
    "AUTO PLAN",
    "MCP TOOLS", "MCP MORE", "MAGIC DRAFT", "AGENT CONNECT",
    "DOWNLOAD", "MEDIA DELETE",
    "LOCAL IMPROVE parts", "MENTIONS parts", "SHOWING", "MOMENTS", "MENTIONS", "LOCAL IMPROVE",
    "SHORTCUTS",
    "CAPTIONS draw", "CAPTIONS"};

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const std::string_view> runOrder() { return kOrder; }

// Compares whole names, case included, and returns the first match counted from 0: "AUDIO
// CROSSFADE" gives 2, while "EXPORT" alone gives -1 although several entries begin with it.
int placeInRunOrder(std::string_view name) {
    const auto order = runOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace qf::diagnostics
