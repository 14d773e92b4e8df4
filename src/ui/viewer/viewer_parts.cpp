// The parts around the viewer's picture: the transport bar under it, and the
// empty-project prompt and the library hover frame on it. Each new viewer
// gets its own; the view places them and shows each only while it applies.

#include "ui/viewer/preview_view.h"

namespace qf::viewer {

void installViewerParts(PreviewView& view) {
    // The transport bar goes in view.transportSlot(); the prompt and the
    // hover frame go to view.setPromptLayer() and view.setSourceFrameLayer().
    (void)view;
}

}  // namespace qf::viewer
