// The check of connecting the outside agent apps inside a throw-away home:
// Codex's configuration rewritten and put back, the Claude extension bundle
// unpacked, and its launcher reaching this program's own MCP server.

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_bridge.h"
#include "mcp/mcp_server.h"

namespace qf::diagnostics {

namespace {

// Holds a foreign server table, an existing quillframe table with an env subtable, and an
// unrelated table after them, so a rewrite has to cut from the middle. The last line has no line
// feed: a table appended without adding one would not start a line, and the header comparison in
// connectAndUnpack would fail.
const char* const kSeedConfig =
    "model = \"x\"\n"
    "\n"
    "[mcp_servers.other]\n"
    "command = \"other\"\n"
    "\n"
    "[mcp_servers.quillframe]\n"
    "command = \"old\"\n"
    "\n"
    "[mcp_servers.quillframe.env]\n"
    "A = \"1\"\n"
    "\n"
    "[features]\n"
    "js_repl = false";

// Points the shared connections at another home, with Claude never opened,
// and puts them back on every path.
class AgentHomeScope {
public:
    // Copies the current home before overwriting it. The connections object is shared by the whole
    // process, so whatever reads it while the scope lives sees the throw-away home.
    explicit AgentHomeScope(const QString& home) : saved_(AgentConnect::shared().home) {
        AgentConnect::shared().home = home;
        AgentConnect::shared().openInClaude = false;
    }
    ~AgentHomeScope() {
        AgentConnect::shared().home = saved_;
        AgentConnect::shared().openInClaude = true;
    }
    // A copy would put the home back a second time, possibly while another scope is in force.
    AgentHomeScope(const AgentHomeScope&) = delete;
    AgentHomeScope& operator=(const AgentHomeScope&) = delete;

private:
    QString saved_;
};

// Throws instead of returning empty text, so an unreadable file ends up as the message on the FAIL
// line of agentConnectCheck.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AgentConnect::ConnectError{"Couldn't read " + path.toStdString()};
    return QString::fromUtf8(file.readAll());
}

// Runs a program to its end while the main loop goes on.
bool runToEnd(const QString& program, const QStringList& arguments) {
    // True means only that the program started. A bad exit code or a kill after two minutes is not
    // reported; the caller notices those by the files that are not there.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return false;
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 120000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return true;
}

// Every flag starts false, so a step that is never reached counts as failed.
struct Flags {
    bool codex = false, off = false, backup = false, claude = false;
    QString launcher;
};

// Runs the steps in a fixed order, since connecting and disconnecting rewrite the same file and
// each result must be read before the next step. `home` has to be the folder the AgentHomeScope in
// force points at, or the paths built here miss the files.
Flags connectAndUnpack(const QString& home) {
    Flags f;
    const QString config = home + "/.codex/config.toml";
    const AgentConnect& agents = AgentConnect::shared();
    agents.connectCodex();
    {
        const QString text = readText(config);
        QStringList headers;
        // Collecting the headers in file order proves more than a text search: the old quillframe
        // table and its env subtable are gone, the new one stands once at the end, and the other
        // two keep their order.
        for (const QString& line : text.split('\n'))
            if (line.startsWith('[')) headers << line;
        f.codex = agents.codexConnected() && text.contains("command = \"other\"") && text.contains("js_repl = false") &&
                  !text.contains("\"old\"") && !text.contains("A = \"1\"") &&
                  headers == QStringList{"[mcp_servers.other]", "[features]", "[mcp_servers.quillframe]"};
    }
    agents.disconnectCodex();
    {
        const QString text = readText(config);
        f.off = !agents.codexConnected() && text.contains("[mcp_servers.other]") && text.contains("[features]");
    }
    f.backup = QFileInfo::exists(home + "/.codex/config.toml.before-quillframe");

    const QString bundle = agents.makeClaudeExtension();
    const QString unpacked = home + "/unzipped";
    // The "o" overwrites without asking; a prompt would hold the run until the timeout.
    if (!runToEnd("/usr/bin/unzip", {"-qo", bundle, "-d", unpacked}))
        throw AgentConnect::ConnectError{"Couldn't start /usr/bin/unzip"};
    // Stays an empty object when the file is missing or is not JSON, so the comparisons below turn
    // out false without a separate error path.
    QJsonObject manifest;
    if (QFile file(unpacked + "/manifest.json"); file.open(QIODevice::ReadOnly))
        manifest = QJsonDocument::fromJson(file.readAll()).object();
    f.launcher = unpacked + "/server/quillframe-mcp";
    QString script;
    if (QFile file(f.launcher); file.open(QIODevice::ReadOnly)) script = QString::fromUtf8(file.readAll());
    const QJsonValue server = manifest.value("server");
    const QJsonValue tools = manifest.value("tools");
    // The manifest must list as many tools as the program defines, so a tool added to one and not
    // the other fails here.
    f.claude = manifest.value("name") == "quillframe" && manifest.value("manifest_version") == "0.3" &&
               server.isObject() && server.toObject().value("type") == "binary" && tools.isArray() &&
               tools.toArray().size() == qsizetype(MCPTools::definitions().size()) && script.contains("--mcp") &&
               QFileInfo(f.launcher).isExecutable() && QFileInfo::exists(unpacked + "/icon.png");
    return f;
}

// The inodes of the listening sockets on the port, from the kernel's table
// ("/proc/net/tcp" and "tcp6": local address "ADDR:PORT" in hex, state 0A).
std::vector<QString> listeningInodes(std::uint16_t port) {
    std::vector<QString> out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Starts at 1 to skip the column titles.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // simplified() strips the leading blanks and collapses runs of them, which keeps the
            // column numbers steady: 1 is the local address, 3 the state, 9 the inode.
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            if (f.size() < 10 || f[3] != "0A") continue;
            const qsizetype colon = f[1].lastIndexOf(':');
            bool ok = false;
            // The port is the hex after the last colon: "0100007F:1F90" gives 0x1F90, which is
            // 8080.
            if (colon < 0 || f[1].mid(colon + 1).toUInt(&ok, 16) != port || !ok) continue;
            out.push_back(QString::fromLatin1(f[9]));
        }
    }
    return out;
}

}  // namespace

