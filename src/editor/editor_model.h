#pragma once

// One project tab's editor: the Project value and every piece of editor state
// around it (selections, switches, undo history, playhead, view, document and
// autosave bookkeeping), plus the tab's services. Lives on the main thread and
// publishes its state through signals: `aboutToChange` before any published
// field changes, then the field's own signal.
//
// Every committed change of the project ends the same way: one publication of
// `project`, `lastEdit` set, and the change bookkeeping (`didChange`).

#include <cstdint>
#include <deque>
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

#include "editor/editor_environment.h"
#include "editor/editor_page.h"
#include "editor/scheduler.h"
#include "export/export_settings.h"
#include "model/media_tree.h"
#include "model/project.h"
#include "platform/core/json_coding.h"

namespace qf {

class EditorShell;
class ExportQueue;
class MediaStore;
class Presenter;
class SerialQueue;
class SourcePreviewState;
class TimelineViewState;
class Transcripts;
class Transport;
struct CaptionBlock;
struct FileStamp;

// The timeline tool.
enum class Tool { move, cut };

// What a drag from the library or the Add Text / Add Solid buttons carries.
struct DragPayload {
    enum class Kind { asset, solid, text };
    Kind kind = Kind::solid;
    Uuid assetID;  // for `asset`

    static DragPayload asset(const Uuid& id) { return {Kind::asset, id}; }
    static DragPayload solid() { return {Kind::solid, {}}; }
    static DragPayload text() { return {Kind::text, {}}; }
    friend bool operator==(const DragPayload&, const DragPayload&) = default;
};

class EditorModel : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<void(Project&)>;

    // The copied colour settings of one tab.
    struct GradeCopy {
        std::optional<ColorGrade> color;
        std::optional<HueSaturation> hueSaturation;
        std::optional<LevelsAdjust> levels;
        bool isEmpty() const { return !color && !hueSaturation && !levels; }
        friend bool operator==(const GradeCopy&, const GradeCopy&) = default;
    };
    struct CopiedProperties {
        std::optional<Clip> picture;
        std::optional<Clip> sound;
        friend bool operator==(const CopiedProperties&, const CopiedProperties&) = default;
    };

    // Project file extensions, in this order.
    static const QStringList& projectExtensions();
    // How many undo snapshots an edit step keeps.
    static constexpr std::size_t kUndoLimit = 200;

    EditorModel(QString slot, bool background, const EditorEnvironment& environment = EditorEnvironment::standard(),
                QObject* parent = nullptr);
    ~EditorModel() override;

    // ---- published state ---------------------------------------------------------
    const Project& project() const { return project_; }
    const std::set<Uuid>& selection() const { return selection_; }
    const std::set<std::string>& captionSelection() const { return captionSelection_; }
    bool captionsFocused() const { return captionsFocused_; }
    const std::optional<std::string>& captionEditRequest() const { return captionEditRequest_; }
    const std::set<Uuid>& mediaSelection() const { return mediaSelection_; }
    const std::set<std::string>& folderSelection() const { return folderSelection_; }
    bool importDropHover() const { return importDropHover_; }
    const std::vector<Uuid>& incomingFiles() const { return incomingFiles_; }
    const std::set<Uuid>& incomingSelection() const { return incomingSelection_; }
    const std::optional<MediaReveal>& mediaReveal() const { return mediaReveal_; }
    const std::optional<std::string>& mediaFolder() const { return mediaFolder_; }
    Tool tool() const { return tool_; }
    bool snapping() const { return snapping_; }
    bool skimming() const { return skimming_; }
    bool thumbnails() const { return thumbnails_; }
    bool audioScrub() const { return audioScrub_; }
    bool sticky() const { return sticky_; }
    const std::optional<QString>& fileURL() const { return fileURL_; }
    bool isDirty() const { return isDirty_; }
    EditorPage page() const { return page_; }
    bool showExport() const { return showExport_; }
    const std::optional<std::set<Uuid>>& balancing() const { return balancing_; }
    const std::optional<QString>& balanceNote() const { return balanceNote_; }
    const std::optional<Uuid>& subjectPicking() const { return subjectPicking_; }
    const std::optional<QString>& subjectNote() const { return subjectNote_; }
    const std::map<Uuid, double>& subjectProgress() const { return subjectProgress_; }
    bool showAgents() const { return showAgents_; }
    bool viewerOnly() const { return viewerOnly_; }
    int importCount() const { return importCount_; }
    const std::optional<QString>& importError() const { return importError_; }
    const std::optional<Uuid>& editingMarker() const { return editingMarker_; }
    bool showPlayheadTime() const { return showPlayheadTime_; }
    const std::optional<CopiedProperties>& copiedProperties() const { return copiedProperties_; }
    const std::map<std::string, Clip>& sectionCopies() const { return sectionCopies_; }
    const std::optional<GradeCopy>& copiedGrade() const { return copiedGrade_; }
    const QStringList& recentProjects() const { return recentProjects_; }

