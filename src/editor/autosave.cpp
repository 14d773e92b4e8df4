// Autosave, the recovery file, the per-tab remembered state, session restore,
// the close confirmation, closing a project, and sleeping and waking tabs.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/shell.h"
#include "editor/saved_document.h"
#include "editor/transport.h"
#include "editor/write_guard.h"
#include "media/source_preview_state.h"
#include "playback/audio_scrubber.h"
#include "playback/playback_engine.h"
#include "platform/core/app_paths.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"

namespace qf {

namespace {

constexpr const char* kUntitledSession = "untitled";

bool hasContent(const Project& p) { return !p.clips.empty() || !p.assets.empty(); }

QString localized(const char* text) { return QCoreApplication::translate("EditorModel", text); }

}  // namespace

// ---- the remembered state ------------------------------------------------------------

QString DocumentHistory::slotKey(const char* name) const {
    return slot_.isEmpty() ? QString(name) : QString(name) + "." + slot_;
}

std::optional<std::string> DocumentHistory::lastSession() const {
    auto v = defaults_.value(toStd(slotKey("lastSession")));
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::string> DocumentHistory::recoveryFor() const {
    auto v = defaults_.value(toStd(slotKey("recoveryFor")));
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// Test runs ("--open", "--selftest") never touch what a tab remembers.
void DocumentHistory::setLastSession(std::optional<std::string> value) {
    if (isTestRun()) return;
    const std::string key = toStd(slotKey("lastSession"));
    if (value) {
        defaults_.set(key, *value);
    } else {
        defaults_.remove(key);
    }
}

void DocumentHistory::setRecoveryFor(std::optional<std::string> value) {
    if (isTestRun()) return;
    const std::string key = toStd(slotKey("recoveryFor"));
    if (value) {
        defaults_.set(key, *value);
    } else {
        defaults_.remove(key);
    }
}

bool DocumentHistory::autosaves(const Defaults& defaults) {
    auto v = defaults.value("autosave");
    return !(v && v->is_boolean()) || v->get<bool>();
}

bool DocumentHistory::autosaves() const { return autosaves(defaults_); }

QString DocumentHistory::recoveryURL() const {
    QString name;
    if (isTestRun()) {
        name = "Untitled (test).room";
    } else if (slot_.isEmpty()) {
        name = "Untitled.room";
    } else {
        // A slot is a short name the tab list made, but it is read back from
        // the settings file: keep it from naming a folder.
        QString safe = slot_;
        safe.replace('/', '_').replace(QChar(0), '_');
        name = "Untitled " + safe + ".room";
    }
    return appDataSubdir("Recovery") + "/" + name;
}

void DocumentHistory::deleteRecoveryFile() { writeGuard_->deleteRecovery(recoveryURL(), generation_); }

bool DocumentHistory::writeRecoveryNow(const Project& project) {
    QByteArray bytes;
    try {
        bytes = SavedDocument{SavedDocument::kVersion, project}.encodeCompact();
    } catch (const std::exception&) {
        return false;
    }
    return writeGuard_->writeRecovery(recoveryURL(), bytes, generation_) == WriteOutcome::written;
}

void DocumentHistory::finishAutosaveWrites() {
    autosaveQueue_->drain();
    // Their results come back as calls queued on the application object.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

// ---- the autosave tick ---------------------------------------------------------------

void DocumentHistory::autosaveIfIdle() {
    if (!isDirty_ || liveSnapshot_ || needsRestore_ || autosaveInFlight_ || savesInFlight_ > 0) return;
    const double now = scheduler_.now().sinceReferenceDate;
    if (scheduler_.mediaTime() < autosaveRetryAt_) return;
    const bool idle = now - lastEdit_.sinceReferenceDate > kAutosaveIdle;
    // Written at the last tick before the oldest change passes the ceiling,
    // not at the first one after it.
    const bool overdue = unwrittenSince_ && now + kAutosaveTick - *unwrittenSince_ > kAutosaveCeiling;
    if (!idle && !overdue) return;

    const std::shared_ptr<WriteGuard> guard = writeGuard_;
    const std::uint64_t generation = generation_;
    const std::uint64_t epoch = documentEpoch_;
    const QString recovery = recoveryURL();

    if (fileURL_ && autosaves()) {
        // Case A: the project file, in the background.
        const QString target = *fileURL_;
        const QString dir = folderOf(target);
        model_.library().adoptHeldMedia(dir);
        Project snapshot = project_;
        Project stamped = snapshot;
        stamped.stampRelativePaths(toStd(dir));
        const bool hadRecoveryFor = recoveryFor().has_value();
        const std::optional<double> since = takeUnwrittenSince();
        autosaveInFlight_ = true;
        struct Result {
            WriteOutcome outcome = WriteOutcome::failed;
            bool recovered = false;
            QString writtenTo;  // beside `target` when that file changed elsewhere
        };
        runThenOnMain(
            *autosaveQueue_, this,
            [guard, snapshot, stamped, target, recovery, hadRecoveryFor, generation] {
                Result r;
                try {
                    QByteArray bytes = SavedDocument{SavedDocument::kVersion, stamped}.encodePretty();
                    r.outcome = guard->writeProject(target, bytes, generation, &r.writtenTo);
                } catch (const std::exception&) {
                    r.outcome = WriteOutcome::failed;
                }
                if (r.outcome == WriteOutcome::written && hadRecoveryFor) guard->deleteRecovery(recovery, generation);
                if (r.outcome == WriteOutcome::failed) {
                    // The project file cannot take it: keep the work in the
                    // recovery file meanwhile, as with autosave off.
                    try {
                        QByteArray bytes = SavedDocument{SavedDocument::kVersion, snapshot}.encodeCompact();
                        r.recovered = guard->writeRecovery(recovery, bytes, generation) == WriteOutcome::written;
                    } catch (const std::exception&) {
                        r.recovered = false;
                    }
                }
                return r;
            },
            [this, snapshot, target, epoch, since](Result r) {
                autosaveInFlight_ = false;
                if (r.outcome == WriteOutcome::failed) holdBackRetry();
                if (r.outcome == WriteOutcome::failed && !r.recovered) restoreUnwrittenSince(since);
                if (epoch != documentEpoch_) return;  // saved, loaded or dropped meanwhile
                if (r.outcome == WriteOutcome::written) {
                    setRecoveryFor(std::nullopt);
                    lastRecovered_.reset();
                    if (r.writtenTo != target) {
                        setFileURL(r.writtenTo);
                        tellSavedBeside(target, r.writtenTo);
                    }
                    setLastSession(toStd(r.writtenTo));
                    if (project_ == snapshot) setIsDirty(false);
                } else if (r.recovered) {
                    lastRecovered_ = snapshot;
                    setRecoveryFor(toStd(target));
                    setLastSession(toStd(target));
                }
            });
        return;
    }

    if (!fileURL_ && !hasContent(project_)) {
        // Case B: nothing worth keeping; repeats every tick while it lasts.
        autosaveQueue_->async([guard, recovery, generation] { guard->deleteRecovery(recovery, generation); });
        if (lastSession() == std::optional<std::string>(kUntitledSession)) setLastSession(std::nullopt);
        return;
    }

    // Cases C (untitled) and D (titled, autosave off): the recovery file.
    if (lastRecovered_ && *lastRecovered_ == project_) return;
    const std::optional<QString> titled = fileURL_;
    Project snapshot = project_;
    const std::optional<double> since = takeUnwrittenSince();
    autosaveInFlight_ = true;
    runThenOnMain(
        *autosaveQueue_, this,
        [guard, snapshot, recovery, generation] {
            try {
                QByteArray bytes = SavedDocument{SavedDocument::kVersion, snapshot}.encodeCompact();
                return guard->writeRecovery(recovery, bytes, generation);
            } catch (const std::exception&) {
                return WriteOutcome::failed;
            }
        },
        [this, snapshot, titled, epoch, since](WriteOutcome outcome) {
            autosaveInFlight_ = false;
            if (outcome == WriteOutcome::failed) {
                holdBackRetry();
                restoreUnwrittenSince(since);
            }
            if (epoch != documentEpoch_ || outcome != WriteOutcome::written) return;
            lastRecovered_ = snapshot;
            if (titled) {
                setRecoveryFor(toStd(*titled));
                setLastSession(toStd(*titled));
            } else {
                setRecoveryFor(std::nullopt);
                setLastSession(kUntitledSession);
            }
        });
}

// The moment the oldest unwritten change was made, handed to a write that is
// about to take the current project; a write that fails hands it back.
std::optional<double> DocumentHistory::takeUnwrittenSince() {
    auto since = unwrittenSince_;
    unwrittenSince_.reset();
    return since;
}

void DocumentHistory::restoreUnwrittenSince(std::optional<double> since) {
    if (!since) return;
    if (!unwrittenSince_ || *since < *unwrittenSince_) unwrittenSince_ = since;
}

// The tick comes often; a disk that refuses a write is not asked again at
// every one of them.
void DocumentHistory::holdBackRetry() { autosaveRetryAt_ = scheduler_.mediaTime() + kAutosaveRetry; }

// ---- saving at once, dropping and forgetting -------------------------------------------

bool DocumentHistory::autosaveNow() {
    if (needsRestore_) return true;  // the tab has shown nothing yet
    commitLive();
    if (fileURL_ && autosaves()) {
        if (!isDirty_) return true;
        const QString path = *fileURL_;
        const bool written = write(path);
        setLastSession(toStd(fileURL_.value_or(path)));
        if (written) return true;
        // The project file could not be written: the unsaved state goes to the
        // recovery file so the next start brings it back over the file.
        if (writeRecoveryNow(project_)) {
            bumpDocumentEpoch();
            lastRecovered_ = project_;
            setRecoveryFor(toStd(path));
        }
        return false;
    }
    if (!fileURL_ && !hasContent(project_)) {
        deleteRecoveryFile();
        if (lastSession() == std::optional<std::string>(kUntitledSession)) setLastSession(std::nullopt);
        return true;
    }
    if (!isDirty_ || (lastRecovered_ && *lastRecovered_ == project_)) return true;
    if (!writeRecoveryNow(project_)) {
        // Never recorded as kept: the next tick or save tries again.
        model_.library().setImportError("Couldn't save to " + fileName(recoveryURL()) + ".");
        return false;
    }
    bumpDocumentEpoch();
    lastRecovered_ = project_;
    unwrittenSince_.reset();
    if (fileURL_) {
        setRecoveryFor(toStd(*fileURL_));
        setLastSession(toStd(*fileURL_));
    } else {
        setRecoveryFor(std::nullopt);
        setLastSession(kUntitledSession);
    }
    return true;
}

void DocumentHistory::dropUnsaved() {
    bumpDocumentEpoch();
    deleteRecoveryFile();
    setRecoveryFor(std::nullopt);
    lastRecovered_.reset();
    setIsDirty(false);
    if (!fileURL_ && lastSession() == std::optional<std::string>(kUntitledSession)) setLastSession(std::nullopt);
}

void DocumentHistory::forgetSlot() {
    bumpDocumentEpoch();
    deleteRecoveryFile();
    // In every run, test runs included.
    defaults_.remove(toStd(slotKey("lastSession")));
    defaults_.remove(toStd(slotKey("recoveryFor")));
    autosaveTimer_.reset();
}

// ---- restoring ---------------------------------------------------------------------------

void DocumentHistory::restoreLastSession() {
    const auto session = lastSession();
    if (!session) return;
    auto readRecovery = [this]() -> std::optional<Project> {
        auto bytes = readWholeFile(recoveryURL());
        if (!bytes) return std::nullopt;
        try {
            return SavedDocument::decode(*bytes).project;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (*session == kUntitledSession) {
        auto project = readRecovery();
        if (!project) {
            keepRecoveryAside("Untitled", QString());
            return;
        }
        load(*project, std::nullopt, true);
        lastRecovered_ = project_;
        setIsDirty(true);
        return;
    }
    const QString path = fromStd(*session);
    if (!QFileInfo::exists(path)) {
        // The tab starts empty, and its next write would go where the unsaved
        // changes of that project wait: keep them for the user instead.
        if (recoveryFor() == session) keepRecoveryAside(baseName(path), fileName(path));
        return;
    }
    open(path);
    if (recoveryFor() != session) return;
    auto project = readRecovery();
    if (!project) {
        keepRecoveryAside(baseName(path), QString());
        return;  // the project file's content stays shown, clean
    }
    project->resolveMovedMedia(toStd(folderOf(path)));
    load(*project, path, true);
    lastRecovered_ = project_;
    setIsDirty(true);
}

// Work the restore could not bring into the tab is moved out of the tab's way,
// under a name no tab writes to, and the user is told where it is: the file
// stays a project file that opens like any other.
void DocumentHistory::keepRecoveryAside(const QString& name, const QString& missingFile) {
    const QString from = recoveryURL();
    if (!QFileInfo::exists(from)) return;
    const QString folder = folderOf(from);
    QString to;
    for (int n = 1;; ++n) {
        to = folder + "/" + name + (n == 1 ? QString(" (recovered)") : QString(" (recovered %1)").arg(n)) + ".room";
        if (!QFileInfo::exists(to)) break;
    }
    writeGuard_->setAside(from, to);
    const QString kept = QFileInfo::exists(to) ? to : from;
    setRecoveryFor(std::nullopt);
    const QString where = QString::fromUtf8("Its unsaved changes are kept in “") + kept + QString::fromUtf8("”.");
    if (!missingFile.isEmpty()) {
        model_.library().setImportError(QString::fromUtf8("“") + missingFile +
                                        QString::fromUtf8("” can't be found. It may have been moved or deleted. ") +
                                        where);
    } else {
        model_.library().setImportError("The unsaved changes couldn't be read. " + where);
    }
}

bool DocumentHistory::showsUnsaved() const {
    if (needsRestore_) {
        if (auto session = lastSession()) {
            if (*session == kUntitledSession) return true;
            return recoveryFor() == session;
        }
    }
    return isDirty_;
}

// ---- closing ----------------------------------------------------------------------------

bool DocumentHistory::confirmDiscard(bool quitting) {
    if (autosaves()) {
        if (quitting) {
            // Saved here rather than only at termination, so a save that fails
            // can still stop the quit.
            return !isDirty_ || autosaveNow();
        }
        // Media in the library count as work, like clips.
        if (!isDirty_ || !hasContent(project_)) return true;
        if (fileURL_) return autosaveNow();
        AlertRequest alert;
        alert.message = localized("Discard unsaved changes?");
        alert.text = QString::fromUtf8("Your changes to “") + title() + QString::fromUtf8("” will be lost.");
        // Saving is the default, so Return keeps the work; a save panel that
        // is cancelled or a write that fails keeps the tab open.
        alert.buttons = {localized("Save…"), localized("Discard"), localized("Cancel")};
        alert.cancelButton = 2;
        const int answer = presenter_.runAlert(alert);
        if (answer == kFirstButton) {
            saveAs();
            return !isDirty_;
        }
        if (answer == kSecondButton) {
            dropUnsaved();
            return true;
        }
        return false;
    }

    commitLive();
    if (!isDirty_ || !hasContent(project_)) return true;
    AlertRequest alert;
    alert.message = QString::fromUtf8("Save changes to “") + title() + QString::fromUtf8("”?");
    alert.text = localized("Your changes will be lost if you don't save them.");
    alert.buttons = {localized("Save"), localized("Cancel"), localized("Don't Save")};
    alert.thirdButtonShortcut = "Ctrl+D";
    const int answer = presenter_.runAlert(alert);
    if (answer == kThirdButton) {
        dropUnsaved();
        return true;
    }
    if (answer == kFirstButton) {
        save();
        return !isDirty_;
    }
    return false;
}

bool DocumentHistory::closeProject() {
    if (needsRestore_) {
        needsRestore_ = false;
        restoreLastSession();
    }
    if (isBlank()) return true;
    if (!confirmDiscard(false)) return false;
    load(Project(), std::nullopt, false);
    deleteRecoveryFile();
    setRecoveryFor(std::nullopt);
    lastRecovered_.reset();
    setLastSession(std::nullopt);
    return true;
}

// ---- sleeping and waking -------------------------------------------------------------------

void EditorModel::suspend() {
    if (isBackground_) return;
    if (transport_->isPlaying()) transport_->pause();
    history().commitLive();
    transport_->skim(std::nullopt);
    library_->sourcePreview().clear();
    isBackground_ = true;
    transport_->sleep();
}

void EditorModel::resume() {
    // A switch changed in another tab reaches this one.
    if (auto v = storedBool(defaults_, "skimming"); v && *v != state().skimming()) state().setSkimming(*v);
    if (auto v = storedBool(defaults_, "thumbnails"); v && *v != state().thumbnails()) state().setThumbnails(*v);
    if (bool v = defaults_.boolValue("stickyEdges", false); v != state().sticky()) state().setSticky(v);
    if (bool v = defaults_.boolValue("loopPlayback", false); v != transport_->loop()) transport_->setLoop(v);
    if (bool v = defaults_.boolValue("audioScrub", false); v != state().audioScrub()) state().setAudioScrub(v);
    if (!isBackground_) return;
    isBackground_ = false;
    if (state().audioScrub()) transport_->scrubber().warmUp();
    if (!shell_.isLaunching() && history().needsRestore()) {
        history().setNeedsRestore(false);
        history().restoreLastSession();
    }
    transport_->wake();
    library_->reloadChangedMedia();
    QPointer<EditorModel> weak(this);
    scheduler_.post(0, [weak] {
        if (weak) weak->library_->syncFolders();
    });
}

}  // namespace qf
