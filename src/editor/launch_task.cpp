#include "editor/launch_task.h"

#include <optional>

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "editor/shell.h"
#include "editor/transport.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "render/base_video.h"

Q_LOGGING_CATEGORY(lcLaunch, "launch")

namespace qf {

namespace {

// One step of the task that waits for something with a time limit: `go`
// runs once, with whether the thing came in time, and whatever comes second
// (the thing or the limit) finds it done.
struct Wait {
    bool done = false;
    Scheduler::TimerHandle limit;
    QMetaObject::Connection connection;

    void finish() {
        done = true;
        limit.reset();
        QObject::disconnect(connection);
    }
};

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

// After the base video and its rebuild: the developer road or the restore.
void takeRoad(EditorModel& model, const LaunchInputs& inputs) {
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

// Asks for the rebuild that lays the base video under the project and goes
// on when it is applied. A background tab rebuilds when it is woken, so
// nothing is in flight for it and the road is taken at once.
void rebuildThenTakeRoad(EditorModel& model, const LaunchInputs& inputs) {
    Transport& transport = model.transport();
    transport.setNeedsRebuild();
    if (!transport.rebuildInFlight()) {
        takeRoad(model, inputs);
        return;
    }
    auto wait = std::make_shared<Wait>();
    QPointer<EditorModel> weak(&model);
    auto go = [weak, inputs, wait](bool inTime) {
        if (wait->done) return;
        wait->finish();
        if (!weak) return;
        if (!inTime)
            qCWarning(lcLaunch).nospace() << "The first rebuild wasn't done after " << kFirstRebuildWait
                                          << " s; the launch goes on without waiting for it.";
        takeRoad(*weak, inputs);
    };
    wait->connection = QObject::connect(&transport, &Transport::rebuilt, &model, [go] { go(true); });
    wait->limit = model.scheduler().after(kFirstRebuildWait, [go] { go(false); });
}

}  // namespace

void runLaunchTask(EditorModel& model, const LaunchInputs& inputs) {
    auto wait = std::make_shared<Wait>();
    QPointer<EditorModel> weak(&model);
    // With whether the base video loaded; none: the time limit came first.
    auto go = [weak, inputs, wait](std::optional<bool> loaded) {
        if (!weak) return;
        if (wait->done) {
            // In after the limit: the next rebuild lays it under the project.
            if (loaded.value_or(false)) weak->transport().setNeedsRebuild();
            return;
        }
        wait->finish();
        if (!loaded)
            qCWarning(lcLaunch).nospace() << "The base video wasn't ready after " << kBaseVideoWait
                                          << " s; the launch goes on without it.";
        else if (!*loaded)
            qCWarning(lcLaunch) << "The base video couldn't be prepared in"
                                << QString::fromStdString(BaseVideo::filePath())
                                << "; pictures are composed without it.";
        rebuildThenTakeRoad(*weak, inputs);
    };
    wait->limit = model.scheduler().after(kBaseVideoWait, [go] { go(std::nullopt); });
    auto done = [go](bool loaded) { go(loaded); };
    if (inputs.loadBaseVideo)
        inputs.loadBaseVideo(done);
    else
        runThenOnMain(backgroundWork(), &model, [] { return BaseVideo::load(WorkerPool::shared()); }, done);
}

}  // namespace qf
