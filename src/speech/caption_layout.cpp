#include "speech/caption_layout.h"

#include <cmath>

#include "model/project.h"

namespace qf {

std::string CaptionBlock::id() const {
    long long ms = words.empty() ? 0 : static_cast<long long>(std::trunc(words.front().source * 1000));
    return clipID.toString() + "@" + std::to_string(ms);
}

namespace CaptionLayout {

// The word grouping arrives with the caption work; until then no captioned
// clip has a transcript to lay out, so no block is shown.
std::vector<CaptionBlock> blocks(const Project&, const TranscriptFor&) { return {}; }

}  // namespace CaptionLayout

}  // namespace qf
