#pragma once

// The captions tool: captions from what's said in clips, their style and
// corrections of their words.

#include "mcp/tools/mcp_tools.h"

namespace qf::MCPTools {

void setCaptions(const CallPtr& call);

// The project's captions as an agent sees them, laid out from the transcripts
// of `transcripts` for the sound files of `media`; null without a caption track.
Json captionsJSON(const Project& project, MediaStore& media, Transcripts& transcripts);

}  // namespace qf::MCPTools
