#pragma once

// The checks of how typed requests are understood on this computer: the
// agent's result plan, scene-keyword search words, @-mentions of markers and
// folders, and the local planners for titles, captions, added clips, combined
// requests and zooms. Each works on small projects of its own whose media
// files never exist; none needs a language model.

#include <functional>
#include <optional>
#include <string>

#include "diagnostics/self_test_run.h"
#include "magic/core/magic_times.h"

namespace qf {

class EditorModel;

namespace diagnostics {

// A check's verdict and the line it writes.
struct CheckLine {
    bool ok = false;
    std::string line;
};

CheckLine aiResultShow();
CheckLine searchWords();
CheckLine markerMentions();
CheckLine localTitle();
CheckLine localCaptions();
// Needs the run's imported media and its main video asset.
CheckLine captionUndo(const SelfTestRun& run);
CheckLine localAdd();
// Starts the combined request on an editor model of its own; `done` gets the
// line once the planner has answered (it may wait for transcripts).
void localCombined(std::function<void(CheckLine)> done);
CheckLine localZoom();

// The text that tells an agent what a request points at, or none.
using PointingText =
    std::function<std::optional<std::string>(const MagicPointers&, const std::string& request, const Project&)>;
CheckLine mentionFolder(const PointingText& pointing);
// Its table entry. It joins the standard table once the agent's pointing
// text exists; without that text the check cannot pass.
CheckEntry mentionFolderEntry(PointingText pointing);

void addRequestChecks(CheckTable& table);

}  // namespace diagnostics
}  // namespace qf
