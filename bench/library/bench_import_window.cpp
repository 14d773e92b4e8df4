// Importing a folder of 5000 short sound files made by ffmpeg into the real
// program with its window shown (offscreen), as an agent asks for it through
// the program's MCP server, beside the same import into an editor with no
// window at all (the figure the window's cost is read against).
//
// Each round starts the program afresh with folders of its own (so nothing is
// cached from the round before), calls import_media on the folder and times
// the call until its answer, which comes once every file is in the library.
// While the import runs a second client asks get_project every 200 ms; the
// longest of those answers says how long the window's main loop was held at
// once. The no-window import runs in a child process of its own (this bench
// started again with --bare) with folders of its own too.
//
//   BENCH import_5000_window [phase] ours median=… best=… peer median=… best=… ratio=…
//   BENCH import_5000_window_longest_answer [phase] median=… best=… worst=…
//
// QF_BENCH_ROUNDS sets the rounds per phase (default 3), QF_BENCH_FILES the
// number of files (default 5000), QF_BENCH_PHASES the phases (quiet,loaded).
// QF_BENCH_APP names another build of the program to time (an older one, to
// compare). With QF_BENCH_KEEP=1 the program is left running after the first import
// (its pid is printed) so that it can be looked at, and the bench waits for it
// to end.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "port_holder.h"
#include "under_load.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// One tools/call on a connection of its own; the JSON of the tool's text, or
// nothing when the call failed.
std::optional<QJsonValue> callTool(quint16 port, const std::string& tool, const std::string& arguments,
                                   int waitMs = 600'000) {
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
                             R"(","arguments":)" + arguments + "}}";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return std::nullopt;
    socket.write(QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(waitMs)) reply += socket.readAll();
    reply += socket.readAll();
    if (!reply.startsWith("HTTP/1.1 200 OK")) return std::nullopt;
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0) return std::nullopt;
    const QJsonObject result = QJsonDocument::fromJson(reply.mid(split + 4)).object().value("result").toObject();
    if (result.value("isError").toBool(true)) return std::nullopt;
    const QJsonArray content = result.value("content").toArray();
    if (content.isEmpty()) return std::nullopt;
    const QJsonDocument answer = QJsonDocument::fromJson(content.last().toObject().value("text").toString().toUtf8());
    if (answer.isObject()) return answer.object();
    if (answer.isArray()) return answer.array();
    return std::nullopt;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Folders of the program's own under `root`.
QProcessEnvironment ownFolders(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root + "/home");
    QDir().mkpath(root + "/home");
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = root + "/" + QString(key).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(key, folder);
    }
    return env;
}

struct WindowRound {
    double ms = -1;
    double longestAnswer = 0;
    int imported = 0;
};

WindowRound windowRound(const QString& folder, const QString& root) {
    WindowRound out;
    const quint16 port = freePort();
    QProcessEnvironment env = ownFolders(root);
    env.insert("QUILLFRAME_MCP_PORT", QString::number(port));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString app = qEnvironmentVariableIsEmpty("QF_BENCH_APP") ? QStringLiteral(QF_APP_EXECUTABLE)
                                                                     : qEnvironmentVariable("QF_BENCH_APP");
    program.start(app, {});
    program.waitForStarted(30'000);
    for (int i = 0; i < 600 && !holdsPort(program.processId(), port) && program.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    const auto stop = [&program] {
        program.terminate();
        if (!program.waitForFinished(20'000)) program.kill();
        program.waitForFinished(5000);
    };
    if (!holdsPort(program.processId(), port)) {
        std::fprintf(stderr, "bench_import_window: the program never listened on port %d\n", port);
        stop();
        return out;
    }
    const bool keep = qEnvironmentVariableIntValue("QF_BENCH_KEEP") == 1;
    if (keep) std::fprintf(stderr, "bench_import_window: program pid %lld\n", program.processId());

    std::atomic<bool> importing{true};
    std::atomic<double> longest{0};
    std::thread asker([&] {
        while (importing) {
            const auto t = Clock::now();
            callTool(port, "get_project", "{}", 120'000);
            const double ms = msSince(t);
            if (importing && ms > longest) longest = ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto t = Clock::now();
    const auto answer = callTool(port, "import_media", "{\"paths\":[\"" + folder.toStdString() + "\"]}");
    out.ms = msSince(t);
    importing = false;
    asker.join();
    out.longestAnswer = longest;
    if (answer && answer->isObject()) out.imported = answer->toObject().value("imported").toArray().size();
    if (keep) {
        std::fprintf(stderr, "bench_import_window: imported %d in %.0f ms; waiting for the program to end\n",
                     out.imported, out.ms);
        program.waitForFinished(-1);
    } else {
        stop();
    }
    return out;
}

// The same import into an editor with no window, in a process of its own.
double bareRound(const QString& folder, const QString& root, const char* self) {
    QProcess child;
    child.setProcessEnvironment(ownFolders(root));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {"--bare", folder});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) return -1;
    bool ok = false;
    const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

int bareImport(const QString& folder, int expected) {
    qf::EditorEnvironment env;
    env.launchTask = [](qf::EditorModel&) {};
    qf::EditorModel model("", false, env);
    bool done = false;
    std::size_t imported = 0;
    const auto t = Clock::now();
    model.library().importFiles({folder}, false, [&](std::vector<qf::MediaAsset> a) {
        imported = a.size();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%.1f\n", msSince(t));
    return static_cast<int>(imported) == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = envInt("QF_BENCH_FILES", 5000);
    if (argc == 3 && std::string(argv[1]) == "--bare") return bareImport(QString::fromLocal8Bit(argv[2]), files);

    QTemporaryDir dir;
    const QString one = dir.filePath("one.m4a");
    QProcess ff;
    ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", "-c:a", "aac", "-b:a", "32k", one});
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0) {
        std::fprintf(stderr, "bench_import_window: ffmpeg could not make the sound\n");
        return 1;
    }
    const QString folder = dir.filePath("Card");
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) QFile::copy(one, QString("%1/take %2.m4a").arg(folder).arg(i, 4, 10, QChar('0')));

    const int rounds = envInt("QF_BENCH_ROUNDS", 3);
    int faults = 0;
    qf::bench::Phases phases;
    int serial = 0;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> ours, peer, answers;
        for (int r = 0; r < rounds; ++r) {
            const auto start = qf::bench::cpuTimes();
            const QString root = dir.filePath(QString("round%1").arg(++serial));
            const WindowRound w = windowRound(folder, root + "/window");
            const double bare = bareRound(folder, root + "/bare", argv[0]);
            if (w.ms < 0 || w.imported != files || bare < 0) {
                std::fprintf(stderr, "bench_import_window: round %d failed (window %.0f ms, %d imported; bare %.0f ms)\n",
                             r, w.ms, w.imported, bare);
                ++faults;
                continue;
            }
            ours.push_back(w.ms / 1000);
            peer.push_back(bare / 1000);
            answers.push_back(w.longestAnswer);
            phase.round("import_5000_window", r, w.ms / 1000, bare / 1000, "s", start);
            QDir(root).removeRecursively();
        }
        phase.ratio("import_5000_window", ours, peer, "s");
        phase.figure("import_5000_window_longest_answer", answers, "ms");
    });
    return faults == 0 ? 0 : 1;
}
