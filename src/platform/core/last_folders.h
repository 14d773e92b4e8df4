#pragma once

// The folder each kind of file dialog opens in: the one the user last chose
// from for that kind ("media" for imports and locating, "project" for
// opening and saving projects, "lut" for looks), kept in the settings under
// "lastFolder.<kind>".

#include <string>

#include <QString>

namespace qf {

class Defaults;

namespace FolderKind {
inline constexpr const char* media = "media";
inline constexpr const char* project = "project";
inline constexpr const char* lut = "lut";
}  // namespace FolderKind

// The kept folder of `kind` when it still exists, else the home folder.
QString lastFolder(const Defaults& defaults, const std::string& kind);
// Keeps the folder `chosen` is in (or `chosen` itself, when it is a folder).
// An empty choice (a cancelled dialog) keeps nothing.
void rememberFolder(Defaults& defaults, const std::string& kind, const QString& chosen);

}  // namespace qf
