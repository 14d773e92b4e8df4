#pragma once

// The tools that change how a clip looks: its colour grade, its place and
// scale in the frame, and its picture effects (with the voice isolation of
// its sound).

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void setGrade(const CallPtr& call);
void setTransform(const CallPtr& call);
void setEffects(const CallPtr& call);

}  // namespace qf::MCPTools