    // Assignments that run the field's change handler.
    void setSelection(std::set<Uuid> ids);
    void setCaptionSelection(std::set<std::string> keys);
    void setCaptionsFocused(bool focused);
    void setCaptionEditRequest(std::optional<std::string> key);
    void setMediaSelection(std::set<Uuid> ids);
    void setFolderSelection(std::set<std::string> folders);
    void setIncomingSelection(std::set<Uuid> ids);
    void setImportDropHover(bool hover);
    void setIncomingFiles(std::vector<Uuid> ids);
    void setMediaReveal(std::optional<MediaReveal> reveal);
    void setMediaFolder(std::optional<std::string> folder);
    void setTool(Tool tool);
    void setSnapping(bool on);
    void setSkimming(bool on);
    void setThumbnails(bool on);
    void setAudioScrub(bool on);
    void setSticky(bool on);
    void setPage(EditorPage page);
    void setShowExport(bool show);
    void setShowAgents(bool show);
    void setBalancing(std::optional<std::set<Uuid>> clips);
    void setBalanceNote(std::optional<QString> note);
    void setSubjectPicking(std::optional<Uuid> clip);
    void setSubjectNote(std::optional<QString> note);
    void setSubjectProgress(std::map<Uuid, double> progress);
    void setImportCount(int count);
    void setImportError(std::optional<QString> error);
    void setEditingMarker(std::optional<Uuid> marker);
    void setShowPlayheadTime(bool show);
    void setCopiedProperties(std::optional<CopiedProperties> copied);
    void setSectionCopies(std::map<std::string, Clip> copies);
    void setCopiedGrade(std::optional<GradeCopy> grade);

    // ---- plain state read and written by the panels and later work ----------------
    std::optional<MediaPick> mediaAnchor;
    std::map<Uuid, int> incomingCancels;
    std::map<Uuid, Uuid> incomingDrop;
    std::set<Uuid> importingFolders;
    std::set<std::string> pendingImports;
    bool syncingFolders = false;
    std::set<Uuid> droppedFromDisk;  // only ever added to
    std::set<std::string> unreadable;
    std::optional<DragPayload> dragPayload;
    std::map<Uuid, std::shared_ptr<void>> subjectTasks;
    bool subjectForColor = false;
    std::set<Uuid> subjectsLost;
    int transcriptVersion = 0;
    bool checkingDisk = false;

    // ---- owned services (made once, never replaced) --------------------------------
    // The playhead, playback, rebuilds and the per-frame tick.
    Transport& transport() { return *transport_; }
    const Transport& transport() const { return *transport_; }
    TimelineViewState& view() { return *view_; }
    const TimelineViewState& view() const { return *view_; }
    MediaStore& media() { return *media_; }
    SourcePreviewState& sourcePreview() { return *sourcePreview_; }
    ExportQueue& exports() { return *exports_; }
    // The transcript store the tab's captions read.
    Transcripts& transcripts() const { return transcripts_; }

    // The export page's last choices in this tab: kept in memory for the
    // model's life and never saved. None until the export page first sets it.
    struct ExportDraft {
        ExportSettings settings;
        std::optional<ExportPreset> preset;  // none: custom settings
    };
    std::optional<ExportDraft> exportDraft;

    Scheduler& scheduler() { return scheduler_; }
    EditorShell& shell() { return shell_; }
    Presenter& presenter() { return presenter_; }
    Defaults& defaults() { return defaults_; }

