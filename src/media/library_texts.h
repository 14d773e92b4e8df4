#pragma once

// The user texts of the library's upkeep: missing media, relinking and files
// received from other apps.

#include <optional>
#include <string>
#include <vector>

namespace qf::LibraryTexts {

struct Message {
    std::string title;
    std::string text;
};

// The offer after opening when files are missing: their names (at most six,
// then "…") and the hint that others in the same folder are found too.
Message missingFiles(const std::vector<std::string>& names);
// The offer when a linked folder is missing with `count` of its items.
Message missingFolder(const std::string& folderName, std::size_t count);
// "“b.mov” can't be used in place of “a.mov”."
std::string cantReplace(const std::string& chosenName, const std::string& missingName);
// The refusal of a folder holding none of the files expected in it.
std::string folderHoldsNone(const std::string& chosenFolderName, const std::string& folderName);
// The panels' messages.
std::string locateFile(const std::string& name);
std::string locateFolder(const std::string& folderName);
// "One file couldn't be brought in." or "3 files couldn't be brought in.";
// none for 0.
std::optional<std::string> notBroughtIn(int failed);

inline constexpr std::size_t kNamedMissing = 6;

}  // namespace qf::LibraryTexts
