#pragma once

// One project tab's editor, on the main thread: the composition root of four
// parts that own their state and signals (the document and its history, the
// transport, library upkeep, editor state) and the home of the editing
// commands. A committed change of the project is published by the history,
// then the model brings the rest of the tab in line (`didChange`).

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

#include "editor/command_types.h"
#include "editor/editor_environment.h"
#include "editor/scheduler.h"
#include "model/media_tree.h"
#include "model/project.h"

namespace qf {

class DocumentHistory;
class EditorShell;
class EditorState;
class ExportQueue;
class LibraryUpkeep;
class Presenter;
class TimelineViewState;
class Transcripts;
class Transport;
struct CaptionBlock;
struct CommandServices;
struct DragPayload;
struct MediaRuntime;
struct StillPicture;

class EditorModel : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<void(Project&)>;

    EditorModel(QString slot, bool background, const EditorEnvironment& environment = EditorEnvironment::standard(),
                QObject* parent = nullptr);
    ~EditorModel() override;

    // ---- the parts, the tab's services and its environment ------------------------------
    DocumentHistory& history() { return *history_; }
    const DocumentHistory& history() const { return *history_; }
    Transport& transport() { return *transport_; }
    const Transport& transport() const { return *transport_; }
    LibraryUpkeep& library() { return *library_; }
    const LibraryUpkeep& library() const { return *library_; }
    EditorState& state() { return *state_; }
    const EditorState& state() const { return *state_; }
    TimelineViewState& view() { return *view_; }
    const TimelineViewState& view() const { return *view_; }
    ExportQueue& exports() { return *exports_; }
    // The transcript store the tab's captions read.
    Transcripts& transcripts() const { return transcripts_; }
    Scheduler& scheduler() { return scheduler_; }
    EditorShell& shell() { return shell_; }
    Presenter& presenter() { return presenter_; }
    Defaults& defaults() { return defaults_; }
    const QString& slot() const { return slot_; }
    bool isBackground() const { return isBackground_; }
    // The services above the model's own: measures, tracker, stills, threads.
    void setCommandServices(std::shared_ptr<CommandServices> services);
    CommandServices& commandServices() const;

    // The document's two verbs every command uses (DocumentHistory's own).
    const Project& project() const;
    void mutate(const Edit& edit);
    // Raised each time a transcript arrives while the project has captions.
    int transcriptVersion() const { return transcriptVersion_; }

    void handleOpen(const QStringList& paths);
    // A tab going to and coming back from the background.
    void suspend();
    void resume();

    // ---- Editing commands (commands_*.cpp): each picks its own clips and makes at most one undo step.
    // Cutting, deleting, gaps, links and tracks.
    using RippleTrimRange = qf::RippleTrimRange;
    void splitAtPlayhead();
    void split(const Uuid& clip, double at);  // the blade
    void deleteSelected(bool ripple); void deleteSelection(bool ripple); bool canDeleteSelected() const;
    void rippleTrim(bool head); std::optional<RippleTrimRange> rippleTrimRange(bool head) const;
    void deleteGap(const Uuid& on, double at);
    // Without tracks: those of the selected clips, else every track.
    void closeAllGaps(const std::optional<std::vector<Uuid>>& on = std::nullopt);
    void detachAudio(); bool selectionIsLinked() const;
    void addTrack(TrackKind kind); void removeTrack(const Uuid& id);

    // Freeze frame, reverse and transitions.
    void freezeFrame(double seconds); bool canFreezeFrame() const; void reverseSelection(); bool canReverse() const;
    void addTransitionAtPlayhead(); bool canAddDissolve() const;
    void setTransition(const Uuid& into, const std::optional<Transition>& transition);
    void setTransitions(const std::set<Uuid>& into, const std::function<void(std::optional<Transition>&)>& change);
    void makeRoomForTransitions(const std::set<Uuid>& into);