    const QString& slot() const { return slot_; }
    bool isBackground() const { return isBackground_; }
    bool needsRestore() const { return needsRestore_; }
    void setNeedsRestore(bool v) { needsRestore_ = v; }
    json::Date lastEdit() const { return lastEdit_; }
    bool hasAutosaveTimer() const { return autosaveTimer_ != nullptr; }
    bool autosaveInFlight() const { return autosaveInFlight_; }
    const std::optional<Project>& lastRecovered() const { return lastRecovered_; }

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

    // ---- live gesture edits ------------------------------------------------------------
    void live(bool autoCommit, const Edit& edit);
    void commitLive();
    void discardLive();
    bool livePending() const { return liveSnapshot_.has_value(); }

    // ---- timeline view -----------------------------------------------------------------
    void setView(std::optional<double> pps, std::optional<double> scrollX, std::optional<double> scrollY,
                 std::optional<double> rowHeight);
    void clampView() { setView(std::nullopt, std::nullopt, std::nullopt, std::nullopt); }
    double captionSpace() const;
    double rowsVisible() const;
    double rowsAbove() const { return rowsAboveFor(rowHeightNow()); }
    double rowsContent() const { return rowsContentFor(rowHeightNow()); }
    double rowsWorld() const { return rowsWorldFor(rowHeightNow()); }
    double minScrollY() const;
    double maxScrollY() const;
    double centeredScrollY() const;
    double rowWindow() const { return rowWindow(rowHeightNow()); }
    double rowWindow(double rowHeight) const;
    double minPPS() const;
    double maxScrollX() const { return maxScrollXFor(ppsNow()); }
    // A content position as (fixed points, rows), found again after the row
    // height changes as fixed + rows × rowHeight.
    std::pair<double, double> rowAnchor(double y) const;
    void setZoom(double pps);
    void zoom(double by);
    void zoomToFit();
    void fitRows();
    void centerRows();
    double lastRowsAbove() const { return lastRowsAbove_; }

    // ---- switches, selections and pages -------------------------------------------------
    void clearMediaPicks();
    void selectAll();
    void pickUnderPlayhead();

    // ---- the document ---------------------------------------------------------------------
    // Writes the document to `path` for the self-test; true when written.
    bool saveForTest(const QString& path) { return write(path); }
    void open(const QString& path);
    void load(const Project& project, const std::optional<QString>& path, bool offerLocate);
    void save();
    void saveAs();
    void openProject();
    void openRecent(const QString& path);
    // Empties the desktop's recent list and this tab's copy of it.
    void clearRecentProjects();
    void handleOpen(const QStringList& paths);
    void showImportPanel();
    void importFiles(const QStringList& paths, bool offerMatch,
                     std::function<void(std::vector<MediaAsset>)> then = nullptr);
    void reloadChangedMedia();
    QString title() const;
    bool isBlank() const;
    std::optional<QString> openPath() const;

    // ---- autosave, recovery and session restore -----------------------------------------
    // Saves at once; true when the work is safe (nothing needed writing, or the
    // write succeeded).
    bool autosaveNow();
    void dropUnsaved();
    void forgetSlot();
    void restoreLastSession();
    bool showsUnsaved() const;
    bool confirmDiscard(bool quitting);
    bool closeProject();
    void suspend();
    void resume();
    QString recoveryURL() const;
    static bool autosaves(const Defaults& defaults);
    bool autosaves() const;
    std::optional<std::string> lastSession() const;
    std::optional<std::string> recoveryFor() const;
    // Waits for the background autosave writes queued so far and delivers
    // their results (tests and the self-test).
    void finishAutosaveWrites();

    // ---- media (the media store's work, run on behalf of this tab) ------------------------
    // Assets whose played file (the playable copy, else the file) is not on disk.
    std::vector<MediaAsset> missingAssets() const;
    // One pass bringing the library in line with the disk: moved folders and
    // files followed, moved ones reopened, replacements adopted, vanished
    // unused files dropped, new files imported. `then` runs when the pass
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
    // Locating and relinking missing media (relink.cpp).
    void locate(const Uuid& assetID, bool thenOthers);
    void relink(const Uuid& assetID, const QString& url, std::function<void(bool)> done);
    void locateFolder(const Uuid& folderID);
    // Relinks a linked folder to `to`; refused with a message, false, when the
    // folder holds none of the files the library expects in it.
    void relinkFolderTo(const Uuid& folderID, const QString& to, std::function<void(bool)> done);
    void repointAsset(std::size_t index, const std::string& path);
    // Files promised by other apps (promised_media.cpp).
    void importPromised(const std::vector<std::shared_ptr<class FilePromise>>& promises);
    // "From Photos" beside the saved project file, else the held-media folder.
    std::string promisedMediaFolder() const;
    static constexpr double kPromiseTimeout = 600;
    // How long a changed file must stay the same, and how many such waits a
    // check makes at most.
    static constexpr double kReloadInterval = 1.0;
    static constexpr int kReloadRounds = 60;
    // The caption blocks shown for the current project.
    std::vector<CaptionBlock> captionBlocks() const;

