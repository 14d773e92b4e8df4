#pragma once

// One tab's document and its history: the Project value, edit steps with undo
// and redo, live gesture edits, the project file (open, load, save, recent
// projects) and what keeps unsaved work safe (autosave, the recovery file,
// session restore). Lives on the main thread and publishes its state through
// signals: `aboutToChange` before any published field changes, then the
// field's own signal.
//
// Every committed change of the project ends the same way: one publication of
// `project`, `lastEdit` set, then `didChange`, on which the editor model
// brings the rest of the tab in line (selections, levels, view, rebuild).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "editor/scheduler.h"
#include "model/project.h"
#include "platform/core/json_coding.h"

namespace qf {

class Defaults;
class EditorModel;
class EditorShell;
class Presenter;
class SerialQueue;

class DocumentHistory : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<void(Project&)>;

    // Project file extensions, in this order.
    static const QStringList& projectExtensions();
    // How many undo snapshots an edit step keeps.
    static constexpr std::size_t kUndoLimit = 200;

    // What the document needs of its tab: the model (for the rest of the tab's
    // state when a document loads), its clock, dialogs, shell and settings,
    // its slot, and whether this is a test run ("--selftest", "--open"),
    // which never touches what a tab remembers.
    DocumentHistory(EditorModel& model, Scheduler& scheduler, Presenter& presenter, EditorShell& shell,
                    Defaults& defaults, QString slot, bool selftest, bool openFlag);
    ~DocumentHistory() override;

    // ---- published state ---------------------------------------------------------
    const Project& project() const { return project_; }
    const std::optional<QString>& fileURL() const { return fileURL_; }
    bool isDirty() const { return isDirty_; }
    const QStringList& recentProjects() const { return recentProjects_; }
    json::Date lastEdit() const { return lastEdit_; }

    // Every assignment of the project goes through here: one publication. A
    // plain assignment stays outside the undo history (library bookkeeping).
    void assignProject(Project project);
    void setLastEdit(json::Date when) { lastEdit_ = when; }
    void setIsDirty(bool dirty);

    // ---- edit steps, undo and redo ---------------------------------------------------
    // One undo step: `edit` changes a copy; when the repaired copy differs, the
    // old project is recorded and the copy published.
    void mutate(const Edit& edit);
    // `edit` joins the last recorded step (one undo reverts both).
    void amendLastStep(const Edit& edit);
    void undo();
    void redo();
    bool canUndo() const { return !undoStack_.empty() || liveSnapshot_.has_value(); }
    bool canRedo() const { return !redoStack_.empty(); }
    std::vector<MagicHistory::Entry> magicHistory() const;
    const std::deque<Project>& undoStack() const { return undoStack_; }
    const std::deque<Project>& redoStack() const { return redoStack_; }
    // Empties undo and redo: what lay before can't come back.
    void clearSteps();

    // ---- live gesture edits ------------------------------------------------------------
    void live(bool autoCommit, const Edit& edit);
    void commitLive();
    void discardLive();
    bool livePending() const { return liveSnapshot_.has_value(); }
    // The project as it was when the running gesture began.
    const std::optional<Project>& liveSnapshot() const { return liveSnapshot_; }

    // ---- the document ---------------------------------------------------------------------
    // Writes the document to `path` for the self-test; true when written.
    bool saveForTest(const QString& path) { return write(path); }
    void open(const QString& path);
    void load(const Project& project, const std::optional<QString>& path, bool offerLocate);
    // Both true when the project file was written.
    bool save();
    bool saveAs();
    // The Save command: a document with a file is written in the background
    // (its outcome lands as save()'s would); an untitled one goes to Save As.
    void saveInBackground();
    // Whether a save of saveInBackground is still being written.
    bool saveInFlight() const { return savesInFlight_ > 0; }
    void openProject();
    void openRecent(const QString& path);
    // Empties the desktop's recent list and this tab's copy of it.
    void clearRecentProjects();
    QString title() const;
    bool isBlank() const;
    std::optional<QString> openPath() const;

