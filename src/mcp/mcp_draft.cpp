/*
 * Keeps the open drafts in one process-wide map keyed by token, and shares ownership of them with
 * whoever looks them up.
 */
#include "mcp/mcp_draft.h"

#include "editor/editor_model.h"

namespace qf {
namespace {

std::map<std::string, std::shared_ptr<MCPDraft>>& openDrafts() {
    static std::map<std::string, std::shared_ptr<MCPDraft>> drafts;
    return drafts;
}

}  // namespace

std::shared_ptr<MCPDraft> MCPDraft::find(const std::string& token) {
    const auto it = openDrafts().find(token);
    return it == openDrafts().end() ? nullptr : it->second;
}

// A null draft is ignored; a token already in the map gets the new draft.
void MCPDraft::open(const std::shared_ptr<MCPDraft>& draft) {
    if (draft) openDrafts()[draft->token] = draft;
}

void MCPDraft::close(const std::string& token) { openDrafts().erase(token); }

}  // namespace qf