    // ---- Editing commands (commands_*.cpp)
    // Each command picks its own clips and makes at most one undo step.

    // Cutting, deleting, gaps, links and tracks.
    struct RippleTrimRange {
        double from = 0;
        double to = 0;
        std::set<Uuid> tracks;  // unlocked tracks only
        friend bool operator==(const RippleTrimRange&, const RippleTrimRange&) = default;
    };
    void splitAtPlayhead();
    void split(const Uuid& clip, double at);  // the blade
    void deleteSelected(bool ripple);
    void deleteSelection(bool ripple);
    bool canDeleteSelected() const;
    void rippleTrim(bool head);
    std::optional<RippleTrimRange> rippleTrimRange(bool head) const;
    void deleteGap(const Uuid& on, double at);
    // Without tracks: those of the selected clips, else every track.
    void closeAllGaps(const std::optional<std::vector<Uuid>>& on = std::nullopt);
    void detachAudio();
    bool selectionIsLinked() const;
    void addTrack(TrackKind kind);
    void removeTrack(const Uuid& id);
    // Files still being received from other apps: cancelled, placeholders gone.
    void cancelIncoming(const std::set<Uuid>& ids);

    // Freeze frame and reverse.
    void freezeFrame(double seconds);
    bool canFreezeFrame() const;
    void reverseSelection();
    bool canReverse() const;

    // Transitions.
    void addTransitionAtPlayhead();
    bool canAddDissolve() const;
    void setTransition(const Uuid& into, const std::optional<Transition>& transition);
    void setTransitions(const std::set<Uuid>& into, const std::function<void(std::optional<Transition>&)>& change);
    void makeRoomForTransitions(const std::set<Uuid>& into);

    // Speed and sound levels.
    void setSpeed(double speed);
    void resetPlayback(const std::set<Uuid>& volume);
    void evenOutLevels();
    std::map<Uuid, double> levelGains(const std::vector<Clip>& of, bool matchOutput);
    void duck(const Uuid& track, const std::optional<Uuid>& under, const std::optional<double>& amount);

    // Clipboard, duplicate and insertion. The clipboard is one for the whole
    // process, shared by every tab; it lives in memory only.
    struct Clipboard {
        std::vector<Clip> clips;        // starts relative to the earliest, 0
        std::vector<MediaAsset> assets;  // the media the clips use
        std::map<Uuid, int> trackIndex;  // clip id → position of its track in its kind's list
        // The model copied from, while it lives.
        std::weak_ptr<const void> sourceAlive;
        const EditorModel* source = nullptr;
        bool isFrom(const EditorModel& model) const { return !sourceAlive.expired() && source == &model; }
    };
    static Clipboard& clipboard();
    void copySelection();
    void paste();
    void duplicateSelection();
    // Whether anything is selected that copy and duplicate would take.
    bool canDuplicate() const;
    void insert(std::vector<Clip> clips);
    void addAtPlayhead(const DragPayload& payload);
    double payloadDuration(const DragPayload& payload) const;
    std::vector<Clip> makeClips(const DragPayload& payload, double at, const Uuid& videoTrack,
                                const Uuid& audioTrack) const;
    std::vector<Clip> placed(std::vector<Clip> clips, double at) const;

    // Clip properties and grades.
    void copyProperties();
    bool canCopyProperties() const;
    void pasteProperties();
    bool canPasteProperties() const;
    void resetProperties();
    bool canResetProperties() const;
    void removeEffects();
    bool canRemoveEffects() const;
    void copyGrade();
    bool canCopyGrade() const;
    void pasteGrade();
    bool canPasteGrade() const;
    // The selected clips lose their fades, as one step; clips on locked
    // tracks keep theirs.
    void removeFades();