// Goes from port to socket inode to the process with a descriptor on that inode. The first match
// in "/proc" is named, even when several processes share the socket.
std::string portHolder(std::uint16_t port) {
    const std::vector<QString> inodes = listeningInodes(port);
    if (inodes.empty()) return "another program";
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number) continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        // Socket links point at no real file, and QDir lists such entries only with the System
        // filter. A folder we may not read gives an empty list, so its process is passed over.
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            // Qt makes the target absolute, as in "/proc/42/fd/socket:[9001]", hence the
            // comparison of the end only.
            const QString target = QFile::symLinkTarget(fds + '/' + fd);
            const bool holds = std::any_of(inodes.begin(), inodes.end(), [&](const QString& inode) {
                return target.endsWith(QStringLiteral("socket:[") + inode + ']');
            });
            if (!holds) continue;
            QString name;
            if (QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm")); comm.open(QIODevice::ReadOnly))
                name = QString::fromUtf8(comm.readAll()).trimmed();
            return (name.isEmpty() ? QStringLiteral("a program") : name).toStdString() + " (pid " + pid.toStdString() +
                   ")";
        }
    }
    // The socket is listed but none of the descriptors we could read leads to it.
    return "a program of another user";
}

CheckLine agentConnectCheck(const SelfTestRun& run, int launcherMs) {
    const QString home = run.out("connect-home");
    // Leftovers of an earlier run, such as its backup file, would otherwise pass for results of
    // this one.
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/.codex");
    if (QSaveFile file(home + "/.codex/config.toml"); file.open(QIODevice::WriteOnly)) {
        file.write(kSeedConfig);
        file.commit();
    }
    Flags f;
    {
        // Ends before the server is touched, and also on the early returns below, so the real home
        // is back in either case.
        const AgentHomeScope scope(home);
        try {
            f = connectAndUnpack(home);
        } catch (const AgentConnect::ConnectError& e) {
            return {false, ResultLine("AGENT CONNECT", false).str() + " " + e.message};
        } catch (const std::exception& e) {
            return {false, ResultLine("AGENT CONNECT", false).str() + " " + e.what()};
        }
    }

    // The app's own listener is left as it is; one this check starts goes
    // again after the line.
    MCPServer& server = MCPServer::shared();
    const bool wasListening = server.listeningPort().has_value();
    if (!wasListening) {
        server.start();
        // Gives a fresh listener up to 300 ms; if it has no port by then, the probe still runs and
        // `ours` comes out false.
        waitUntil([&] { return server.listeningPort().has_value(); }, 300);
    }
    const std::string answer = probeLauncher(f.launcher, launcherMs);
    // The bridge always asks the app port; only when this process holds it
    // is the answer this process's own, and not another copy's.
    const bool ours = server.listeningPort() == MCPBridge::Options{}.port;
    // An answer counts only when it came from this process. The server is stopped after the probe
    // and the port comparison, as both need it listening.
    const bool launcher = ours && answer.find("\"quillframe\"") != std::string::npos;
    if (!wasListening) server.stop();
    // Another program holds the port the launcher asks: what answered is not
    // this process, so the launcher can't be judged here.
    if (!ours && f.codex && f.off && f.backup && f.claude)
        return {true, skipLine("AGENT CONNECT", "the MCP port " + std::to_string(MCPBridge::Options{}.port) +
                                                    ", which " + portHolder(MCPBridge::Options{}.port) + " holds")};

    // Also reached with the port held elsewhere when one of the other four flags failed: the line
    // then reports that failure instead of a skip, with launcher false as well.
    const bool ok = f.codex && f.off && f.backup && f.claude && launcher;
    return {ok, ResultLine("AGENT CONNECT", ok)
                    .field("codex", f.codex)
                    .field("off", f.off)
                    .field("backup", f.backup)
                    .field("claude", f.claude)
                    .field("launcher", launcher)
                    .str()};
}

}  // namespace qf::diagnostics
