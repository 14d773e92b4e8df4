// The stdio bridge pointed at a test port. Each start of "the app" is recorded
// as one line in the file named by QF_TEST_LAUNCH_FILE, so a test can bring a
// server up in answer, as the real app would. Reads and stops as `quillframe
// --mcp` does.

#include <iostream>

#include <QCoreApplication>
#include <QFile>

#include "mcp/mcp_bridge.h"
#include "platform/core/c_numbers.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    qf::MCPBridge::Options options;
    options.port = static_cast<std::uint16_t>(qEnvironmentVariableIntValue("QF_TEST_MCP_PORT"));
    options.from = qf::MCPBridge::callerName(QCoreApplication::arguments());
    if (const int timeout = qEnvironmentVariableIntValue("QF_TEST_ANSWER_TIMEOUT_MS"); timeout > 0)
        options.answerTimeoutMs = timeout;
    const QString launchFile = qEnvironmentVariable("QF_TEST_LAUNCH_FILE");
    options.launchApp = [launchFile] {
        QFile file(launchFile);
        if (file.open(QIODevice::Append)) file.write("launch\n");
    };
    std::cout.setf(std::ios::unitbuf);
    return qf::MCPBridge::runOnStandardStreams(options);
}
