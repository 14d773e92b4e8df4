#include "render/composition/composition_inputs.h"

#include <map>

#include "media/media_snapshot.h"
#include "media/media_store.h"
#include "model/caption_targets.h"
#include "model/project.h"

namespace qf {

CompositionInputs CompositionInputs::detached(const Project& project) const {
    auto still = media.snapshot(project);
    // The crossfades stay behind: they are of the project the inputs were
    // made for, which need not be this one.
    // Captions ask for the transcripts of their clips' sound by path; the
    // worker reads the ones found here.
    auto found = std::make_shared<std::map<std::string, Transcript>>();
    if (transcripts && project.captions && !project.captions->hidden) {
        for (const Clip& c : captionedClips(project)) {
            if (!c.assetID) continue;
            const auto url = still->soundURL(*c.assetID);
            if (!url || found->contains(*url)) continue;
            if (auto t = transcripts(*url)) found->emplace(*url, std::move(*t));
        }
    }
    CompositionInputs out{media, still->renderContext(),
                          [found](const std::string& path) -> std::optional<Transcript> {
                              auto it = found->find(path);
                              if (it == found->end()) return std::nullopt;
                              return it->second;
                          },
                          mattes};
    out.snapshot = std::move(still);
    return out;
}

}  // namespace qf
