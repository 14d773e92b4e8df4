#include "editor/launch_task.h"

#include <optional>

#include <QDir>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "editor/shell.h"

namespace qf {

namespace {

void restoreIfDue(EditorModel& model) {
    // A background tab keeps its flag: it restores when it is first woken.
    if (model.isBackground() || !model.history().needsRestore()) return;
    model.history().setNeedsRestore(false);
    model.history().restoreLastSession();
}

// Sleeps while the shell still reports launching, `sleeps` times at most
// before giving up on it; a look that finds the launch over does not sleep.
void waitForLaunch(EditorModel& model, int sleeps) {
    if (sleeps < kLaunchPollLimit && model.shell().isLaunching()) {
        QPointer<EditorModel> weak(&model);
        model.scheduler().post(kLaunchPollSleep, [weak, sleeps] {
            if (weak) waitForLaunch(*weak, sleeps + 1);
        });
        return;
    }
    restoreIfDue(model);
}

// The project after the first "--open"; none when it is the last argument.
std::optional<QString> openPath(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--open"));
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return QDir::current().absoluteFilePath(arguments[at + 1]);
}

}  // namespace

void runLaunchTask(EditorModel& model, const LaunchInputs& inputs) {
    const QStringList& arguments = inputs.arguments;
    const auto project = openPath(arguments);
    // Only one model of a start takes the developer road: a tab opened later
    // must not open the project again, re-queue its exports or end the process.
    const bool taken = inputs.openRoadTaken && *inputs.openRoadTaken;
    if (project && !taken) {
        if (inputs.openRoadTaken) *inputs.openRoadTaken = true;
        // A project that cannot be read reports itself; the chain runs on
        // whatever the tab holds.
        model.history().open(*project);
        if (inputs.chain) inputs.chain(model, arguments);
        return;
    }
    if (arguments.contains(QStringLiteral("--selftest"))) return;
    waitForLaunch(model, 0);
}

}  // namespace qf
