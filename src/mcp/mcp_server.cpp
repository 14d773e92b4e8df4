#include "mcp/mcp_server.h"

#include <algorithm>

#include <sys/resource.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "mcp/json_text.h"
#include "magic/mcp_draft.h"
#include "mcp/mcp_handler.h"
#include "platform/core/defaults.h"
#include "platform/core/uuid.h"

Q_LOGGING_CATEGORY(lcMcp, "mcp")

namespace qf {
namespace {

using Json = nlohmann::json;

// The host of a Host header without its port; an IPv6 literal keeps its brackets.
std::string hostWithoutPort(const std::string& value) {
    if (!value.empty() && value[0] == '[') {
        const auto close = value.find(']');
        return close == std::string::npos ? value : value.substr(0, close + 1);
    }
    return value.substr(0, value.find(':'));
}

bool allowedOrigin(const std::string& origin) {
    const QUrl url(QString::fromStdString(origin), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

std::optional<std::string> draftToken(const std::string& path) {
    const auto q = path.find('?');
    if (q == std::string::npos) return std::nullopt;
    const QUrlQuery query(QString::fromStdString(path.substr(q + 1)));
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        if (item.first == QLatin1String("draft")) return item.second.toStdString();
    return std::nullopt;
}

// A session id is written back into the answer's head, so one holding a line
// break or another control character is never taken.
bool safeSessionId(const std::string& id) {
    return std::none_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

QByteArray jsonBody(const Json& value) {
    const auto text = jsonText(value);
    return text ? QByteArray::fromStdString(*text) : QByteArray();
}

}  // namespace

struct MCPServer::Connection : QObject {
    QByteArray buffer;
    QTimer idle;
    QTimer deadline;
    bool answered = false;   // a whole request arrived; no more reading
    bool lingering = false;  // answered and half-closed; what still arrives is dropped
    bool streaming = false;  // the answer goes as a stream of events, its head sent
    bool open = true;        // counted among the open connections
};

int mcpConnectionLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
    return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 4, 8, 4096));
}

MCPServer& MCPServer::shared() {
    static MCPServer* server = new MCPServer;
    return *server;
}

MCPServer::MCPServer(QObject* parent) : QObject(parent) {
    enabled_ = Defaults::shared().boolValue("agentsEnabled", true);
}

MCPServer::~MCPServer() = default;

void MCPServer::setEnabled(bool enabled) {
    Defaults::shared().set("agentsEnabled", enabled);
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit enabledChanged();
    }
    if (enabled)
        start();
    else
        stop();
}

void MCPServer::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged();
}

void MCPServer::setProblem(std::optional<QString> problem) {
    if (problem_ == problem) return;
    problem_ = std::move(problem);
    emit problemChanged();
}

void MCPServer::start() { listen(appPort()); }

void MCPServer::stop() {
    for (QTcpServer** l : {&listener_, &listener6_}) {
        if (*l) {
            (*l)->close();
            (*l)->deleteLater();
            *l = nullptr;
        }
    }
    listeningPort_.reset();
    paused_ = false;
    setRunning(false);
}

void MCPServer::listen(quint16 port) {
    if (listener_) return;
    auto* listener = new QTcpServer(this);
    // Bound to the loopback addresses only, so no other interface accepts.
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        const auto error = listener->serverError();
        const QString description = listener->errorString();
        delete listener;
        setRunning(false);
        if (port != 0 && error == QAbstractSocket::AddressInUseError) {
            qCInfo(lcMcp) << "port" << port << "is taken; listening on a free port";
            listen(0);
            return;
        }
        setProblem(QStringLiteral("Couldn't listen on port %1: %2").arg(appPort()).arg(description));
        return;
    }
    listener_ = listener;
    // One accepted connection at a time waits to be taken, so a paused
    // listener holds at most one descriptor more.
    listener->setMaxPendingConnections(1);
    connect(listener, &QTcpServer::newConnection, this, [this, listener] { accept(listener); });
    auto* listener6 = new QTcpServer(this);
    if (listener6->listen(QHostAddress::LocalHostIPv6, listener->serverPort())) {
        listener6_ = listener6;
        listener6->setMaxPendingConnections(1);
        connect(listener6, &QTcpServer::newConnection, this, [this, listener6] { accept(listener6); });
    } else {
        delete listener6;  // no IPv6 loopback here, or its port is taken: IPv4 alone serves
    }
    listeningPort_ = listener->serverPort();
    setProblem(port == 0 ? std::optional<QString>(QStringLiteral(
                               "Another copy of Quillframe is answering AI apps; this one only runs its own Magic."))
                         : std::nullopt);
    setRunning(true);
}

