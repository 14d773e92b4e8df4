// Missing media: which assets are missing, the offer to locate them after a
// project opens, locating one file (and, from it, its linked folder and the
// missing files beside it) or a whole folder, and pointing assets at new
// files. Relinks record no undo step; a successful relink of a file ends the
// undo history.

#include <algorithm>

#include <QCoreApplication>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "media/library_on_disk.h"
#include "media/library_texts.h"
#include "media/media_store.h"

namespace qf {

namespace U = LibraryOnDisk;

// State of one relink, shared by the callbacks of its asynchronous steps and kept alive by them.
// relink() fills in the asset, the chosen path and `done`; relinkSiblings() then collects the
// other missing assets and works through them one import at a time.
struct RelinkRun {
    Uuid asset;
    std::string chosen;  // standardised
    // Copies taken on the first pass; each asset is looked up again by id before its record is
    // replaced.
    std::vector<MediaAsset> siblings;
    std::size_t next = 0;
    // May be empty. Gets false if the asset is gone or the chosen file can't be imported, and true
    // after the siblings are dealt with, even if some of those stay missing.
    std::function<void(bool)> done;
};

namespace {

// `cancelButton` keeps its default of 1, so Escape answers with the second button, here "Not Now".
AlertRequest alertOf(const LibraryTexts::Message& texts, QStringList buttons) {
    AlertRequest alert;
    alert.message = QString::fromStdString(texts.title);
    alert.text = QString::fromStdString(texts.text);
    alert.buttons = std::move(buttons);
    return alert;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::vector<MediaAsset> LibraryUpkeep::missingAssets() const {
    std::vector<MediaAsset> missing;
    for (const MediaAsset& a : project().assets)
        if (U::isMissing(a)) missing.push_back(a);
    return missing;
}

// Asks one question per call. A linked folder that is gone and has missing files in it comes
// before single files, since locating it can bring back many at once.
void LibraryUpkeep::offerToLocateMissing() {
    const std::vector<MediaAsset> missing = missingAssets();
    if (missing.empty()) return;
    const QStringList buttons{QCoreApplication::translate("Library", "Locate\u2026"),
                              QCoreApplication::translate("Library", "Not Now")};
    if (project().folders)
        for (const MediaFolder& f : *project().folders) {
            if (U::isDirectory(f.path)) continue;
            const auto inside = std::count_if(missing.begin(), missing.end(),
                                              [&f](const MediaAsset& a) { return liesAtOrUnder(a.path, f.path); });
            if (inside == 0) continue;
            const auto texts = LibraryTexts::missingFolder(lastPathComponent(f.path), static_cast<std::size_t>(inside));
            if (presenter_.runAlert(alertOf(texts, buttons)) == kFirstButton) locateFolder(f.id);
            // Ends here whatever the answer. After a successful relink locateFolder() calls this
            // method again, which is how the next folder, or the remaining files, get their turn.
            return;
        }
    std::vector<std::string> names;
    for (const MediaAsset& a : missing) names.push_back(lastPathComponent(a.path));
    const auto texts = LibraryTexts::missingFiles(names);
    if (presenter_.runAlert(alertOf(texts, buttons)) == kFirstButton) locate(missing.front().id, true);
}

// With `thenOthers`, asks for one missing file after another until none is left; cancelling a
// panel or a failed relink ends the chain.
void LibraryUpkeep::locate(const Uuid& assetID, bool thenOthers) {
    auto i = assetIndex(project(), assetID);
    if (!i) return;
    // Taken now because the relink replaces the path, and the error text needs the old name.
    const std::string name = lastPathComponent(project().assets[*i].path);
    const auto chosen = presenter_.locatePanel(q(LibraryTexts::locateFile(name)), q(name));
    if (!chosen) return;
    QPointer<LibraryUpkeep> weak(this);
    relink(assetID, *chosen, [weak, name, chosen = *chosen, thenOthers](bool relinked) {
        if (!weak) return;
        if (!relinked) {
            weak->setImportError(q(LibraryTexts::cantReplace(lastPathComponent(chosen.toStdString()), name)));
            return;
        }
        if (!thenOthers) return;
        // Collected afresh, as the relink may also have found the files beside the chosen one.
        const auto missing = weak->missingAssets();
        if (!missing.empty()) weak->locate(missing.front().id, true);
    });
}

void LibraryUpkeep::relink(const Uuid& assetID, const QString& url, std::function<void(bool)> done) {
    auto i = assetIndex(project(), assetID);
    if (!i) {
        if (done) done(false);
        return;
    }
    // A copy, because the project's record is overwritten before the old path is used to find the
    // linked folder.
    const MediaAsset old = project().assets[*i];
    auto run = std::make_shared<RelinkRun>();
    run->asset = assetID;
    run->chosen = U::standardized(url.toStdString());
    run->done = std::move(done);
    QPointer<LibraryUpkeep> weak(this);
    media_->importFile(run->chosen, old, [weak, run, old](std::optional<MediaAsset> record) {
        if (!weak) return;
        LibraryUpkeep& m = *weak;
        // The project may have changed during the import, so the position is looked up again by
        // id.
        auto i = assetIndex(m.project(), run->asset);
        if (!record || !i) {
            if (run->done) run->done(false);
            return;
        }
        m.model_.history().commitLive();
        record->bookmark = MediaStore::makeBookmark(record->path);
        Project p = m.project();
        p.assets.at(*i) = *record;
        m.writeProject(std::move(p));

        // The chosen file may show where the asset's linked folder went: the
        // part of the old path below the folder repeats at the end of the new.
        auto folder = m.project().linkedFolder(old.path);
        // A folder that still exists hasn't moved, so then only the files beside the chosen one
        // are tried.
        if (folder && !U::isDirectory(folder->path)) {
            // Old file "/Media/Trip/day1/a.mov" in folder "/Media/Trip" leaves "/day1/a.mov". If
            // "/Disk/Trip2/day1/a.mov" was chosen, it ends the same way, and cutting that part off
            // gives "/Disk/Trip2" as the folder's new place.
            const std::string below = old.path.substr(folder->path.size());
            const std::string& chosen = run->chosen;
            if (chosen.size() >= below.size() && chosen.compare(chosen.size() - below.size(), below.size(), below) == 0) {
                const std::string moved = chosen.substr(0, chosen.size() - below.size());
                if (U::isDirectory(moved)) {
                    m.relinkFolder(folder->path, moved, [weak, run] {
                        if (weak) weak->relinkSiblings(run);
                    });
                    // The siblings continue from the callback above, once the folder's paths have
                    // moved, so assets found with the folder are no longer in the missing list.
                    // Going on here would start them twice.
                    return;
                }
            }
        }
        m.relinkSiblings(run);
    });
}

// An asynchronous loop: each import's callback calls this method again, and `next` remembers the
// place. The part after the loop therefore runs only when all siblings have been tried.
void LibraryUpkeep::relinkSiblings(std::shared_ptr<RelinkRun> run) {
    if (run->next == 0 && run->siblings.empty()) {
        for (const MediaAsset& a : missingAssets())
            if (a.id != run->asset) run->siblings.push_back(a);
    }
    const std::string folder = deletingLastPathComponent(run->chosen);
    while (run->next < run->siblings.size()) {
        const MediaAsset asset = run->siblings[run->next++];
        // Siblings are matched by file name, directly in the chosen file's folder. For a file in
        // the root, the empty prefix gives "/a.mov" instead of "//a.mov".
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + lastPathComponent(asset.path);
        if (!U::exists(candidate)) continue;
        QPointer<LibraryUpkeep> weak(this);
        media_->importFile(candidate, asset, [weak, run, id = asset.id](std::optional<MediaAsset> record) {
            if (!weak) return;
            LibraryUpkeep& m = *weak;
            auto i = assetIndex(m.project(), id);
            // A failed import, or an asset removed meanwhile, changes nothing and the run goes on
            // with the next sibling.
            if (record && i) {
                record->bookmark = MediaStore::makeBookmark(record->path);
                Project p = m.project();
                p.assets.at(*i) = *record;
                m.writeProject(std::move(p));
            }
            m.relinkSiblings(run);
        });
        return;
    }
    // A relink cannot be undone, and what lay before it can't come back.
    model_.history().clearSteps();
    model_.didChange();
    // Comes last, because locate() may open the next panel from here and must see the finished
    // project.
    if (run->done) run->done(true);
}

void LibraryUpkeep::locateFolder(const Uuid& folderID) {
    if (!project().folders) return;
    const auto f = std::find_if(project().folders->begin(), project().folders->end(),
                                [&folderID](const MediaFolder& m) { return m.id == folderID; });
    if (f == project().folders->end()) return;
    const auto chosen = presenter_.folderPanel(q(LibraryTexts::locateFolder(lastPathComponent(f->path))));
    if (!chosen) return;
    QPointer<LibraryUpkeep> weak(this);
    relinkFolderTo(folderID, *chosen, [weak](bool relinked) {
        // Asks again only after success; a cancelled panel or a refused folder ends the questions.
        if (weak && relinked && !weak->missingAssets().empty()) weak->offerToLocateMissing();
    });
}

// Checks the chosen folder before anything is changed: on refusal the project stays as it was, an
// error is set and `done` gets false.
void LibraryUpkeep::relinkFolderTo(const Uuid& folderID, const QString& to, std::function<void(bool)> done) {
    std::optional<MediaFolder> folder;
    if (project().folders)
        for (const MediaFolder& f : *project().folders)
            if (f.id == folderID) folder = f;
    if (!folder) {
        if (done) done(false);
        return;
    }
    const std::string from = folder->path;
    const std::string chosen = U::standardized(to.toStdString());
    // A folder holding none of the files expected in it is the wrong one:
    // taking it would make the sync drop every item of the folder as gone.
    std::vector<std::string> expected;
    for (const MediaAsset& a : project().assets)
        if (liesAtOrUnder(a.path, from)) expected.push_back(a.path);
    if (!U::holdsAnyOf(expected, from, chosen)) {
        setImportError(q(LibraryTexts::folderHoldsNone(lastPathComponent(chosen), lastPathComponent(from))));
        if (done) done(false);
        return;
    }
    relinkFolder(from, chosen, [done] {
        if (done) done(true);
    });
}

// Moves the folder's path and those below it, reopens the affected assets, then syncs the folders;
// `then` is handed to that sync.
void LibraryUpkeep::relinkFolder(const std::string& from, const std::string& to, std::function<void()> then) {
    model_.history().commitLive();
    // Collected before the paths move, since afterwards nothing would match `from`.
    std::set<Uuid> moved;
    for (const MediaAsset& a : project().assets)
        if (liesAtOrUnder(a.path, from)) moved.insert(a.id);
    Project p = project();
    p.movePaths(from, to);
    writeProject(std::move(p));
    if (project().folders) {
        // The bookmark goes in with a second write, on a copy that already has the new paths, and
        // only for the first folder found at `to`.
        Project b = project();
        bool marked = false;
        b.folders->mutateWhere(
            [&to, &marked](const MediaFolder& f) {
                if (marked || f.path != to) return false;
                return marked = true;
            },
            [&to](MediaFolder& f) { f.bookmark = MediaStore::makeBookmark(to); });
        if (marked) writeProject(std::move(b));
    }
    model_.history().setIsDirty(true);
    // Keeps the library on the folder it shows: with "/Old/Trip" moved to "/New/Trip", a shown
    // "/Old/Trip/day1" becomes "/New/Trip/day1".
    if (const auto& shown = model_.state().mediaFolder(); shown && liesAtOrUnder(*shown, from))
        model_.state().setMediaFolder(to + shown->substr(from.size()));
    QPointer<LibraryUpkeep> weak(this);
    reopenMedia(moved, [weak, then] {
        if (weak) weak->syncFolders(then);
    });
}

// Expects a valid index, as `at` throws otherwise, and the file already in its new place, as in
// adoptHeldMedia(), so that the bookmark is made from a file that is there.
void LibraryUpkeep::repointAsset(std::size_t index, const std::string& path) {
    Project p = project();
    p.assets.at(index).path = path;
    writeProject(std::move(p));
    // Copied again after the first write, so that the second keeps the new path.
    Project b = project();
    b.assets.at(index).bookmark = MediaStore::makeBookmark(path);
    writeProject(std::move(b));
}

}  // namespace qf
