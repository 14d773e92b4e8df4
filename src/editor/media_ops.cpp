// The media work an editor model runs for its tab. The full import, folder
// rescan, held-media handling and locating of missing files are the media
// library's; what is here keeps the model's side of each of them working.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/shell.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "platform/core/app_paths.h"
#include "speech/caption_layout.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

// A changed file is reloaded once its stamp held still this long; checks end
// after this many rounds.
constexpr double kReloadInterval = 1.0;
constexpr int kReloadRounds = 60;

// Files received from other apps are kept in a folder of this name: in the
// app data folder while their project has no file, beside the project file
// once it is saved. Deliveries still arriving wait in the staging folder.
const QString kReceivedFolder = QStringLiteral("From Photos");
const QString kIncomingFolder = QStringLiteral(".incoming");

QString heldMediaFolder() { return QDir(appDataDir()).filePath(kReceivedFolder); }

// `path` when nothing is there, else the first free "name 2.ext",
// "name 3.ext", … beside it.
QString freeFileName(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix();
    for (int i = 2;; ++i) {
        const QString name = base + " " + QString::number(i) + (extension.isEmpty() ? "" : "." + extension);
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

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

std::vector<MediaAsset> EditorModel::missingAssets() const {
    std::vector<MediaAsset> missing;
    for (const auto& a : project_.assets) {
        if (media_->isOpening(a.id)) continue;
        if (!QFileInfo::exists(fromStd(a.path))) missing.push_back(a);
    }
    return missing;
}

void EditorModel::syncFolders(std::function<void()> then) {
    // Stand-in: the rescan of linked folders lands with the media library;
    // until then a rescan finds nothing new and ends on the next turn.
    QPointer<EditorModel> weak(this);
    syncingFolders = true;
    scheduler_.post(0, [weak, then] {
        if (!weak) return;
        weak->syncingFolders = false;
        if (then) then();
    });
}

void EditorModel::reloadMedia(const std::set<Uuid>& assetIDs) {
    std::vector<MediaAsset> assets;
    for (const auto& a : project_.assets)
        if (assetIDs.contains(a.id)) assets.push_back(a);
    if (assets.empty()) return;
    for (const auto& a : assets) {
        // The changed file's sound jobs belong to the old version.
        media_->cancelSoundJobs(a.id);
        media_->runtimes.erase(a.id);
    }
    QPointer<EditorModel> weak(this);
    media_->restore(assets, [weak](std::map<Uuid, std::string>) {
        if (weak) weak->setNeedsRebuild();
    });
}

void EditorModel::reloadRound(std::map<Uuid, FileStamp> seen, int round) {
    auto now = media_->changedOnDisk(project_.assets.get());
    std::set<Uuid> settled;
    for (const auto& [id, stamp] : now) {
        auto before = seen.find(id);
        if (before != seen.end() && before->second == stamp) settled.insert(id);
    }
    if (!settled.empty()) reloadMedia(settled);
    for (const auto& id : settled) now.erase(id);
    if (now.empty() || round >= kReloadRounds) {
        checkingDisk = false;
        return;
    }
    QPointer<EditorModel> weak(this);
    scheduler_.post(kReloadInterval, [weak, now, round] {
        if (weak) weak->reloadRound(now, round + 1);
    });
}

void EditorModel::adoptHeldMedia(const QString& projectDir) {
    const QString held = standardized(heldMediaFolder()) + "/";
    const QString into = QDir(projectDir).filePath(kReceivedFolder);
    std::set<Uuid> moved;
    const std::size_t count = project_.assets.size();
    for (std::size_t i = 0; i < count && i < project_.assets.size(); ++i) {
        const MediaAsset asset = project_.assets[i];
        const QString path = fromStd(asset.path);
        if (!path.startsWith(held)) continue;
        QDir().mkpath(into);
        const QString target = freeFileName(QDir(into).filePath(fileName(path)));
        // A file that cannot move stays held and is tried again at the next save.
        if (!QFile::rename(path, target)) continue;
        Project p = project_;
        MediaAsset& a = p.assets.at(i);
        a.path = toStd(standardized(target));
        a.bookmark = MediaStore::makeBookmark(a.path);
        writeProject(std::move(p));
        moved.insert(asset.id);
    }
    if (moved.empty()) return;

    // Open the moved files again from where they are now.
    QPointer<EditorModel> weak(this);
    scheduler_.post(0, [weak, moved] {
        if (!weak) return;
        auto left = std::make_shared<std::size_t>(1);
        const auto oneDone = [weak, left] {
            if (--*left > 0 || !weak) return;
            weak->sourcePreview_->clear();
            emit weak->aboutToChange();
            weak->setNeedsRebuild();
        };
        for (const Uuid& id : moved) {
            auto asset = weak->project_.asset(id);
            if (!asset || !QFileInfo::exists(fromStd(asset->path))) continue;
            ++*left;
            weak->media_->importFile(asset->path, *asset, [weak, id, oneDone](std::optional<MediaAsset> record) {
                if (weak && record) {
                    Project p = weak->project_;
                    p.assets.mutateWhere([&](const MediaAsset& a) { return a.id == id; },
                                         [&](MediaAsset& a) {
                                             const auto relative = a.relativePath;
                                             a = *record;
                                             a.relativePath = relative;
                                             a.bookmark = MediaStore::makeBookmark(a.path);
                                         });
                    if (!(p == weak->project_)) weak->writeProject(std::move(p));
                }
                oneDone();
            });
        }
        oneDone();
    });
}

void EditorModel::clearUnusedHeldMedia() {
    const QDir folder(heldMediaFolder());
    if (!folder.exists()) return;
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Files that any open tab, or a step of its undo history, still uses
    // are kept, not only those of the project that loads here.
    std::set<std::string> used;
    emit AppEvents::shared().collectUsedMedia(&used);  // this model answers too
    const QString held = standardized(folder.path());
    for (const QString& name : names) {
        if (name == kIncomingFolder) continue;
        const QString path = held + "/" + name;
        if (used.contains(toStd(path))) continue;
        removeItem(path);
    }
    removeItem(folder.filePath(kIncomingFolder));
}

void EditorModel::noteUsedMedia(std::set<std::string>& into) const {
    const auto note = [&into](const Project& p) {
        for (const MediaAsset& a : p.assets) {
            into.insert(a.path);
            if (a.playablePath) into.insert(*a.playablePath);
        }
    };
    note(project_);
    for (const Project& p : undoStack_) note(p);
    for (const Project& p : redoStack_) note(p);
    if (liveSnapshot_) note(*liveSnapshot_);
}

void EditorModel::offerToLocateMissing() {
    // Stand-in: the locate alert and panel come with the media library's
    // relinking; until then missing files are not offered for locating.
}

void EditorModel::findMissingSubjects() { searchMissingSubjects(); }

std::vector<CaptionBlock> EditorModel::captionBlocks() const { return cachedCaptionBlocks(); }

}  // namespace qf
