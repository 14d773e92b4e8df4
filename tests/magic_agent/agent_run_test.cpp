// Agent runs against fake agent programs: small scripts in a scratch home
// that record their arguments and standard input, call the real MCP server
// over loopback with the draft address they were given, print recorded event
// lines and exit with a chosen status.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include "editor/document_history.h"
#include "editor_fixture.h"
#include "magic/agent/agent_launch.h"
#include "magic/agent/agent_run.h"
#include "magic/magic_show.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_server.h"
#include "mcp/tools/mcp_tools.h"

namespace qf::test {
namespace {

// What the fake program does after recording its input, carried out in the order of the fields,
// except that hang comes before the exit code. A default Fake only records what it was given and
// exits with 0.
struct Fake {
    std::vector<std::string> calls{};  // tools/call params, as JSON
    std::vector<std::string> lines{};  // standard output, each ended by a newline
    std::string unended{};             // printed last, without a newline
    std::string errorText{};           // standard error
    int exitCode = 0;
    // The exit code has no effect when this is set, because the script never gets to its exit
    // line.
    bool hang = false;               // waits to be stopped
};

// Inside single quotes the shell takes everything literally except the quote itself. Each one
// therefore closes the string, adds an escaped quote and opens the string again, so that JSON and
// apostrophes arrive unchanged.
QString shellQuote(const std::string& text) {
    QString q = QString::fromStdString(text);
    q.replace("'", "'\\''");
    return "'" + q + "'";
}

// The agent, the run, the server and the connect settings are shared objects that outlive a test.
// SetUp points them at this fixture and its scratch home, and TearDown has to put them back, or
// the next test would start from what this one left.
class AgentRunTest : public EditorFixture {
protected:
    void SetUp() override {
        MCPTools::installStandard();
        // Read before the next line overwrites it, as TearDown needs the real value.
        savedHome = AgentConnect::shared().home;
        AgentConnect::shared().home = temp.file("home");
        QDir().mkpath(temp.file("home/.local/bin"));
        AgentRun& run = AgentRun::shared();
        // The callback captures this fixture, so TearDown has to clear it before the fixture is
        // gone.
        run.logLine = [this](const QString& line) { logged << line; };
        AgentRun::install();
        // A note left from an earlier test would satisfy a wait for a note at once.
        MagicAgent::shared().setNote(std::nullopt);
    }
    void TearDown() override {
        // Stopping only asks for the end. The wait after it, at most 5 real seconds, lets the
        // process go away before the server and home folder it uses are changed.
        MagicAgent::shared().stop();
        runUntil([] { return AgentRun::shared().process() == nullptr; }, 5);
        // Anything still due within a second on the manual clock can run here, while the log
        // callback and the scratch home are still in place.
        clock.advance(1);
        AgentRun::shared().logLine = nullptr;
        // A test may have switched AI apps off, and this setting is shared. The server itself is
        // stopped last.
        MCPServer::shared().setEnabled(true);
        AgentConnect::shared().home = savedHome;
        MCPServer::shared().stop();
    }

