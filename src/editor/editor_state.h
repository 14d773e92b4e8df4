#pragma once

// What one tab's editor shows and holds besides the document and the
// playhead: the selections, the tool and switches, the page and the sheets,
// the picking notes, the copy slots, the drag under way and the export page's
// last choices. Lives on the main thread and publishes through signals:
// `aboutToChange` before any published field changes, then the field's own
// signal. The editor model forwards `aboutToChange` as its own.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QString>

#include "editor/editor_page.h"
#include "export/export_settings.h"
#include "model/clip.h"
#include "model/color_records.h"
#include "model/media_tree.h"
#include "platform/core/uuid.h"

namespace qf {

class EditorModel;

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

class EditorState : public QObject {
    Q_OBJECT
public:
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
    // The export page's last choices in this tab: kept in memory for the
    // model's life and never saved. None until the export page first sets it.
    struct ExportDraft {
        ExportSettings settings;
        std::optional<ExportPreset> preset;  // none: custom settings
    };

    // Reads the stored switches from the model's defaults.
    explicit EditorState(EditorModel& model);
    ~EditorState() override;

    // ---- published state ---------------------------------------------------------
    const std::set<Uuid>& selection() const { return selection_; }
    const std::set<std::string>& captionSelection() const { return captionSelection_; }
    bool captionsFocused() const { return captionsFocused_; }
    const std::optional<std::string>& captionEditRequest() const { return captionEditRequest_; }
    const std::set<Uuid>& mediaSelection() const { return mediaSelection_; }
    const std::set<std::string>& folderSelection() const { return folderSelection_; }
    const std::optional<MediaReveal>& mediaReveal() const { return mediaReveal_; }
    const std::optional<std::string>& mediaFolder() const { return mediaFolder_; }
    Tool tool() const { return tool_; }
    bool snapping() const { return snapping_; }
    bool skimming() const { return skimming_; }
    bool thumbnails() const { return thumbnails_; }
    bool audioScrub() const { return audioScrub_; }
    bool sticky() const { return sticky_; }
    EditorPage page() const { return page_; }
    bool showExport() const { return showExport_; }
    const std::optional<std::set<Uuid>>& balancing() const { return balancing_; }
    const std::optional<QString>& balanceNote() const { return balanceNote_; }
    const std::optional<Uuid>& subjectPicking() const { return subjectPicking_; }
    const std::optional<QString>& subjectNote() const { return subjectNote_; }
    const std::map<Uuid, double>& subjectProgress() const { return subjectProgress_; }
    bool showAgents() const { return showAgents_; }
    bool viewerOnly() const { return viewerOnly_; }
    const std::optional<Uuid>& editingMarker() const { return editingMarker_; }
    bool showPlayheadTime() const { return showPlayheadTime_; }
    const std::optional<CopiedProperties>& copiedProperties() const { return copiedProperties_; }
    const std::map<std::string, Clip>& sectionCopies() const { return sectionCopies_; }
    const std::optional<GradeCopy>& copiedGrade() const { return copiedGrade_; }

    // Assignments that run the field's change handler.
    void setSelection(std::set<Uuid> ids);
    void setCaptionSelection(std::set<std::string> keys);
    void setCaptionsFocused(bool focused);
    void setCaptionEditRequest(std::optional<std::string> key);
    void setMediaSelection(std::set<Uuid> ids);
    void setFolderSelection(std::set<std::string> folders);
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
    // Set by the viewer's full-screen toggle and when the system leaves full screen.
    void setViewerOnly(bool on);
    void setBalancing(std::optional<std::set<Uuid>> clips);
    void setBalanceNote(std::optional<QString> note);
    void setSubjectPicking(std::optional<Uuid> clip);
    void setSubjectNote(std::optional<QString> note);
    void setSubjectProgress(std::map<Uuid, double> progress);
    void setEditingMarker(std::optional<Uuid> marker);
    void setShowPlayheadTime(bool show);
    void setCopiedProperties(std::optional<CopiedProperties> copied);
    void setSectionCopies(std::map<std::string, Clip> copies);
    void setCopiedGrade(std::optional<GradeCopy> grade);

