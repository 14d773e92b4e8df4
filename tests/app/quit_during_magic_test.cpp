// Quitting while Magic works: what the app writes as it ends is the project
// before the show or the show's whole edit, never a frame with clips part way
// through their moves; and no agent program Magic started outlives the app,
// whether it quits or is killed.
//
// Real processes of the built program in their own XDG folders, on movies
// made by ffmpeg, driven through the agents' server on loopback and the
// developer flags that start Magic; a stand-in agent program that will not
// stop when asked.

#include <csignal>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/saved_document.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "app_process.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

QByteArray toolCall(quint16 port, const std::string& tool, const Json& arguments) {
    const std::string body =
        Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}}
            .dump();
    return QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                     "\r\nContent-Type: application/json\r\nAccept: application/json\r\n"
                                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The JSON text a tool answers, or nothing.
std::optional<Json> ask(quint16 port, const std::string& tool, const Json& arguments = Json::object()) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return std::nullopt;
    socket.write(toolCall(port, tool, arguments));
    // Read until the body its header announces is complete.
    QByteArray answer;
    QDeadlineTimer deadline(30'000);
    const auto complete = [&answer] {
        const qsizetype split = answer.indexOf("\r\n\r\n");
        if (split < 0) return false;
        const QByteArray head = answer.left(split).toLower();
        const qsizetype at = head.indexOf("content-length:");
        if (at < 0) return false;
        const qsizetype end = head.indexOf("\r\n", at);
        const qsizetype length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
        return answer.size() - split - 4 >= length;
    };
    while (!complete() && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState)
        if (socket.waitForReadyRead(20)) answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    if (split < 0) return std::nullopt;
    const QByteArray json = answer.mid(split + 4);
    const Json reply = Json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!reply.is_object() || !reply.contains("result")) return std::nullopt;
    const Json text = Json::parse(reply["result"]["content"][0].value("text", ""), nullptr, false);
    return text.is_discarded() ? std::nullopt : std::optional<Json>(text);
}

