#pragma once

// Tools that bring material into the library or note what is in it.

#include <QString>

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

// A path an agent gives, as this computer reads it: a leading "~" is the home
// folder, and a relative path starts from the app's current folder.
QString agentPath(const std::string& path);

void importMedia(const CallPtr& call);
void downloadMedia(const CallPtr& call);
void noteMedia(const CallPtr& call);

}  // namespace qf::MCPTools
