#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QStringList>

#include "app/export_command.h"
#include "app/launch_flags.h"
#include "app/quillframe_app.h"
#include "app/render_frame_command.h"
#include "platform/core/allocator.h"
#include "platform/core/version.h"

int main(int argc, char** argv) {
    qf::tuneAllocator();
    // The usage, an unknown flag and a missing display end the process
    // before anything starts or reads the settings.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto settled = qf::settleCommandLine(arguments, qf::displayAvailable())) {
        std::fputs(settled->out.toLocal8Bit().constData(), stdout);
        std::fputs(settled->err.toLocal8Bit().constData(), stderr);
        return settled->status;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qf::kAppName, qf::kAppVersion);
            return 0;
        }
    }
    // Renders one frame of a project file without a window.
    if (qf::wantsRenderFrame(argc, argv)) return qf::runRenderFrame(argc, argv);
    // Exports a project file without a window.
    if (qf::wantsExport(argc, argv)) return qf::runExport(argc, argv);
    int status = 0;
    {
        qf::QuillframeApp app;
        status = app.run(argc, argv);
    }
    // The windows, the tabs and their writing are done and the application
    // object is gone. Workers of the shared pool may still be in an analysis
    // or a decode that nothing waits for any more; the libraries' own
    // teardown at exit (OpenCV's thread-local storage among them) would pull
    // their state from under them. End here instead, with the output flushed.
    std::fflush(nullptr);
    std::_Exit(status);
}
