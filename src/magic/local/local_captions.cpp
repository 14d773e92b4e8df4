#include "magic/local/local_captions.h"

#include <algorithm>

#include "magic/local/local_support.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

std::set<Uuid> LocalCaptions::targets(const Project& project, const std::vector<Uuid>& selected) {
    std::set<Uuid> chosen = captionTargets(project, {selected.begin(), selected.end()});
    if (chosen.empty()) chosen = defaultCaptionTargets(project);
    return project.unlocked(chosen);
}

Outcome LocalCaptions::plan(const Ask& ask, const MagicPointers& pointers, const Project& project,
                            const TranscriptFor& transcript) {
    if (ask.remove) {
        if (!project.captions) return Outcome::saying("There are no captions to remove.");
        return planned(project,
                       {MagicEdit::change(std::nullopt, "No captions",
                                          [](Project& p) {
                                              p.captions.reset();
                                              p.captionFixes.reset();
                                              p.clips.mutateWhere([](const Clip& c) { return c.captioned.has_value(); },
                                                                  [](Clip& c) { c.captioned.reset(); });
                                          })},
                       "Removed the captions.");
    }
    // The clips the ask names, else the selection, else the clips that carry speech.
    std::vector<Uuid> named = ask.target.kind == AskTarget::Kind::edit ? pointers.selected : ask.target.clips;
    for (const Clip& c : project.clips)
        if (c.assetID && std::find(ask.target.files.begin(), ask.target.files.end(), *c.assetID) != ask.target.files.end())
            named.push_back(c.id);
    const std::set<Uuid> chosen = targets(project, named);
    if (chosen.empty()) return Outcome::saying("There's no one talking to caption. Pick a clip with sound and ask again.");
    Project captioned = project;
    addCaptions(captioned, chosen);
    const auto n = CaptionLayout::blocks(captioned, transcript).size();
    // The card points at the earliest target in the project's own order.
    Uuid first = *chosen.begin();
    for (const auto& c : project.clips)
        if (chosen.contains(c.id)) {
            first = c.id;
            break;
        }
    const std::string said =
        n > 0 ? "Captioned what's said: " + std::to_string(n) + " caption" + (n == 1 ? "" : "s") + " on the caption track."
              : std::string("Added a caption track, but no speech was heard in ") +
                    (chosen.size() == 1 ? "that clip" : "those clips") + ".";
    return planned(project, {MagicEdit::change(first, "Captions", [chosen](Project& p) { addCaptions(p, chosen); })},
                   said);
}

}  // namespace qf
