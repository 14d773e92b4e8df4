/*
 * Bundles media, transcripts and mattes into one CompositionInputs; the model overload forwards a
 * tab's own stores to the first, and the detached form builds on that result.
 */
#include "editor/render_inputs.h"

#include "analysis/subject_mattes.h"
#include "editor/command_services.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "model/project.h"
#include "speech/transcripts.h"

namespace qf {

CompositionInputs renderInputs(MediaStore& media, Transcripts& transcripts, std::shared_ptr<SubjectMatteStore> mattes) {
    // The lookup holds `transcripts` by reference, so that object must outlive its use.
    return {media, media.renderContext(),
            [&transcripts](const std::string& soundPath) { return transcripts.transcript(soundPath); },
            mattesFrom(std::move(mattes))};
}

CompositionInputs renderInputs(EditorModel& model) {
    return renderInputs(model.library().media(), model.transcripts(), model.commandServices().mattes);
}

CompositionInputs detachedRenderInputs(EditorModel& model, const Project& project) {
    return renderInputs(model).detached(project);
}

}  // namespace qf
