#include "media/held_media.h"

#include <QDir>
#include <QFileInfo>

#include "model/media_tree.h"
#include "platform/core/app_paths.h"

namespace qf::HeldMedia {

namespace {

std::optional<std::string>& testFolder() {
    static std::optional<std::string> path;
    return path;
}

}  // namespace

std::string folder() {
    if (testFolder()) return *testFolder();
    // The app data folder is made on demand; the held folder below it is not.
    return QDir(appDataDir()).filePath(kFolderName).toStdString();
}

void setFolderForTests(std::optional<std::string> path) { testFolder() = std::move(path); }

namespace {

// Taken: anything there, a link that points nowhere included.
bool taken(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() || info.isSymLink();
}

}  // namespace

std::string unused(const std::string& path) {
    if (!taken(path)) return path;
    const std::string dir = deletingLastPathComponent(path);
    const std::string name = lastPathComponent(path);
    // The extension is what follows the last dot, as long as the dot does not
    // start the name.
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    for (long i = 2;; ++i) {
        std::string candidate = (dir == "/" ? "/" : dir + "/") + base + " " + std::to_string(i) + extension;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace qf::HeldMedia
