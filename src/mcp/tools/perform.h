#pragma once

// How an editing tool's change reaches the project. During a Magic run the
// edits go straight into the agent's draft; otherwise the timeline is brought
// to the edited span and the show plays them with the agent's own cursor as
// one undo step, and the tool answers only once they are in.

#include <functional>
#include <optional>
#include <vector>

#include "magic/core/magic_edit.h"
#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

// Puts `edits` into the project the call works on and then runs `then`
// (always once, on the main thread). A tool builds its reply inside `then`
// from a fresh `call->now()`. Nothing is raised: the edits were checked
// before.
void perform(std::vector<MagicEdit> edits, const CallPtr& call, std::function<void()> then);

// Runs `body` (as `Call::run` does: its items are the answer, a raised
// message the failure) when it is the call's turn to change the editor
// directly (a new track, the sequence, undo and redo, saving, exporting):
// once no show plays and no Magic run is in progress, after the edits asked
// for before it (`MagicShow::whenFree`), so the change is neither made under
// a show nor lost when the show commits. During a Magic run at once: the
// draft is the call's own.
void inTurn(const CallPtr& call, std::function<Json()> body);

// The longest a call waits for its turn behind a Magic run or show; past it
// the call is answered with the "still working, nothing changed" message
// and its turn, when it comes, passes without doing anything.
inline constexpr int kLongestTurnWaitMs = 25'000;
// The bound in force: kLongestTurnWaitMs unless a test set a shorter one.
int longestTurnWaitMs();
void setLongestTurnWaitForTesting(std::optional<int> ms);
// How often a waiting call reports progress (when its agent asked for it).
inline constexpr int kTurnProgressMs = 1'000;

// `MagicShow::whenFree` for an agent's call, bounded: `turn` runs in its
// turn, after everything asked for before it, or, when the turn hasn't come
// within `longestTurnWaitMs()`, the call fails with a message that a Local Magic run
// (or a show) is still working, nothing was changed and it is safe to try
// again; `turn` then never runs. While it waits the call reports progress.
void boundedTurn(const CallPtr& call, EditorModel& model, std::function<void(EditorModel*)> turn);
// What the call is told when it gave up waiting.
std::string stillWorkingMessage();

// The zoom and scroll that bring the span of `edits` into a view of
// `viewWidth` points at `pps` points per second scrolled to `scrollX`: none
// when the span is already in view or the edits name no time (a new track).
// `before` is the project before the edits, where clip ids are looked up.
struct RevealView {
    std::optional<double> pps;  // none: the zoom stays
    double scrollX = 0;
};
std::optional<RevealView> revealView(const std::vector<MagicEdit>& edits, const Project& before, double pps,
                                     double scrollX, double viewWidth);
// Applies `revealView` to the model's timeline, within its limits.
void reveal(const std::vector<MagicEdit>& edits, EditorModel& model);

}  // namespace qf::MCPTools
