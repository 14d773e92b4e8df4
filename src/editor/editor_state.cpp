/*
 * Starts a tab's editor state from the stored defaults and carries out its plain field changes.
 * Each setter here hands publishField the new value, the member that holds it and that member's
 * signal, so these changes all go out along one path. The constructor instead writes the members
 * directly, and no change signal is sent for the values it loads.
 */
#include "editor/editor_state.h"

#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/published.h"

namespace qf {

// Keeps a reference to the model, so the model must outlive this object and its defaults must be
// ready before this runs. Four switches are read here; the rest start from their member
// initialisers, for example snapping at true.
EditorState::EditorState(EditorModel& model) : model_(model) {
    const Defaults& defaults = model_.defaults();
    // value_or fills in only for an empty optional, so a stored false stays false and a switch
    // with no stored value starts as true.
    skimming_ = storedBool(defaults, "skimming").value_or(true);
    thumbnails_ = storedBool(defaults, "thumbnails").value_or(true);
    audioScrub_ = defaults.boolValue("audioScrub", false);
    sticky_ = defaults.boolValue("stickyEdges", false);
}

EditorState::~EditorState() = default;

void EditorState::setViewerOnly(bool on) { publishField(this, viewerOnly_, on, &EditorState::viewerOnlyChanged); }
// The given set replaces the whole selection. To add one key, pass a copy of the current set with
// that key added.
void EditorState::setCaptionSelection(std::set<std::string> keys) {
    publishField(this, captionSelection_, std::move(keys), &EditorState::captionSelectionChanged);
}
void EditorState::setCaptionsFocused(bool focused) {
    publishField(this, captionsFocused_, focused, &EditorState::captionsFocusedChanged);
}
// Passing an empty optional withdraws the request.
void EditorState::setCaptionEditRequest(std::optional<std::string> key) {
    publishField(this, captionEditRequest_, std::move(key), &EditorState::captionEditRequestChanged);
}
void EditorState::setMediaSelection(std::set<Uuid> ids) {
    publishField(this, mediaSelection_, std::move(ids), &EditorState::mediaSelectionChanged);
}
void EditorState::setFolderSelection(std::set<std::string> folders) {
    publishField(this, folderSelection_, std::move(folders), &EditorState::folderSelectionChanged);
}
void EditorState::setMediaReveal(std::optional<MediaReveal> reveal) {
    publishField(this, mediaReveal_, std::move(reveal), &EditorState::mediaRevealChanged);
}
void EditorState::setMediaFolder(std::optional<std::string> folder) {
    publishField(this, mediaFolder_, std::move(folder), &EditorState::mediaFolderChanged);
}
void EditorState::setTool(Tool tool) { publishField(this, tool_, tool, &EditorState::toolChanged); }
void EditorState::setSnapping(bool on) { publishField(this, snapping_, on, &EditorState::snappingChanged); }
void EditorState::setShowExport(bool show) { publishField(this, showExport_, show, &EditorState::showExportChanged); }
void EditorState::setShowAgents(bool show) { publishField(this, showAgents_, show, &EditorState::showAgentsChanged); }
void EditorState::setBalancing(std::optional<std::set<Uuid>> clips) {
    publishField(this, balancing_, std::move(clips), &EditorState::balancingChanged);
}
void EditorState::setBalanceNote(std::optional<QString> note) {
    publishField(this, balanceNote_, std::move(note), &EditorState::balanceNoteChanged);
}
void EditorState::setSubjectPicking(std::optional<Uuid> clip) {
    publishField(this, subjectPicking_, std::move(clip), &EditorState::subjectPickingChanged);
}
void EditorState::setSubjectNote(std::optional<QString> note) {
    publishField(this, subjectNote_, std::move(note), &EditorState::subjectNoteChanged);
}
// Replaces the progress of all subjects at once: an id left out of the new map loses its entry.
void EditorState::setSubjectProgress(std::map<Uuid, double> progress) {
    publishField(this, subjectProgress_, std::move(progress), &EditorState::subjectProgressChanged);
}
void EditorState::setEditingMarker(std::optional<Uuid> marker) {
    publishField(this, editingMarker_, std::move(marker), &EditorState::editingMarkerChanged);
}
void EditorState::setShowPlayheadTime(bool show) {
    publishField(this, showPlayheadTime_, show, &EditorState::showPlayheadTimeChanged);
}
void EditorState::setCopiedProperties(std::optional<CopiedProperties> copied) {
    publishField(this, copiedProperties_, std::move(copied), &EditorState::copiedPropertiesChanged);
}
void EditorState::setSectionCopies(std::map<std::string, Clip> copies) {
    publishField(this, sectionCopies_, std::move(copies), &EditorState::sectionCopiesChanged);
}
void EditorState::setCopiedGrade(std::optional<GradeCopy> grade) {
    publishField(this, copiedGrade_, std::move(grade), &EditorState::copiedGradeChanged);
}

}  // namespace qf