    // Sequence settings. setSequence and setFPS refuse values the project
    // could not live with and return the reason; none when applied.
    static const std::vector<double>& frameRates();
    static double snappedFrameRate(const MediaAsset& asset);
    std::optional<QString> setSequence(int width, int height);
    std::optional<QString> setFPS(double fps);
    void setHDR(bool on);
    std::optional<MediaAsset> matchableAsset() const;
    void matchSequence(const MediaAsset& to);
    bool sequenceMatches(const MediaAsset& asset) const;
    std::optional<MediaAsset> revealableAsset() const;
    void revealInMedia(const std::optional<Uuid>& clip);
    void setExportTarget(const std::string& name, const std::string& directory);

    // Captions.
    QString captionsMenuTitle() const;
    bool canCaption() const;
    void captionsFromMenu();
    int addCaptions(const std::optional<std::set<Uuid>>& to = std::nullopt);
    void removeCaptions(const std::optional<std::set<Uuid>>& from = std::nullopt);
    bool hasCaptions(const std::set<Uuid>& ids) const;
    bool captionsWaiting() const;
    // The caption blocks, laid out again only when what they depend on changed.
    std::vector<CaptionBlock> cachedCaptionBlocks() const;
    void selectCaptions(std::set<std::string> ids);
    void releaseCaptions();
    void focusCaptions();
    void typeCaptionText(const CaptionBlock& block, const std::string& text);
    void setCaptionText(const CaptionBlock& block, const std::string& text);
    void deleteSelectedCaptions();
    void setCaptionStyle(bool live, bool settles, const std::function<void(CaptionStyle&)>& change);
    // One step each; hiding does nothing without a caption track.
    void setCaptionsHidden(bool hidden);
    void removeCaptionTrack();

    // Titles: the four ready-made title styles (editor/title_preset.h has
    // their styles and names).
    enum class TitlePreset { title, subtitle, lowerThird, corner };
    void addTitle(TitlePreset preset);

    // Markers, the in/out range and the request history.
    enum class AgentTab { claude, chatgpt, local };
    static const char* rawName(AgentTab tab);
    void addMarker();
    void clearMarkers();
    void updateMarker(const Uuid& id, const std::function<void(Marker&)>& change);
    void renameMarker(const Uuid& id, const std::string& name);
    void deleteMarker(const Uuid& id);
    void setInPoint();
    void setOutPoint();
    void clearRange();
    void addMagicPrompt(const std::string& text, AgentTab tab);

    // Smart-mask picking.
    void toggleSubjectPicking(const Uuid& clipID, bool forColor);
    void pickSubject(double x, double y);
    void stopSubject(const Uuid& subjectID);
    // Searches again the subjects whose mattes are missing or fall short of
    // the part of the media their clip plays.
    void searchMissingSubjects();
    static Project::ClosedRange subjectRange(const Clip& clip, double length);

    // White-balance picking. `done` runs on the main thread.
    void toggleBalancing(const std::set<Uuid>& ids);
    void balance(double x, double y);
    void balanceOf(const Clip& clip, double x, double y, double at,
                   std::function<void(std::optional<std::pair<double, double>>)> done);
    void snapshot(const Project& of, double at, std::function<void(std::optional<struct StillPicture>)> done);
    // A picture of the cut at `at`, or at the playhead when none is given.
    void snapshot(std::optional<double> at, std::function<void(std::optional<struct StillPicture>)> done);

    // Zoom and pan animations.
    enum class TransformAxis { x, y };
    void toggleZoom(const std::vector<Uuid>& ids);
    void toggleZoom(const Uuid& id);
    void showZoomed(const Uuid& id);
    void toggleAxisMove(TransformAxis axis, const std::vector<Uuid>& ids);
    void showAxisTarget(const Uuid& id, TransformAxis axis);

    // Library selection and removal.
    void clickMedia(const MediaPick& pick, const std::vector<MediaPick>& items);
    void removeFolder(const std::string& path);
    void removeAssets(const std::set<Uuid>& ids, const std::set<std::string>& folders);
    // The project side of a removal: removed folder paths, chosen assets not
    // under them, every removed asset, the folders still being imported.
    static void removeFromLibrary(Project& project, const std::set<std::string>& folders,
                                  const std::set<Uuid>& chosen, const std::set<Uuid>& removed,
                                  const std::set<Uuid>& importing);
    static std::set<std::string> keptFolderSelection(const std::set<std::string>& selected,
                                                     const std::set<std::string>& removed);

