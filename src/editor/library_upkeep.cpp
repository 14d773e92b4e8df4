/*
 * Sets up the library part from the model and the two services handed to it, and publishes its
 * state. Each setter passes its field, the new value and the field's signal to `publishField`
 * rather than assigning directly. The project is read through the model on every call, so no copy
 * is kept here that could go stale.
 */
#include "editor/library_upkeep.h"

#include "editor/editor_model.h"
#include "editor/published.h"
#include "media/library_on_disk.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"

namespace qf {

LibraryUpkeep::LibraryUpkeep(EditorModel& model, std::unique_ptr<MediaStore> media,
                             std::unique_ptr<SourcePreviewState> sourcePreview)
    : model_(model),
      scheduler_(model.scheduler()),
      presenter_(model.presenter()),
      watched_(std::make_shared<LibraryOnDisk::WatchedFiles>()),
      media_(std::move(media)),
      sourcePreview_(std::move(sourcePreview)) {}

// Defined here because the header only forward-declares the store and the preview, and deleting
// them through `unique_ptr` needs their complete types.
LibraryUpkeep::~LibraryUpkeep() = default;

const Project& LibraryUpkeep::project() const { return model_.project(); }

void LibraryUpkeep::setImportDropHover(bool hover) {
    publishField(this, importDropHover_, hover, &LibraryUpkeep::importDropHoverChanged);
}
void LibraryUpkeep::setIncomingFiles(std::vector<Uuid> ids) {
    publishField(this, incomingFiles_, std::move(ids), &LibraryUpkeep::incomingFilesChanged);
}
void LibraryUpkeep::setIncomingSelection(std::set<Uuid> ids) {
    publishField(this, incomingSelection_, std::move(ids), &LibraryUpkeep::incomingSelectionChanged);
}
void LibraryUpkeep::setImportCount(int count) {
    publishField(this, importCount_, count, &LibraryUpkeep::importCountChanged);
}
void LibraryUpkeep::setImportError(std::optional<QString> error) {
    publishField(this, importError_, std::move(error), &LibraryUpkeep::importErrorChanged);
}

}  // namespace qf