std::optional<Project> projectIn(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        return SavedDocument::decode(f.readAll()).project;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether a process is gone (a zombie no one has reaped yet counts as gone).
bool gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

bool goneSoon(pid_t pid) {
    QDeadlineTimer deadline(20'000);
    while (!gone(pid) && !deadline.hasExpired()) ::usleep(20'000);
    return gone(pid);
}

class App : public AppProcess {
public:
    App(const TempDir& dir, const QStringList& arguments) : AppProcess(dir, arguments) {}
    bool answers() {
        return waitFor(process, [&] {
            if (!port) port = listeningPort(process.processId());
            return port && ask(*port, "list_media").has_value();
        }, &log);
    }
    bool quitBy(int signal) {
        if (::kill(static_cast<pid_t>(process.processId()), signal) != 0) return false;
        const bool ended = process.waitForFinished(120'000);
        log += process.readAllStandardError();
        return ended;
    }

    std::optional<quint16> port;
};

// ---- an outside app's edit ---------------------------------------------------------------------

TEST(QuitDuringMagicTest, AQuitWhileAnAgentsMoveIsShownWritesTheWholeMove) {
    const QString source = movie("quit-show-shot", "testsrc", 3);
    ASSERT_FALSE(source.isEmpty());
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const QString path = dir.file("work/Cut.room");
        const Clip clip = writeOneShotProject(path, source);

        App app(dir, {"--open", path});
        ASSERT_TRUE(app.answers()) << app.log.toStdString();
        const std::string id = clip.id.toString();
        const auto startNow = [&]() -> std::optional<double> {
            const auto project = ask(*app.port, "get_project");
            if (!project) return std::nullopt;
            for (const Json& c : (*project)["clips"])
                if (c.value("id", "") == id) return c.value("start", -1.0);
            return std::nullopt;
        };
        // The server can answer before the file named by --open is read.
        std::optional<double> opened;
        ASSERT_TRUE(waitFor(app.process, [&] { return (opened = startNow()).has_value(); }, &app.log))
            << app.log.toStdString();
        ASSERT_EQ(opened, 0.0);

        // The agent asks for a move and waits for its answer while the show
        // plays it; the quit comes once the clip is seen on its way. A move
        // that played out between two looks is followed by one back.
        std::optional<double> seen;
        double target = 0;
        std::vector<std::unique_ptr<QTcpSocket>> calls;
        for (int attempt = 0; attempt < 6 && !(seen && *seen > 0 && *seen < 20); ++attempt) {
            target = target == 20 ? 0 : 20;
            auto call = std::make_unique<QTcpSocket>();
            call->connectToHost(QHostAddress::LocalHost, *app.port);
            ASSERT_TRUE(call->waitForConnected(5000));
            call->write(toolCall(*app.port, "move_clip", {{"clip_id", id}, {"start", target}}));
            ASSERT_TRUE(call->waitForBytesWritten(5000));
            calls.push_back(std::move(call));
            waitFor(app.process, [&] {
                seen = startNow();
                return seen && ((*seen > 0 && *seen < 20) || *seen == target);
            }, &app.log, 30'000);
        }
        ASSERT_TRUE(seen && *seen > 0 && *seen < 20) << "the move is shown; last seen at " << seen.value_or(-1);
        ASSERT_TRUE(app.quitBy(signal));
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process.exitCode(), 0);

        const auto written = projectIn(path);
        ASSERT_TRUE(written);
        ASSERT_EQ(written->clips.size(), 1u);
        EXPECT_DOUBLE_EQ(written->clips[0].start, target) << "seen at " << *seen << " when the quit came\n"
                                                          << app.log.toStdString();
        EXPECT_DOUBLE_EQ(written->clips[0].duration, clip.duration);
        // The agent that asked hears that its move was made.
        QTcpSocket& last = *calls.back();
        QByteArray reply = last.readAll();
        while (last.waitForReadyRead(2000)) reply += last.readAll();
        reply += last.readAll();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200") && reply.contains("\"result\"")) << reply.toStdString();
    }
}

// ---- the user's own Magic run ----------------------------------------------------------------

TEST(QuitDuringMagicTest, AQuitDuringAMagicRunsShowKeepsTheProjectAsItWasBefore) {
    const QString a = movie("quit-run-a", "testsrc", 4), b = movie("quit-run-b", "testsrc2", 4),
                  c = movie("quit-run-c", "smptebars", 4);
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
    TempDir dir;
    Project before;
    before.settingsLocked = true;
    for (const auto& [file, name] : {std::pair{a, "alpha"}, std::pair{b, "bravo"}, std::pair{c, "charlie"}})
        before.assets.push_back(assetFor(file, name));
    before.width = before.assets[0].width;
    before.height = before.assets[0].height;
    // The shots only in the library, the timeline empty.
    const QString path = dir.file("work/Run.room");
    writeFile(path, SavedDocument{SavedDocument::kVersion, before}.encodePretty());
    const auto original = projectIn(path);
    ASSERT_TRUE(original);

    // An empty request: Magic makes a first cut of the library and plays it.
    App app(dir, {"--open", path, "--magic"});
    ASSERT_TRUE(app.answers()) << app.log.toStdString();
    const auto clipsNow = [&]() -> std::optional<Json> {
        const auto project = ask(*app.port, "get_project");
        return project ? std::optional<Json>((*project)["clips"]) : std::nullopt;
    };
    const auto first = clipsNow();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor(app.process, [&] { return app.log.contains("MAGIC STEPS"); }, &app.log))
        << app.log.toStdString();
    // Part way: the timeline already differs from before, and the show has not ended.
    ASSERT_TRUE(waitFor(app.process, [&] {
        const auto now = clipsNow();
        return now && *now != *first;
    }, &app.log, 30'000)) << app.log.toStdString();
    ASSERT_FALSE(app.log.contains("MAGIC agents")) << "the show ended before the quit";
    ASSERT_TRUE(app.quitBy(SIGTERM));
    EXPECT_EQ(app.process.exitCode(), 0);
    EXPECT_TRUE(app.log.contains("MAGIC STOPPED")) << app.log.toStdString();

    const auto written = projectIn(path);
    ASSERT_TRUE(written);
    // The file as the user left it (the library's items gain only their bookmarks on opening).
    EXPECT_TRUE(written->clips == original->clips)
        << SavedDocument{SavedDocument::kVersion, *written}.encodePretty().toStdString();
    EXPECT_TRUE(written->videoTracks == original->videoTracks && written->audioTracks == original->audioTracks);
    EXPECT_EQ(written->assets.size(), original->assets.size());
}

// ---- the agent program ------------------------------------------------------------------------

TEST(QuitDuringMagicTest, NoAgentProgramOutlivesTheAppWhetherItQuitsOrIsKilled) {
    const QString shot = movie("quit-agent-shot", "testsrc", 2);
    ASSERT_FALSE(shot.isEmpty());
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        Project project;
        project.settingsLocked = true;
        project.assets.push_back(assetFor(shot, "shot"));
        const QString path = dir.file("work/Agent.room");
        writeFile(path, SavedDocument{SavedDocument::kVersion, project}.encodePretty());
        // A connected, signed-in Claude Code whose program notes its process id,
        // takes no notice of being asked to stop, and thinks for ever.
        writeFile(dir.file("home/.claude.json"), R"({"mcpServers":{"quillframe":{"type":"http"}}})");
        const QString pidFile = dir.file("agent.pid");
        const QString fake = dir.file("home/.local/bin/claude");
        writeFile(fake, QString("#!/bin/sh\n"
                                "if [ \"$*\" = 'auth status --json' ]; then echo '{\"loggedIn\":true}'; exit 0; fi\n"
                                "case \"$1\" in -p|--search) ;; *) exit 0;; esac\n"
                                "exec python3 -c 'import os, signal, time\n"
                                "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                "open(\"%1.new\", \"w\").write(str(os.getpid()))\n"
                                "os.rename(\"%1.new\", \"%1\")\n"
                                "time.sleep(600)'\n")
                            .arg(pidFile)
                            .toUtf8());
        QFile(fake).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        App app(dir, {"--open", path, "--magic-ai", "claude", "cut it to the beat"});
        ASSERT_TRUE(waitFor(app.process, [&] { return QFile::exists(pidFile); }, &app.log))
            << "the agent program starts: " << app.log.toStdString();
        QFile f(pidFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const pid_t agent = static_cast<pid_t>(f.readAll().trimmed().toInt());
        ASSERT_GT(agent, 0);
        ASSERT_FALSE(gone(agent));

        ASSERT_TRUE(app.quitBy(signal));
        if (signal != SIGKILL) {
            EXPECT_EQ(app.process.exitCode(), 0);
        }
        const bool ended = goneSoon(agent);
        if (!ended) ::kill(agent, SIGKILL);
        EXPECT_TRUE(ended) << "the agent program still runs after the app ended";
    }
}

}  // namespace
}  // namespace qf::test
