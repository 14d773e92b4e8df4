/*
 * Keeps the Look menu's recent files and added folders in step with the user defaults and the
 * disk. The stored folder list says which folders belong; folders_ holds what the last scan to
 * land found in them. reload and add send their disk work to one serial queue and change members
 * only when the answer arrives on the main thread, with pending_ counting the answers still due.
 * Signals go out after the members are updated, so observers read the new state.
 */
#include "render/look_library.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include <QCoreApplication>

#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"

namespace qf {
namespace {

constexpr const char* kRecentKey = "lookRecent";
constexpr const char* kFoldersKey = "lookFolders";

// A value that is absent or not an array gives an empty list, and entries that are not strings are
// skipped.
std::vector<std::string> stringList(const std::optional<Defaults::Json>& value) {
    std::vector<std::string> out;
    if (!value || !value->is_array()) return out;
    for (const auto& v : *value)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

bool endsWithCube(const std::string& s) {
    if (s.size() < 5) return false;
    std::string tail = s.substr(s.size() - 5);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of non-ASCII names can be.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".cube";
}

// File-manager order: runs of digits compare as numbers, letters without
// regard to case.
int naturalCompare(const QString& a, const QString& b) {
    // Compares the names run by run. For "look2" and "look10" the text runs tie, then 2 comes
    // before 10, where a plain comparison would put "look10" first.
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int si = i, sj = j;
            while (i < a.size() && a[i].isDigit()) ++i;
            while (j < b.size() && b[j].isDigit()) ++j;
            QString na = a.mid(si, i - si), nb = b.mid(sj, j - sj);
            while (na.size() > 1 && na[0] == u'0') na.remove(0, 1);
            while (nb.size() > 1 && nb[0] == u'0') nb.remove(0, 1);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length compare digit by digit. Nothing is converted to an integer, so long runs
            // cannot overflow. "007" and "7" tie.
            if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
            if (int c = na.compare(nb)) return c < 0 ? -1 : 1;
            continue;
        }
        // One of these runs may be empty, when only one name is at a digit. The other side still
        // moves on, so the loop ends.
        int si = i, sj = j;
        while (i < a.size() && !a[i].isDigit()) ++i;
        while (j < b.size() && !b[j].isDigit()) ++j;
        QString ta = a.mid(si, i - si).toCaseFolded(), tb = b.mid(sj, j - sj).toCaseFolded();
        if (int c = QString::localeAwareCompare(ta, tb)) return c < 0 ? -1 : 1;
    }
    // All shared runs tie, so the name with something left comes after: "Film" before "Film 2".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return 0;
}

// One chooser for the whole process, shared by all libraries and empty until it is installed.
LookLibrary::FolderChooser& chooser() {
    static LookLibrary::FolderChooser c;
    return c;
}

// What one look at the disk found.
struct Listing {
    std::vector<LookLibrary::Folder> folders;
    std::set<std::string> missing;
};

}  // namespace

LookLibrary::LookLibrary(Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), disk_(std::make_unique<SerialQueue>("quillframe.looks")) {
    // Must come before reload, which copies the recent list for its check of the disk.
    recent_ = stringList(defaults_.value(kRecentKey));
    reload();
}

// A scan under way finishes on its queue; its answer is dropped, as the guard is gone.
LookLibrary::~LookLibrary() = default;

std::vector<std::string> LookLibrary::storedFolders() const { return stringList(defaults_.value(kFoldersKey)); }

void LookLibrary::storeFolders(const std::vector<std::string>& paths) { defaults_.set(kFoldersKey, paths); }

void LookLibrary::reload() {
    // Raised here and lowered when the answer lands, so busy covers the time in the queue as well
    // as the scan.
    ++pending_;
    runThenOnMain(
        *disk_, this,
        [paths = storedFolders(), recent = recent_] {
            Listing found;
            for (const auto& path : paths) found.folders.push_back({path, scan(path)});
            for (const auto& p : recent) {
                std::error_code ec;
                // The error code overload does not throw; a path that cannot be checked counts as
                // missing.
                if (!std::filesystem::exists(p, ec)) found.missing.insert(p);
            }
            return found;
        },
        [this](Listing found) {
            --pending_;
            if (found.missing != missing_) {
                missing_ = std::move(found.missing);
                emit recentChanged();
            }
            if (found.folders == folders_) return;
            folders_ = std::move(found.folders);
            emit foldersChanged();
        });
}