    // The services above the model's own: measures, tracker, stills, threads.
    void setCommandServices(std::shared_ptr<struct CommandServices> services);
    struct CommandServices& commandServices() const;
    // ---- end of editing commands

signals:
    // The change notice: sent before any published field changes, and when
    // something the views derive from changed without a field (transcripts).
    void aboutToChange();
    void projectChanged();
    void selectionChanged();
    void captionSelectionChanged();
    void captionsFocusedChanged();
    void captionEditRequestChanged();
    void mediaSelectionChanged();
    void folderSelectionChanged();
    void importDropHoverChanged();
    void incomingFilesChanged();
    void incomingSelectionChanged();
    void mediaRevealChanged();
    void mediaFolderChanged();
    void toolChanged();
    void snappingChanged();
    void skimmingChanged();
    void thumbnailsChanged();
    void audioScrubChanged();
    void stickyChanged();
    void fileURLChanged();
    void isDirtyChanged();
    void pageChanged();
    void showExportChanged();
    void balancingChanged();
    void balanceNoteChanged();
    void subjectPickingChanged();
    void subjectNoteChanged();
    void subjectProgressChanged();
    void showAgentsChanged();
    void viewerOnlyChanged();
    void importCountChanged();
    void importErrorChanged();
    void editingMarkerChanged();
    void showPlayheadTimeChanged();
    void copiedPropertiesChanged();
    void sectionCopiesChanged();
    void copiedGradeChanged();
    void recentProjectsChanged();

private:
    // Tests reach the plain assignments that the media library's own work
    // (imports, relinks) makes outside the undo history.
    friend struct EditorModelTestAccess;
    struct WriteGuard;
    enum class WriteOutcome { written, failed, superseded };

    template <class T>
    void publish(T& field, T value, void (EditorModel::*changed)()) {
        emit aboutToChange();
        field = std::move(value);
        emit(this->*changed)();
    }

    // Every assignment of the project goes through here: one publication.
    void assignProject(Project project);
    void setIsDirty(bool dirty);
    void setFileURL(std::optional<QString> url);
    void setViewerOnly(bool on);
    void setRecentProjects(QStringList list);

    // Edit steps.
    static CowVector<MediaAsset> restoring(const CowVector<MediaAsset>& snapshot, const CowVector<MediaAsset>& current);
    static void keepFolders(Project& restored, const Project& current, const std::set<Uuid>& importing);
    void didChange();
    void pushAudioLevels(bool audibility);

    void findMissingSubjects();

    // View.
    double ppsNow() const;
    double rowHeightNow() const;
    double rowsAboveFor(double rowHeight) const;
    double rowsContentFor(double rowHeight) const;
    double rowsWorldFor(double rowHeight) const;
    double horizontalWorld() const;
    double minPPSFor(double viewWidth) const;
    double maxScrollXFor(double pps) const;
    void showRow(const Clip& clip);

    // Document.
    bool write(const QString& path);
    void noteRecent(const QString& path);
    void runImport(const QStringList& paths, bool offerMatch, std::function<void(std::vector<MediaAsset>)> then);
    // Library bookkeeping: replaces the project outside the undo history.
    void writeProject(Project project);
    void importNext(std::shared_ptr<struct ImportRun> run);
    void listNextFolder(std::shared_ptr<struct ImportRun> run);
    void endImport(std::shared_ptr<struct ImportRun> run);
    std::pair<std::optional<MediaFolder>, bool> linkFolder(const std::string& path);
    void offerMatch(const MediaAsset& asset);
    void showImported(const std::vector<MediaAsset>& assets, const std::vector<MediaFolder>& folders,
                      const std::optional<std::string>& opened);
    void adoptHeldMedia(const QString& projectDir);
    void clearUnusedHeldMedia();
    // Adds the media paths of the project and its undo history.
    void noteUsedMedia(std::set<std::string>& into) const;
    void offerToLocateMissing();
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

