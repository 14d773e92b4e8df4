/*
 * Builds the message texts from names and counts, choosing the singular or plural wording by
 * count.
 */
#include "media/library_texts.h"

namespace qf::LibraryTexts {

namespace {

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

}  // namespace

Message missingFiles(const std::vector<std::string>& names) {
    Message m;
    m.title = names.size() == 1 ? "1 media file is missing" : std::to_string(names.size()) + " media files are missing";
    // The line break goes before each name but the first. Seven names give six lines and then the
    // ellipsis, six give no ellipsis; the title counts all of them either way.
    for (std::size_t i = 0; i < names.size() && i < kNamedMissing; ++i) m.text += (i ? "\n" : "") + names[i];
    if (names.size() > kNamedMissing) m.text += "\n\u2026";
    m.text += "\n\nLocate one and any others in the same folder are found too.";
    return m;
}

Message missingFolder(const std::string& folderName, std::size_t count) {
    return {"The folder " + quoted(folderName) + " is missing",
            std::to_string(count) + " item" + (count == 1 ? " in it can't" : "s in it can't") +
                " be found. Locate the folder and everything in it is found again."};
}

std::string cantReplace(const std::string& chosenName, const std::string& missingName) {
    return quoted(chosenName) + " can't be used in place of " + quoted(missingName) + ".";
}

std::string folderHoldsNone(const std::string& chosenFolderName, const std::string& folderName) {
    return quoted(chosenFolderName) + " holds none of the files of " + quoted(folderName) + ".";
}

std::string locateFile(const std::string& name) { return "Locate " + quoted(name); }

std::string locateFolder(const std::string& folderName) { return "Locate the folder " + quoted(folderName); }

std::optional<std::string> notBroughtIn(int failed) {
    // A negative count is treated like 0 and gives no message.
    if (failed <= 0) return std::nullopt;
    if (failed == 1) return "One file couldn't be brought in.";
    return std::to_string(failed) + " files couldn't be brought in.";
}

}  // namespace qf::LibraryTexts