std::vector<std::string> LookLibrary::recentShown() const {
    std::vector<std::string> out;
    for (const auto& p : recent_)
        if (!missing_.contains(p)) out.push_back(p);
    return out;
}

void LookLibrary::used(const std::string& look) {
    if (!endsWithCube(look)) return;
    // The look goes to the front and its earlier entry is left out, so a path is listed once. A
    // ninth file pushes out the one used longest ago.
    std::vector<std::string> next{look};
    for (const auto& p : recent_)
        if (p != look) next.push_back(p);
    if (next.size() > kMaxRecent) next.resize(kMaxRecent);
    recent_ = std::move(next);
    missing_.erase(look);  // just applied, so it was there
    defaults_.set(kRecentKey, recent_);
    emit recentChanged();
}

void LookLibrary::chooseFolder(Done done) {
    if (!chooser()) return;
    auto folder = chooser()(QCoreApplication::translate("LookLibrary", "Add"),
                            QCoreApplication::translate("LookLibrary",
                                                        "Choose a folder of .cube LUTs. They stay in the Look menu."));
    if (!folder) return;
    add(*folder, std::move(done));
}

void LookLibrary::add(const std::string& folder, Done done) {
    ++pending_;
    // This scan only tells whether the folder holds any looks; the list that is shown comes from
    // the reload below.
    runThenOnMain(
        *disk_, this, [folder] { return scan(folder).empty(); },
        [this, folder, done = std::move(done)](bool empty) {
            --pending_;
            if (empty) {
                // A path with a trailing slash has an empty file name: "/luts/film/" takes its
                // name "film" from the parent path.
                QString name = QString::fromStdString(std::filesystem::path(folder).filename().string());
                if (name.isEmpty())
                    name = QString::fromStdString(std::filesystem::path(folder).parent_path().filename().string());
                if (done) done(QCoreApplication::translate("LookLibrary", "There are no .cube LUTs in “%1”.").arg(name));
                return;
            }
            // Read when the answer lands, not when add was called, so that folders added in a row
            // do not overwrite each other's entries.
            auto paths = storedFolders();
            std::erase(paths, folder);
            paths.push_back(folder);
            storeFolders(paths);
            reload();
            // The folder is stored by now, but folders() shows it only once the reload has landed.
            if (done) done(std::nullopt);
        });
}

void LookLibrary::remove(const std::string& folder) {
    auto paths = storedFolders();
    std::erase(paths, folder);
    storeFolders(paths);
    reload();
}

std::vector<std::string> LookLibrary::scan(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // A folder that is gone or cannot be opened gives an empty list, the same as one without
    // looks.
    if (ec) return found;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        // The iterator counts from 0, so a file directly in the folder has depth 1 and
        // a/b/c/x.cube has depth 4.
        const int depth = it.depth() + 1;
        std::string name = p.filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would still walk into a hidden directory and list its
            // files.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Entries four levels down are the deepest looked at.
        if (depth >= kMaxDepth && it->is_directory(ec)) it.disable_recursion_pending();
        if (endsWithCube(p.extension().string()) && p.extension().string().size() == 5 && !it->is_directory(ec))
            found.push_back(p.string());
        // The walk stops at the limit before sorting, so in a larger folder the files kept depend
        // on the order the file system gives them.
        if (found.size() >= kMaxFilesPerFolder) break;
    }
    // Only the name without folder or extension is compared. Files that tie, such as the same name
    // in two subfolders, keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        return naturalCompare(QString::fromStdString(fs::path(a).stem().string()),
                              QString::fromStdString(fs::path(b).stem().string())) < 0;
    });
    return found;
}

void LookLibrary::setFolderChooser(FolderChooser c) { chooser() = std::move(c); }

}  // namespace qf
