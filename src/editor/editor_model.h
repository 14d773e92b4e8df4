#pragma once

// One project tab's editor: the document and its history (`history()`, the
// Project value, undo, the project file and autosave) and every piece of
// editor state around it (selections, switches, playhead, view), plus the
// tab's services. Lives on the main thread and publishes its state through
// signals: `aboutToChange` before any published field changes (the parts'
// own included), then the field's own signal.
//
// Every committed change of the project ends the same way: one publication of
// `project`, `lastEdit` set, and the change bookkeeping (`didChange`), which
// the model runs on the history's notice.

#include <cstdint>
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
#include "editor/editor_state.h"
#include "editor/scheduler.h"
#include "model/media_tree.h"
#include "model/project.h"
#include "platform/core/json_coding.h"

namespace qf {

class DocumentHistory;
class EditorShell;
class ExportQueue;
class LibraryUpkeep;
class Presenter;
class TimelineViewState;
class Transcripts;
class Transport;
struct CaptionBlock;

class EditorModel : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<void(Project&)>;


    EditorModel(QString slot, bool background, const EditorEnvironment& environment = EditorEnvironment::standard(),
                QObject* parent = nullptr);
    ~EditorModel() override;

    // ---- published state ---------------------------------------------------------
    const Project& project() const;

    // ---- plain state read and written by the panels and later work ----------------
    int transcriptVersion = 0;

    // ---- the parts ---------------------------------------------------------------------
    EditorState& state() { return *state_; }
    const EditorState& state() const { return *state_; }

    // ---- owned services (made once, never replaced) --------------------------------
    // The playhead, playback, rebuilds and the per-frame tick.
    Transport& transport() { return *transport_; }
    const Transport& transport() const { return *transport_; }
    TimelineViewState& view() { return *view_; }
    const TimelineViewState& view() const { return *view_; }
    ExportQueue& exports() { return *exports_; }
    // Importing, the media store and keeping the library in line with the disk.
    LibraryUpkeep& library() { return *library_; }
    const LibraryUpkeep& library() const { return *library_; }
    // The transcript store the tab's captions read.
    Transcripts& transcripts() const { return transcripts_; }

    Scheduler& scheduler() { return scheduler_; }
    EditorShell& shell() { return shell_; }
    Presenter& presenter() { return presenter_; }
    Defaults& defaults() { return defaults_; }

    const QString& slot() const { return slot_; }
    bool isBackground() const { return isBackground_; }

    // ---- the document and its history (undo, live edits, files, autosave) ----------------
    DocumentHistory& history() { return *history_; }
    const DocumentHistory& history() const { return *history_; }
    // One undo step (DocumentHistory::mutate).
    void mutate(const Edit& edit);

    // ---- opening files ---------------------------------------------------------------------
    void handleOpen(const QStringList& paths);

    // ---- sleeping and waking ----------------------------------------------------------------
    void suspend();
    void resume();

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

private:
    // Tests reach the plain assignments that the media library's own work
    // (imports, relinks) makes outside the undo history.
    friend struct EditorModelTestAccess;
    // Library bookkeeping writes the project, and ends the undo history after
    // a relink, outside the edit steps.
    friend class LibraryUpkeep;
    // The document reaches the rest of the tab when it loads and writes: the
    // playhead, the held media, the offer to locate missing files.
    friend class DocumentHistory;

    template <class T>
    void publish(T& field, T value, void (EditorModel::*changed)()) {
        emit aboutToChange();
        field = std::move(value);
        emit(this->*changed)();
    }


    // What follows a committed change of the project.
    void didChange();
    void pushAudioLevels(bool audibility);

    void findMissingSubjects();

    // Document.

    // Environment.
    Scheduler& scheduler_;
    Presenter& presenter_;
    EditorShell& shell_;
    Defaults& defaults_;
    Transcripts& transcripts_;

    // Fields in declaration order of the tab's state.
    std::unique_ptr<DocumentHistory> history_;
    std::unique_ptr<EditorState> state_;
    std::unique_ptr<TimelineViewState> view_;
    std::unique_ptr<LibraryUpkeep> library_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<ExportQueue> exports_;
    QString slot_;
    bool isBackground_ = false;

    // ---- Command state
    std::set<Uuid> playheadTargets() const;
    std::set<Uuid> selectionTargets() const;
    std::optional<Clip> freezeTarget() const;
    std::optional<Clip> dissolveTarget() const;
    std::vector<Clip> selectedForCopy() const;
    // Opens media added by a paste, then asks for a rebuild.
    void restoreAssets(const std::vector<MediaAsset>& assets);
    std::optional<EditorState::CopiedProperties> propertiesSource() const;
    std::vector<Clip> gradableSelection() const;
    void findSubject(const SubjectPick& pick, const Clip& clip, const struct MediaRuntime& media, bool picked);
    // Alive exactly as long as this model: the clipboard's weak source.
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
    std::shared_ptr<struct CommandServices> commandServices_;
    // The last caption blocks laid out and the key they were laid out for.
    mutable std::optional<std::pair<std::size_t, std::shared_ptr<const std::vector<CaptionBlock>>>> captionCache_;
    // ---- end of command state
};

}  // namespace qf
