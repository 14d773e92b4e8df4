#pragma once

#include <map>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include "editor/editor_model.h"
#include "mcp/app_port.h"
#include "mcp/http_request.h"
#include "mcp/mcp_client.h"

class QTcpServer;
class QTcpSocket;

namespace qf {

class EditorModel;

// How many connections the server holds at once by default: a quarter of the
// process's descriptor limit, between 8 and 4096.
int mcpConnectionLimit();

// The loopback HTTP server through which outside AI apps and the app's own
// Magic agents edit the open project: one JSON-RPC message per POST to /mcp,
// one request per connection, answered by MCPHandler. Main thread only.
class MCPServer : public QObject {
    Q_OBJECT
public:
    using Client = MCPClient;

    // The port outside apps are configured for; this copy serves on appPort().
    static constexpr quint16 kPort = kAppPort;
    static constexpr qsizetype kReadSize = 1'048'576;
    // How long an answered connection waits for its peer to close.
    static constexpr int kLingerMs = 2000;
    static constexpr qsizetype kBufferLimit = 33'554'432;

    // What one connection may cost. A silent connection is closed after the
    // idle time-out; a whole request must arrive within the deadline, so a
    // client trickling a byte at a time cannot hold a connection for ever; a
    // request larger than the buffer limit is refused; and the bytes waiting
    // in all connections together stay under the total.
    struct Limits {
        int idleTimeoutMs = 30'000;
        int requestDeadlineMs = 120'000;
        qsizetype bufferLimit = kBufferLimit;
        qsizetype totalBufferLimit = 8 * kBufferLimit;
        // Past this many open connections the server stops accepting until one
        // closes; the rest wait in the system's queue. Accepting with no
        // descriptor left would fail over and over and keep a processor busy.
        int maxConnections = mcpConnectionLimit();
    };

    static MCPServer& shared();
    explicit MCPServer(QObject* parent = nullptr);
    ~MCPServer() override;

    bool running() const { return running_; }
    const std::optional<QString>& problem() const { return problem_; }
    const std::map<std::string, Client>& clients() const { return clients_; }
    bool enabled() const { return enabled_; }
    // Stored under "agentsEnabled"; starts or stops the listener.
    void setEnabled(bool enabled);
    std::optional<quint16> listeningPort() const { return listeningPort_; }

    EditorModel* model() const { return model_.data(); }
    void setModel(EditorModel* model) { model_ = model; }

    // Listens on the app port, appPort(): 47920 unless a developer setting
    // names another (or, when another copy holds it, on a free port).
    void start();
    // Closes the listener; open connections finish their answers.
    void stop();
    // Listens on this port, 0 meaning any free port; nothing while listening.
    void listen(quint16 port);

    void setLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }
    // Bytes of unanswered requests held by all connections; for tests.
    qsizetype bufferedBytes() const { return buffered_; }
    // Connections accepted and not yet closed; for tests.
    int openConnections() const { return connections_; }

    // {"jsonrpc": "2.0", "id": id, "error": {"code": code, "message": message}}
    static nlohmann::json error(const nlohmann::json& id, int code, const std::string& message);
    // The name the interface shows for a client's self-reported name.
    static std::string displayName(const std::string& clientName);

signals:
    void runningChanged();
    void problemChanged();
    void clientsChanged();
    void enabledChanged();

private:
    struct Connection;
    void accept(QTcpServer* listener);
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const HTTPRequest& request);
    void send(QTcpSocket* socket, const char* status, const QByteArray& body,
              const std::map<std::string, std::string>& headers = {});
    // One event of a streamed answer, the stream's head first.
    void streamEvent(QTcpSocket* socket, const nlohmann::json& message,
                     const std::map<std::string, std::string>& headers);
    // Our side of an answered connection closes, once what was written is out.
    void finish(QTcpSocket* socket);
    void drop(QTcpSocket* socket);
    void release(Connection& connection);
    // The connection's descriptor is given back: it no longer counts.
    void closed(Connection& connection);
    // Stops accepting while the connections are at their limit, and starts
    // again once there is room.
    void pauseAccepting();
    void resumeAccepting();
    void setRunning(bool running);
    void setProblem(std::optional<QString> problem);
    void touchClient(const std::string& id, const std::string& name, bool rename);

    bool running_ = false;
    std::optional<QString> problem_;
    std::map<std::string, Client> clients_;
    bool enabled_ = true;
    QTcpServer* listener_ = nullptr;    // 127.0.0.1
    QTcpServer* listener6_ = nullptr;   // ::1, on the same port when it is free
    QPointer<EditorModel> model_;
    std::optional<quint16> listeningPort_;
    Limits limits_;
    qsizetype buffered_ = 0;
    int connections_ = 0;
    bool paused_ = false;
};

}  // namespace qf
