#pragma once

// The checks of what an AI agent meets: the tools on an editor model, the
// agent's Magic draft, the agent apps' connections, music download and the
// deletion of library items. The tool calls go straight to the installed
// tool table, without the server or a client session, and read each reply
// the way an agent would.

#include <optional>
#include <cstdint>
#include <string>

#include <QString>
#include <nlohmann/json.hpp>

#include "diagnostics/request_checks.h"
#include "diagnostics/self_test_run.h"
#include "magic/core/magic_plan.h"
#include "mcp/tool_table.h"
#include "model/clip.h"

namespace qf {

class EditorModel;
class MCPDraft;

namespace diagnostics {

// What a tool gave: the JSON of its first text item (an object or an array),
// or the failure text when it refused. Both are none when it answered with
// something that is not JSON.
struct ToolReply {
    std::optional<nlohmann::json> json;
    std::optional<std::string> error;
};

// Reads a tool's outcome as above.
ToolReply readOutcome(const MCPToolOutcome& outcome);

// Calls a tool on the model through the installed table and waits for its
// answer, on the main thread with no client; `draft` makes it act on that
// draft instead of the model's own project. A tool that never answers within
// `timeoutMs` counts as a failure.
ToolReply call(EditorModel& model, const std::string& tool, const nlohmann::json& arguments,
               MCPDraft* draft = nullptr, int timeoutMs = 300000);
// "set_transform" on the model: its failure text, none when it accepted.
std::optional<std::string> callTransform(EditorModel& model, const nlohmann::json& arguments);

// The id of what a tool added or changed: the first of an "added" list, an
// "added" object's, the object's own, or the first of a list's; "" when
// there is none or it is not text.
std::string id(const std::optional<nlohmann::json>& reply);
// Only the first id of an "added" list; "" for every other shape.
std::string added(const std::optional<nlohmann::json>& reply);

// The clip after the title-style call holds "Hello" at 80 points in red
// (blue and alpha not looked at), 0.3 across, not bold.
bool titleMatches(const std::optional<Clip>& clip);
// The clip after the solid-colour call is a solid of #445566.
bool solidMatches(const std::optional<Clip>& clip);

// Starts a launcher script with "/bin/sh", writes the initialize request on
// its input and gives back all it printed ("" when it could not start or
// printed something that is not UTF-8). The child runs off the main thread
// while the main loop goes on; after `timeoutMs` it is killed and what it
// printed so far is the answer.
std::string probeLauncher(const QString& script, int timeoutMs = 30000);
// The request the probe writes, without its line feed.
extern const char* const kInitializeLine;

// Closes a draft when the scope that opened it ends, on every path.
class DraftScope {
public:
    explicit DraftScope(std::shared_ptr<MCPDraft> draft) : draft_(std::move(draft)) {}
    ~DraftScope();
    DraftScope(const DraftScope&) = delete;
    DraftScope& operator=(const DraftScope&) = delete;
    MCPDraft* get() const { return draft_.get(); }

private:
    std::shared_ptr<MCPDraft> draft_;
};

// The video assets of the run in import order, and the first of them with
// sound of at least 4 s.
struct ToolProject {
    Project project;
    std::optional<MediaAsset> testAsset;
};
ToolProject toolProject(const SelfTestRun& run);

// The agent-side check lines. A check without its test asset writes its tag,
// "FAIL" and one blank.
CheckLine zoomToolCheck();
CheckLine mcpToolsCheck(const SelfTestRun& run);
CheckLine mcpMoreCheck(const SelfTestRun& run);
CheckLine magicDraftCheck(const SelfTestRun& run);
// Works in "connect-home" of the out folder; the launcher gets `launcherMs`
// before it is killed.
CheckLine agentConnectCheck(const SelfTestRun& run, int launcherMs = 30000);
// What listens on a loopback TCP port, as the self-test names it: "NAME (pid
// N)" for a program it can see, "a program of another user" when the
// listening socket is known but not its owner, "another program" otherwise.
std::string portHolder(std::uint16_t port);
CheckLine downloadCheck(const SelfTestRun& run);
CheckLine mediaDeleteCheck(const SelfTestRun& run);
// The plan's own task order, then `drawn` orders the plan's waits allow,
// the same on every run.
std::vector<std::vector<int>> replayOrders(const MagicPlan& plan, int drawn);
// Plays order `n` on the base project; true when it ends elsewhere than
// `expected`. The first three such orders (every one when `verbose`) write
// an "  order" line naming the clips that differ.
bool orderDiffers(const Project& base, const MagicPlan& plan, const Project& expected,
                  const std::vector<std::vector<int>>& orders, int n, bool verbose);
// "v1=" list of spans: ["0.0-2.5", "3.0-4.0"]
std::string spanList(const std::vector<Clip>& clips);

void addAgentSideChecks(CheckTable& table);

}  // namespace diagnostics
}  // namespace qf
