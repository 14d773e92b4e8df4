#include "magic/local/local_captions.h"

#include <algorithm>

#include "magic/local/local_brain.h"
#include "magic/local/local_support.h"
#include "magic/local/local_title.h"
#include "magic/local/request_text.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

bool LocalCaptions::removes(const std::string& request) {
    return says(request_text::lowered(request),
                {"remove", "delete", "take off", "take away", "get rid", "no caption", "no subtitle", "without caption",
                 "without subtitle", "turn off", "hide the caption", "hide caption"});
}

bool LocalCaptions::asks(const std::string& request, const Project& project) {
    if (!says(request_text::lowered(request),
              {"caption", "subtitle", "closed caption", "transcribe the", "words on screen as they talk"}))
        return false;
    if (LocalBrain::quotedWords(request)) return false;
    if (LocalTitle::newCut(request)) return false;
    if (removes(request)) return true;
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const Clip& c) { return c.kind == ClipKind::audio; });
}

bool LocalCaptions::wantedWithCut(const std::string& request) {
    return says(request_text::lowered(request), {"caption", "subtitle"}) && !removes(request) &&
           !LocalBrain::quotedWords(request);
}

std::set<Uuid> LocalCaptions::targets(const Project& project, const std::vector<Uuid>& selected) {
    std::set<Uuid> chosen = captionTargets(project, {selected.begin(), selected.end()});
    if (chosen.empty()) chosen = defaultCaptionTargets(project);
    return project.unlocked(chosen);
}

Outcome LocalCaptions::plan(const std::string& request, const MagicPointers& pointers, const Project& project,
                            const TranscriptFor& transcript) {
    if (removes(request)) {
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
    const std::set<Uuid> chosen = targets(project, pointers.selected);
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
