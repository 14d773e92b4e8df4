#pragma once

// The tools that make new clips out of a clip or change how it relates to its
// file and its partners: a held frame, playing backwards, unlinking sound
// from picture, and a copy elsewhere.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void freezeFrame(const CallPtr& call);
void reverseClip(const CallPtr& call);
void detachAudio(const CallPtr& call);
void duplicateClip(const CallPtr& call);

}  // namespace qf::MCPTools
