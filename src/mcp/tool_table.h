#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/mcp_client.h"

namespace qf {

class EditorModel;
class MCPDraft;

// A tool that refused or failed; `message` is shown to the agent.
struct MCPToolError {
    std::string message;
};

// What one tool call gave: its content items ({"type": "text", …} or
// {"type": "image", …}), or the message of its failure.
struct MCPToolOutcome {
    nlohmann::json content = nlohmann::json::array();
    std::optional<std::string> failure;
};

// The catalogue of tools the MCP server offers and the dispatcher that runs
// them. The server and handler only see this interface; the tool set installs
// its table at start-up.
class MCPToolTable {
public:
    virtual ~MCPToolTable() = default;
    // The tool definition objects, in the order "tools/list" answers them.
    virtual nlohmann::json definitions() const = 0;
    // Runs a tool on the main thread and calls `done` once, on the main thread,
    // possibly later (a tool may wait for an export).
    virtual void call(const std::string& name, const nlohmann::json& arguments, EditorModel* model,
                      const MCPClient* client, MCPDraft* draft,
                      std::function<void(MCPToolOutcome)> done) = 0;
};

namespace MCPTools {

// The 44 tool definitions in catalogue order, built anew on every read. They
// need nothing but JSON, so a process without the app (the stdio bridge)
// lists the same tools the app's tool set does.
nlohmann::json catalogue();

// The installed table. Until one is installed the catalogue is listed, but
// every call fails with "No tool called <name>".
MCPToolTable& table();
void install(std::shared_ptr<MCPToolTable> table);

inline nlohmann::json definitions() { return table().definitions(); }

// How a call that has to wait tells its agent it still works: the progress
// so far (rising with every report) and a sentence.
using Progress = std::function<void(double progress, const std::string& message)>;
// The progress reporter of the call being started, on the main thread;
// empty when its request carried no progress token. The handler sets it
// around the table's call, and the tool set keeps it with the call.
const Progress& startingProgress();
class ProgressScope {
public:
    explicit ProgressScope(Progress progress);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress before_;
};

// {"content": [{"type": "text", "text": message}], "isError": true}
nlohmann::json failure(const std::string& message);

}  // namespace MCPTools

}  // namespace qf
