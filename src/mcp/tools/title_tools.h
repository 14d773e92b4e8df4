#pragma once

// Tools for the clips that carry no media: titles and solid colours.

#include <string>
#include <vector>

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void addTitle(const CallPtr& call);
void setTitleStyle(const CallPtr& call);
void addSolid(const CallPtr& call);
void setSolidColor(const CallPtr& call);

// The refusal of a font family that is not installed, suggesting the system
// font and a few of the families `installed` lists (in its order).
std::string missingFontMessage(const std::string& name, const std::vector<std::string>& installed);

}  // namespace qf::MCPTools
