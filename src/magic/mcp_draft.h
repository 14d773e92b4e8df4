#pragma once

// The private copy of a project that an outside agent edits during a Magic
// run. Its token travels in the MCP server address ("?draft=…"), so every
// tool call of the run reads and edits the draft instead of the timeline,
// with undo and redo of its own. When the run ends its edits become a plan
// the show plays onto the real timeline.
//
// Drafts and their registry live on the main thread only, where the MCP
// requests, the tools and the runner run: no lock.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "editor/editor_model.h"
#include "magic/core/draft_plans.h"

namespace qf {

class MCPDraft : public MCPDraftPlanning {
public:
    // A new draft of the project, registered under a new token.
    static std::shared_ptr<MCPDraft> open(const Project& project, EditorModel* model = nullptr);
    // The open draft with that token; none for a closed, unknown or empty one.
    static std::shared_ptr<MCPDraft> find(const std::string& token);
    // Leaves the registry; later finds with the token give none.
    void close();

    // Applies the edits whole as one step; an empty list records nothing.
    void apply(const std::vector<MagicEdit>& edits);
    void undo();
    void redo();
    bool canUndo() const { return !steps_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // Every edit of the applied steps, oldest first.
    std::vector<MagicEdit> edits() const;
    // Makes a newly added library item part of the draft; not an undoable step.
    void addAsset(const MediaAsset& asset);
    // Counts a tool call made through the draft.
    void called(const std::string& tool);

    const std::string& token() const { return token_; }
    const Project& base() const { return base_; }
    const Project& project() const { return project_; }
    const std::vector<std::vector<MagicEdit>>& steps() const { return steps_; }
    const std::vector<std::vector<MagicEdit>>& undone() const { return undone_; }
    // The editor the draft belongs to, while it still exists.
    EditorModel* model() const { return model_.data(); }
    int calls() const { return calls_; }
    const std::optional<std::string>& lastTool() const { return lastTool_; }

    // The time tools report and use as the playhead while the agent works.
    double playhead = 0;

private:
    MCPDraft(std::string token, const Project& project, EditorModel* model);
    void rebuild();

    std::string token_;
    Project base_;
    Project project_;
    std::vector<std::vector<MagicEdit>> steps_;
    std::vector<std::vector<MagicEdit>> undone_;
    QPointer<EditorModel> model_;
    int calls_ = 0;
    std::optional<std::string> lastTool_;
};

}  // namespace qf
