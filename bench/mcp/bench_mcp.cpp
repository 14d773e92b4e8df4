// MCP round trips over loopback: 10,000 requests from 8 concurrent clients,
// half "tools/list", half a read tool, each on its own connection as agents
// send them. Prints the p50 and p99 latency of each kind and the error count.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "mcp/json_text.h"
#include "mcp/mcp_server.h"
#include "mcp/tool_table.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A read tool like the real ones: it reads the project and answers JSON text.
class BenchTools final : public qf::MCPToolTable {
public:
    // Builds the whole table afresh on each call: 44 entries that differ just in the number in
    // their name, so the size of a list answer rests on this count and on the length of the
    // description.
    Json definitions() const override {
        Json tools = Json::array();
        for (int i = 0; i < 44; ++i)
            tools.push_back({{"name", "tool_" + std::to_string(i)}, {"title", "Tool"},
                             {"description", "A tool of the size the real ones have. It reads the project and says what it found."},
                             {"inputSchema", {{"type", "object"}, {"properties", {{"clip_id", {{"type", "string"}}}}}}},
                             {"annotations", {{"readOnlyHint", true}}}});
        return tools;
    }
    // Ignores the tool's name and arguments, so tool_0 stands for all 44. The answer goes to done
    // before this returns, and the JSON view travels as a string inside one text item.
    void call(const std::string&, const Json&, qf::EditorModel* model, const qf::MCPClient*, qf::MCPDraft*,
              std::function<void(qf::MCPToolOutcome)> done) override {
        const qf::Project& project = model->project();
        const Json view = {{"clips", project.clips.size()}, {"assets", project.assets.size()}, {"path", "a/b"}};
        qf::MCPToolOutcome outcome;
        outcome.content = Json::array({{{"type", "text"}, {"text", *qf::jsonText(view, {.pretty = true})}}});
        done(std::move(outcome));
    }
};

// Blocks the calling thread and needs no event loop there. The loop reads until the peer closes
// the connection or 5 s pass with nothing new, so the time measured covers connecting, the answer
// and the close.
bool roundTrip(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return false;
    socket.write(request);
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) reply += socket.readAll();
    reply += socket.readAll();
    // The status alone isn't enough: a JSON-RPC failure can come with a 200 too, but carries
    // "error" in place of "result".
    return reply.startsWith("HTTP/1.1 200 OK") && reply.contains("\"result\"");
}

QByteArray post(const std::string& body) {
    return QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Takes a copy, so the caller's order stays as it was. The index is p times the size, cut to a
// whole number: 5,000 samples at 0.99 give index 4950. The min keeps p = 1 inside the vector, and
// no samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    qf::setAppConfigDirForTesting(dir.filePath("config"));
    qf::Defaults::shared().setFilePath(dir.filePath("defaults.json"));
    qf::MCPTools::install(std::make_shared<BenchTools>());
    qf::EditorModel model(QStringLiteral("bench-mcp"), true);
    qf::MCPServer server;
    server.setModel(&model);
    // Port 0 lets the system pick a free one, read back below once the server is known to run. The
    // tools and the model are in place before this, so no request can come ahead of them.
    server.listen(0);
    if (!server.running()) {
        std::fprintf(stderr, "bench_mcp: could not listen\n");
        return 1;
    }
    const quint16 port = *server.listeningPort();

    constexpr int kClients = 8, kTotal = 10'000;
    const QByteArray list = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    const QByteArray read = post(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"tool_0","arguments":{}}})");
    std::mutex mutex;
    std::vector<double> listMs, readMs;
    std::atomic<int> errors{0}, finished{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::vector<double> mine[2];
            // Steps of 8 keep the parity of c: client 3 takes 3, 11, 19 and so on, all read calls,
            // while client 2 sends just lists. Each client makes 1,250 requests, which gives 5,000
            // of each kind.
            for (int i = c; i < kTotal; i += kClients) {
                const bool isList = i % 2 == 0;
                const auto start = Clock::now();
                // A failed request still adds its time below, so timeouts show in the percentiles
                // as well as in the error count.
                if (!roundTrip(port, isList ? list : read)) ++errors;
                mine[isList ? 0 : 1].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::lock_guard lock(mutex);
            listMs.insert(listMs.end(), mine[0].begin(), mine[0].end());
            readMs.insert(readMs.end(), mine[1].begin(), mine[1].end());
            // The last client to finish ends the main loop. The call is queued because it comes
            // from another thread, and because a quit posted before exec() starts then waits for
            // the loop.
            if (++finished == kClients) QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    app.exec();
    // Once joined, no thread touches the vectors, so they are read below without the mutex.
    for (auto& t : clients) t.join();

    std::printf("BENCH mcp_tools_list_p50 %.3fms\n", percentile(listMs, 0.50));
    std::printf("BENCH mcp_tools_list_p99 %.3fms\n", percentile(listMs, 0.99));
    std::printf("BENCH mcp_read_tool_p50 %.3fms\n", percentile(readMs, 0.50));
    std::printf("BENCH mcp_read_tool_p99 %.3fms\n", percentile(readMs, 0.99));
    std::printf("BENCH mcp_errors %d\n", errors.load());
    return errors.load() == 0 ? 0 : 1;
}
