// Where the program's server and its stdio bridge meet: the fixed port 47920
// outside apps are configured for, or the port the developer setting names,
// which a copy under test uses beside the user's own Quillframe.

#include <cstdlib>
#include <optional>
#include <string>

#include <QProcess>
#include <gtest/gtest.h>

#include "mcp/mcp_bridge.h"
#include "mcp/mcp_server.h"
#include "mcp_fixture.h"
#include "support/own_network.h"

namespace qf::test {
namespace {

// Sets or clears the developer setting for one scope, and puts back what was there.
class PortSetting {
public:
    explicit PortSetting(const char* value) {
        if (const char* was = std::getenv(kAppPortVariable)) saved_ = was;
        if (value)
            ::setenv(kAppPortVariable, value, 1);
        else
            ::unsetenv(kAppPortVariable);
    }
    ~PortSetting() {
        if (saved_)
            ::setenv(kAppPortVariable, saved_->c_str(), 1);
        else
            ::unsetenv(kAppPortVariable);
    }
    PortSetting(const PortSetting&) = delete;
    PortSetting& operator=(const PortSetting&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(AppPort, TheDeveloperSettingNamesAPortAndAnythingElseLeaves47920) {
    const std::vector<std::pair<const char*, std::uint16_t>> cases = {
        {nullptr, 47920}, {"", 47920},   {"50123", 50123}, {"1", 1},         {"65535", 65535}, {"0", 47920},
        {"65536", 47920}, {"-5", 47920}, {"+5", 47920},    {" 5", 47920},    {"12ab", 47920},  {"123456", 47920},
        {"0050", 50},
    };
    for (const auto& [value, port] : cases) {
        const PortSetting setting(value);
        EXPECT_EQ(appPort(), port) << (value ? value : "(unset)");
    }
}

// The program's own bridge (`quillframe --mcp`), started with this test's
// environment, sends one initialize naming the client "probe" and ends.
void probeWithTheProgramsBridge() {
    QProcess bridge;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    bridge.setProcessEnvironment(env);
    bridge.start(QStringLiteral(QF_QUILLFRAME), {"--mcp"});
    ASSERT_TRUE(bridge.waitForStarted(30'000));
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"probe"}}})" "\n");
    bridge.closeWriteChannel();
    // The server answering it runs on this thread's loop.
    ASSERT_TRUE(spinUntil([&] { return bridge.state() == QProcess::NotRunning; }, 120'000));
    EXPECT_EQ(bridge.exitCode(), 0);
}

bool hasProbe(const MCPServer& server) {
    for (const auto& [id, client] : server.clients())
        if (client.name == "Probe") return true;
    return false;
}

#ifdef QF_QUILLFRAME
TEST(AppPort, ADeveloperPortMovesTheServerAndTheProgramsBridgeTogether) {
    // Every test program runs with a port of its own.
    const std::uint16_t port = appPort();
    ASSERT_NE(port, kAppPort);
    MCPServer server;
    server.start();
    ASSERT_TRUE(server.running());
    EXPECT_EQ(server.listeningPort(), port);
    EXPECT_FALSE(server.problem().has_value());
    EXPECT_EQ(MCPBridge::Options{}.port, port);
    probeWithTheProgramsBridge();
    EXPECT_TRUE(hasProbe(server));
}

// The user's own copy and a second one, alone on a loopback of their own.
TEST(AppPort, WithoutADeveloperPortTheFirstCopyTakes47920AndTheBridgeFindsIt) {
    QF_IN_OWN_NETWORK();
    ASSERT_EQ(appPort(), 47920);
    MCPServer first;
    first.start();
    ASSERT_TRUE(first.running());
    EXPECT_EQ(first.listeningPort(), 47920);
    EXPECT_FALSE(first.problem().has_value());
    MCPServer second;
    second.start();
    ASSERT_TRUE(second.running());
    EXPECT_NE(second.listeningPort(), 47920);
    EXPECT_EQ(second.problem().value_or(QString()),
              "Another copy of Quillframe is answering AI apps; this one only runs its own Magic.");
    EXPECT_EQ(MCPBridge::Options{}.port, 47920);
    probeWithTheProgramsBridge();
    EXPECT_TRUE(hasProbe(first));
    EXPECT_FALSE(hasProbe(second));
}
#endif

}  // namespace
}  // namespace qf::test
