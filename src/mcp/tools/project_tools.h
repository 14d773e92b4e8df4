#pragma once

// Tools that act on the project's files: saving it, exporting the cut and
// reporting the exports.

#include <optional>

#include "media/loudness/loudness_meter.h"
#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

// The loudness an export reached, with a note when it is more than 1 LU off
// the target.
Json loudnessJSON(const LoudnessMeter::Result& reached, std::optional<double> target);

void saveProject(const CallPtr& call);
void exportCut(const CallPtr& call);
void exportStatus(const CallPtr& call);

}  // namespace qf::MCPTools
