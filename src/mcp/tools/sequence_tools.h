#pragma once

// Tools that act on the timeline as a whole: the transport and the undo
// history, the sequence settings, markers and the in/out range.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

// A time an agent gives, on the frame grid of `fps`: negative times become 0,
// halves round away from zero.
double snapped(double seconds, double fps);

void playback(const CallPtr& call);
void history(const CallPtr& call);
void setSequence(const CallPtr& call);
void setMarker(const CallPtr& call);
void deleteMarkers(const CallPtr& call);
void setInOut(const CallPtr& call);

}  // namespace qf::MCPTools
