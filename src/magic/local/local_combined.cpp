#include "magic/local/local_combined.h"

#include "magic/local/local_add.h"
#include "magic/local/local_support.h"
#include "magic/local/local_title.h"

namespace qf {

std::vector<LocalCombined::Part> LocalCombined::parts(const std::string& request, const Project& project) {
    std::vector<Part> out;
    if (LocalAdd::asks(request, project)) out.push_back(Part::add);
    if (LocalTitle::asks(request, project)) out.push_back(Part::title);
    if (LocalCaptions::asks(request, project)) out.push_back(Part::captions);
    return out;
}

void LocalCombined::Run::step(Part part, const std::string& request, const std::string& typed,
                              const MagicPointers& pointers, const LocalCaptions::TranscriptFor& transcript) {
    LocalPointed::Outcome o;
    switch (part) {
        case Part::add: o = LocalAdd::plan(request, typed, pointers, work); break;
        case Part::title: o = LocalTitle::plan(request, pointers.playhead, work); break;
        case Part::captions: o = LocalCaptions::plan(request, pointers, work, transcript); break;
    }
    said.push_back(o.said);
    if (!o.plan) return;
    for (const auto& task : o.plan->tasks) {
        task.edit.apply(work, 1);
        edits.push_back(task.edit);
    }
}

LocalPointed::Outcome LocalCombined::Run::outcome() const {
    std::string joined;
    for (std::size_t i = 0; i < said.size(); ++i) joined += (i ? " " : "") + said[i];
    if (edits.empty()) return LocalPointed::Outcome::saying(joined);
    return local_support::planned(base, edits, joined);
}

}  // namespace qf
