#pragma once

// The folder that keeps files received from other apps for a project that has
// no file yet, and the free-name rule every received or moved file follows.

#include <optional>
#include <string>

namespace qf::HeldMedia {

// The folder's own name, beside a saved project file and in the app data folder.
inline constexpr const char* kFolderName = "From Photos";
// The staging folder of drops in progress, inside the held-media folder.
inline constexpr const char* kIncomingName = ".incoming";

// `folderForTests` when set, else "From Photos" in the app data folder; not
// created here.
std::string folder();
void setFolderForTests(std::optional<std::string> path);

// A free file name beside `path`: the path itself when nothing is there,
// else "IMG_0001 2.mov", "IMG_0001 3.mov" … (the number before the
// extension, none added when there is no extension). Blocking only for the
// existence tests of one folder.
std::string unused(const std::string& path);

}  // namespace qf::HeldMedia