    // ---- autosave, recovery and session restore -----------------------------------------
    // Starts the autosave tick (never in the self-test).
    void startAutosave();
    // Saves at once; true when the work is safe (nothing needed writing, or the
    // write succeeded).
    bool autosaveNow();
    void dropUnsaved();
    void forgetSlot();
    void restoreLastSession();
    bool showsUnsaved() const;
    bool confirmDiscard(bool quitting);
    bool closeProject();
    QString recoveryURL() const;
    static bool autosaves(const Defaults& defaults);
    bool autosaves() const;
    std::optional<std::string> lastSession() const;
    std::optional<std::string> recoveryFor() const;
    // Waits for the background autosave writes queued so far and delivers
    // their results (tests and the self-test).
    void finishAutosaveWrites();
    bool needsRestore() const { return needsRestore_; }
    void setNeedsRestore(bool v) { needsRestore_ = v; }
    bool hasAutosaveTimer() const { return autosaveTimer_ != nullptr; }
    bool autosaveInFlight() const { return autosaveInFlight_; }
    const std::optional<Project>& lastRecovered() const { return lastRecovered_; }

signals:
    // Sent before any published field changes.
    void aboutToChange();
    void projectChanged();
    void fileURLChanged();
    void isDirtyChanged();
    void recentProjectsChanged();
    // An edit step, an undo or a redo was published: the rest of the tab
    // follows the new project.
    void didChange();
    // A live edit moved only audio track levels: heard at once, before the
    // rebuild lands, so a gain drag follows the pointer.
    void gainsMoved();

private:
    // Tests hold the autosave queue to see writes overtake each other.
    friend struct EditorModelTestAccess;
    struct WriteGuard;
    enum class WriteOutcome { written, failed, superseded };

    void setFileURL(std::optional<QString> url);
    void setRecentProjects(QStringList list);

    // Edit steps.
    static CowVector<MediaAsset> restoring(const CowVector<MediaAsset>& snapshot, const CowVector<MediaAsset>& current);
    static void keepFolders(Project& restored, const Project& current, const std::set<Uuid>& importing);

    // Document.
    bool write(const QString& path);
    void noteRecent(const QString& path);

    // Autosave.
    void autosaveIfIdle();
    std::optional<double> takeUnwrittenSince();
    void restoreUnwrittenSince(std::optional<double> since);
    void holdBackRetry();
    // Moves a recovery file the restore could not show out of the tab's way
    // and tells the user where it went.
    void keepRecoveryAside(const QString& name, const QString& missingFile);
    // Says that the work went to `writtenTo` because `path` changed elsewhere.
    void tellSavedBeside(const QString& path, const QString& writtenTo);
    bool isTestRun() const { return selftest_ || openFlag_; }
    QString slotKey(const char* name) const;
    void setLastSession(std::optional<std::string> value);
    void setRecoveryFor(std::optional<std::string> value);
    void deleteRecoveryFile();
    bool writeRecoveryNow(const Project& project);
    void bumpDocumentEpoch() { ++documentEpoch_; }

    // The tab around the document.
    EditorModel& model_;
    Scheduler& scheduler_;
    Presenter& presenter_;
    EditorShell& shell_;
    Defaults& defaults_;
    QString slot_;
    bool selftest_ = false;
    bool openFlag_ = false;

    Project project_;
    std::optional<QString> fileURL_;
    bool isDirty_ = false;
    QStringList recentProjects_;
    std::deque<Project> undoStack_;
    std::deque<Project> redoStack_;
    std::deque<std::set<Uuid>> redoKnown_;
    std::optional<Project> liveSnapshot_;
    Scheduler::TimerHandle liveTimer_;
    bool needsRestore_ = true;
    Scheduler::TimerHandle autosaveTimer_;
    json::Date lastEdit_{-1e12};  // the distant past
    // When the oldest change not yet handed to a write was made (reference-date
    // seconds); none while everything is written or queued.
    std::optional<double> unwrittenSince_;
    std::optional<Project> lastRecovered_;
    std::unique_ptr<SerialQueue> autosaveQueue_;
    bool autosaveInFlight_ = false;
    int savesInFlight_ = 0;
    double autosaveRetryAt_ = -1e12;  // monotonic seconds; no write before it

    // Raised by every change of the project: a background write compares the
    // generation it was taken from with the newest one written.
    std::uint64_t generation_ = 0;
    // Raised when the document is saved, loaded, dropped or forgotten: a
    // background write's bookkeeping only lands when nothing of that happened
    // while it ran.
    std::uint64_t documentEpoch_ = 0;
    std::shared_ptr<WriteGuard> writeGuard_;
};

}  // namespace qf
