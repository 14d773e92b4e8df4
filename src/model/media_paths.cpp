// Relative media paths: recorded before each save, used after each open to
// find media that moved together with the project folder.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/media_tree.h"
#include "model/project.h"

namespace qf {

namespace {

// The components of a path in standard form: absolute (a relative path is
// taken from the working folder), "." dropped, ".." resolved, symbolic links
// left alone. The first component of an absolute path is "/".
std::vector<std::string> standardComponents(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::error_code ec;
        std::string full = std::filesystem::current_path(ec).string();
        full.append("/").append(path);
        absolute = std::move(full);
    }
    std::vector<std::string> out{"/"};
    std::size_t at = 0;
    while (at <= absolute.size()) {
        std::size_t slash = absolute.find('/', at);
        if (slash == std::string::npos) slash = absolute.size();
        std::string piece = absolute.substr(at, slash - at);
        at = slash + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (out.size() > 1) out.pop_back();
            continue;
        }
        out.push_back(std::move(piece));
    }
    return out;
}

std::string joinComponents(const std::vector<std::string>& components) {
    std::string out;
    for (const auto& piece : components) {
        if (piece != "/" && !out.empty() && out.back() != '/') out.push_back('/');
        out.append(piece);
    }
    return out;
}

std::string relativePathFrom(const std::vector<std::string>& dir, const std::string& path) {
    std::vector<std::string> item = standardComponents(path);
    std::size_t common = 0;
    while (common < dir.size() && common < item.size() && sameText(dir[common], item[common])) ++common;
    std::string out;
    auto append = [&](const std::string& piece) {
        if (!out.empty()) out += '/';
        out += piece;
    };
    for (std::size_t i = common; i < dir.size(); ++i) append("..");
    for (std::size_t i = common; i < item.size(); ++i) append(item[i]);
    return out;
}

// The project folder with the relative path appended, in standard form.
std::string candidatePath(const std::string& projectDir, const std::string& relative) {
    std::string joined = projectDir;
    joined.append("/").append(relative);
    return joinComponents(standardComponents(joined));
}

// Existence tests follow symbolic links.
std::filesystem::file_type typeAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::status(path, ec).type();
}

bool existsAt(const std::string& path) {
    auto type = typeAt(path);
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none &&
           type != std::filesystem::file_type::unknown;
}

}  // namespace

void Project::stampRelativePaths(const std::string& projectDir) {
    const std::vector<std::string> dir = standardComponents(projectDir);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        std::string relative = relativePathFrom(dir, assets[i].path);
        if (assets[i].relativePath != relative) assets.at(i).relativePath = std::move(relative);
    }
    if (!folders) return;
    for (std::size_t i = 0; i < folders->size(); ++i) {
        std::string relative = relativePathFrom(dir, (*folders)[i].path);
        if ((*folders)[i].relativePath != relative) folders->at(i).relativePath = std::move(relative);
    }
}

// A relative path comes from the project file, which is outside input: a
// candidate is taken only when it is the kind of item expected (a directory
// for a folder, a regular file for an asset), never a device, pipe or socket
// that merely happens to sit there.
int Project::resolveMovedMedia(const std::string& projectDir) {
    if (folders) {
        const std::vector<MediaFolder> asBegun = folders->toVector();
        for (const MediaFolder& folder : asBegun) {
            if (existsAt(folder.path) || !folder.relativePath) continue;
            std::string candidate = candidatePath(projectDir, *folder.relativePath);
            if (typeAt(candidate) == std::filesystem::file_type::directory) movePaths(folder.path, candidate);
        }
    }
    int found = 0;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const MediaAsset& asset = assets[i];
        if (existsAt(asset.path) || !asset.relativePath) continue;
        std::string candidate = candidatePath(projectDir, *asset.relativePath);
        if (typeAt(candidate) != std::filesystem::file_type::regular) continue;
        assets.at(i).path = std::move(candidate);
        ++found;
    }
    return found;
}

}  // namespace qf
