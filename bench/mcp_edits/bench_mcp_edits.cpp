// How long an agent waits for an edit's answer when it edits alone and when
// eight agents edit one project at once, against the real program (offscreen,
// so every edit is played by its show and edits take turns). Each client, on
// a connection of its own per request as agents send them, adds a solid and a
// marker in turn: one client for 15 s, then eight clients for 30 s. Every
// request waits at most 60 s for its answer, so a run is bounded.
//
// After each side the project is read back: every solid and marker that was
// answered must be there (a solid where it was asked for), ids are unique and
// every clip lies inside the timeline. Prints per side the number of edits,
// the best, median and p99 answer time, and what the check found; then the
// two p99s side by side, with the load average (/proc/loadavg) before and after
// each side and the number of cores:
//   BENCH mcp_edit_answer clients=1 edits=<n> best=<ms> median=<ms> p99=<ms>
//   BENCH mcp_edit_answer clients=8 edits=<n> best=<ms> median=<ms> p99=<ms>
//   BENCH mcp_edit_answer_p99 one=<ms> eight=<ms> cores=<n>
// Exits 1 when an edit failed or the check found anything wrong.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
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

#include "port_holder.h"
#include "under_load.h"

namespace {

using Clock = std::chrono::steady_clock;
// The program's MCP port: one of the bench's own, free when it starts (the
// developer setting QUILLFRAME_MCP_PORT), never the user's 47920.
quint16 benchPort = 0;
// Each client's solids start in a span of its own, three seconds apart.
constexpr double kClientSpan = 600;
constexpr int kMostEditsPerClient = 190;

// The tool's answer as JSON (its text parsed), or nothing when the request
// failed or the tool answered with an error.
std::optional<QJsonValue> callTool(const std::string& tool, const std::string& arguments) {
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
                             R"(","arguments":)" + arguments + "}}";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, benchPort);
    if (!socket.waitForConnected(5000)) return std::nullopt;
    socket.write(QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(60'000)) reply += socket.readAll();
    reply += socket.readAll();
    if (!reply.startsWith("HTTP/1.1 200 OK")) return std::nullopt;
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0) return std::nullopt;
    const QJsonObject result = QJsonDocument::fromJson(reply.mid(split + 4)).object().value("result").toObject();
    if (result.value("isError").toBool(true)) return std::nullopt;
    const QJsonArray content = result.value("content").toArray();
    if (content.isEmpty()) return std::nullopt;
    const QByteArray text = content.last().toObject().value("text").toString().toUtf8();
    const QJsonDocument answer = QJsonDocument::fromJson(text);
    if (answer.isObject()) return answer.object();
    if (answer.isArray()) return answer.array();
    return std::nullopt;
}

std::string loadAverage() { return qf::bench::loadAverages(); }

double at(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

struct Answered {
    std::string id;
    bool solid = false;
    double start = 0;  // where a solid was asked for
};

struct Side {
    std::vector<double> ms;
    std::vector<Answered> answered;
    int errors = 0;
};

// `clients` agents editing for `seconds`; solids start from `first` on.
Side edit(int clients, double seconds, double first) {
    std::mutex mutex;
    Side side;
    std::vector<std::thread> threads;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Side mine;
            for (int n = 0; Clock::now() < until && n < kMostEditsPerClient; ++n) {
                const double time = first + c * kClientSpan + (n / 2) * 3;
                const bool solid = n % 2 == 0;
                const std::string args =
                    solid ? R"({"color":"#336699","duration":2,"track":"V1","start":)" + std::to_string(time) + "}"
                          : R"({"name":"bench )" + std::to_string(c) + "-" + std::to_string(n) +
                                R"(","time":)" + std::to_string(time) + "}";
                const auto start = Clock::now();
                const auto answer = callTool(solid ? "add_solid" : "set_marker", args);
                mine.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                const QJsonObject made = !answer                ? QJsonObject()
                                         : answer->isArray()    ? answer->toArray().first().toObject()
                                                                : answer->toObject();
                const std::string id = made.value("id").toString().toStdString();
                if (id.empty()) {
                    ++mine.errors;
                    continue;
                }
                mine.answered.push_back({id, solid, time});
            }
            std::lock_guard lock(mutex);
            side.ms.insert(side.ms.end(), mine.ms.begin(), mine.ms.end());
            side.answered.insert(side.answered.end(), mine.answered.begin(), mine.answered.end());
            side.errors += mine.errors;
        });
    }
    for (auto& t : threads) t.join();
    return side;
}