void MCPServer::accept(QTcpServer* listener) {
    while (connections_ < limits_.maxConnections) {
        QTcpSocket* socket = listener->nextPendingConnection();
        if (!socket) break;
        ++connections_;
        socket->setParent(this);
        auto* connection = new Connection;
        connection->setObjectName(QStringLiteral("connection"));
        connection->setParent(socket);
        // The connection is a child of the socket, so it is still there here.
        connect(socket, &QObject::destroyed, this, [this, connection] { closed(*connection); });
        connection->idle.setSingleShot(true);
        connection->deadline.setSingleShot(true);
        connect(&connection->idle, &QTimer::timeout, socket, [this, socket] { drop(socket); });
        connect(&connection->deadline, &QTimer::timeout, socket, [this, socket] { drop(socket); });
        connection->idle.start(limits_.idleTimeoutMs);
        connection->deadline.start(limits_.requestDeadlineMs);
        // Qt stops taking bytes from the kernel past one read's worth, so a
        // client that keeps sending while its answer is being made is held
        // back by TCP instead of filling memory.
        socket->setReadBufferSize(kReadSize);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (auto* c = socket->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly)) {
                release(*c);
                closed(*c);
            }
            socket->deleteLater();
        });
    }
    if (connections_ >= limits_.maxConnections) pauseAccepting();
}

void MCPServer::closed(Connection& connection) {
    if (!connection.open) return;
    connection.open = false;
    --connections_;
    resumeAccepting();
}

void MCPServer::pauseAccepting() {
    if (paused_) return;
    paused_ = true;
    qCInfo(lcMcp) << connections_ << "connections open; accepting again once one closes";
    for (QTcpServer* l : {listener_, listener6_})
        if (l && l->isListening()) l->pauseAccepting();
}

void MCPServer::resumeAccepting() {
    if (!paused_ || connections_ >= limits_.maxConnections) return;
    paused_ = false;
    for (QTcpServer* l : {listener_, listener6_}) {
        if (paused_) break;  // full again
        if (!l || !l->isListening()) continue;
        l->resumeAccepting();
        accept(l);  // the one it accepted before it paused
    }
}

void MCPServer::release(Connection& connection) {
    buffered_ -= connection.buffer.size();
    connection.buffer = QByteArray();
    connection.idle.stop();
    connection.deadline.stop();
}

void MCPServer::drop(QTcpSocket* socket) {
    if (auto* c = socket->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly)) {
        c->answered = true;
        release(*c);
        closed(*c);
    }
    socket->abort();
    socket->deleteLater();
}

void MCPServer::readFrom(QTcpSocket* socket) {
    auto* c = socket->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly);
    if (c && c->lingering) {
        socket->readAll();
        return;
    }
    if (!c || c->answered) return;
    while (socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->read(kReadSize);
        if (bytes.isEmpty()) break;
        c->buffer += bytes;
        buffered_ += bytes.size();
        c->idle.start(limits_.idleTimeoutMs);

        if (auto request = HTTPRequest::parse(c->buffer)) {
            c->answered = true;
            release(*c);
            respond(socket, *request);
            return;
        }
        const auto refuse = [&](const char* status, int code, const char* message) {
            c->answered = true;
            release(*c);
            send(socket, status, jsonBody(error(nullptr, code, message)), {{"Content-Type", "application/json"}});
        };
        // A head that announces more than the buffer holds is refused before
        // its body is read; so is a buffer that passes the limit, and a request
        // that would take the server's total over its bound.
        const auto announced = HTTPRequest::announcedBodyLength(c->buffer);
        if ((announced && *announced > limits_.bufferLimit) || c->buffer.size() > limits_.bufferLimit) {
            refuse("413 Payload Too Large", -32600, "Request too large");
            return;
        }
        if (buffered_ > limits_.totalBufferLimit) {
            refuse("503 Service Unavailable", -32000, "Server busy");
            return;
        }
    }
}

