// How the agent-side checks call tools and read what they answer, the clip
// predicates, and the probe that asks a launcher script for the handshake.

#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/waits.h"
#include "editor/editor_model.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_server.h"
#include "mcp/tools/mcp_tools.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

using nlohmann::json;
using test::TempDir;
using test::writeFile;

// Holds the agent-side checks to exact results: how a tool's outcome becomes a ToolReply, which id
// is read from it, which clips count as a match and what a launcher script prints. Tool calls go
// through a table installed in MCPTools that answers later from the event loop, so the helpers
// under test have to wait for it. The tool table, the executable path and the log sink outlive a
// test, so the tests that replace them put them back. The last tests replay a plan's tasks in
// other orders and compare the project each one ends in.
json textItems(const std::string& text) { return json::array({{{"type", "text"}, {"text", text}}}); }

TEST(AgentSideCalls, RepliesAreReadAsAnAgentReadsThem) {
    struct Case {
        const char* what;
        MCPToolOutcome outcome;
        // Set only when the first text item holds an object or an array; a bare 3 is valid JSON
        // and still leaves it unset. With `error` unset too, the call succeeded but answered in
        // plain words.
        std::optional<nlohmann::json> parsed;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"a refusal gives its message and no JSON", {json::array(), "No clip with id nope."}, std::nullopt,
         "No clip with id nope."},
        {"an object", {textItems(R"({"id": "a"})"), std::nullopt}, json{{"id", "a"}}, std::nullopt},
        {"an array", {textItems("[1, 2]"), std::nullopt}, json::array({1, 2}), std::nullopt},
        {"a plain sentence is no JSON and no error", {textItems("Done."), std::nullopt}, std::nullopt, std::nullopt},
        {"a bare number is no JSON", {textItems("3"), std::nullopt}, std::nullopt, std::nullopt},
        {"an empty content list", {json::array(), std::nullopt}, std::nullopt, std::nullopt},
        {"a first item without text", {json::array({{{"type", "image"}}}), std::nullopt}, std::nullopt, std::nullopt},
        {"only the first item counts",
         {json::array({{{"type", "text"}, {"text", "hello"}}, {{"type", "text"}, {"text", "{}"}}}), std::nullopt},
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const ToolReply r = readOutcome(c.outcome);
        EXPECT_EQ(r.json, c.parsed) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(AgentSideCalls, IdsComeFromWhatWasAddedOrChanged) {
    struct Case {
        const char* what;
        std::optional<json> reply;
        // What id() gives. It looks under "added" first, in the first element of a list or in the
        // object itself, and uses the reply's own "id" only when "added" is neither. An empty
        // added list therefore gives "" even beside an "id" of "x".
        const char* id;
        // What added() gives. It accepts only a list under "added", so a single added object
        // yields "" here while id() still finds its id.
        const char* added;
    };
    const Case cases[] = {
        {"no reply", std::nullopt, "", ""},
        {"first of an added list", json{{"added", {{{"id", "a"}}, {{"id", "b"}}}}}, "a", "a"},
        {"an empty added list", json{{"added", json::array()}, {"id", "x"}}, "", ""},
        {"an added object", json{{"added", {{"id", "a"}}}, {"id", "x"}}, "a", ""},
        {"an added number falls back to the object's id", json{{"added", 3}, {"id", "x"}}, "x", ""},
        {"a list of objects", json::array({{{"id", "a"}}, {{"id", "b"}}}), "a", ""},
        {"an id that is a number", json{{"id", 4}}, "", ""},
        {"an added id that is a number", json{{"added", {{{"id", 4}}}}}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(id(c.reply), c.id) << c.what;
        EXPECT_EQ(added(c.reply), c.added) << c.what;
    }
}

TEST(AgentSideCalls, TitleAndSolidPredicatesCompareExactly) {
    Clip title{.kind = ClipKind::text};
    title.text.string = "Hello";
    title.text.size = 80;
    title.text.color = {1, 0, 0.7, 0.5};  // blue and alpha are not looked at
    title.text.x = 0.3;
    title.text.bold = false;
    EXPECT_TRUE(titleMatches(title));
    Clip green = title;
    green.text.color.g = 0.01;
    Clip bold = title;
    bold.text.bold = true;
    Clip wide = title;
    // Differs from 0.3 only in the eighth decimal and must still fail, so the comparison allows no
    // tolerance.
    wide.text.x = 0.30000001;
    for (const Clip& c : {green, bold, wide}) EXPECT_FALSE(titleMatches(c));
    EXPECT_FALSE(titleMatches(std::nullopt));

    Clip solid{.kind = ClipKind::solid};
    // Written as the same byte / 255 divisions because the colours are compared exactly: 0x44 is
    // 68, so red is 68 / 255, and a rounded 0.267 would not match.
    solid.color = {0x44 / 255.0, 0x55 / 255.0, 0x66 / 255.0, 1};
    EXPECT_TRUE(solidMatches(solid));
    Clip other = solid;
    // The colour stays the same, so only the kind can make this one fail.
    other.kind = ClipKind::text;
    EXPECT_FALSE(solidMatches(other));
    EXPECT_FALSE(solidMatches(std::nullopt));
}

// A table that answers every call with what it is told, later, as tools that
// wait do.
class ScriptedTable : public MCPToolTable {
public:
    explicit ScriptedTable(MCPToolOutcome answer) : answer_(std::move(answer)) {}
    json definitions() const override { return json::array(); }
    void call(const std::string& name, const json& arguments, EditorModel*, const MCPClient* client, MCPDraft*,
              std::function<void(MCPToolOutcome)> done) override {
        // Recorded at once, before the answer is posted, so `seen` keeps the order of the calls.
        seen.emplace_back(name, arguments);
        clientGiven = client != nullptr;
        // Queued on the application object, so call() returns before `done` runs and the answer
        // comes only once events are processed. Both `done` and the answer are copied into the
        // lambda, because the arguments of this call are gone by then.
        QMetaObject::invokeMethod(
            qApp, [done, answer = answer_] { done(answer); }, Qt::QueuedConnection);
    }
    std::vector<std::pair<std::string, json>> seen;
    // Tells about the latest call only. It also starts as false, so it means something only once
    // `seen` shows that a call was made.
    bool clientGiven = false;

private:
    MCPToolOutcome answer_;
};

TEST(AgentSideCalls, CallsWaitForALateAnswerAndPassArgumentsUnchanged) {
    EditorModel model(QString(), false);
    auto refusing = std::make_shared<ScriptedTable>(MCPToolOutcome{json::array(), "Nope."});
    MCPTools::install(refusing);
    const json arguments{{"clip_id", "c"}, {"scale", 1.5}};
    // callTransform() gives back the refusal's message; nullopt, as with the accepting table
    // below, means the tool took the change.
    EXPECT_EQ(callTransform(model, arguments), std::optional<std::string>("Nope."));
    const ToolReply r = call(model, "move_clip", {{"clip_id", "nope"}});
    EXPECT_EQ(r.error, std::optional<std::string>("Nope."));
    EXPECT_FALSE(r.json);
    // Stops the test here if a call is missing, since the next line reads the first element.
    ASSERT_EQ(refusing->seen.size(), 2u);
    // callTransform() chooses the tool name itself and passes the arguments on as they are, with
    // 1.5 still a number.
    EXPECT_EQ(refusing->seen[0], std::make_pair(std::string("set_transform"), arguments));
    EXPECT_FALSE(refusing->clientGiven);

    auto accepting = std::make_shared<ScriptedTable>(MCPToolOutcome{textItems("Moved."), std::nullopt});
    MCPTools::install(accepting);
    EXPECT_EQ(callTransform(model, arguments), std::nullopt);
    // The installed table is shared by the whole program, so tests that run later need the
    // standard one back.
    MCPTools::installStandard();
}

TEST(AgentSideCalls, ALauncherProbeGivesWhatTheScriptPrinted) {
    TempDir dir;
    const auto script = [&](const char* name, const QByteArray& body) {
        writeFile(dir.file(name), body);
        return dir.file(name);
    };
    // The script echoes the request it read, so the probe proves both ways.
    const std::string echoed = probeLauncher(script("echo.sh", "read line\nprintf '%s\\n' \"$line\"\n"));
    // The shell's `read` strips the newline that ends the request and printf adds one, so the
    // match also shows that the output is returned untrimmed.
    EXPECT_EQ(echoed, std::string(kInitializeLine) + "\n");
    // A script that cannot be run gives an empty string, the same as one whose output cannot be
    // used.
    EXPECT_EQ(probeLauncher(dir.file("missing.sh")), "");
    // Octal 377 and 376 are the bytes 0xFF and 0xFE, which never occur in UTF-8, so the output is
    // dropped as a whole.
    EXPECT_EQ(probeLauncher(script("bad.sh", "printf '\\377\\376'\n")), "");
}

TEST(AgentSideCalls, ALauncherThatHangsIsKilledAtTheBound) {
    TempDir dir;
    // `exec` puts sleep in the place of the shell, so the process that the probe started is the
    // one that hangs. Without it, killing the shell could leave sleep behind with the output pipe
    // still open.
    writeFile(dir.file("hang.sh"), "printf started\nexec sleep 600\n");
    // What was printed before the kill is still returned.
    EXPECT_EQ(probeLauncher(dir.file("hang.sh"), 500), "started");
}

TEST(AgentSideCalls, SpansReadBackExactly) {
    const Clip a{.start = 0, .duration = 2.5}, b{.start = 3, .duration = 1};
    // Each span is start to start plus duration, so 3 and 1 give 3.0-4.0, and whole seconds keep
    // their ".0".
    EXPECT_EQ(spanList({a, b}), R"(["0.0-2.5", "3.0-4.0"])");
    EXPECT_EQ(spanList({}), "[]");
}

}  // namespace
}  // namespace qf::diagnostics

namespace qf::diagnostics {
namespace {

// Children of this process that are still running.
std::vector<std::string> ownChildren() {
    std::vector<std::string> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        // Passes over folders in /proc that have no readable stat file, and processes that ended
        // after the listing was made.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // The command name sits in parentheses and may itself hold spaces or a ")", so the fields
        // are split only after the last one.
        const QString text = QString::fromUtf8(stat.readAll());
        // The fields after the command's closing parenthesis: state, parent id.
        const QStringList rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // For "4711 (sh) S 4200 ..." the rest begins with S and 4200, the state and the parent's
        // id. State Z is a process that has ended and only waits to be collected, so it does not
        // count as running.
        if (rest.size() > 1 && rest[1].toLongLong() == QCoreApplication::applicationPid() && rest[0] != "Z")
            found.push_back(text.toStdString());
    }
    return found;
}

// What the launcher printed, and the line, with a stranger on the app port
// that either never answers or answers as this program would.
TEST(AgentConnectCheck, AStrangerOnTheAppPortIsNamedAndNeverPassesForThisServer) {
    // The bundle's icon is the app's window icon, which only the app sets.
    QPixmap square(64, 64);
    square.fill(Qt::darkCyan);
    QGuiApplication::setWindowIcon(QIcon(square));
    const QByteArray imitation =
        R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{}},)"
        R"("serverInfo":{"name":"quillframe","title":"Quillframe","version":"1.0"}}})";
    for (const bool answers : {false, true}) {
        test::TempDir out;
        SelfTestRun run;
        run.outDir = out.path();
        AgentConnect::setExecutablePathForTesting(QF_APP_EXECUTABLE);
        // Holds the port the bridge asks: this test's own app port, which
        // the launcher's bridge inherits.
        QTcpServer stranger;
        // The port is taken before the check runs, so that the check finds it held by another
        // listener.
        ASSERT_TRUE(stranger.listen(QHostAddress::LocalHost, appPort())) << stranger.errorString().toStdString();
        QObject::connect(&stranger, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = stranger.nextPendingConnection()) {
                // In the silent round the connection is accepted and left open without a reply, so
                // the check has to give up by its own time limit.
                if (!answers) continue;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, imitation] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(imitation.size()) + "\r\n\r\n" + imitation);
                });
            }
        });
        const QString savedHome = AgentConnect::shared().home;

        const CheckLine line = agentConnectCheck(run, 3000);
        // Undone right after the check, before any expectation, so the path does not stay set for
        // later tests.
        AgentConnect::setExecutablePathForTesting({});

        // Never a pass for this server: a skip that names what holds the port
        // (this test program; the kernel keeps 15 letters of its name).
        const std::string holder = "test_diagnostics (pid " + std::to_string(QCoreApplication::applicationPid()) + ")";
        // "test_diagnostics" has 16 letters and the kernel keeps 15. Joining substr(0, 15) and
        // substr(16) leaves out just the final "s", which gives "test_diagnostic (pid N)".
        EXPECT_EQ(line.line, "AGENT CONNECT SKIP needs the MCP port " + std::to_string(appPort()) + ", which " +
                                 holder.substr(0, 15) + holder.substr(16) + " holds")
            << answers;
        // A skip counts as ok, so a port held by another program does not fail the run.
        EXPECT_TRUE(line.ok) << answers;
        // The listener the check started has gone; the home is back.
        EXPECT_FALSE(MCPServer::shared().listeningPort()) << answers;
        EXPECT_EQ(AgentConnect::shared().home, savedHome);
        EXPECT_TRUE(AgentConnect::shared().openInClaude);
        // The processes started by the launcher may take a moment to end, so this waits for them
        // instead of looking once. A child that stays behind fails the round.
        EXPECT_TRUE(waitUntil([] { return ownChildren().empty(); }, 10000)) << ownChildren().front();
    }
}

}  // namespace
}  // namespace qf::diagnostics

