/*
 * Takes the project, selection and playhead from the live editor model and hands them to `of`.
 */
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "magic/core/magic_times.h"

namespace qf {

MagicPointers MagicPointers::now(const EditorModel& model) {
    return MagicPointers::of(model.project(), model.state().selection(), model.transport().playhead());
}

}  // namespace qf
