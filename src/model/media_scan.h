#pragma once

// What the media file scan treats as hidden or as a single document. The scan
// itself is MediaFolder::mediaFiles (media_folder.h).

#include <string_view>

namespace qf {

// Names beginning with "." are hidden, with everything inside them.
bool isHiddenName(std::string_view fileName);
// Folders that desktop applications present as one document (application and
// library bundles, for example), by their extension in any letter case. The
// scan does not look inside them.
bool isPackageName(std::string_view fileName);

}  // namespace qf
