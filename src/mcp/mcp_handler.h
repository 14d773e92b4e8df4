#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/mcp_client.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;
class EditorModel;

// What the Magic show offers the handler while an agent works on a Magic run.
// By default they follow the current thinking overlay and the shared Magic
// status; a missing one is skipped, so live calls and runs without an overlay
// work the same.
struct MagicShowHooks {
    std::function<bool()> thinkingShown;                         // a "thinking" overlay is up
    std::function<void()> look;                                  // overlay: looking at the media
    std::function<void(const Uuid&)> focus;                      // overlay: point at a library item
    std::function<void()> advanceToThinking;                     // overlay: thinking stage
    std::function<void(const Project&)> plan;                    // overlay: ghost clips of the draft
    std::function<int(const std::optional<std::string>&)> postActivity;  // returns the activity id
    std::function<void(int)> finishActivity;                     // clears it later unless replaced
};

// Answers the JSON-RPC requests of the Model Context Protocol.
namespace MCPHandler {

inline constexpr const char* kDefaultProtocolVersion = "2025-06-18";

// The answer to a housekeeping method (initialize, ping, the tool list and the
// empty resource and prompt lists), or nullopt for any other method.
std::optional<nlohmann::json> handshake(const nlohmann::json& message);

// Answers one request the server accepted; `done` gets the response object on
// the main thread, at once or after the tool has run. Never fails. `liveModel`
// is the editor model of the server that took the request: the one live
// (non-Magic) tool calls edit. When the request carries a progress token
// ("params._meta.progressToken") and `notify` is given, a call that has to
// wait sends "notifications/progress" messages through `notify` before its
// answer.
void handle(const nlohmann::json& message, const std::optional<MCPClient>& client,
            const std::optional<std::string>& draftToken, EditorModel* liveModel,
            std::function<void(nlohmann::json)> done, std::function<void(nlohmann::json)> notify = {});

// The short activity text shown while a Magic run's agent calls this tool, or
// nullopt for tools without one.
std::optional<std::string> describe(const std::string& tool, const nlohmann::json& arguments, const Project& project);

MagicShowHooks& magicShow();

// {"jsonrpc": "2.0", "id": id, "result": result}
nlohmann::json result(const nlohmann::json& id, nlohmann::json result);

}  // namespace MCPHandler
}  // namespace qf
