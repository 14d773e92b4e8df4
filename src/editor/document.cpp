// The project file and the document lifecycle: write, open, load, save, save
// as, recent files, dropped files and the import entry.

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/saved_document.h"
#include "editor/shell.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "editor/write_guard.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/part_file.h"
#include "platform/core/serial_queue.h"
#include "platform/core/worker_pool.h"

namespace qf {

// Moves projects between memory and disk and keeps the document's state in step with the file.
// write() and saveInBackground() commit the live edit, stamp relative paths into a copy and send
// the encoded bytes through one write guard, together with a generation number. Only after a
// successful write do the file URL, dirty flag, recovery state and last session change. open()
// reads and decodes a file, then load() swaps the project in and leaves the slower media work to
// posted callbacks. bumpDocumentEpoch() marks each of these changes, so a background save that
// ends late can tell that it no longer speaks for the document.
bool DocumentHistory::write(const QString& path) {
    commitLive();
    const QString dir = folderOf(path);
    // Comes before project_ is copied, so what adopting the media changes in the project is part
    // of what gets saved.
    model_.library().adoptHeldMedia(dir);
    Project stamped = project_;
    stamped.stampRelativePaths(toStd(dir));
    const bool wasUntitled = !fileURL_.has_value();

    WriteOutcome outcome = WriteOutcome::failed;
    QString writtenTo = path;
    try {
        const QByteArray bytes = SavedDocument{SavedDocument::kVersion, std::move(stamped)}.encodePretty();
        outcome = writeGuard_->writeProject(path, bytes, generation_, &writtenTo);
    } catch (const std::exception&) {
        outcome = WriteOutcome::failed;  // a value that cannot be written (not finite)
    }
    // The early return leaves the file URL, dirty flag and recovery state untouched, so the
    // changes still count as unsaved.
    if (outcome != WriteOutcome::written) {
        model_.library().setImportError("Couldn't save to " + fileName(path) + ".");
        return false;
    }

    // A background save still under way compares epochs when it ends; this makes it leave the
    // newer state alone.
    bumpDocumentEpoch();
    // The test reads recoveryFor(), so the file must be dealt with before the next line clears it.
    if (wasUntitled || recoveryFor()) deleteRecoveryFile();
    setRecoveryFor(std::nullopt);
    lastRecovered_.reset();
    // writtenTo, not path: the guard may have put the bytes in a file beside the one asked for,
    // and later saves must go there.
    setFileURL(writtenTo);
    setIsDirty(false);
    setLastSession(toStd(writtenTo));
    if (writtenTo != path) tellSavedBeside(path, writtenTo);
    return true;
}

// The project file was replaced by someone else since this tab read or wrote
// it: theirs stays, and the tab now works in the file its changes went to.
void DocumentHistory::tellSavedBeside(const QString& path, const QString& writtenTo) {
    model_.library().setImportError(QString::fromUtf8("“") + fileName(path) +
                                    QString::fromUtf8("” was changed elsewhere since it was opened here, so it was "
                                                      "left as it is. Your changes were saved to “") +
                                    fileName(writtenTo) + QString::fromUtf8("” beside it."));
}

void DocumentHistory::open(const QString& path) {
    std::optional<SavedDocument> doc;
    // The stamp is taken before the bytes. If the file changes in between, the stamp is the older
    // of the two and the change can still be noticed; in the other order, old bytes would be
    // paired with a new stamp.
    const auto stamp = WriteGuard::stampOf(path);
    const auto bytes = readWholeFile(path);
    if (bytes) {
        try {
            doc = SavedDocument::decode(*bytes);
        } catch (const std::exception&) {
            doc.reset();
        }
    }
    // Up to here nothing of the current document has been touched, so a file that cannot be read
    // or decoded leaves it open as it was.
    if (!doc) {
        model_.library().setImportError("Couldn't open " + fileName(path) + ".");
        return;
    }
    writeGuard_->noteRead(path, stamp, *bytes);
    doc->project.resolveMovedMedia(toStd(folderOf(path)));
    load(doc->project, path, true);
    noteRecent(path);
    setLastSession(toStd(path));
    // Exports go beside the project by default: what killed ones left there
    // goes now, off the main thread.
    const std::string folder = toStd(folderOf(path));
    // The folder is captured by value and the task uses nothing of this object, so it may outlive
    // the document.
    backgroundWork().async([folder] { sweepStaleParts(folder); });
}

// Replaces the current document without asking about unsaved changes; that is up to the caller. A
// path of nullopt gives an untitled document, and offerLocate decides whether missing media leads
// to an offer to find it.
void DocumentHistory::load(const Project& project, const std::optional<QString>& path, bool offerLocate) {
    needsRestore_ = false;
    if (model_.transport().isPlaying()) model_.transport().pause();
    // An edit in progress is committed first, so it belongs to the old project and goes away with
    // the steps cleared next.
    commitLive();
    clearSteps();
    // These selections hold ids of the old project and would point at nothing in the new one.
    model_.state().setSelection({});
    model_.state().setMediaSelection({});
    model_.state().setFolderSelection({});
    model_.state().setMediaFolder(std::nullopt);
    model_.transport().setPlayhead(0);
    model_.library().media().expect(project.assets.get());

    Project copy = project;
    {
        bool missing = false;
        // Looks first and edits only when a bookmark is missing. The new ones go into the copy
        // before it is assigned, so they are not a change to be saved.
        for (const auto& a : copy.assets) missing = missing || !a.bookmark;
        if (missing) {
            copy.assets.mutateWhere([](const MediaAsset& a) { return !a.bookmark; },
                                    [](MediaAsset& a) { a.bookmark = MediaStore::makeBookmark(a.path); });
        }
    }
    if (copy.folders) {
        bool missing = false;
        for (const auto& f : *copy.folders) missing = missing || !f.bookmark;
        if (missing) {
            copy.folders->mutateWhere([](const MediaFolder& f) { return !f.bookmark; },
                                      [](MediaFolder& f) { f.bookmark = MediaStore::makeBookmark(f.path); });
        }
    }
    assignProject(std::move(copy));
    // From here a background save of the previous project cannot mark this one as saved or change
    // its file.
    bumpDocumentEpoch();

    lastEdit_ = scheduler_.now();
    setFileURL(path);
    setIsDirty(false);
    // An empty project has no length to fit, so it gets a fixed scale from the start of the
    // timeline instead.
    if (project_.duration() > 0) {
        model_.view().needsInitialFit = true;
        model_.view().zoomToFit();
    } else {
        model_.view().needsInitialFit = false;
        model_.view().setView(80.0, 0.0, std::nullopt, std::nullopt);
    }
    model_.view().fitRows();
    model_.transport().setNeedsRebuild();

    // Open the media, then take the playable copies, rescan the linked
    // folders and offer to find what is missing.
    QPointer<DocumentHistory> weak(this);
    const bool selftest = selftest_;
    // The document may be closed between these steps, so each callback tests the weak pointer
    // again. selftest is copied up front so that the later steps need not read it from the object.
    scheduler_.post(0, [weak, offerLocate, selftest] {
        if (!weak) return;
        weak->model_.library().media().restore(weak->project_.assets.get(), [weak, offerLocate, selftest](
                                                                                 std::map<Uuid, std::string> playable) {
            if (!weak) return;
            DocumentHistory& m = *weak;
            if (!playable.empty()) {
                Project p = m.project_;
                bool changed = false;
                // Only assets still in the project are matched by id. If another project was
                // loaded meanwhile, answers for the old one match nothing and the project is not
                // reassigned.
                p.assets.mutateWhere([&](const MediaAsset& a) { return playable.contains(a.id); },
                                     [&](MediaAsset& a) {
                                         a.playablePath = playable.at(a.id);
                                         changed = true;
                                     });
                if (changed) {
                    m.assignProject(std::move(p));
                    m.lastEdit_ = m.scheduler_.now();
                }
            }
            emit m.aboutToChange();
            m.model_.transport().setNeedsRebuild();
            // The rest waits for the folder rescan, so unused and missing media are judged by the
            // project as it stands afterwards.
            m.model_.library().syncFolders([weak, offerLocate, selftest] {
                if (!weak) return;
                if (!selftest) weak->model_.library().clearUnusedHeldMedia();
                if (offerLocate && !weak->model_.library().missingAssets().empty())
                    weak->model_.library().offerToLocateMissing();
            });
        });
    });
}

bool DocumentHistory::save() {
    if (!fileURL_) return saveAs();
    const QString path = *fileURL_;
    const bool written = write(path);
    // Reads the file URL again, because write() changes it when the bytes went to a file beside
    // the old one.
    noteRecent(fileURL_.value_or(path));
    return written;
}

// Does the work of write() in two halves: the state is captured here, the encoding and writing run
// on the queue, and the document's state is updated back on the main thread. An untitled project
// needs a panel first and takes the direct way through saveAs().
void DocumentHistory::saveInBackground() {
    if (!fileURL_) {
        saveAs();
        return;
    }
    commitLive();
    const QString target = *fileURL_;
    noteRecent(target);
    // The value is taken now; making its text and writing it (seconds for a
    // long cut) run on the autosave queue, in order with the autosaves. The
    // write guard keeps an older state from landing over a newer one.
    const QString dir = folderOf(target);
    model_.library().adoptHeldMedia(dir);
    // Two copies are needed: the stamped one is written, while the plain one is compared with
    // project_ afterwards. The stamped paths could make the project look changed when it was not.
    Project snapshot = project_;
    Project stamped = snapshot;
    stamped.stampRelativePaths(toStd(dir));
    // Sharing ownership keeps the guard alive for the queued write even if the document is closed
    // first.
    const std::shared_ptr<WriteGuard> guard = writeGuard_;
    // The two numbers serve different ends: the generation goes to the guard to order the writes,
    // the epoch tells the completion below whether the document has moved on.
    const std::uint64_t generation = generation_;
    const std::uint64_t epoch = documentEpoch_;
    const QString recovery = recoveryURL();
    // Read here because the queued work must not touch the document's members from another thread.
    const bool hadRecoveryFor = recoveryFor().has_value();
    ++savesInFlight_;
    struct Result {
        WriteOutcome outcome = WriteOutcome::failed;
        QString writtenTo;  // beside `target` when that file changed elsewhere
    };
    runThenOnMain(
        *autosaveQueue_, this,
        [guard, stamped = std::move(stamped), target, recovery, hadRecoveryFor, generation] {
            Result r;
            r.writtenTo = target;
            try {
                const QByteArray bytes = SavedDocument{SavedDocument::kVersion, stamped}.encodePretty();
                r.outcome = guard->writeProject(target, bytes, generation, &r.writtenTo);
            } catch (const std::exception&) {
                r.outcome = WriteOutcome::failed;  // a value that cannot be written (not finite)
            }
            // The recovery file goes only after the real file is written; after a failed save it
            // is still there to fall back on.
            if (r.outcome == WriteOutcome::written && hadRecoveryFor) guard->deleteRecovery(recovery, generation);
            return r;
        },
        [this, snapshot = std::move(snapshot), target, epoch](Result r) {
            // Comes before the early returns, so the count is brought down however the save ended.
            --savesInFlight_;
            if (epoch != documentEpoch_) return;  // saved, loaded or dropped meanwhile
            if (r.outcome == WriteOutcome::failed) {
                model_.library().setImportError("Couldn't save to " + fileName(target) + ".");
                return;
            }
            if (r.outcome != WriteOutcome::written) return;  // a newer state reached the file first
            bumpDocumentEpoch();
            setRecoveryFor(std::nullopt);
            lastRecovered_.reset();
            setFileURL(r.writtenTo);
            // Changes made while it was written stay to be saved.
            if (project_ == snapshot) setIsDirty(false);
            setLastSession(toStd(r.writtenTo));
            if (r.writtenTo != target) tellSavedBeside(target, r.writtenTo);
        });
}

// Returns false both when the panel is cancelled and when the write fails; only the failure leaves
// a message, set by write().
bool DocumentHistory::saveAs() {
    auto path = presenter_.savePanel(title() + ".room", {"room"});
    if (!path || path->isEmpty()) return false;
    // A file that could not be written is no recent project.
    if (!write(*path)) return false;
    noteRecent(fileURL_.value_or(*path));
    return true;
}

void DocumentHistory::openProject() {
    auto path = presenter_.openPanel(projectExtensions());
    if (!path || path->isEmpty()) return;
    shell_.openDocument(*path);
}

void DocumentHistory::openRecent(const QString& path) {
    // Checked before the shell is asked, so a missing file gives this message and the current
    // document stays. The entry itself is not taken off the list.
    if (QFileInfo::exists(path)) {
        shell_.openDocument(path);
        return;
    }
    model_.library().setImportError(QString::fromUtf8("“") + fileName(path) +
                          QString::fromUtf8("” can't be found. It may have been moved or deleted."));
}

void DocumentHistory::clearRecentProjects() {
    shell_.clearRecentDocuments();
    setRecentProjects({});
}

// The list is read back from the shell after the path is added, so its order and length are the
// shell's. Test runs leave it untouched.
void DocumentHistory::noteRecent(const QString& path) {
    if (isTestRun()) return;
    shell_.noteRecentDocument(path);
    setRecentProjects(shell_.recentDocuments());
}

void EditorModel::handleOpen(const QStringList& paths) {
    QStringList others;
    for (const auto& p : paths) {
        // The extension is lowered before the comparison, so one written in capitals is recognised
        // too.
        if (DocumentHistory::projectExtensions().contains(QFileInfo(p).suffix().toLower())) {
            shell_.openDocument(p);
        } else {
            others << p;
        }
    }
    // The remaining files are gathered and imported in one call, after the projects were passed to
    // the shell.
    if (!others.isEmpty()) library_->importFiles(others, true, nullptr);
    shell_.activateApplication();
}

// While a restore is pending the project is not loaded yet, so the name comes from the last
// session's path. The word "untitled" marks a session without a file and falls through to the
// usual rule.
QString DocumentHistory::title() const {
    if (needsRestore_) {
        auto session = lastSession();
        if (session && *session != "untitled") return baseName(fromStd(*session));
    }
    if (!fileURL_) return "Untitled";
    return baseName(*fileURL_);
}

// A pending restore is not blank, though its project still looks empty, because its content is yet
// to come.
bool DocumentHistory::isBlank() const {
    const bool noFolders = !project_.folders || project_.folders->empty();
    return !needsRestore_ && !fileURL_ && project_.clips.empty() && project_.assets.empty() && noFolders;
}

// Follows the same order as title(): the last session's path while a restore is pending, then the
// file's own path, and nullopt for an untitled project.
std::optional<QString> DocumentHistory::openPath() const {
    if (needsRestore_) {
        auto session = lastSession();
        if (session && *session != "untitled") return fromStd(*session);
    }
    if (!fileURL_) return std::nullopt;
    return standardized(*fileURL_);
}

}  // namespace qf