// Reads the project back and prints what is wrong with it; the number of faults.
int checkProject(int clients, const Side& side) {
    const auto project = callTool("get_project", "{}");
    if (!project || !project->isObject()) {
        std::printf("BENCH mcp_edit_check clients=%d the project could not be read\n", clients);
        return 1;
    }
    const QJsonObject p = project->toObject();
    const double duration = p.value("sequence").toObject().value("duration").toDouble();
    std::set<std::string> clipIDs, markerIDs;
    int duplicates = 0, outside = 0, missing = 0, misplaced = 0;
    std::vector<std::pair<std::string, double>> clipStarts;
    for (const QJsonValue& value : p.value("clips").toArray()) {
        const QJsonObject c = value.toObject();
        const std::string id = c.value("id").toString().toStdString();
        if (!clipIDs.insert(id).second) ++duplicates;
        const double start = c.value("start").toDouble(), end = c.value("end").toDouble();
        if (start < 0 || end > duration + 0.001 || end < start) ++outside;
        clipStarts.emplace_back(id, start);
    }
    for (const QJsonValue& value : p.value("markers").toArray())
        if (!markerIDs.insert(value.toObject().value("id").toString().toStdString()).second) ++duplicates;
    for (const Answered& a : side.answered) {
        if (!a.solid) {
            if (!markerIDs.count(a.id)) ++missing;
            continue;
        }
        const auto found = std::find_if(clipStarts.begin(), clipStarts.end(),
                                         [&a](const auto& clip) { return clip.first == a.id; });
        if (found == clipStarts.end()) ++missing;
        else if (std::abs(found->second - a.start) > 0.05) ++misplaced;
    }
    std::printf("BENCH mcp_edit_check clients=%d answered=%zu missing=%d misplaced=%d duplicate_ids=%d "
                "outside_timeline=%d clips=%zu markers=%zu\n",
                clients, side.answered.size(), missing, misplaced, duplicates, outside, clipIDs.size(),
                markerIDs.size());
    return missing + misplaced + duplicates + outside;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        benchPort = probe.serverPort();
    }
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLFRAME_MCP_PORT", QString::number(benchPort));
    env.insert("HOME", dir.filePath("home"));
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = dir.filePath(QString(key).toLower());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(key, folder);
    }
    QDir().mkpath(dir.filePath("home"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QF_APP_EXECUTABLE, {});
    program.waitForStarted(30'000);
    for (int i = 0; i < 600 && !holdsPort(program.processId(), benchPort) && program.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    const auto stop = [&program] {
        program.terminate();
        if (!program.waitForFinished(10'000)) program.kill();
    };
    if (!holdsPort(program.processId(), benchPort)) {
        std::fprintf(stderr, "bench_mcp_edits: the program never listened on port %d\n", benchPort);
        stop();
        return 1;
    }
    // Small frames: the bench times the turns, not the pictures.
    if (!callTool("set_sequence", R"({"width":320,"height":180})")) {
        std::fprintf(stderr, "bench_mcp_edits: the program did not take the sequence settings\n");
        stop();
        return 1;
    }

    const unsigned cores = static_cast<unsigned>(qf::bench::processors());
    int faults = 0;
    double p99[2] = {0, 0};
    const struct {
        int clients;
        double seconds;
        double first;
    } sides[] = {{1, 15, 0}, {8, 30, 1000}};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& [clients, seconds, first] = sides[s];
        std::printf("BENCH mcp_edit_load_before clients=%d load=%s cores=%u\n", clients, loadAverage().c_str(), cores);
        std::fflush(stdout);
        const Side side = edit(clients, seconds, first);
        p99[s] = at(side.ms, 0.99);
        std::printf("BENCH mcp_edit_answer clients=%d seconds=%.0f edits=%zu failed=%d best=%.1fms median=%.1fms "
                    "p99=%.1fms\n",
                    clients, seconds, side.ms.size(), side.errors, at(side.ms, 0), at(side.ms, 0.5), p99[s]);
        std::printf("BENCH mcp_edit_load_after clients=%d load=%s\n", clients, loadAverage().c_str());
        std::fflush(stdout);
        faults += side.errors + checkProject(clients, side);
    }
    std::printf("BENCH mcp_edit_answer_p99 one=%.1fms eight=%.1fms cores=%u\n", p99[0], p99[1], cores);
    std::printf("BENCH mcp_edit_faults %d\n", faults);
    stop();
    return faults == 0 ? 0 : 1;
}
