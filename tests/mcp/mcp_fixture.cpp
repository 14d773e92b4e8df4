/*
 * Lets a test act as an HTTP client of a server that runs on the test's own thread. The client
 * side blocks on a worker thread while the calling thread keeps processing Qt events, since the
 * server could not answer otherwise. What comes back is split into status, headers and body, and
 * the body is parsed as JSON only on request. The tool table at the end answers at once and
 * records what it was called with.
 */
#include "mcp_fixture.h"

#include <chrono>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace qf::test {

// With exceptions turned off, a body that isn't JSON gives a discarded value instead of throwing.
nlohmann::json RawReply::json() const {
    return nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

// The condition is tested before the clock, so one that already holds succeeds without processing
// any event.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

RawReply sendRaw(quint16 port, const std::vector<QByteArray>& chunks, int pauseMs, int readTimeoutMs) {
    // Everything is captured by copy and the socket is created inside the worker, because a Qt
    // socket belongs to the thread that made it. The waitFor calls need no event loop there.
    auto future = std::async(std::launch::async, [=] {
        QByteArray received;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000)) return received;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (i > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            // A server may refuse and close before the last chunk. Sending stops then, but its
            // answer is still read below.
            if (socket.state() != QAbstractSocket::ConnectedState) break;
            socket.write(chunks[i]);
            socket.waitForBytesWritten(5000);
        }
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < readTimeoutMs) {
            if (socket.waitForReadyRead(100)) received += socket.readAll();
        }
        received += socket.readAll();
        return received;
    });
    // Calling get() straight away would block the thread the server needs, and both sides would
    // wait until the timeouts.
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QByteArray bytes = future.get();
    RawReply reply;
    reply.answered = !bytes.isEmpty();
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    // Without a complete head the status stays 0, though answered may already be true.
    if (end < 0) return reply;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    reply.statusLine = lines.value(0).trimmed().toStdString();
    // "HTTP/1.1 404 Not Found" gives 404; a line without a second word gives 0.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        reply.headers[lines[i].left(colon).trimmed().toLower().toStdString()] = lines[i].mid(colon + 1).trimmed().toStdString();
    }
    reply.body = bytes.mid(end + 4);
    return reply;
}

RawReply sendRaw(quint16 port, const QByteArray& bytes) { return sendRaw(port, std::vector<QByteArray>{bytes}); }

QByteArray post(const std::string& body, const std::string& extraHeaders, const std::string& path) {
    // The extra headers are pasted in directly before Content-Length, so each of their lines must
    // bring its own "\r\n".
    return QByteArray::fromStdString("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nContent-Type: application/json\r\n" +
                                     extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

nlohmann::json FakeTools::definitions() const {
    return nlohmann::json::array(
        {{{"name", "echo"}, {"title", "Echo"}, {"description", "Answers its arguments. Reads nothing."},
          {"inputSchema", {{"type", "object"}}}, {"annotations", {{"readOnlyHint", true}}}},
         {{"name", "fail"}, {"title", "Fail"}, {"description", "Always refuses"},
          {"inputSchema", {{"type", "object"}}}, {"annotations", nlohmann::json::object()}}});
}

void FakeTools::call(const std::string& name, const nlohmann::json& arguments, EditorModel*, const MCPClient* client,
                     MCPDraft*, std::function<void(MCPToolOutcome)> done) {
    ++calls;
    lastClientName = client ? client->name : "";
    MCPToolOutcome outcome;
    if (name == "echo")
        outcome.content = nlohmann::json::array({{{"type", "text"}, {"text", arguments.dump()}}});
    else
        outcome.failure = name == "fail" ? "It refused." : "No tool called " + name;
    done(std::move(outcome));
}

}  // namespace qf::test
