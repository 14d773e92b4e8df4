#pragma once

// The launch task each editor model runs once after it is made. It first
// waits for the built-in base video and the rebuild that lays it under the
// project (on a worker; the main loop runs on, and after a time limit the
// task goes on without them, saying so in the log). Then a normal
// start waits for the end of the application's launch and then reopens what
// the active tab showed when the app last ran (a background tab does that
// when it is first woken). A start with "--open <project>" opens that project
// instead and hands the model to the developer chain.

#include <functional>
#include <memory>

#include <QStringList>

namespace qf {

class EditorModel;

struct LaunchInputs {
    // The process arguments, read once when the task starts.
    QStringList arguments;
    // The developer chain after "--open <project>"; none: nothing runs after the open.
    std::function<void(EditorModel&, const QStringList&)> chain;
    // Shared by the models of one start: the first that opens "--open
    // <project>" takes it. None: every model may.
    std::shared_ptr<bool> openRoadTaken;
    // Prepares the base video and calls `done` on the main thread with
    // whether it loaded. None: the process's one load, on a worker.
    std::function<void(std::function<void(bool loaded)> done)> loadBaseVideo;
};

// How often the launch wait looks while the app is still starting, and how
// many times at most.
inline constexpr double kLaunchPollSleep = 0.02;
inline constexpr int kLaunchPollLimit = 100;
// How long the task waits for the base video, and then for the rebuild that
// uses it, before it goes on without them.
inline constexpr double kBaseVideoWait = 20;
inline constexpr double kFirstRebuildWait = 10;

void runLaunchTask(EditorModel& model, const LaunchInputs& inputs);

}  // namespace qf