void MCPServer::send(QTcpSocket* socket, const char* status, const QByteArray& body,
                     const std::map<std::string, std::string>& headers) {
    QByteArray head = QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) head += QByteArray::fromStdString(name + ": " + value + "\r\n");
    head += "\r\n";
    socket->write(head + body);
    finish(socket);
}

void MCPServer::streamEvent(QTcpSocket* socket, const Json& message,
                            const std::map<std::string, std::string>& headers) {
    auto* c = socket->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly);
    if (!c || c->lingering) return;
    QByteArray out;
    if (!c->streaming) {
        // The length is not known ahead: the stream ends when our side closes.
        c->streaming = true;
        out = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
              "Connection: close\r\n";
        for (const auto& [name, value] : headers) out += QByteArray::fromStdString(name + ": " + value + "\r\n");
        out += "\r\n";
    }
    out += "event: message\ndata: " + jsonBody(message) + "\n\n";
    socket->write(out);
    socket->flush();
}

void MCPServer::finish(QTcpSocket* socket) {
    auto* c = socket->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly);
    if (!c) {
        socket->disconnectFromHost();
        return;
    }
    // The peer may still be sending (bytes after the body, the rest of a
    // refused upload). Closing with those unread makes the kernel answer with
    // a reset, which can destroy the answer before the peer reads it. So the
    // answer goes out, only our side closes, what still arrives is dropped,
    // and the connection ends when the peer closes or after a short wait.
    // The wait starts once the whole answer has gone out: a big answer to a
    // peer slow to read it is never cut off while the peer keeps taking it,
    // and one that stops taking it is dropped after the usual idle time.
    c->lingering = true;
    const auto closeOurSide = [this, socket, c] {
        if (socket->bytesToWrite() > 0) {
            c->idle.start(limits_.idleTimeoutMs);
            return;
        }
        if (socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
        c->idle.start(kLingerMs);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, closeOurSide);
    socket->flush();
    closeOurSide();
    socket->readAll();
}

Json MCPServer::error(const Json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

std::string MCPServer::displayName(const std::string& clientName) {
    const QString name = QString::fromStdString(clientName);
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("claude"))) return "Claude";
    if (lower.contains(QLatin1String("codex"))) return "Codex";
    if (lower.contains(QLatin1String("chatgpt")) || lower.contains(QLatin1String("openai"))) return "ChatGPT";
    QString shown = name;
    shown.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!shown.isEmpty()) shown = shown.left(1).toUpper() + shown.mid(1);
    return shown.toStdString();
}

void MCPServer::touchClient(const std::string& id, const std::string& name, bool rename) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        it = clients_.emplace(id, Client{id, name, {}}).first;
    else if (rename)
        it->second.name = name;
    it->second.lastSeen = QDateTime::currentDateTimeUtc();
    emit clientsChanged();
}

