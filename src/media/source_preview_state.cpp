#include "media/source_preview_state.h"

namespace qf {

void SourcePreviewState::clear() {
    wanted_.reset();
    if (showingStill_) {
        showingStill_ = false;
        if (engine) engine->endScrubFrames();
    }
    if (shown_) {
        shown_.reset();
        emit shownChanged();
    }
}

}  // namespace qf
