// Keeping linked folders in line with the disk: folders and files that moved
// are followed through their bookmarks and reopened, files replaced by one of
// the same name are adopted, files gone from a folder that is still there
// leave the library (unless a clip uses them), and new files are imported:
// each once it is whole, so a file another program is still writing is
// watched until it holds still, and one that failed is tried again once it
// changed.
// Library bookkeeping: no undo step, except the clip fitting of an adopted
// replacement.

#include <algorithm>

#include <QPointer>

#include "editor/command_services.h"
#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/library_on_disk.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "platform/core/main_thread.h"

namespace qf {

namespace U = LibraryOnDisk;

// The state of one folder sync, shared by the callbacks that carry it between the main thread and
// the background. It lives as long as some pending callback holds it.
struct FolderSyncRun {
    std::function<void()> then;
    std::set<Uuid> moved;
    bool listing = false;              // vanished files dealt with; listing folders
    std::vector<std::string> folders;  // linked folders to list for new files
    std::size_t nextFolder = 0;
    QStringList found;
};

namespace {

// The state of one pass over the library for replaced files. `claimed` holds paths already adopted
// in this pass, so two assets never take the same file.
struct AdoptRun {
    std::vector<MediaAsset> assets;  // as they were at the start
    std::size_t next = 0;
    std::map<Uuid, std::vector<std::string>> candidates;
    std::set<std::string> claimed;
    std::function<void()> then;
};

struct ReopenRun {
    std::vector<Uuid> ids;
    std::size_t next = 0;
    std::function<void()> then;
};

}  // namespace

// Runs the sync as a chain: follow moves, reopen what moved, adopt replacements, drop vanished
// files, then look for new ones. A call made while a sync is running starts nothing and runs
// `then` at once, without waiting for that sync to end.
void LibraryUpkeep::syncFolders(std::function<void()> then) {
    if (syncingFolders_) {
        if (then) then();
        return;
    }
    syncingFolders_ = true;
    auto run = std::make_shared<FolderSyncRun>();
    run->then = std::move(then);
    // Following bookmarks may search the disk for the moved item.
    QPointer<LibraryUpkeep> weak(this);
    CommandServices& services = model_.commandServices();
    // The background search works on its own copy of the project, because the main thread may
    // change the project meanwhile.
    services.background([weak, run, copy = project()] {
        auto moves = std::make_shared<U::Moves>(U::followMoves(copy));
        onMainThread([weak, run, moves] {
            if (!weak) return;
            LibraryUpkeep& m = *weak;
            // Applied to the project as it is now: only what is still absent
            // and still where the search found it absent is moved.
            Project w = m.project();
            for (const auto& [from, to] : moves->folders) {
                const bool linked = w.folders && std::any_of(w.folders->begin(), w.folders->end(),
                                                             [&](const MediaFolder& f) { return f.path == from; });
                if (!linked || U::isDirectory(from)) continue;
                // The ids are collected before movePaths, since afterwards the assets' paths no
                // longer lie under `from`.
                for (const MediaAsset& a : w.assets)
                    if (liesAtOrUnder(a.path, from)) run->moved.insert(a.id);
                w.movePaths(from, to);
            }
            for (const U::FileMove& move : moves->files) {
                auto i = assetIndex(w, move.asset);
                // Skips an asset that left the library, one whose path has changed since the
                // search, and one whose file is back. A folder move above counts as such a change:
                // if /a became /b, the asset now at /b/x.mov no longer matches a file move from
                // /a/x.mov.
                if (!i || w.assets[*i].path != move.from || U::exists(move.from)) continue;
                MediaAsset& a = w.assets.at(*i);
                // The name follows the file only while it still equals the old file's stem. An
                // asset called take1 at take1.mov becomes take2 when the file is now take2.mov,
                // but one called Intro keeps its name. The test needs the old path, so it comes
                // before the path is replaced.
                if (a.name == U::stem(lastPathComponent(a.path))) a.name = U::stem(lastPathComponent(move.to));
                a.path = move.to;
                run->moved.insert(a.id);
            }
            // With nothing moved, the project is neither written nor marked dirty. Otherwise the
            // three lists go onto a fresh copy taken after commitLive, so the rest of the project
            // is as commitLive left it.
            if (!(w.assets == m.project().assets) || w.folders != m.project().folders ||
                w.hiddenMedia != m.project().hiddenMedia) {
                m.model_.history().commitLive();
                Project p = m.project();
                p.assets = w.assets;
                p.folders = w.folders;
                p.hiddenMedia = w.hiddenMedia;
                m.writeProject(std::move(p));
                m.model_.history().setIsDirty(true);
                if (const auto& shown = m.model_.state().mediaFolder(); shown && !MediaTree(m.project()).exists(*shown))
                    m.model_.state().setMediaFolder(std::nullopt);
            }
            m.syncAfterMoves(run);
        });
    });
}

// Moved media is reopened before replacements are looked for, so that the adoption pass starts
// from the updated records. With nothing moved it goes straight to adoption.
void LibraryUpkeep::syncAfterMoves(std::shared_ptr<FolderSyncRun> run) {
    QPointer<LibraryUpkeep> weak(this);
    auto adopt = [weak, run] {
        if (!weak) return;
        weak->adoptReplacements([weak, run] {
            if (weak) weak->finishSync(run);
        });
    };
    if (run->moved.empty())
        adopt();
    else
        reopenMedia(run->moved, adopt);
}

// Called once after adoption and again after each folder has been looked at; `listing` and
// `nextFolder` tell it where to go on. The first call removes vanished files and collects the
// folders, each later one starts the next folder, and the last one imports and ends the sync.
void LibraryUpkeep::finishSync(std::shared_ptr<FolderSyncRun> run) {
    if (!run->listing) {
        run->listing = true;
        // Files gone from folders that are still there, and not used by any clip.
        std::set<Uuid> used;
        for (const Clip& c : project().clips)
            if (c.assetID) used.insert(*c.assetID);
        std::set<Uuid> gone;
        for (const MediaAsset& a : project().assets) {
            if (used.contains(a.id) || U::exists(a.path)) continue;
            auto folder = project().linkedFolder(a.path);
            // A missing file counts as gone only if its linked folder is still a directory. When
            // the folder itself is absent, as with an unplugged drive, its assets stay in the
            // library.
            if (folder && U::isDirectory(folder->path)) gone.insert(a.id);
        }
        if (!gone.empty()) {
            model_.history().commitLive();
            Project p = project();
            p.assets.eraseIf([&gone](const MediaAsset& a) { return gone.contains(a.id); });
            writeProject(std::move(p));
            // The removed ids are also taken out of the media selection, which would otherwise
            // still name assets the project no longer has.
            droppedFromDisk_.insert(gone.begin(), gone.end());
            std::set<Uuid> selected = model_.state().mediaSelection();
            for (const Uuid& id : gone) selected.erase(id);
            if (selected != model_.state().mediaSelection()) model_.state().setMediaSelection(std::move(selected));
            model_.history().setIsDirty(true);
            keepMediaFolderShown();
        }
        if (project().folders)
            for (const MediaFolder& f : *project().folders)
                if (U::isDirectory(f.path)) run->folders.push_back(f.path);
    }
    // New files, one linked folder at a time; listing a tree waits on the disk.
    while (run->nextFolder < run->folders.size()) {
        // The index advances before the wait, and the return below ends this call after one
        // folder. With two folders the calls take index 0, then 1, and the third finds 2 < 2 false
        // and goes on to the import.
        const std::string folder = run->folders[run->nextFolder++];
        QPointer<LibraryUpkeep> weak(this);
        CommandServices& services = model_.commandServices();
        services.background([weak, run, folder] {
            auto listed = std::make_shared<std::vector<std::string>>(MediaFolder::mediaFiles(folder));
            onMainThread([weak, run, listed] {
                if (!weak) return;
                LibraryUpkeep& m = *weak;
                std::set<std::string> known;
                for (const MediaAsset& a : m.project().assets) known.insert(a.path);
                std::vector<std::string> fresh;
                std::map<std::string, U::FailedFile> failed;
                for (const std::string& path : *listed) {
                    // Compared with the library as it is when the listing comes back, so a file
                    // that was added, hidden or queued during the listing is not taken as new.
                    if (known.contains(path) || m.project().isHidden(path) || m.pendingImports_.contains(path) ||
                        m.watched_->arriving.contains(path))
                        continue;
                    // An unreadable file is looked at again only if a record of its failure
                    // exists; without one it is passed over.
                    if (!m.unreadable_.contains(path))
                        fresh.push_back(path);
                    else if (auto f = m.watched_->failed.find(path); f != m.watched_->failed.end())
                        failed.insert(*f);
                }
                if (fresh.empty() && failed.empty()) {
                    m.finishSync(run);
                    return;
                }
                // A file another program is still writing is left until it is
                // whole; the look waits on the disk, off the main thread.
                m.model_.commandServices().background([weak, run, fresh, failed] {
                    auto look = std::make_shared<U::NewFiles>(U::lookAtNewFiles(fresh, failed, kReloadInterval));
                    onMainThread([weak, run, look] {
                        if (!weak) return;
                        LibraryUpkeep& m = *weak;
                        // Forgetting the failure lifts the unreadable mark that holds a file back
                        // in later listings.
                        for (const std::string& path : look->retried) {
                            m.unreadable_.erase(path);
                            m.watched_->failed.erase(path);
                        }
                        // Whole files are gathered over all the folders and imported together at
                        // the end, while files still arriving go to the watch list with their
                        // latest stamp.
                        for (const std::string& path : look->whole) run->found << QString::fromStdString(path);
                        for (const auto& [path, seen] : look->arriving) m.watched_->arriving.insert_or_assign(path, seen);
                        m.watchArrivals();
                        m.finishSync(run);
                    });
                });
            });
        });
        return;
    }
    if (!run->found.isEmpty()) importFiles(run->found, false, nullptr);
    // Cleared before `then` runs, so `then` can itself start another sync.
    syncingFolders_ = false;
    if (run->then) run->then();
}

std::vector<std::string> LibraryUpkeep::arrivingFiles() const {
    std::vector<std::string> out;
    for (const auto& [path, seen] : watched_->arriving) out.push_back(path);
    return out;
}

// Keeps at most one check pending: `checking` is set here and cleared when the check's result is
// back on the main thread. Calling it with a check pending or nothing arriving does nothing.
void LibraryUpkeep::watchArrivals() {
    if (watched_->checking || watched_->arriving.empty()) return;
    watched_->checking = true;
    QPointer<LibraryUpkeep> weak(this);
    scheduler_.post(kReloadInterval, [weak] {
        if (weak) weak->checkArrivals();
    });
}

// Compares each watched file's stamp with the one from the previous look. Equal stamps mean the
// file held still for the interval and can be imported; a different one is stored for the next
// round. Stamps A, B, B therefore give one more wait and then an import.
void LibraryUpkeep::checkArrivals() {
    const std::map<std::string, FileStamp> before = watched_->arriving;
    QPointer<LibraryUpkeep> weak(this);
    model_.commandServices().background([weak, before] {
        auto now = std::make_shared<std::map<std::string, std::optional<FileStamp>>>();
        for (const auto& [path, seen] : before) now->emplace(path, FileStamp::of(path));
        onMainThread([weak, before, now] {
            if (!weak) return;
            LibraryUpkeep& m = *weak;
            m.watched_->checking = false;
            std::set<std::string> known;
            for (const MediaAsset& a : m.project().assets) known.insert(a.path);
            QStringList whole;
            for (const auto& [path, seen] : before) {
                auto it = m.watched_->arriving.find(path);
                // The entry may have been dropped from the watch list while the disk was being
                // read.
                if (it == m.watched_->arriving.end()) continue;
                const std::optional<FileStamp>& looked = now->at(path);
                if (looked && !(*looked == seen)) {
                    it->second = *looked;  // still being written
                    continue;
                }
                // From here the file is no longer watched, whether it is imported below or passed
                // over.
                m.watched_->arriving.erase(it);
                // Gone before it was whole, or no longer wanted in the library.
                if (!looked || known.contains(path) || m.project().isHidden(path) || m.pendingImports_.contains(path))
                    continue;
                // The folder may have been unlinked or have disappeared since the file was first
                // seen; the file is then not imported.
                const auto folder = m.project().linkedFolder(path);
                if (folder && U::isDirectory(folder->path)) whole << QString::fromStdString(path);
            }
            if (!whole.isEmpty()) m.importFiles(whole, false, nullptr);
            // Starts the next round for files still changing, and ends the cycle when none are
            // left. It relies on `checking` having been cleared above.
            m.watchArrivals();
        });
    });
}

// Climbs from a vanished folder to its nearest ancestor still in the tree. If /m/day/cam is gone
// but /m/day remains, /m/day is shown. Once the path has no root in the tree, no folder is
// selected.
void LibraryUpkeep::keepMediaFolderShown() {
    if (!model_.state().mediaFolder()) return;
    const MediaTree tree(project());
    std::string shown = *model_.state().mediaFolder();
    if (tree.exists(shown)) return;
    for (;;) {
        if (!tree.root(shown)) {
            model_.state().setMediaFolder(std::nullopt);
            return;
        }
        shown = deletingLastPathComponent(shown);
        if (tree.exists(shown)) {
            model_.state().setMediaFolder(shown);
            return;
        }
    }
}

// Goes through a snapshot of the assets one import at a time, so each step sees which files the
// earlier ones claimed. `then` runs after the last asset, even when nothing was adopted.
void LibraryUpkeep::adoptReplacements(std::function<void()> then) {
    auto run = std::make_shared<AdoptRun>();
    run->assets = project().assets.toVector();
    run->then = std::move(then);
    std::set<std::string> taken;
    for (const MediaAsset& a : run->assets) taken.insert(a.path);
    // Reading the folders of missing files waits on the disk.
    QPointer<LibraryUpkeep> weak(this);
    CommandServices& services = model_.commandServices();
    services.background([weak, run, taken] {
        auto found = std::make_shared<std::map<Uuid, std::vector<std::string>>>(
            U::replacementCandidates(run->assets, taken));
        onMainThread([weak, run, found] {
            if (!weak) return;
            run->candidates = std::move(*found);
            // Each step holds itself only while its import is pending.
            auto step = std::make_shared<std::function<void()>>();
            *step = [weak, run, self = std::weak_ptr(step)] {
                if (!weak) return;
                LibraryUpkeep& m = *weak;
                while (run->next < run->assets.size()) {
                    const MediaAsset asset = run->assets[run->next++];
                    auto c = run->candidates.find(asset.id);
                    if (c == run->candidates.end()) continue;
                    std::vector<std::string> left;
                    for (const std::string& path : c->second)
                        if (!run->claimed.contains(path)) left.push_back(path);
                    // Claimed files are left out before counting. If two assets both have only
                    // a.mov as candidate, the first adopts it and the second is skipped.
                    if (left.size() != 1) continue;  // none, or no way to tell which
                    const std::string candidate = left.front();
                    m.media_->importFile(candidate, asset, [weak, run, step = self.lock(), candidate, id = asset.id](
                                                               std::optional<MediaAsset> record) {
                        if (!weak) return;
                        LibraryUpkeep& m = *weak;
                        // The index is looked up again because the library may have changed during
                        // the import. After a failed import, or if the asset is gone, nothing is
                        // written and the candidate stays unclaimed for later assets.
                        auto i = assetIndex(m.project(), id);
                        if (record && i) {
                            run->claimed.insert(candidate);
                            record->bookmark = MediaStore::makeBookmark(record->path);
                            record->relativePath.reset();
                            m.model_.history().commitLive();
                            Project p = m.project();
                            p.assets.at(*i) = *record;
                            m.writeProject(std::move(p));
                            m.model_.history().setIsDirty(true);
                            // The clips are fitted after the new record is in the project, so they
                            // are fitted to the replacement rather than the old file.
                            m.model_.mutate([id](Project& p) { p.fitClips({id}); });
                        }
                        (*step)();
                    });
                    return;
                }
                emit m.aboutToChange();
                m.model_.transport().setNeedsRebuild();
                // Moving `then` out of the run before the call means it runs once and the run no
                // longer holds what it captured.
                if (auto then = std::move(run->then)) then();
            };
            (*step)();
        });
    });
}

// Imports the given assets again from their current paths, one after another, and puts the fresh
// records in place. Assets that left the library or whose file is absent are skipped, and a failed
// import leaves the old record as it was. It does not touch the dirty flag; syncFolders has set
// that when it stored the moves.
void LibraryUpkeep::reopenMedia(const std::set<Uuid>& assetIDs, std::function<void()> then) {
    auto run = std::make_shared<ReopenRun>();
    run->ids.assign(assetIDs.begin(), assetIDs.end());
    run->then = std::move(then);
    QPointer<LibraryUpkeep> weak(this);
    // Each step holds itself only while its import is pending.
    auto step = std::make_shared<std::function<void()>>();
    *step = [weak, run, self = std::weak_ptr(step)] {
        if (!weak) return;
        LibraryUpkeep& m = *weak;
        while (run->next < run->ids.size()) {
            const Uuid id = run->ids[run->next++];
            auto i = assetIndex(m.project(), id);
            if (!i) continue;
            // Copied, because the project may be rewritten while the import is pending.
            const MediaAsset asset = m.project().assets[*i];
            if (!U::exists(asset.path)) continue;
            m.media_->importFile(asset.path, asset, [weak, step = self.lock(), id, relative = asset.relativePath](
                                                        std::optional<MediaAsset> record) {
                if (!weak) return;
                LibraryUpkeep& m = *weak;
                auto i = assetIndex(m.project(), id);
                if (record && i) {
                    record->bookmark = MediaStore::makeBookmark(record->path);
                    // The asset's earlier relative path is carried over, whereas adopting a
                    // replacement clears it.
                    record->relativePath = relative;
                    Project p = m.project();
                    p.assets.at(*i) = *record;
                    m.writeProject(std::move(p));
                }
                (*step)();
            });
            return;
        }
        // Done once after all the imports, so the preview is cleared and the transport marked for
        // rebuilding a single time, before `then` goes on.
        m.sourcePreview_->clear();
        emit m.aboutToChange();
        m.model_.transport().setNeedsRebuild();
        if (auto then = std::move(run->then)) then();
    };
    (*step)();
}

}  // namespace qf
