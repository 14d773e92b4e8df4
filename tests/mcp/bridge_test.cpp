// The stdio bridge as its own process, against a loopback server of this test.

#include <csignal>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/editor_model.h"
#include "mcp/mcp_server.h"
#include "mcp_fixture.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// A listener that takes every connection and drops it at once: each try of
// the bridge gets no HTTP answer, and the test can count them.
struct Dropper : QTcpServer {
    int tries = 0;
    Dropper() {
        QObject::connect(this, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++tries;
                s->abort();
                s->deleteLater();
            }
        });
    }
};

using Json = nlohmann::json;

class Bridge {
public:
    Bridge(quint16 port, const QString& launchFile, const QStringList& args = {}, int answerTimeoutMs = 0) {
        auto env = QProcessEnvironment::systemEnvironment();
        if (answerTimeoutMs > 0) env.insert("QF_TEST_ANSWER_TIMEOUT_MS", QString::number(answerTimeoutMs));
        env.insert("QF_TEST_MCP_PORT", QString::number(port));
        env.insert("QF_TEST_LAUNCH_FILE", launchFile);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QF_TEST_BRIDGE), args);
        EXPECT_TRUE(process.waitForStarted(60000));
    }
    ~Bridge() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
    }
    void send(const std::string& line) { process.write(QByteArray::fromStdString(line + "\n")); }
    // The next line the bridge writes, or an empty string after the time-out.
    std::string readLine(int timeoutMs = 60'000) {
        spinUntil([&] { return process.canReadLine(); }, timeoutMs);
        return process.readLine().trimmed().toStdString();
    }
    QProcess process;
};

int launches(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
}

TEST(BridgeTest, AnswersTheHandshakeOfflineAndSkipsWhatNeedsNoAnswer) {
    TempDir dir;
    const quint16 port = freePort();
    Bridge bridge(port, dir.file("launches"));
    bridge.send("   \t ");
    bridge.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})");
    const Json init = Json::parse(bridge.readLine());
    EXPECT_EQ(init["id"], 1);
    EXPECT_EQ(init["result"]["protocolVersion"], "2024-11-05");
    bridge.send(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
    EXPECT_EQ(Json::parse(bridge.readLine()), Json::parse(R"({"jsonrpc":"2.0","id":"p","result":{}})"));
    bridge.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    // The whole catalogue, though this program has no tool set at all.
    const Json tools = Json::parse(bridge.readLine())["result"]["tools"];
    EXPECT_EQ(tools.size(), 44u);
    EXPECT_EQ(tools, MCPTools::catalogue());
    bridge.send(R"({"jsonrpc":"2.0","id":null,"method":"prompts/get"})");
    EXPECT_EQ(Json::parse(bridge.readLine()),
              Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Method not found: prompts/get"}})"));
    // Neither the blank line nor the notification wrote anything or started the app.
    EXPECT_EQ(bridge.readLine(300), "");
    EXPECT_EQ(launches(dir.file("launches")), 0);
}

// Lines nested far deeper than any message: the bridge passes each on, writes
// nothing for it (the server refuses it and it has no id to answer), and
// answers the next line.
TEST(BridgeTest, DeeplyNestedLinesLeaveTheBridgeAnswering) {
    TempDir dir;
    const quint16 port = freePort();
    MCPServer server;
    server.listen(port);
    ASSERT_TRUE(server.running());
    Bridge bridge(port, dir.file("launches"));
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    bridge.send(R"({"jsonrpc":"2.0","method":"ping","id":)" + deep + "}");
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(Json::parse(bridge.readLine())["id"], 1);
    bridge.send(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"x","arguments":)" + deep + "}}");
    bridge.send(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    EXPECT_EQ(Json::parse(bridge.readLine())["id"], 2);
    EXPECT_EQ(bridge.process.state(), QProcess::Running);
    EXPECT_EQ(launches(dir.file("launches")), 0);
}

