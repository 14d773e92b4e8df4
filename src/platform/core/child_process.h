#pragma once

// Programs this process starts and waits on (an agent, ffmpeg) end with it:
// however it ends, quit, crash or kill, the system stops them too, so none
// goes on working, writing or holding a port for an app that is gone.

class QProcess;

namespace qf {

// Call before `start`. On Linux the child is killed when the thread that
// starts it ends (for a program it waits on, that is the process ending).
void endWithThisProcess(QProcess& process);

}  // namespace qf
