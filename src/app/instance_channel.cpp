/*
 * Lets one process be the instance and gives later starts a way to pass it their files over a
 * local socket. handOverOrClaim alternates between sending the files and trying for an exclusive
 * file lock, until one succeeds or the time runs out. The connection handler set up in the
 * constructor reads one JSON line from a sender, hangs up, and emits activated before
 * filesArrived. Since the lock decides who the instance is, listen may clear a leftover socket;
 * claim therefore belongs before listen.
 */
#include "app/instance_channel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace qf {

namespace {

// A hand-over names files, never anything large: a bigger message is dropped.
constexpr qint64 kMessageLimit = 1 << 20;
constexpr int kConnectWaitMs = 500;
constexpr int kWriteWaitMs = 2000;
constexpr int kAskAgainMs = 100;

}  // namespace

QByteArray encodeHandOver(const QStringList& files) {
    nlohmann::json a = nlohmann::json::array();
    // Resolved here because a relative path is meant against this process's working directory,
    // which the receiver need not share.
    for (const auto& f : files) a.push_back(QFileInfo(f).absoluteFilePath().toStdString());
    // The line break tells the reader that the message is complete; JSON escapes one inside a file
    // name, so it cannot end the line early.
    return QByteArray::fromStdString(a.dump()) + "\n";
}

QStringList decodeHandOver(const QByteArray& message) {
    // With exceptions off, malformed text gives a discarded value, which is no array and so yields
    // an empty list.
    auto parsed = nlohmann::json::parse(message.constData(), message.constData() + message.size(), nullptr, false);
    QStringList files;
    if (!parsed.is_array()) return files;
    for (const auto& e : parsed) {
        if (!e.is_string()) continue;
        const QString path = QString::fromStdString(e.get<std::string>());
        if (QDir::isAbsolutePath(path) && QFileInfo(path).isFile()) files << path;
    }
    return files;
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
    // Only this user may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMessageLimit) {
                    socket->abort();
                    return;
                }
                // The line may arrive in pieces: wait for a later readyRead until its end is
                // there.
                if (!socket->canReadLine()) return;
                const QStringList files = decodeHandOver(socket->readLine(kMessageLimit));
                // Hanging up before the signals frees the sender, which waits for the disconnect
                // in handOver, from the time the slots take.
                socket->disconnectFromServer();
                emit activated();
                if (!files.isEmpty()) emit filesArrived(files);
            });
        }
    });
}

InstanceChannel::~InstanceChannel() {
    if (lock_ >= 0) ::close(lock_);
}

bool InstanceChannel::claim(const QString& path) {
    if (claimed_) return true;
    if (lock_ < 0) {
        const QByteArray file = QFile::encodeName(path + QStringLiteral(".lock"));
        lock_ = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_ < 0) return claimed_ = true;  // nowhere to keep a claim: go on as the instance
    }
    // Does not block; a refused try keeps the file open, so the next round of handOverOrClaim
    // locks the same descriptor.
    claimed_ = ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
    return claimed_;
}

bool InstanceChannel::handOverOrClaim(const QString& path, const QStringList& files, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (handOver(path, files)) return true;
        if (claim(path)) return false;
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kAskAgainMs));
    }
}

QString InstanceChannel::socketPath(const QString& configDir) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    // Twelve hex digits keep the name short however long the folder's path is, since socket paths
    // have a small size limit.
    const QByteArray hash = QCryptographicHash::hash(configDir.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return runtime + "/quillframe-" + QString::fromLatin1(hash) + ".sock";
}

bool InstanceChannel::handOver(const QString& path, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(encodeHandOver(files));
    if (!socket.waitForBytesWritten(kWriteWaitMs)) return false;
    socket.waitForDisconnected(kWriteWaitMs);
    return true;
}

bool InstanceChannel::listen(const QString& path) {
    if (server_.listen(path)) return true;
    // Nobody answered there (the caller checked), so the socket is stale.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void InstanceChannel::close() { server_.close(); }

}  // namespace qf
