#pragma once

// The tools that set a clip's sound level and fades, and the transition into
// a clip.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void setAudio(const CallPtr& call);
void setTransition(const CallPtr& call);

}  // namespace qf::MCPTools
