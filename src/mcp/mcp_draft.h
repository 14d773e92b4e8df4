#pragma once

#include <map>
#include <memory>
#include <string>

#include <QPointer>

#include "editor/editor_model.h"
#include "model/project.h"

namespace qf {

class EditorModel;

// The draft project an agent edits during one Magic run. The Magic runtime
// opens a draft when a run starts and closes it when the run ends; the MCP
// server and handler only look drafts up by their token, so a request of a
// finished run finds nothing.
class MCPDraft {
public:
    std::string token;
    Project project;
    QPointer<EditorModel> model;

    // The open draft with this token, or nullptr. Main thread only.
    static std::shared_ptr<MCPDraft> find(const std::string& token);
    static void open(const std::shared_ptr<MCPDraft>& draft);
    static void close(const std::string& token);
};

}  // namespace qf