    // Speed and sound levels.
    void setSpeed(double speed); void resetPlayback(const std::set<Uuid>& volume); void evenOutLevels();
    std::map<Uuid, double> levelGains(const std::vector<Clip>& of, bool matchOutput);
    void duck(const Uuid& track, const std::optional<Uuid>& under, const std::optional<double>& amount);

    // Clipboard, duplicate and insertion. The clipboard is one for the whole
    // process, shared by every tab; it lives in memory only.
    using Clipboard = EditorClipboard;
    static Clipboard& clipboard();
    void copySelection(); void paste(); void duplicateSelection();
    bool canDuplicate() const;  // anything selected that copy and duplicate would take
    void insert(std::vector<Clip> clips); void addAtPlayhead(const DragPayload& payload);
    double payloadDuration(const DragPayload& payload) const;
    std::vector<Clip> makeClips(const DragPayload& payload, double at, const Uuid& videoTrack,
                                const Uuid& audioTrack) const;
    std::vector<Clip> placed(std::vector<Clip> clips, double at) const;

    // Clip properties, grades and fades (clips on locked tracks keep theirs).
    void copyProperties(); bool canCopyProperties() const; void pasteProperties(); bool canPasteProperties() const;
    void resetProperties(); bool canResetProperties() const; void removeEffects(); bool canRemoveEffects() const;
    void copyGrade(); bool canCopyGrade() const; void pasteGrade(); bool canPasteGrade() const; void removeFades();

    // Sequence settings: setSequence and setFPS refuse values the project
    // could not live with and return the reason; none when applied.
    static const std::vector<double>& frameRates();
    static double snappedFrameRate(const MediaAsset& asset);
    std::optional<QString> setSequence(int width, int height); std::optional<QString> setFPS(double fps);
    void setHDR(bool on);
    std::optional<MediaAsset> matchableAsset() const; void matchSequence(const MediaAsset& to);
    bool sequenceMatches(const MediaAsset& asset) const;
    std::optional<MediaAsset> revealableAsset() const; void revealInMedia(const std::optional<Uuid>& clip);
    void setExportTarget(const std::string& name, const std::string& directory);

    // Captions; hiding does nothing without a caption track.
    QString captionsMenuTitle() const; bool canCaption() const; void captionsFromMenu();
    int addCaptions(const std::optional<std::set<Uuid>>& to = std::nullopt);
    void removeCaptions(const std::optional<std::set<Uuid>>& from = std::nullopt);
    bool hasCaptions(const std::set<Uuid>& ids) const; bool captionsWaiting() const;
    std::vector<CaptionBlock> captionBlocks() const;
    std::vector<CaptionBlock> cachedCaptionBlocks() const;  // laid out again only when their inputs changed
    void selectCaptions(std::set<std::string> ids); void releaseCaptions(); void focusCaptions();
    void typeCaptionText(const CaptionBlock& block, const std::string& text);
    void setCaptionText(const CaptionBlock& block, const std::string& text); void deleteSelectedCaptions();
    void setCaptionStyle(bool live, bool settles, const std::function<void(CaptionStyle&)>& change);
    void setCaptionsHidden(bool hidden); void removeCaptionTrack();

    // Titles (editor/title_preset.h has their styles and names), markers, the
    // in/out range and the request history.
    enum class TitlePreset { title, subtitle, lowerThird, corner };
    void addTitle(TitlePreset preset);
    enum class AgentTab { claude, chatgpt, local };
    static const char* rawName(AgentTab tab);
    void addMarker(); void clearMarkers(); void renameMarker(const Uuid& id, const std::string& name);
    void updateMarker(const Uuid& id, const std::function<void(Marker&)>& change); void deleteMarker(const Uuid& id);
    void setInPoint(); void setOutPoint(); void clearRange();
    void addMagicPrompt(const std::string& text, AgentTab tab);

    // Smart-mask picking; searching again finds the subjects whose mattes are
    // missing or fall short of the part of the media their clip plays.
    void toggleSubjectPicking(const Uuid& clipID, bool forColor); void pickSubject(double x, double y);
    void stopSubject(const Uuid& subjectID); void searchMissingSubjects();
    static Project::ClosedRange subjectRange(const Clip& clip, double length);