    // Writes the fake program for `kind` into the scratch home.
    void writeFake(MagicAgent::Kind kind, const Fake& fake) {
        // The file name and place are what makes the program be found as the real one, so they
        // have to follow the agent's kind.
        const QString bin = temp.file(kind == MagicAgent::Kind::claude ? "home/.local/bin/claude"
                                                                       : "home/.local/bin/codex");
        const QString dir = temp.file("record");
        QDir().mkpath(dir);
        // A call whose first argument is neither -p nor --search exits with 0 before anything is
        // recorded, so it can't overwrite the files of the real run. Otherwise the script stores
        // its arguments one to a line, then all of standard input, and picks the draft address out
        // of the stored arguments for the calls below.
        QString script = "#!/bin/bash\n"
                         "case \"$1\" in -p|--search) ;; *) exit 0;; esac\n"
                         "dir=" + shellQuote(dir.toStdString()) + "\n"
                         "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n"
                         "cat > \"$dir/stdin.txt\"\n"
                         "url=$(grep -o 'http://127.0.0.1:[0-9]*/mcp?draft=[A-Za-z0-9-]*' \"$dir/args.txt\" | head -n1)\n"
                         "echo \"$url\" > \"$dir/url.txt\"\n";
        // Each call needs its own JSON-RPC id, counted up from 1.
        int id = 1;
        for (const std::string& call : fake.calls) {
            const std::string body = R"({"jsonrpc":"2.0","id":)" + std::to_string(id++) +
                                     R"(,"method":"tools/call","params":)" + call + "}";
            // Replies are appended, with a line break after each so a test can split them. The
            // file isn't emptied by writeFake, so two runs with calls in one test would add up in
            // it.
            script += "curl -s -X POST -H 'Content-Type: application/json' -H 'Accept: application/json, "
                      "text/event-stream' --data " + shellQuote(body) + " \"$url\" >> \"$dir/replies.txt\"\n"
                      "echo >> \"$dir/replies.txt\"\n";
        }
        // The text is an argument of printf and not its format, so percent signs and backslashes
        // in the JSON are printed as they are.
        for (const std::string& line : fake.lines) script += "printf '%s\\n' " + shellQuote(line) + "\n";
        if (!fake.unended.empty()) script += "printf '%s' " + shellQuote(fake.unended) + "\n";
        if (!fake.errorText.empty()) script += "printf '%s' " + shellQuote(fake.errorText) + " >&2\n";
        // The file is written just before the wait, which tells a test that the program is really
        // running. With exec, sleep takes over the shell's own process, so ending that process
        // leaves no child behind.
        if (fake.hang) script += "echo started > \"$dir/hanging.txt\"\nexec sleep 600\n";
        script += QString("exit %1\n").arg(fake.exitCode);
        QFile f(bin);
        // ASSERT leaves only this function. The calling test goes on, and its later checks fail as
        // well.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script.toUtf8());
        // Closing writes out what is still buffered, so the script is complete before a run can
        // start it.
        f.close();
        // The file has to be executable by its owner, or it couldn't be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A file that doesn't exist yet reads as empty text, so this can be polled inside runUntil
    // while the program is still working.
    QString recorded(const char* name) {
        QFile f(temp.file(QString("record/") + name));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }

    // Steps the manual clock and the event loop until `ready`.
    bool runUntil(const std::function<bool()>& ready, double limitSeconds = 60) {
        // The limit is measured in real time, since the program is a real process, while the
        // editor's own timers follow the manual clock.
        QElapsedTimer real;
        real.start();
        while (!ready() && real.elapsed() < limitSeconds * 1000) {
            // Each round moves the manual clock by 10 milliseconds, handles waiting events and
            // sleeps briefly, so that the outside program gets time to run too.
            clock.advance(0.01);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        // Asked once more, so a condition met just as the time ran out still counts.
        return ready();
    }
    // Runs one request to its end: the program exited and the run finished.
    void runToEnd(EditorModel& m, MagicAgent::Kind kind, const QString& request = "make it better") {
        MagicAgent::shared().start(request, kind, m);
        // The run has to be under way as soon as start returns. Without this check, a run that
        // never began would look like one that had finished.
        ASSERT_TRUE(MagicAgent::shared().running());
        ASSERT_TRUE(runUntil([] { return !MagicAgent::shared().running(); }));
    }

    QString savedHome;
    QStringList logged;
};

// The params of one tools/call request, for a title that lasts 2 seconds from the start.
const std::string kTitleCall = R"({"name":"add_title","arguments":{"text":"Hello","start":0,"duration":2}})";

TEST_F(AgentRunTest, ArgumentsConfigAndPromptReachTheProgram) {
    EditorModel& m = makeModel();
    // With AI apps off nothing else keeps the server up, so the run has to start it and stop it
    // again afterwards.
    MCPServer::shared().setEnabled(false);
    for (MagicAgent::Kind kind : {MagicAgent::Kind::claude, MagicAgent::Kind::chatgpt}) {
        SCOPED_TRACE(MagicAgent::name(kind).toStdString());
        writeFake(kind, {});
        runToEnd(m, kind);
        const QString url = recorded("url.txt").trimmed();
        ASSERT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
        const int port = url.section(':', 2).section('/', 0, 0).toInt();
        const QString token = url.section("?draft=", 1);
        // Port and token are only known once the run has chosen them, so they are taken from the
        // recorded address. All other arguments are then compared exactly, in order.
        QStringList expected = AgentLaunch::arguments(kind, QDir(AgentRun::workFolder()).absolutePath(),
                                                      AgentLaunch::draftAddress(port, token), "", "");
        EXPECT_EQ(recorded("args.txt"), expected.join('\n') + '\n');
        // Reading the pointers after the run is good enough, because this run changes nothing and
        // the brief comes out the same as at its start.
        const MagicPointers now = MagicPointers::now(m);
        EXPECT_EQ(recorded("stdin.txt"), MagicAgent::brief("make it better", m.project(), &now));
        EXPECT_TRUE(recorded("stdin.txt").startsWith("You're the editor in Quillframe"));
        EXPECT_EQ(MCPServer::shared().listeningPort(), std::nullopt) << "the run's server stops with AI apps off";
        ASSERT_TRUE(MagicAgent::shared().note().has_value());
        EXPECT_EQ(MagicAgent::shared().note()->text, MagicAgent::name(kind) + " didn't change anything.");
        EXPECT_FALSE(MagicAgent::shared().note()->changed);
    }
}

TEST_F(AgentRunTest, ServerStaysUpAfterTheRunWhenAIAppsAreOn) {
    EditorModel& m = makeModel();
    MCPServer::shared().setEnabled(true);
    // Stopped after being switched on, so no server is listening when the run begins and the run
    // has to bring it up.
    MCPServer::shared().stop();
    writeFake(MagicAgent::Kind::claude, {});
    runToEnd(m, MagicAgent::Kind::claude);
    EXPECT_TRUE(MCPServer::shared().listeningPort().has_value());
}

TEST_F(AgentRunTest, EditsOfAFailedRunArePlayedAndTheNoteSaysItStopped) {
    EditorModel& m = makeModel();
    // Counted before the run, so the check below doesn't depend on what makeModel leaves on the
    // undo stack.
    const std::size_t steps = m.history().undoStack().size();
    writeFake(MagicAgent::Kind::claude,
              {.calls = {kTitleCall},
               .lines = {R"({"type":"assistant","message":{"content":[{"type":"text","text":"Added a title."}]}})"},
               .exitCode = 3});
    runToEnd(m, MagicAgent::Kind::claude);
    EXPECT_TRUE(recorded("replies.txt").contains("\"result\"")) << recorded("replies.txt").toStdString();
    // The edits are played after the program has ended, so the note can come later than the moment
    // running() turns false.
    ASSERT_TRUE(runUntil([] { return MagicAgent::shared().note().has_value(); }));
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1) << "the agent's edits are one undo step";
    EXPECT_TRUE(presenter.alerts.empty());
    const auto note = *MagicAgent::shared().note();
    EXPECT_TRUE(note.changed);
    // The agent's last words come first, then a blank line, then how it ended. An exit code other
    // than 0 doesn't throw the edits away.
    EXPECT_EQ(note.text, "Added a title.\n\nIt stopped (code 3).");
}

TEST_F(AgentRunTest, EndingsWithoutEditsTellWhatHappened) {
    // The last 600 characters are all y, and so are the last 400. A single x in the dialog or in
    // the log would show that too much was kept.
    const QString thousand = QString(400, 'x') + QString(600, 'y');
    // Each row expects either a dialog or a note. A failure reported in the output is enough for
    // the dialog, even though that program exits with 0.
    const struct {
        const char* name;
        Fake fake;
        QString dialog;  // empty: no dialog
        QString note;    // empty: no note
    } cases[] = {
        {"exit 2, nothing said", {.exitCode = 2}, "It stopped (code 2).", ""},
        {"standard error shows its last 600", {.errorText = thousand.toStdString(), .exitCode = 1}, QString(600, 'y'),
         ""},
        {"failure reported", {.lines = {R"({"type":"result","subtype":"error_max_turns"})"}},
         "Claude stopped (error_max_turns).", ""},
        {"exit 0 with words", {.lines = {R"({"type":"result","subtype":"success","result":"  Hi there.\n"})"}}, "",
         "Hi there."},
        {"a last line without newline is never read",
         {.lines = {R"({"type":"result","subtype":"success","result":"first"})"},
          .unended = R"({"type":"result","subtype":"success","result":"second"})"},
         "", "first"},
    };
    EditorModel& m = makeModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model and presenter, so alerts, log and note are cleared before each
        // run.
        presenter.alerts.clear();
        logged.clear();
        MagicAgent::shared().setNote(std::nullopt);
        writeFake(MagicAgent::Kind::claude, c.fake);
        // The answer has to be waiting before the run starts, since the dialog opens while
        // runToEnd is still pumping events. It is queued only where a dialog is expected.
        if (!c.dialog.isEmpty()) presenter.alertAnswers.push_back(kFirstButton);
        runToEnd(m, MagicAgent::Kind::claude);
        if (c.dialog.isEmpty()) {
            EXPECT_TRUE(presenter.alerts.empty());
        } else {
            ASSERT_EQ(presenter.alerts.size(), 1u);
            EXPECT_EQ(presenter.alerts[0].message, "Claude couldn't make the edit");
            EXPECT_EQ(presenter.alerts[0].text, c.dialog);
        }
        if (c.note.isEmpty()) {
            EXPECT_FALSE(MagicAgent::shared().note().has_value());
        } else {
            ASSERT_TRUE(MagicAgent::shared().note().has_value());
            EXPECT_EQ(MagicAgent::shared().note()->text, c.note);
        }
    }
    // The log line of the long standard error carries its last 400 characters.
    writeFake(MagicAgent::Kind::claude, {.errorText = thousand.toStdString(), .exitCode = 1});
    logged.clear();
    presenter.alertAnswers.push_back(kFirstButton);
    runToEnd(m, MagicAgent::Kind::claude);
    EXPECT_TRUE(logged.contains("MAGIC AI failure: exit 1 " + QString(400, 'y'))) << logged.join('\n').toStdString();
}

TEST_F(AgentRunTest, StopTerminatesTheProgramWithoutNoteOrDialog) {
    EditorModel& m = makeModel();
    writeFake(MagicAgent::Kind::chatgpt, {.hang = true});
    MagicAgent::shared().start("wait", MagicAgent::Kind::chatgpt, m);
    // Waits for the program's own sign, so that stop meets a running process and not one still
    // being started.
    ASSERT_TRUE(runUntil([&] { return !recorded("hanging.txt").isEmpty(); }));
    MagicAgent::shared().stop();
    // The run counts as over at once, but the process ends a little later, which is why the log
    // line is waited for before the last checks.
    EXPECT_FALSE(MagicAgent::shared().running());
    ASSERT_TRUE(runUntil([&] { return logged.contains("MAGIC AI stopped"); }));
    EXPECT_FALSE(MagicAgent::shared().note().has_value());
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(AgentRun::shared().process(), nullptr);
}

TEST_F(AgentRunTest, ServerOnAnotherPortWhenTheUsualOneIsTaken) {
    // Whether this holds the port or something else already does, it is taken.
    QTcpServer squatter;
    squatter.listen(QHostAddress::LocalHost, MCPServer::kPort);
    EditorModel& m = makeModel();
    writeFake(MagicAgent::Kind::claude, {});
    runToEnd(m, MagicAgent::Kind::claude);
    const QString url = recorded("url.txt").trimmed();
    EXPECT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
    // The slash after the port matters: without it, a usual port of 500 would also match an
    // address on port 5001.
    EXPECT_FALSE(url.startsWith(QString("http://127.0.0.1:%1/").arg(MCPServer::kPort)));
}

TEST_F(AgentRunTest, DraftRefusesToolsThatWriteFilesOrStartRuns) {
    EditorModel& m = makeModel();
    writeFake(MagicAgent::Kind::chatgpt,
              {.calls = {R"({"name":"auto_edit","arguments":{}})", R"({"name":"import_media","arguments":{"paths":["/tmp/x.mov"]}})",
                         R"({"name":"save_project","arguments":{}})", R"({"name":"export","arguments":{}})"}});
    runToEnd(m, MagicAgent::Kind::chatgpt);
    // Empty parts are skipped because a reply that already ends in a line break is followed by a
    // second one from the script.
    const QStringList replies = recorded("replies.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(replies.size(), 4) << recorded("replies.txt").toStdString();
    for (const QString& reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        // With exceptions off, a broken reply gives a discarded value, which fails the is_object
        // check below instead of throwing.
        const auto json = nlohmann::json::parse(reply.toStdString(), nullptr, false);
        ASSERT_TRUE(json.is_object());
        // The refusal is an ordinary tool result marked as an error, not a JSON-RPC error, so the
        // agent gets the reason as text.
        EXPECT_TRUE(json.at("result").value("isError", false));
        EXPECT_TRUE(reply.contains("isn't available while making a Magic edit"));
    }
    EXPECT_TRUE(m.project().clips.empty());
}

}  // namespace
}  // namespace qf::test