// A client that cuts a string inside an emoji sends half of a surrogate pair
// as an escape. Such a call is a request like any other: it is answered with
// its id, through the bridge as over HTTP, rather than left waiting.
TEST(BridgeTest, CallsCarryingHalfASurrogatePairAreAnswered) {
    TempDir dir;
    const quint16 port = freePort();
    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    EditorModel model(QStringLiteral("bridge-surrogates"), true);
    MCPServer server;
    server.setModel(&model);
    server.listen(port);
    ASSERT_TRUE(server.running());
    Bridge bridge(port, dir.file("launches"));
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"caption":"cut \ud83d"}}})");
    const std::string line = bridge.readLine();
    ASSERT_FALSE(line.empty());
    const Json answer = Json::parse(line);
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(answer["result"].value("isError", false), false) << line;
    EXPECT_NE(answer["result"]["content"][0]["text"].get<std::string>().find("cut \xEF\xBF\xBD"), std::string::npos)
        << line;
    const RawReply direct = sendRaw(port, post(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":{"x":"\udfff"}}})"));
    EXPECT_EQ(direct.status, 200);
    EXPECT_EQ(direct.json()["id"], 2);
    EXPECT_EQ(tools->calls, 2);
    MCPTools::install(nullptr);
}

TEST(BridgeTest, ToolCallStartsTheAppAndReplaysInitialize) {
    TempDir dir;
    const quint16 port = freePort();
    const QString launchFile = dir.file("launches");
    Bridge bridge(port, launchFile, {"--from", "codex"});
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"codex-mcp-client"}}})");
    ASSERT_FALSE(bridge.readLine().empty());

    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    MCPServer server;
    bridge.send(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"fail"}})");
    // The bridge starts "the app" once; the app's server comes up in answer.
    ASSERT_TRUE(spinUntil([&] { return launches(launchFile) == 1; }));
    server.listen(port);
    ASSERT_TRUE(server.running());
    const std::string line = bridge.readLine();
    ASSERT_FALSE(line.empty());
    const Json answer = Json::parse(line);
    EXPECT_EQ(answer["id"], 9);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "Quillframe isn't ready yet.");
    // The replayed initialize made the session the call then used.
    ASSERT_EQ(server.clients().size(), 1u);
    EXPECT_EQ(server.clients().begin()->second.name, "Codex");
    EXPECT_EQ(launches(launchFile), 1);

    // Later lines go straight to the server now that it answers.
    bridge.send(R"({"jsonrpc":"2.0","id":10,"method":"ping"})");
    EXPECT_EQ(Json::parse(bridge.readLine())["id"], 10);
    MCPTools::install(nullptr);
}

// An app that takes each request and is still working when the bridge's
// wait runs out. A tool call is then answered as possibly carried out, and is
// neither sent again nor made the reason to start another app.
struct Silent : QTcpServer {
    int requests = 0;
    std::vector<QPointer<QTcpSocket>> held;
    Silent() {
        QObject::connect(this, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++requests;
                held.emplace_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
            }
        });
    }
};

