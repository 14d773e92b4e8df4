/*
 * Finds an unused name by testing each candidate against the disk and the caller's own check,
 * counting up from 2 until one passes both.
 */
#include "platform/core/free_name.h"

#include <filesystem>

namespace qf {

std::string freeNumberedName(const std::string& path, const std::function<bool(const std::string&)>& alsoTaken) {
    auto taken = [&](const std::string& candidate) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)) ||
               (alsoTaken && alsoTaken(candidate));
    };
    if (!taken(path)) return path;
    const std::filesystem::path whole(path);
    // Only the last extension is split off, so "a.tar.gz" becomes "a.tar 2.gz".
    const std::string stem = whole.stem().string(), extension = whole.extension().string();
    for (int n = 2;; ++n) {
        const std::string candidate = (whole.parent_path() / (stem + " " + std::to_string(n) + extension)).string();
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace qf
