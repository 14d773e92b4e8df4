#pragma once

// Tools that change where clips sit and how fast they play: the blade, moves,
// trims, speeds and ramps, and deleting.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void splitClip(const CallPtr& call);
void moveClip(const CallPtr& call);
void trimClip(const CallPtr& call);
void setSpeed(const CallPtr& call);
void setSpeedRamp(const CallPtr& call);
void deleteClips(const CallPtr& call);

}  // namespace qf::MCPTools