    // ---- plain state, read and written without a change notice ------------------------
    // Where a shift-click in the library extends the range from.
    const std::optional<MediaPick>& mediaAnchor() const { return mediaAnchor_; }
    void setMediaAnchor(std::optional<MediaPick> pick) { mediaAnchor_ = std::move(pick); }
    const std::optional<DragPayload>& dragPayload() const { return dragPayload_; }
    void setDragPayload(std::optional<DragPayload> payload) { dragPayload_ = std::move(payload); }
    const std::optional<ExportDraft>& exportDraft() const { return exportDraft_; }
    void setExportDraft(std::optional<ExportDraft> draft) { exportDraft_ = std::move(draft); }
    // Whether the subject being picked is for the colour page's mask.
    bool subjectForColor() const { return subjectForColor_; }
    void setSubjectForColor(bool forColor) { subjectForColor_ = forColor; }
    // The subject searches under way, by subject id; dropping an entry lets
    // its search go.
    const std::map<Uuid, std::shared_ptr<void>>& subjectTasks() const { return subjectTasks_; }
    std::map<Uuid, std::shared_ptr<void>>& subjectTasks() { return subjectTasks_; }
    // Subjects whose search found no usable matte: not searched again by
    // themselves.
    const std::set<Uuid>& subjectsLost() const { return subjectsLost_; }
    std::set<Uuid>& subjectsLost() { return subjectsLost_; }

    // ---- selection helpers ---------------------------------------------------------------
    void clearMediaPicks();
    void selectAll();
    // On the colour page, selects the topmost visible picture under the playhead.
    void pickUnderPlayhead();

signals:
    void aboutToChange();
    void selectionChanged();
    void captionSelectionChanged();
    void captionsFocusedChanged();
    void captionEditRequestChanged();
    void mediaSelectionChanged();
    void folderSelectionChanged();
    void mediaRevealChanged();
    void mediaFolderChanged();
    void toolChanged();
    void snappingChanged();
    void skimmingChanged();
    void thumbnailsChanged();
    void audioScrubChanged();
    void stickyChanged();
    void pageChanged();
    void showExportChanged();
    void balancingChanged();
    void balanceNoteChanged();
    void subjectPickingChanged();
    void subjectNoteChanged();
    void subjectProgressChanged();
    void showAgentsChanged();
    void viewerOnlyChanged();
    void editingMarkerChanged();
    void showPlayheadTimeChanged();
    void copiedPropertiesChanged();
    void sectionCopiesChanged();
    void copiedGradeChanged();

private:
    EditorModel& model_;

    std::set<Uuid> selection_;
    std::set<std::string> captionSelection_;
    bool captionsFocused_ = false;
    std::optional<std::string> captionEditRequest_;
    std::set<Uuid> mediaSelection_;
    std::set<std::string> folderSelection_;
    std::optional<MediaReveal> mediaReveal_;
    std::optional<std::string> mediaFolder_;
    Tool tool_ = Tool::move;
    bool snapping_ = true;
    bool skimming_ = true;
    bool thumbnails_ = true;
    bool audioScrub_ = false;
    bool sticky_ = false;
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
    std::optional<Uuid> editingMarker_;
    bool showPlayheadTime_ = false;
    std::optional<CopiedProperties> copiedProperties_;
    std::map<std::string, Clip> sectionCopies_;
    std::optional<GradeCopy> copiedGrade_;

    std::optional<MediaPick> mediaAnchor_;
    std::optional<DragPayload> dragPayload_;
    std::optional<ExportDraft> exportDraft_;
    bool subjectForColor_ = false;
    std::map<Uuid, std::shared_ptr<void>> subjectTasks_;
    std::set<Uuid> subjectsLost_;
};

}  // namespace qf
