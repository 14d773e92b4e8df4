// How long an agent waits for an edit's answer when it edits alone and when
// eight agents edit at once, against the real program (offscreen, so every
// edit is played by its show and edits take turns). Each client, on its own
// connection per request as agents send them, adds markers for eight seconds
// a turn; three turns a side. Prints each turn's median, p99 and best answer
// time, then per side the median and the best of the turns' p99, and the
// machine's load average before and after:
//   BENCH mcp_edit_answer_p99 clients=1 median=<ms> best=<ms>
//   BENCH mcp_edit_answer_p99 clients=8 median=<ms> best=<ms>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr quint16 kPort = 47920;
constexpr double kTurnSeconds = 8;
constexpr int kTurns = 3;

// One POST of a JSON-RPC body; true on an answer that is no error.
bool post(const std::string& body) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kPort);
    if (!socket.waitForConnected(5000)) return false;
    socket.write(QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(60'000)) reply += socket.readAll();
    reply += socket.readAll();
    return reply.startsWith("HTTP/1.1 200 OK") && reply.contains("\"isError\":false");
}

bool listening() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kPort);
    return socket.waitForConnected(200);
}

std::string loadAverage() {
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly)) return "unknown";
    return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

double at(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// One turn of `clients` agents adding markers; each answer's time in ms.
std::vector<double> turn(int clients, int turnIndex, std::atomic<int>& errors) {
    std::mutex mutex;
    std::vector<double> all;
    std::vector<std::thread> threads;
    const auto until = Clock::now() + std::chrono::duration<double>(kTurnSeconds);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            for (int n = 0; Clock::now() < until; ++n) {
                const double time = turnIndex * 3000 + c * 300 + n * 0.5;
                const std::string body =
                    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"set_marker","arguments":{"time":)" +
                    std::to_string(time) + R"(,"name":"bench )" + std::to_string(c) + "-" + std::to_string(n) + R"("}}})";
                const auto start = Clock::now();
                if (!post(body)) ++errors;
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::lock_guard lock(mutex);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (listening()) {
        std::fprintf(stderr, "bench_mcp_edits: something already answers on port %d\n", kPort);
        return 1;
    }
    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.filePath("home"));
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(key, dir.filePath(QString(key).toLower()));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QF_APP_EXECUTABLE, {});
    for (int i = 0; i < 600 && !listening(); ++i) QThread::msleep(100);
    if (!listening()) {
        std::fprintf(stderr, "bench_mcp_edits: the program never listened on port %d\n", kPort);
        return 1;
    }

    std::printf("BENCH mcp_edit_load_before %s\n", loadAverage().c_str());
    std::atomic<int> errors{0};
    for (int clients : {1, 8}) {
        std::vector<double> p99s;
        for (int t = 0; t < kTurns; ++t) {
            const std::vector<double> ms = turn(clients, clients * 10 + t, errors);
            p99s.push_back(at(ms, 0.99));
            std::printf("BENCH mcp_edit_answer clients=%d turn=%d edits=%zu median=%.1fms p99=%.1fms best=%.1fms\n",
                        clients, t + 1, ms.size(), at(ms, 0.5), at(ms, 0.99), at(ms, 0));
            std::fflush(stdout);
        }
        std::printf("BENCH mcp_edit_answer_p99 clients=%d median=%.1fms best=%.1fms\n", clients, at(p99s, 0.5),
                    *std::min_element(p99s.begin(), p99s.end()));
    }
    std::printf("BENCH mcp_edit_load_after %s\n", loadAverage().c_str());
    std::printf("BENCH mcp_edit_errors %d\n", errors.load());
    program.terminate();
    if (!program.waitForFinished(10'000)) program.kill();
    return errors.load() == 0 ? 0 : 1;
}
