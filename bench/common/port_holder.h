#pragma once

// Whether a process holds the socket listening on a loopback port: a bench
// that starts the app waits for its own app to listen, not for some other
// program (a test's app, the user's) that took the port first.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <unistd.h>

inline bool holdsPort(qint64 pid, quint16 port) {
    QSet<QString> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> field = line.simplified().split(' ');
            if (field.size() <= 9 || field[3] != "0A") continue;
            if (field[1].split(':').last().toUInt(nullptr, 16) == port) inodes.insert(QString::fromLatin1(field[9]));
        }
    }
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        const ssize_t n = readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target - 1);
        const QString name = QString::fromLatin1(target, n > 0 ? n : 0);
        if (name.startsWith(QLatin1String("socket:[")) && inodes.contains(name.mid(8).chopped(1))) return true;
    }
    return false;
}
