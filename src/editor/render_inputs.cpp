#include "editor/render_inputs.h"

#include "analysis/subject_mattes.h"
#include "editor/command_services.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "media/media_snapshot.h"
#include "media/media_store.h"
#include "model/caption_targets.h"
#include "model/project.h"
#include "speech/transcripts.h"

namespace qf {

CompositionInputs renderInputs(MediaStore& media, Transcripts& transcripts, std::shared_ptr<SubjectMatteStore> mattes) {
    return {media, media.renderContext(),
            [&transcripts](const std::string& soundPath) { return transcripts.transcript(soundPath); },
            mattesFrom(std::move(mattes))};
}

CompositionInputs renderInputs(EditorModel& model) {
    return renderInputs(model.library().media(), model.transcripts(), model.commandServices().mattes);
}

CompositionInputs detachedRenderInputs(EditorModel& model, const Project& project) {
    MediaStore& media = model.library().media();
    auto snapshot = media.snapshot(project);
    // Captions ask for the transcripts of their clips' sound by path; the
    // worker reads the ones found here.
    auto found = std::make_shared<std::map<std::string, Transcript>>();
    if (project.captions && !project.captions->hidden) {
        Transcripts& transcripts = model.transcripts();
        for (const Clip& c : captionedClips(project)) {
            if (!c.assetID) continue;
            const auto url = snapshot->soundURL(*c.assetID);
            if (!url || found->contains(*url)) continue;
            if (auto t = transcripts.transcript(*url)) found->emplace(*url, std::move(*t));
        }
    }
    CompositionInputs inputs{media, snapshot->renderContext(),
                             [found](const std::string& path) -> std::optional<Transcript> {
                                 auto it = found->find(path);
                                 if (it == found->end()) return std::nullopt;
                                 return it->second;
                             },
                             mattesFrom(model.commandServices().mattes)};
    inputs.snapshot = std::move(snapshot);
    return inputs;
}

}  // namespace qf
