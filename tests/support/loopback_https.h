#pragma once

// A loopback HTTPS server that answers each path from a table of routes:
// a status, a content type, a body and extra headers, or an endless stream
// without a length. Paths not in the table answer 404.

#include <algorithm>
#include <map>
#include <memory>

#include <QUrl>

#include "support/loopback_tls.h"

namespace qf::test {

struct Route {
    int status = 200;
    QByteArray type;
    QByteArray body;
    QByteArray extraHeaders = {};
    qint64 endless = 0;  // > 0: stream this many bytes without a length, as fast as the client takes them
};

class HttpsServer final : public LoopbackTlsServer {
public:
    explicit HttpsServer(const TempDir& dir) : LoopbackTlsServer(dir) {}

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path)); }

    std::map<QString, Route> routes;
    qint64 streamed = 0;

private:
    void serve(QSslSocket* socket) override {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n")) return;
            const QString path = QString::fromUtf8(buffer->split(' ').value(1));
            const Route route = routes.count(path) ? routes[path] : Route{404, "text/plain", "nothing here"};
            QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Type: " + route.type + "\r\n" + route.extraHeaders;
            if (route.endless == 0 && !route.extraHeaders.contains("Content-Length")) head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head + route.body);
            if (route.endless == 0) {
                socket->disconnectFromHost();
                return;
            }
            auto left = std::make_shared<qint64>(route.endless);
            auto pump = [this, socket, left] {
                while (*left > 0 && socket->bytesToWrite() < 4 << 20) {
                    const qint64 n = std::min<qint64>(*left, 1 << 20);
                    socket->write(QByteArray(static_cast<qsizetype>(n), 'x'));
                    *left -= n;
                    streamed += n;
                }
                if (*left == 0) socket->disconnectFromHost();
            };
            QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
            pump();
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
};

}  // namespace qf::test
