// An MCP server with the test tool table and an editor model, on a free port
// it prints as its first line; it runs until stdin closes or a stop signal
// (SIGTERM, SIGINT, SIGHUP) comes.

#include <cstdio>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include "editor/editor_model.h"
#include "mcp/mcp_server.h"
#include "mcp_fixture.h"
#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"
#include "platform/core/defaults.h"
#include "platform/core/stop_signals.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    qf::setAppConfigDirForTesting(dir.filePath("config"));
    qf::Defaults::shared().setFilePath(dir.filePath("defaults.json"));
    qf::MCPTools::install(std::make_shared<qf::test::FakeTools>());
    qf::EditorModel model(QStringLiteral("mcp-test-server"), true);
    qf::MCPServer& server = qf::MCPServer::shared();
    server.setModel(&model);
    server.listen(0);
    if (!server.running()) return 1;
    std::printf("%u\n", static_cast<unsigned>(*server.listeningPort()));
    std::fflush(stdout);
    // A client that ends it with a signal rather than by closing stdin still
    // gets the same clean ending, so the temporary folder goes with it.
    qf::StopSignals stops;
    QObject::connect(&stops, &qf::StopSignals::arrived, &app, [&app] { app.quit(); });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        if (std::fread(buf, 1, sizeof buf, stdin) == 0) app.quit();
    });
    return app.exec();
}