namespace qf::diagnostics {
namespace {

TEST(DraftReplay, OrdersKeepEveryWaitAndAreTheSameOnEveryRun) {
    MagicPlan plan;
    // Entry t lists the tasks that must come before task t: 1 waits for 0, and 3 waits for both 1
    // and 2, while 0, 2 and 4 are free to move.
    const std::vector<std::vector<int>> after = {{}, {0}, {}, {1, 2}, {}};
    for (const auto& a : after) plan.tasks.push_back({MagicEdit::remove({}, false), a, 0});
    const auto orders = replayOrders(plan, 20);
    // The plan's own order comes first, followed by the 20 drawn ones.
    ASSERT_EQ(orders.size(), 21u);
    EXPECT_EQ(orders[0], (std::vector<int>{0, 1, 2, 3, 4}));
    std::set<std::vector<int>> distinct;
    for (const auto& order : orders) {
        ASSERT_EQ(order.size(), after.size());
        std::set<int> placed;
        for (int t : order) {
            // `placed` holds the tasks that came earlier in this order, so a task drawn before one
            // it waits for is caught here.
            for (int a : after[size_t(t)]) EXPECT_TRUE(placed.count(a)) << t << " before " << a;
            placed.insert(t);
        }
        distinct.insert(order);
    }
    EXPECT_GT(distinct.size(), 3u);  // drawn, not the plan's order again and again
    // A second call has to draw the same orders, so an order that was reported by its number can
    // be replayed.
    EXPECT_EQ(replayOrders(plan, 20), orders);
}

TEST(DraftReplay, AnOrderThatEndsElsewhereIsNamedWithItsClips) {
    std::vector<std::string> lines;
    setLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    Project base;
    const Uuid v1 = base.videoTracks[0].id;
    const Clip a{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 2};
    const Clip b{.trackID = v1, .kind = ClipKind::solid, .start = 3, .duration = 1.5};
    // The removal does not wait for the placing it undoes.
    MagicPlan plan;
    plan.tasks = {{MagicEdit::place({a}, std::nullopt), {}, 0},
                  {MagicEdit::place({b}, std::nullopt), {}, 0},
                  {MagicEdit::remove({a.id}, false), {}, 0}};
    Project expected = base;
    // In the plan's order both clips are placed and `a` is then removed, so the expected project
    // holds only `b`.
    for (const MagicTask& t : plan.tasks) t.edit.apply(expected, 1);
    // Orders 0, 1 and 3 remove `a` after placing it and end with `b` alone. Orders 2 and 4 run the
    // removal first, when there is nothing to remove, so `a` stays and they differ.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}};

    EXPECT_FALSE(orderDiffers(base, plan, expected, orders, 0, false));
    // Only the two placings change places here, so the order in which clips were added must not
    // count as a difference.
    EXPECT_FALSE(orderDiffers(base, plan, expected, orders, 1, false));
    EXPECT_TRUE(orderDiffers(base, plan, expected, orders, 2, false));
    ASSERT_EQ(lines.size(), 1u);
    // "vs gone" means that clip `a`, from 0 to 2 seconds, is in this order's result but not in the
    // expected one; the counts 2/1 follow the same order.
    EXPECT_TRUE(lines[0].starts_with(R"(  order 2 [2, 0, 1] differs: ["solid@0.0-2.0 vs gone"] counts 2/1 after=[[], [], []] labels=[)"))
        << lines[0];
    // From the fourth order on only a verbose run writes the line; each still counts.
    EXPECT_FALSE(orderDiffers(base, plan, expected, orders, 3, false));
    EXPECT_TRUE(orderDiffers(base, plan, expected, orders, 4, false));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(orderDiffers(base, plan, expected, orders, 4, true));
    EXPECT_EQ(lines.size(), 2u);
    // The sink writes into the local `lines`, so it has to be taken out before that goes out of
    // scope.
    setLogSinkForTesting({});
}

}  // namespace
}  // namespace qf::diagnostics
