#pragma once

#include <functional>
#include <string>

namespace qf {

// `path` itself when nothing holds its name, else the first of "NAME 2.EXT",
// "NAME 3.EXT", … beside it that nothing holds ("Cut.room" → "Cut 2.room").
// A name is held when anything is there on disk, even a broken link; callers
// that also keep names of their own (exports still queued) add them through
// `alsoTaken`.
std::string freeNumberedName(const std::string& path, const std::function<bool(const std::string&)>& alsoTaken = {});

}  // namespace qf
