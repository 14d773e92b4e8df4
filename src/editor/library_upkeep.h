#pragma once

// One tab's media library kept in step with the disk: importing files and
// folders, files promised by other apps, linked-folder sync, locating and
// relinking missing media, reloading changed files, the held-media folder,
// and the media store and hover preview that hold what was opened. It lives
// on the main thread and publishes its state like the model does:
// `aboutToChange` before a published field changes, then the field's signal.
//
// Its writes of the project are library bookkeeping outside the undo history
// (`writeProject`); only fitting clips to changed media makes an undo step.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "model/media_asset.h"
#include "model/media_folder.h"
#include "platform/core/uuid.h"

namespace qf {

class EditorModel;
class FilePromise;
class MediaStore;
class Presenter;
class Scheduler;
class SourcePreviewState;
struct FileStamp;
struct Project;
namespace LibraryOnDisk {
struct WatchedFiles;
}

class LibraryUpkeep : public QObject {
    Q_OBJECT
public:
    // `model` outlives this part; the store and the preview are owned from here on.
    LibraryUpkeep(EditorModel& model, std::unique_ptr<MediaStore> media,
                  std::unique_ptr<SourcePreviewState> sourcePreview);
    ~LibraryUpkeep() override;

    // ---- published state ---------------------------------------------------------
    bool importDropHover() const { return importDropHover_; }
    const std::vector<Uuid>& incomingFiles() const { return incomingFiles_; }
    const std::set<Uuid>& incomingSelection() const { return incomingSelection_; }
    int importCount() const { return importCount_; }
    const std::optional<QString>& importError() const { return importError_; }

    void setImportDropHover(bool hover);
    void setIncomingFiles(std::vector<Uuid> ids);
    void setIncomingSelection(std::set<Uuid> ids);
    void setImportCount(int count);
    void setImportError(std::optional<QString> error);

    // ---- the work in flight ------------------------------------------------------------
    // Cancelled placeholders not yet matched by an arriving file, by drop.
    const std::map<Uuid, int>& incomingCancels() const { return incomingCancels_; }
    // The drop each placeholder belongs to.
    const std::map<Uuid, Uuid>& incomingDrop() const { return incomingDrop_; }
    // Linked folders whose import has not ended: pruning and undo keep them.
    const std::set<Uuid>& importingFolders() const { return importingFolders_; }
    // Files being imported now, so a second run leaves them to the first.
    const std::set<std::string>& pendingImports() const { return pendingImports_; }
    bool syncingFolders() const { return syncingFolders_; }
    // Assets the sync dropped because their files left a folder; only ever added to.
    const std::set<Uuid>& droppedFromDisk() const { return droppedFromDisk_; }
    // Files that could not be imported; the sync does not offer them again.
    const std::set<std::string>& unreadable() const { return unreadable_; }
    // A check for files changed on disk is running.
    bool checkingDisk() const { return checkingDisk_; }
    // Files of linked folders that another program is still writing: the
    // sync leaves them out, and each is imported once it has held still for
    // `kReloadInterval`.
    std::vector<std::string> arrivingFiles() const;

    // ---- owned services (made once, never replaced) --------------------------------
    MediaStore& media() { return *media_; }
    SourcePreviewState& sourcePreview() { return *sourcePreview_; }

    // ---- importing (import.cpp) -----------------------------------------------------------
    void showImportPanel();
    void importFiles(const QStringList& paths, bool offerMatch,
                     std::function<void(std::vector<MediaAsset>)> then = nullptr);
    // What an import for someone other than the person (an agent) brings
    // back: the items, and what could not be brought in.
    struct ImportReport {
        std::vector<MediaAsset> assets;
        std::vector<std::string> failed;        // files that didn't import, full paths
        std::vector<std::string> emptyFolders;  // folders that held no media
    };
    // Imports as `importFiles` does without the offer to match the sequence,
    // but raises no alert: its failures go to `then`, which tells whoever asked.
    void importReporting(const QStringList& paths, std::function<void(ImportReport)> then);
    // Library bookkeeping: replaces the project outside the undo history.
    void writeProject(Project project);