    // Autosave.
    void autosaveIfIdle();
    std::optional<double> takeUnwrittenSince();
    void restoreUnwrittenSince(std::optional<double> since);
    void holdBackRetry();
    bool isTestRun() const { return selftest_ || openFlag_; }
    QString slotKey(const char* name) const;
    void setLastSession(std::optional<std::string> value);
    void setRecoveryFor(std::optional<std::string> value);
    void deleteRecoveryFile();
    bool writeRecoveryNow(const Project& project);
    void bumpDocumentEpoch() { ++documentEpoch_; }

    // Environment.
    Scheduler& scheduler_;
    Presenter& presenter_;
    EditorShell& shell_;
    Defaults& defaults_;
    Transcripts& transcripts_;
    bool selftest_ = false;
    bool openFlag_ = false;

    // Fields in declaration order of the tab's state.
    Project project_;
    std::set<Uuid> selection_;
    std::set<std::string> captionSelection_;
    bool captionsFocused_ = false;
    std::optional<std::string> captionEditRequest_;
    std::set<Uuid> mediaSelection_;
    std::set<std::string> folderSelection_;
    bool importDropHover_ = false;
    std::vector<Uuid> incomingFiles_;
    std::set<Uuid> incomingSelection_;
    std::optional<MediaReveal> mediaReveal_;
    std::optional<std::string> mediaFolder_;
    Tool tool_ = Tool::move;
    bool snapping_ = true;
    bool skimming_ = true;
    bool thumbnails_ = true;
    bool audioScrub_ = false;
    bool sticky_ = false;
    std::optional<QString> fileURL_;
    bool isDirty_ = false;
    EditorPage page_ = EditorPage::cut;
    std::optional<double> scrollBeforeColor_;
    bool showExport_ = false;
    std::optional<std::set<Uuid>> balancing_;
    std::optional<QString> balanceNote_;
    std::optional<Uuid> subjectPicking_;
    std::optional<QString> subjectNote_;
    std::map<Uuid, double> subjectProgress_;
    bool showAgents_ = false;
    bool viewerOnly_ = false;
    int importCount_ = 0;
    std::optional<QString> importError_;
    std::unique_ptr<TimelineViewState> view_;
    std::unique_ptr<MediaStore> media_;
    std::unique_ptr<SourcePreviewState> sourcePreview_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<ExportQueue> exports_;
    std::deque<Project> undoStack_;
    std::deque<Project> redoStack_;
    std::deque<std::set<Uuid>> redoKnown_;
    std::optional<Project> liveSnapshot_;
    Scheduler::TimerHandle liveTimer_;
    QString slot_;
    bool isBackground_ = false;
    bool needsRestore_ = true;
    Scheduler::TimerHandle autosaveTimer_;
    json::Date lastEdit_{-1e12};  // the distant past
    // When the oldest change not yet handed to a write was made (reference-date
    // seconds); none while everything is written or queued.
    std::optional<double> unwrittenSince_;
    std::optional<Project> lastRecovered_;
    std::unique_ptr<SerialQueue> autosaveQueue_;
    bool autosaveInFlight_ = false;
    double autosaveRetryAt_ = -1e12;  // monotonic seconds; no write before it
    std::optional<Uuid> editingMarker_;
    double lastRowsAbove_ = 0;
    bool showPlayheadTime_ = false;
    std::optional<CopiedProperties> copiedProperties_;
    std::map<std::string, Clip> sectionCopies_;
    std::optional<GradeCopy> copiedGrade_;
    QStringList recentProjects_;

    // ---- Command state
    std::set<Uuid> playheadTargets() const;
    std::set<Uuid> selectionTargets() const;
    std::optional<Clip> freezeTarget() const;
    std::optional<Clip> dissolveTarget() const;
    std::vector<Clip> selectedForCopy() const;
    // Opens media added by a paste, then asks for a rebuild.
    void restoreAssets(const std::vector<MediaAsset>& assets);
    std::optional<CopiedProperties> propertiesSource() const;
    std::vector<Clip> gradableSelection() const;
    void findSubject(const SubjectPick& pick, const Clip& clip, const struct MediaRuntime& media, bool picked);
    // Alive exactly as long as this model: the clipboard's weak source.
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
    std::shared_ptr<struct CommandServices> commandServices_;
    // The last caption blocks laid out and the key they were laid out for.
    mutable std::optional<std::pair<std::size_t, std::shared_ptr<const std::vector<CaptionBlock>>>> captionCache_;
    // ---- end of command state

    // Bookkeeping of this implementation.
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
