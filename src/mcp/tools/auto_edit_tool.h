#pragma once

// "auto_edit": the app's own Magic run, started for an agent and waited for.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

// Waits while a show plays or Magic is busy, starts the local run with the
// plain recipe, waits until it has finished, and answers with the project.
void autoEdit(const CallPtr& call);

}  // namespace qf::MCPTools