void MCPServer::respond(QTcpSocket* socket, const HTTPRequest& request) {
    // Host: only the loopback names, so a web page cannot reach the server
    // through a DNS name that resolves to this machine.
    const std::string host = hostWithoutPort(request.header("host"));
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return send(socket, "403 Forbidden", {});
    // Origin: a browser page may only talk to us from the loopback itself.
    if (const std::string origin = request.header("origin"); !origin.empty() && !allowedOrigin(origin))
        return send(socket, "403 Forbidden", {});
    // Path: everything the server answers lies under /mcp.
    if (request.path.rfind("/mcp", 0) != 0) return send(socket, "404 Not Found", {});
    // The draft token of a Magic run, if the path carries one.
    const auto draft = draftToken(request.path);
    // Switched off: only the app's own live Magic runs get through.
    if (!enabled_ && !(draft && MCPDraft::find(*draft))) return send(socket, "403 Forbidden", {});
    // Method: DELETE ends a session; everything else must be a POST.
    if (request.method == "DELETE") {
        if (request.hasHeader("mcp-session-id") && clients_.erase(request.header("mcp-session-id")))
            emit clientsChanged();
        return send(socket, "200 OK", {});
    }
    if (request.method != "POST") return send(socket, "405 Method Not Allowed", {}, {{"Allow", "POST, DELETE"}});
    // JSON: one object per request; batches are not taken, nor bodies nested
    // too deep to handle.
    Json message = jsonFromText(std::string_view(request.body.constData(), static_cast<std::size_t>(request.body.size())));
    if (!message.is_object())
        return send(socket, "400 Bad Request", jsonBody(error(nullptr, -32700, "Parse error")),
                    {{"Content-Type", "application/json"}});
    const bool hasId = message.contains("id");
    // The user disconnected the Claude app: its extension stays installed,
    // so its requests are refused here.
    if (request.header("x-quillframe-from") == "claude-app" &&
        Defaults::shared().boolValue("claudeAppDisconnected", false)) {
        if (!hasId) return send(socket, "202 Accepted", {});
        return send(socket, "200 OK",
                    jsonBody(error(message["id"], -32001,
                                   "Quillframe is disconnected from Claude. To use it again, connect Claude in "
                                   "Quillframe > Settings > Magic.")),
                    {{"Content-Type", "application/json"}});
    }
    // Session: initialize always starts a new one; any other id is adopted.
    std::optional<std::string> session;
    if (request.hasHeader("mcp-session-id")) session = request.header("mcp-session-id");
    const auto method = message.find("method");
    const bool initialize = method != message.end() && method->is_string() && *method == "initialize";
    if (session && !initialize && !safeSessionId(*session))
        return send(socket, "400 Bad Request", jsonBody(error(hasId ? message["id"] : Json(nullptr), -32600,
                                                              "Invalid session id")),
                    {{"Content-Type", "application/json"}});
    if (initialize) {
        session = Uuid::random().toString();
        if (!draft) {
            std::string name = "Agent";
            const Json params = message.value("params", Json::object());
            if (params.is_object() && params.contains("clientInfo") && params["clientInfo"].is_object()) {
                const Json& info = params["clientInfo"];
                if (info.contains("name") && info["name"].is_string()) name = info["name"].get<std::string>();
            }
            touchClient(*session, displayName(name), true);
        }
    } else if (!draft && session) {
        touchClient(*session, "Agent", false);
    }
    // A notification is taken without an answer.
    if (!hasId) return send(socket, "202 Accepted", {});
    // A request is answered by the handler, with the client of its session.
    std::optional<Client> client;
    if (session)
        if (const auto it = clients_.find(*session); it != clients_.end()) client = it->second;
    QPointer<QTcpSocket> guard(socket);
    std::map<std::string, std::string> streamHeaders;
    if (session) streamHeaders["Mcp-Session-Id"] = *session;
    // A client that takes event streams may be told of progress before the
    // answer, which then comes as the stream's last event.
    std::function<void(Json)> notify;
    if (QByteArray::fromStdString(request.header("accept")).contains("text/event-stream"))
        notify = [this, guard, streamHeaders](Json note) {
            if (guard) streamEvent(guard.data(), note, streamHeaders);
        };
    MCPHandler::handle(
        message, client, draft, model_.data(),
        [this, guard, session, streamHeaders](Json response) {
            if (!guard) return;  // the client went away while the tool ran
            auto* c = guard->findChild<Connection*>(QStringLiteral("connection"), Qt::FindDirectChildrenOnly);
            if (c && c->streaming) {
                streamEvent(guard.data(), response, streamHeaders);
                return finish(guard.data());
            }
            std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
            if (session) headers["Mcp-Session-Id"] = *session;
            send(guard.data(), "200 OK", jsonBody(response), headers);
        },
        std::move(notify));
}

}  // namespace qf
