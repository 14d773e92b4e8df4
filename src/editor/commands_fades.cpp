// Fades removed from the selected clips at once.

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"

namespace qf {

using namespace commands;

void EditorModel::removeFades() {
    const std::set<Uuid> ids = project().unlocked(state().selection());
    if (ids.empty()) return;
    mutate([&ids](Project& p) {
        changeClips(p, ids, [](Clip& c) {
            c.fadeIn = 0;
            c.fadeOut = 0;
        });
    });
}

}  // namespace qf
