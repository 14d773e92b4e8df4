// The table entries of the agent-side checks.

#include "diagnostics/agent_side_checks.h"

#include "diagnostics/log.h"

namespace qf::diagnostics {

namespace {

// Adapts a check that only returns its line to the body form the table wants: the line is logged
// and its `ok` joined to the run's verdict here, so a check passed in that also logged its line
// would show it twice. `check` is moved into the closure because the body runs after this call has
// returned.
CheckEntry::Body writes(std::function<CheckLine(const SelfTestRun&)> check) {
    return inOneTurn([check = std::move(check)](SelfTestRun& run) {
        const CheckLine result = check(run);
        SelfTest::log(result.line);
        run.verdict.join(result.ok);
    });
}

}  // namespace

void addAgentSideChecks(CheckTable& table) {
    // The lambda drops the run, since this check takes no arguments.
    table.add({"ZOOM TOOL", "ZOOM TOOL", "zoom in, out and off through the transform tool; the summary shows it", {},
               writes([](const SelfTestRun&) { return zoomToolCheck(); })});
    table.add({"MCP TOOLS", "MCP TOOLS", "clips placed, trimmed, graded, cut and deleted by tools, undone; unknown ids refused",
               {}, writes(mcpToolsCheck)});
    table.add({"MCP MORE", "MCP MORE", "markers, range, titles, solids, captions, retiming, tracks, search and export by tools",
               {}, writes(mcpMoreCheck)});
    table.add({"MAGIC DRAFT", "MAGIC DRAFT", "tools edit the draft only; its plan replays to the same project in any order",
               {}, writes(magicDraftCheck)});
    // Wrapped in a lambda because the check has a second, defaulted parameter; a function's type
    // doesn't carry defaults, so its bare name would not fit the one-argument std::function.
    table.add({"AGENT CONNECT", "AGENT CONNECT",
               "Codex's configuration rewritten and put back, the Claude bundle unpacked, its launcher reaching us",
               {}, writes([](const SelfTestRun& run) { return agentConnectCheck(run); })});
    table.add({"DOWNLOAD", "DOWNLOAD", "a named sound kept with its record; a page and a plain-http link refused", {},
               writes(downloadCheck)});
    table.add({"MEDIA DELETE", "MEDIA DELETE", "library items deleted, undone and redone as one step", {},
               writes(mediaDeleteCheck)});
}

}  // namespace qf::diagnostics