    // ---- the disk ----------------------------------------------------------------------------
    // Assets whose played file (the playable copy, else the file) is not on disk.
    std::vector<MediaAsset> missingAssets() const;
    // One pass bringing the library in line with the disk: moved folders and
    // files followed, moved ones reopened, replacements adopted, vanished
    // unused files dropped, new files imported (those still being written
    // once they hold still; failed ones again once changed). `then` runs when the pass
    // ends, or at once when a pass is already running. (folder_sync.cpp)
    void syncFolders(std::function<void()> then = nullptr);
    // Adopts, for each missing file, the one file of its name with another
    // media extension beside it; the clips' fitting is one undo step each.
    void adoptReplacements(std::function<void()> then = nullptr);
    // Reopens the assets whose files exist and takes their new media facts;
    // clips are fitted to the new lengths as one undo step. (library_reload.cpp)
    void reloadMedia(const std::set<Uuid>& assetIDs, std::function<void()> then = nullptr);
    // Syncs the folders, then reloads every asset under `path`.
    void reloadFolder(const std::string& path, std::function<void()> then = nullptr);
    // Starts the check for changed files when any changed (the app became active).
    void reloadChangedMedia();
    // Locating and relinking missing media (relink.cpp).
    void offerToLocateMissing();
    void locate(const Uuid& assetID, bool thenOthers);
    void relink(const Uuid& assetID, const QString& url, std::function<void(bool)> done);
    void locateFolder(const Uuid& folderID);
    // Relinks a linked folder to `to`; refused with a message, false, when the
    // folder holds none of the files the library expects in it.
    void relinkFolderTo(const Uuid& folderID, const QString& to, std::function<void(bool)> done);
    void repointAsset(std::size_t index, const std::string& path);

    // ---- files promised by other apps (promised_media.cpp) --------------------------------
    void importPromised(const std::vector<std::shared_ptr<FilePromise>>& promises);
    // "From Photos" beside the saved project file, else the held-media folder.
    std::string promisedMediaFolder() const;
    // Files still being received from other apps: cancelled, placeholders gone.
    void cancelIncoming(const std::set<Uuid>& ids);
    static constexpr double kPromiseTimeout = 600;
    // How long a changed file must stay the same, and how many such waits a
    // check makes at most.
    static constexpr double kReloadInterval = 1.0;
    static constexpr int kReloadRounds = 60;

    // ---- the held-media folder (media_ops.cpp) ------------------------------------------------
    // Moves the files held for an unsaved project beside its new file.
    void adoptHeldMedia(const QString& projectDir);
    void clearUnusedHeldMedia();
    // Adds the media paths of the project and its undo history.
    void noteUsedMedia(std::set<std::string>& into) const;

signals:
    void aboutToChange();
    void importDropHoverChanged();
    void incomingFilesChanged();
    void incomingSelectionChanged();
    void importCountChanged();
    void importErrorChanged();

private:
    // Tests set the work in flight as earlier runs leave it.
    friend struct EditorModelTestAccess;

    const Project& project() const;

    void runImport(std::shared_ptr<struct ImportRun> run);
    void importNext(std::shared_ptr<struct ImportRun> run);
    void listNextFolder(std::shared_ptr<struct ImportRun> run);
    void endImport(std::shared_ptr<struct ImportRun> run);
    std::pair<std::optional<MediaFolder>, bool> linkFolder(const std::string& path);
    void offerMatch(const MediaAsset& asset);
    void showImported(const std::vector<MediaAsset>& assets, const std::vector<MediaFolder>& folders,
                      const std::optional<std::string>& opened);
    void reloadRound(std::map<Uuid, FileStamp> pending, int attempt);
    void relinkFolder(const std::string& from, const std::string& to, std::function<void()> then);
    void reopenMedia(const std::set<Uuid>& assetIDs, std::function<void()> then);
    void syncAfterMoves(std::shared_ptr<struct FolderSyncRun> run);
    void finishSync(std::shared_ptr<struct FolderSyncRun> run);
    void relinkSiblings(std::shared_ptr<struct RelinkRun> run);
    void fileArrived(std::shared_ptr<struct PromisedDrop> drop, std::optional<std::string> file);
    void dropFileDone(std::shared_ptr<struct PromisedDrop> drop, std::optional<Uuid> placeholder);
    void finishDrop(std::shared_ptr<struct PromisedDrop> drop);
    // Walks the shown library folder up to the nearest one the tree still has.
    void keepMediaFolderShown();
    // Looks again at the files still being written, a while from now.
    void watchArrivals();
    void checkArrivals();

    EditorModel& model_;
    Scheduler& scheduler_;
    Presenter& presenter_;

    bool importDropHover_ = false;
    std::vector<Uuid> incomingFiles_;
    std::set<Uuid> incomingSelection_;
    int importCount_ = 0;
    std::optional<QString> importError_;

    std::map<Uuid, int> incomingCancels_;
    std::map<Uuid, Uuid> incomingDrop_;
    std::set<Uuid> importingFolders_;
    std::set<std::string> pendingImports_;
    bool syncingFolders_ = false;
    std::set<Uuid> droppedFromDisk_;
    std::set<std::string> unreadable_;
    bool checkingDisk_ = false;
    std::shared_ptr<LibraryOnDisk::WatchedFiles> watched_;

    std::unique_ptr<MediaStore> media_;
    std::unique_ptr<SourcePreviewState> sourcePreview_;
};

}  // namespace qf
