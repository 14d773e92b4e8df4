// A clip's level and fades, and the transition on the cut into a clip. Both
// answer with the one clip they changed.

#include "mcp/tools/sound_tools.h"

#include <algorithm>
#include <cmath>

#include "mcp/tools/clip_edits.h"

namespace qf::MCPTools {
namespace {

// Turns a call's arguments into MagicEdits for one clip, which performThenList carries out and
// lists. Both tools look the clip up first and throw an MCPToolError for a request they can't
// meet, ahead of handing over any edit. The null they return is not the answer.
constexpr double kLowestGain = -60;
constexpr double kHighestGain = 12;
constexpr double kDefaultTransition = 0.5;
constexpr double kShortestTransition = 0.04;
// A clip ending this close to the start still touches it.
constexpr double kTouching = 0.001;

std::optional<TransitionKind> transitionKind(const std::string& name) {
    // The match is exact, capitals included; a name outside the table gives nullopt, which the
    // caller turns into an error.
    for (const auto& [kind, text] : json::EnumNames<TransitionKind>::names)
        if (text == name) return kind;
    return std::nullopt;
}

}  // namespace

void setAudio(const CallPtr& call) {
    call->run([&]() -> Json {
        const Clip clip = clipArg(call->arguments, call->now());
        std::vector<MagicEdit> edits;
        if (const auto gain = number(call->arguments, "gain_db"))
            edits.push_back(MagicEdit::gain(clip.id, clip.gainDB, std::clamp(*gain, kLowestGain, kHighestGain)));
        // A fade is held to the clip's own length: 5 s asked of a 2 s clip becomes 2 s.
        if (const auto in = secondsValue(call->arguments, "fade_in"))
            edits.push_back(MagicEdit::fadeIn(clip.id, std::clamp(*in, 0.0, clip.duration)));
        if (const auto out = secondsValue(call->arguments, "fade_out"))
            edits.push_back(MagicEdit::fadeOut(clip.id, std::clamp(*out, 0.0, clip.duration)));
        if (edits.empty()) throw MCPToolError{"Give gain_db, fade_in or fade_out."};
        performThenList(std::move(edits), call, {clip.id});
        return nullptr;
    });
}

void setTransition(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        const Clip clip = clipArg(call->arguments, project);
        const std::string name = stringValue(call->arguments, "kind").value_or("dissolve");
        // Handled before the neighbour test, so a transition can still be taken off once nothing
        // touches the clip's start.
        if (name == "none") {
            performThenList({clipChange(clip.id, "No transition", [](Clip& c) { c.transitionIn.reset(); })}, call,
                            {clip.id});
            return nullptr;
        }
        const auto kind = transitionKind(name);
        if (!kind) throw MCPToolError{"kind is dissolve, dipToBlack, wipe or none."};
        // With this clip starting at 5, a neighbour ending at 4.9995 touches it and one ending at
        // 4.99 doesn't.
        const bool touching = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == clip.trackID && c.id != clip.id && std::abs(c.end() - clip.start) < kTouching;
        });
        if (!touching)
            throw MCPToolError{"Nothing ends where this clip starts on its track, so there's nothing to transition "
                               "from."};
        // Without a duration this is 0.5 s; zero is raised to 0.04 s.
        const double duration =
            std::max(secondsValue(call->arguments, "duration").value_or(kDefaultTransition), kShortestTransition);
        performThenList({MagicEdit::transition(clip.id, Transition{*kind, duration})}, call, {clip.id});
        return nullptr;
    });
}

}  // namespace qf::MCPTools
