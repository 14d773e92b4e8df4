// The held-media folder's side of the editor: files received for a project
// without a file move beside it when it is saved, and unused ones go when a
// project loads. Rescans, relinks, reloads and receiving files are in
// folder_sync.cpp, relink.cpp, library_reload.cpp and promised_media.cpp.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/shell.h"
#include "media/held_media.h"
#include "platform/core/app_paths.h"

namespace qf {

namespace {

// Deletes a file, a link (not what it points to) or a folder with what it
// holds; failures are ignored.
void removeItem(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

}  // namespace

void LibraryUpkeep::adoptHeldMedia(const QString& projectDir) {
    const QString held = standardized(fromStd(HeldMedia::folder())) + "/";
    const QString into = QDir(projectDir).filePath(HeldMedia::kFolderName);
    std::set<Uuid> moved;
    const std::size_t count = project().assets.size();
    for (std::size_t i = 0; i < count && i < project().assets.size(); ++i) {
        const MediaAsset asset = project().assets[i];
        const QString path = fromStd(asset.path);
        if (!path.startsWith(held)) continue;
        QDir().mkpath(into);
        const QString target = fromStd(HeldMedia::unused(toStd(QDir(into).filePath(fileName(path)))));
        // A file that cannot move stays held and is tried again at the next save.
        if (!QFile::rename(path, target)) continue;
        repointAsset(i, toStd(standardized(target)));
        moved.insert(asset.id);
    }
    if (moved.empty()) return;

    // Open the moved files again from where they are now.
    QPointer<LibraryUpkeep> weak(this);
    scheduler_.post(0, [weak, moved] {
        if (weak) weak->reopenMedia(moved, nullptr);
    });
}

void LibraryUpkeep::clearUnusedHeldMedia() {
    const QDir folder(fromStd(HeldMedia::folder()));
    if (!folder.exists()) return;
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Files that any open tab, or a step of its undo history, still uses
    // are kept, not only those of the project that loads here.
    std::set<std::string> used;
    emit AppEvents::shared().collectUsedMedia(&used);  // this model answers too
    const QString held = standardized(folder.path());
    for (const QString& name : names) {
        if (name == HeldMedia::kIncomingName) continue;
        const QString path = held + "/" + name;
        if (used.contains(toStd(path))) continue;
        removeItem(path);
    }
    removeItem(folder.filePath(HeldMedia::kIncomingName));
}

void LibraryUpkeep::noteUsedMedia(std::set<std::string>& into) const {
    const auto note = [&into](const Project& p) {
        for (const MediaAsset& a : p.assets) {
            into.insert(a.path);
            if (a.playablePath) into.insert(*a.playablePath);
        }
    };
    note(project());
    for (const Project& p : model_.history().undoStack()) note(p);
    for (const Project& p : model_.history().redoStack()) note(p);
    if (model_.history().liveSnapshot()) note(*model_.history().liveSnapshot());
}

}  // namespace qf
