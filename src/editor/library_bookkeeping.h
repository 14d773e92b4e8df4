#pragma once

// The parts of a project that are the library's bookkeeping rather than an
// edit: the media, the linked folders, the hidden paths and the Magic
// requests. They are written outside the undo history (an import lands when
// its probing ends, whatever else is going on), so a live change that puts
// the project back to an earlier state, or rebuilds it from one, takes them
// as they stand now instead of as they stood then.

#include "model/project.h"

namespace qf {

inline void keepLibraryOf(const Project& current, Project& into) {
    into.assets = current.assets;
    into.folders = current.folders;
    into.hiddenMedia = current.hiddenMedia;
    into.magicHistory = current.magicHistory;
}

}  // namespace qf