    // White-balance picking and stills; `done` runs on the main thread. A
    // snapshot without a time is taken at the playhead.
    void toggleBalancing(const std::set<Uuid>& ids); void balance(double x, double y);
    void balanceOf(const Clip& clip, double x, double y, double at,
                   std::function<void(std::optional<std::pair<double, double>>)> done);
    void snapshot(const Project& of, double at, std::function<void(std::optional<StillPicture>)> done);
    void snapshot(std::optional<double> at, std::function<void(std::optional<StillPicture>)> done);

    // Zoom and pan animations.
    enum class TransformAxis { x, y };
    void toggleZoom(const std::vector<Uuid>& ids); void toggleZoom(const Uuid& id); void showZoomed(const Uuid& id);
    void toggleAxisMove(TransformAxis axis, const std::vector<Uuid>& ids);
    void showAxisTarget(const Uuid& id, TransformAxis axis);

    // Library selection and removal. The project side of a removal takes the
    // removed folder paths, chosen assets not under them, every removed asset
    // and the folders still being imported.
    void clickMedia(const MediaPick& pick, const std::vector<MediaPick>& items);
    void removeFolder(const std::string& path);
    void removeAssets(const std::set<Uuid>& ids, const std::set<std::string>& folders);
    static void removeFromLibrary(Project& project, const std::set<std::string>& folders,
                                  const std::set<Uuid>& chosen, const std::set<Uuid>& removed,
                                  const std::set<Uuid>& importing);
    static std::set<std::string> keptFolderSelection(const std::set<std::string>& selected,
                                                     const std::set<std::string>& removed);

signals:
    // Sent before any published field of any part changes, and when something
    // the views derive from changed without a field (transcripts).
    void aboutToChange();

private:
    friend struct EditorModelTestAccess;
    // Library bookkeeping writes the project, and ends the undo history after
    // a relink, outside the edit steps; the document reaches the playhead, the
    // held media and the offer to locate missing files when it loads.
    friend class LibraryUpkeep;
    friend class DocumentHistory;

    // What follows a committed change of the project.
    void didChange();
    void pushAudioLevels(bool audibility); void findMissingSubjects();

    // Command helpers.
    std::set<Uuid> playheadTargets() const;
    std::set<Uuid> selectionTargets() const;
    std::optional<Clip> freezeTarget() const;
    std::optional<Clip> dissolveTarget() const;
    std::vector<Clip> selectedForCopy() const;
    void restoreAssets(const std::vector<MediaAsset>& assets);  // opens a paste's media, then rebuilds
    // Scrolls into sight, once, the tracks that placed clips brought with them.
    void showNewTracks(const std::set<Uuid>& tracksBefore, const std::set<Uuid>& placed);
    std::vector<Clip> gradableSelection() const;
    void findSubject(const SubjectPick& pick, const Clip& clip, const MediaRuntime& media, bool picked);

    Scheduler& scheduler_;
    Presenter& presenter_;
    EditorShell& shell_;
    Defaults& defaults_;
    Transcripts& transcripts_;
    // The parts and services, made in this order and gone in the reverse one.
    std::unique_ptr<DocumentHistory> history_;
    std::unique_ptr<EditorState> state_;
    std::unique_ptr<TimelineViewState> view_;
    std::unique_ptr<LibraryUpkeep> library_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<ExportQueue> exports_;
    QString slot_;
    bool isBackground_ = false;
    int transcriptVersion_ = 0;
    // Alive exactly as long as this model: the clipboard's weak source.
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
    std::shared_ptr<CommandServices> commandServices_;
    // The last caption blocks laid out and the key they were laid out for.
    mutable std::optional<std::pair<std::size_t, std::shared_ptr<const std::vector<CaptionBlock>>>> captionCache_;
};

}  // namespace qf
