#include "editor/launch_task.h"

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/shell.h"

namespace qf {

namespace {

// How often the task looks again while the app is still starting.
constexpr double kLaunchPoll = 0.05;

}  // namespace

void runLaunchTask(EditorModel& model) {
    // Background tabs restore lazily, when they are first woken.
    if (model.isBackground() || !model.history().needsRestore()) return;
    if (model.shell().isLaunching()) {
        QPointer<EditorModel> weak(&model);
        model.scheduler().post(kLaunchPoll, [weak] {
            if (weak) runLaunchTask(*weak);
        });
        return;
    }
    model.history().setNeedsRestore(false);
    model.history().restoreLastSession();
}

}  // namespace qf
