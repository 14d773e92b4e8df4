/*
 * Records an agent's edits as steps over a private project copy. New edits are applied straight to
 * the working project, while undo and redo move a step between two stacks and replay the rest from
 * the base. The registry shares ownership, so an open draft stays alive until it is closed and the
 * last other holder lets go.
 */
#include "magic/mcp_draft.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace qf {

namespace {

// The open drafts by token. Main thread only.
std::map<std::string, std::shared_ptr<MCPDraft>>& registry() {
    static std::map<std::string, std::shared_ptr<MCPDraft>> open;
    return open;
}

// 32 lower-case hexadecimal digits from a new random id.
std::string newToken() {
    std::string token;
    for (char c : Uuid::random().toString())
        if (c != '-') token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return token;
}

}  // namespace

MCPDraft::MCPDraft(std::string token, const Project& project, EditorModel* model)
    : token_(std::move(token)), base_(project), project_(project), model_(model) {}

std::shared_ptr<MCPDraft> MCPDraft::open(const Project& project, EditorModel* model) {
    std::shared_ptr<MCPDraft> draft(new MCPDraft(newToken(), project, model));
    registry()[draft->token_] = draft;
    return draft;
}

std::shared_ptr<MCPDraft> MCPDraft::find(const std::string& token) {
    auto it = registry().find(token);
    return it == registry().end() ? nullptr : it->second;
}

// The registry may hold the last reference, so the erase can destroy this draft; no member may be
// used after it.
void MCPDraft::close() {
    auto it = registry().find(token_);
    if (it != registry().end() && it->second.get() == this) registry().erase(it);
}

void MCPDraft::apply(const std::vector<MagicEdit>& edits) {
    if (edits.empty()) return;
    for (const MagicEdit& e : edits) e.apply(project_, 1);
    steps_.push_back(edits);
    // A new step ends the redo chain, since the undone steps were made on a different project.
    undone_.clear();
}

// With steps A and B applied, B moves to the undone stack and the project becomes the base with A.
void MCPDraft::undo() {
    if (steps_.empty()) return;
    undone_.push_back(std::move(steps_.back()));
    steps_.pop_back();
    rebuild();
}

void MCPDraft::redo() {
    if (undone_.empty()) return;
    steps_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    rebuild();
}

std::vector<MagicEdit> MCPDraft::edits() const {
    std::vector<MagicEdit> out;
    for (const auto& step : steps_) out.insert(out.end(), step.begin(), step.end());
    return out;
}

void MCPDraft::addAsset(const MediaAsset& asset) {
    for (const MediaAsset& a : project_.assets)
        if (a.id == asset.id) return;
    // The base needs the item too, or the next rebuild would drop it from the project.
    base_.assets.push_back(asset);
    project_.assets.push_back(asset);
}

void MCPDraft::called(const std::string& tool) {
    ++calls_;
    lastTool_ = tool;
}

// Changes made to the project other than by apply and addAsset do not survive.
void MCPDraft::rebuild() {
    Project p = base_;
    for (const auto& step : steps_)
        for (const MagicEdit& e : step) e.apply(p, 1);
    project_ = std::move(p);
}

}  // namespace qf
