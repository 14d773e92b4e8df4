/*
 * Answers mention lookups with empty lists, empty strings or zero, whatever project, text or
 * selection is passed in.
 */
#include "magic/popover/mention_choices.h"

#include "editor/editor_model.h"

namespace qf {

MentionLabels MentionLabels::of(const Project&) { return {}; }
// The pointer is never null, so it can be dereferenced without a check; each call makes a separate
// object, so addresses can't be compared.
std::shared_ptr<const MentionLabels> MentionLabels::cached(const Project&) {
    return std::make_shared<const MentionLabels>();
}
std::vector<MentionOption> MentionOption::list(const QString&, const MentionInputs&) { return {}; }
std::vector<MentionOption> MentionOption::list(const QString&, const EditorModel&) { return {}; }

namespace MentionText {
QString clock(double) { return {}; }
QString duration(double) { return {}; }
QString count(std::size_t, const QString&) { return {}; }
std::size_t selectedClips(const Project&, const std::set<Uuid>&) { return 0; }
std::uint32_t tint(Marker::Tint) { return 0; }
}  // namespace MentionText

}  // namespace qf
