#include "mcp/tool_table.h"

#include <utility>

namespace qf {
namespace {

// What a process lists before (or without) the app's tool set: the bridge
// started by an agent before the editor still offers every tool.
class NoTools final : public MCPToolTable {
public:
    nlohmann::json definitions() const override { return MCPTools::catalogue(); }
    void call(const std::string& name, const nlohmann::json&, EditorModel*, const MCPClient*, MCPDraft*,
              std::function<void(MCPToolOutcome)> done) override {
        MCPToolOutcome outcome;
        outcome.failure = "No tool called " + name;
        done(std::move(outcome));
    }
};

std::shared_ptr<MCPToolTable>& installed() {
    static std::shared_ptr<MCPToolTable> table = std::make_shared<NoTools>();
    return table;
}

}  // namespace

namespace MCPTools {

namespace {
Progress& starting() {
    static Progress progress;
    return progress;
}
}  // namespace

const Progress& startingProgress() { return starting(); }

ProgressScope::ProgressScope(Progress progress) : before_(std::exchange(starting(), std::move(progress))) {}

ProgressScope::~ProgressScope() { starting() = std::move(before_); }

MCPToolTable& table() { return *installed(); }

void install(std::shared_ptr<MCPToolTable> table) {
    installed() = table ? std::move(table) : std::make_shared<NoTools>();
}

nlohmann::json failure(const std::string& message) {
    return {{"content", nlohmann::json::array({{{"type", "text"}, {"text", message}}})}, {"isError", true}};
}

}  // namespace MCPTools
}  // namespace qf