TEST(BridgeTest, AToolCallThatOutlastsTheWaitIsNotSentAgain) {
    TempDir dir;
    Silent app;
    ASSERT_TRUE(app.listen(QHostAddress::LocalHost, 0));
    Bridge bridge(app.serverPort(), dir.file("launches"), {}, 400);
    bridge.send(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"set_captions"}})");
    const std::string line = bridge.readLine(20'000);
    ASSERT_FALSE(line.empty());
    const Json answer = Json::parse(line);
    EXPECT_EQ(answer["id"], 5);
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("may still be carried out"), std::string::npos)
        << line;
    // A notification that outlasts the wait is not sent again either.
    bridge.send(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"add_title"}})");
    bridge.send(R"({"jsonrpc":"2.0","id":6,"method":"ping"})");
    // The ping outlasts the wait too; it is answered from the bridge itself.
    EXPECT_EQ(Json::parse(bridge.readLine(20'000))["id"], 6);
    EXPECT_EQ(app.requests, 3);
    EXPECT_EQ(launches(dir.file("launches")), 0);
}

// The initialize that was answered offline is replayed before the next tool
// call; an app that takes that replay and stays silent past the wait is not
// sent it again, nor the call, nor started anew: the call is answered at once.
TEST(BridgeTest, AReplayedInitializeThatOutlastsTheWaitIsNotSentAgain) {
    TempDir dir;
    Silent app;
    ASSERT_TRUE(app.listen(QHostAddress::LocalHost, 0));
    Bridge bridge(app.serverPort(), dir.file("launches"), {}, 400);
    // The initialize itself outlasts the wait, so the bridge answers it and keeps it.
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    EXPECT_EQ(Json::parse(bridge.readLine(20'000))["id"], 1);
    bridge.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_project"}})");
    const std::string line = bridge.readLine(20'000);
    ASSERT_FALSE(line.empty());
    const Json answer = Json::parse(line);
    EXPECT_EQ(answer["id"], 2);
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_EQ(app.requests, 2);  // the initialize and its one replay
    EXPECT_EQ(launches(dir.file("launches")), 0);
}

// A tool that tells its progress at once and answers when the test lets it.
class HeldTools final : public MCPToolTable {
public:
    Json definitions() const override { return Json::array(); }
    void call(const std::string&, const Json&, EditorModel*, const MCPClient*, MCPDraft*,
              std::function<void(MCPToolOutcome)> done) override {
        const MCPTools::Progress progress = MCPTools::startingProgress();
        QTimer::singleShot(0, [progress] {
            if (progress) progress(0.5, "waiting for its turn");
        });
        held = std::move(done);
    }
    void answer() {
        MCPToolOutcome outcome;
        outcome.content = Json::array({{{"type", "text"}, {"text", "done"}}});
        std::exchange(held, {})(outcome);
    }
    std::function<void(MCPToolOutcome)> held;
};

// An agent that asks for progress is told it line by line while its call
// waits, and then gets the answer as a line of its own.
TEST(BridgeTest, ProgressAndTheAnswerOfAStreamedReplyGoOutAsLines) {
    TempDir dir;
    const quint16 port = freePort();
    auto tools = std::make_shared<HeldTools>();
    MCPTools::install(tools);
    EditorModel model(QStringLiteral("mcp-bridge-progress"), true);
    MCPServer server;
    server.setModel(&model);
    server.listen(port);
    ASSERT_TRUE(server.running());
    Bridge bridge(port, dir.file("launches"));
    bridge.send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"add_title","_meta":{"progressToken":"p7"}}})");
    const std::string told = bridge.readLine(20'000);
    ASSERT_FALSE(told.empty());
    const Json progress = Json::parse(told);
    EXPECT_EQ(progress["method"], "notifications/progress");
    EXPECT_EQ(progress["params"]["progressToken"], "p7");
    EXPECT_EQ(progress["params"]["message"], "waiting for its turn");
    ASSERT_TRUE(tools->held);
    tools->answer();
    const Json answer = Json::parse(bridge.readLine(20'000));
    EXPECT_EQ(answer["id"], 3);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "done");
    // Nothing more follows the answer; the next request is answered in turn.
    bridge.send(R"({"jsonrpc":"2.0","id":4,"method":"ping"})");
    EXPECT_EQ(Json::parse(bridge.readLine(20'000))["id"], 4);
    EXPECT_EQ(launches(dir.file("launches")), 0);
    server.setModel(nullptr);
    MCPTools::install(nullptr);
}

// An app that starts to stream its answer, tells one step of progress in
// lines ended by CR LF, and goes away before the answer.
struct CutShort : QTcpServer {
    CutShort() {
        QObject::connect(this, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n"
                             "event: message\r\ndata: {\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\",\r\n"
                             "data: \"params\":{\"progressToken\":1,\"progress\":1}}\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
    }
};

TEST(BridgeTest, AStreamThatEndsBeforeItsAnswerIsAnsweredAsNotAnswering) {
    TempDir dir;
    CutShort app;
    ASSERT_TRUE(app.listen(QHostAddress::LocalHost, 0));
    Bridge bridge(app.serverPort(), dir.file("launches"));
    bridge.send(R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"add_title","_meta":{"progressToken":1}}})");
    // The event's two data lines are one message.
    const Json progress = Json::parse(bridge.readLine(20'000));
    EXPECT_EQ(progress["method"], "notifications/progress");
    EXPECT_EQ(progress["params"]["progress"], 1);
    const Json answer = Json::parse(bridge.readLine(20'000));
    EXPECT_EQ(answer["id"], 8);
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_EQ(launches(dir.file("launches")), 0);
}

// A call that only reads is tried again however its tries fail; here every
// connection is dropped.
TEST(BridgeTest, GivesUpAfterEightyTriesAQuarterSecondApart) {
    TempDir dir;
    Dropper dropper;
    ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost, 0));
    const int& tries = dropper.tries;
    Bridge bridge(dropper.serverPort(), dir.file("launches"));
    QElapsedTimer timer;
    timer.start();
    bridge.send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_project"}})");
    const std::string line = bridge.readLine(60'000);
    ASSERT_FALSE(line.empty());
    EXPECT_GE(timer.elapsed(), 80 * 250 - 500);
    const Json answer = Json::parse(line);
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_EQ(answer["error"]["message"],
              "Quillframe isn't answering. Open Quillframe and turn on AI Agents (Quillframe menu > AI Agents\u2026).");
    // 80 tries; Qt's network layer may resend a request once on its own when a
    // fresh connection drops before any answer, so a connection or two more.
    EXPECT_GE(tries, 80);
    EXPECT_LE(tries, 84);
    EXPECT_EQ(launches(dir.file("launches")), 1);
}

// An app that reads the first request whole and then goes away without an
// answer, as one that quits or crashes part way through a call does; from the
// second request on it answers.
struct GoneMidCall : QTcpServer {
    std::vector<QByteArray> calls;  // the tool calls it read
    GoneMidCall() {
        QObject::connect(this, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, received] {
                    *received += s->readAll();
                    const qsizetype head = received->indexOf("\r\n\r\n");
                    if (head < 0 || !received->endsWith("}")) return;
                    const QByteArray body = received->mid(head + 4);
                    if (body.contains("tools/call")) calls.push_back(body);
                    if (calls.size() == 1 && body.contains("tools/call")) {
                        s->abort();
                    } else {
                        const QByteArray answer =
                            R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":"read"}]}})";
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
                        s->disconnectFromHost();
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

// A tool call whose answer was lost after the app took it is sent again only
// when it changes nothing; an edit (or a name the bridge doesn't know) is
// answered with an error that says it may have been carried out, and no copy
// of the app is started for it: one started now would restore the edit and
// then make it again.
TEST(BridgeTest, ACallTheAppTookIsNotSentAgainUnlessItOnlyReads) {
    struct Case {
        const char* tool;
        std::size_t calls;  // how many times the app got it
        int launches;
    };
    for (const Case& c : {Case{"add_title", 1, 0}, Case{"delete_clips", 1, 0}, Case{"echo", 1, 0},
                          Case{"get_project", 2, 1}, Case{"list_media", 2, 1}}) {
        SCOPED_TRACE(c.tool);
        TempDir dir;
        GoneMidCall app;
        ASSERT_TRUE(app.listen(QHostAddress::LocalHost, 0));
        Bridge bridge(app.serverPort(), dir.file("launches"));
        bridge.send(std::string(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")") + c.tool +
                    R"(","arguments":{}}})");
        const std::string line = bridge.readLine(30'000);
        const Json answer = Json::parse(line, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << line;
        EXPECT_EQ(answer["id"], 7);
        EXPECT_EQ(app.calls.size(), c.calls) << line;
        if (c.calls == 1) {
            ASSERT_TRUE(answer.contains("error")) << line;
            EXPECT_EQ(answer["error"]["code"], -32000) << line;
            EXPECT_NE(answer["error"]["message"].get<std::string>().find("may have been carried out"),
                      std::string::npos)
                << line;
        } else {
            ASSERT_TRUE(answer.contains("result")) << line;
            EXPECT_EQ(answer["result"]["content"][0]["text"], "read") << line;
        }
        EXPECT_EQ(launches(dir.file("launches")), c.launches);
        // The bridge goes on with the next line.
        bridge.send(R"({"jsonrpc":"2.0","id":8,"method":"ping"})");
        EXPECT_FALSE(bridge.readLine(30'000).empty());
    }
}

// SIGINT, SIGTERM and SIGHUP end the bridge with status 1, whatever it is
// doing: waiting for a line, waiting for the app's answer, or pausing between
// tries while the app starts. A request under way is abandoned: its
// connection closes.
TEST(BridgeTest, AStopSignalEndsTheBridgeWhileItWaitsForInput) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        Bridge bridge(freePort(), dir.file("launches"));
        bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
        ASSERT_FALSE(bridge.readLine().empty());  // up, and now waiting for the next line
        ASSERT_EQ(::kill(static_cast<pid_t>(bridge.process.processId()), signal), 0);
        ASSERT_TRUE(bridge.process.waitForFinished(10'000));
        EXPECT_EQ(bridge.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bridge.process.exitCode(), 1);
    }
}

TEST(BridgeTest, AStopSignalAbandonsTheRequestUnderWay) {
    TempDir dir;
    // A server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> held;
    QByteArray received;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        held = silent.nextPendingConnection();
        QObject::connect(held, &QTcpSocket::readyRead, [&] { received += held->readAll(); });
    });
    Bridge bridge(silent.serverPort(), dir.file("launches"));
    bridge.send(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"echo"}})");
    ASSERT_TRUE(spinUntil([&] { return received.contains("tools/call"); }));
    ASSERT_EQ(::kill(static_cast<pid_t>(bridge.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(bridge.process.waitForFinished(10'000));
    EXPECT_EQ(bridge.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.process.exitCode(), 1);
    EXPECT_TRUE(spinUntil([&] { return !held || held->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(launches(dir.file("launches")), 0);

    // Between tries while "the app" starts, the pause is cut short too.
    Dropper dropper;
    ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost, 0));
    const int& tries = dropper.tries;
    Bridge starting(dropper.serverPort(), dir.file("launches"));
    starting.send(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"get_project"}})");
    ASSERT_TRUE(spinUntil([&] { return tries >= 2; }));
    ASSERT_EQ(::kill(static_cast<pid_t>(starting.process.processId()), SIGINT), 0);
    // Long before the 80 tries (20 s) would have run out.
    ASSERT_TRUE(starting.process.waitForFinished(10'000));
    EXPECT_EQ(starting.process.exitCode(), 1);
    EXPECT_LT(tries, 80);
    EXPECT_EQ(starting.process.readAllStandardOutput(), "");
}

#ifdef QF_QUILLFRAME
// The program's own launch order hands "--mcp" to the bridge before any
// window exists. Whether or not some copy of the app serves the fixed port
// here, these handshake answers are the same.
TEST(BridgeTest, TheProgramBecomesTheBridgeWithMcp) {
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QF_QUILLFRAME), {"--mcp", "--from", "codex"});
    ASSERT_TRUE(program.waitForStarted(5000));
    program.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n"
                  R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})" "\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitCode(), 0);
    const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(Json::parse(lines[0].toStdString()), Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
    EXPECT_EQ(Json::parse(lines[1].toStdString())["result"]["protocolVersion"], "2025-03-26");
}

TEST(BridgeTest, TheProgramsBridgeStopsOnASignal) {
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QF_QUILLFRAME), {"--mcp"});
    ASSERT_TRUE(program.waitForStarted(5000));
    program.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(spinUntil([&] { return program.canReadLine(); }, 30'000));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGHUP), 0);
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}
#endif

}  // namespace
}  // namespace qf::test
