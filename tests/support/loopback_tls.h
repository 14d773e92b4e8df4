/*
 * The constructor does the whole setup: it writes a key and self-signed certificate into the
 * caller's folder, loads both, listens and connects the accept handler. Callers check `ok` before
 * relying on `port()` or `trusting()`. Connections are taken from the Qt event loop, so `serve`
 * runs only while events are processed.
 */
#pragma once

// An HTTPS server on 127.0.0.1 whose certificate is made at test time with the
// openssl program; only requests given `trusting()` accept it. A subclass
// answers each connection in `serve`.

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "support/temp_dir.h"

namespace qf::test {

class LoopbackTlsServer {
public:
    explicit LoopbackTlsServer(const TempDir& dir) {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", dir.file("key.pem"), "-out", dir.file("cert.pem"), "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(30'000);
        QFile certFile(dir.file("cert.pem")), keyFile(dir.file("key.pem"));
        // QProcess also reports exit code 0 for a program that never started, so both files must
        // open as well.
        ok = openssl.exitCode() == 0 && certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly);
        if (!ok) return;
        certificate_ = QSslCertificate(certFile.readAll());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate_);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        server_.setSslConfiguration(config);
        // Port 0 lets the system pick a free port; `port()` reads back which.
        ok = server_.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several queued connections, so the loop empties the queue.
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) serve(socket);
        });
    }
    virtual ~LoopbackTlsServer() = default;
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    // Per-request TLS settings that trust this server's certificate.
    QSslConfiguration trusting() const {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        // This replaces the CA list instead of adding to it, so the system's authorities don't
        // count here.
        c.setCaCertificates({certificate_});
        return c;
    }
    quint16 port() const { return server_.serverPort(); }

    bool ok = false;

protected:
    virtual void serve(QSslSocket* socket) = 0;

private:
    QSslServer server_;
    QSslCertificate certificate_;
};

}  // namespace qf::test
