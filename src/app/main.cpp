#include <cstdio>
#include <cstring>

#include "app/export_command.h"
#include "app/quillframe_app.h"
#include "app/render_frame_command.h"
#include "platform/core/version.h"

int main(int argc, char** argv) {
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
    qf::QuillframeApp app;
    return app.run(argc, argv);
}
