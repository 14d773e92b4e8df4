#pragma once

// Tools that put library items on the timeline and add and set up tracks.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void addClip(const CallPtr& call);
void addTrack(const CallPtr& call);
void setTrack(const CallPtr& call);

}  // namespace qf::MCPTools
