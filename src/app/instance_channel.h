#pragma once

// One running instance per user and settings folder: a later start hands the
// files it was given to the running one through a local socket in the user's
// private runtime folder, and ends.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace qf {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // The socket of this user's instance that keeps its settings in `configDir`.
    static QString socketPath(const QString& configDir);
    // Gives `files` to the instance listening at `path`; false when none answers.
    static bool handOver(const QString& path, const QStringList& files);

    // Starts listening (replacing a socket left behind by a crashed instance).
    bool listen(const QString& path);
    void close();

signals:
    // Absolute paths of existing files, in the order they were given.
    void filesArrived(const QStringList& files);
    // A later start handed over, with or without files: come to the front.
    void activated();

private:
    QLocalServer server_;
};

// The message a later start sends: the files as one JSON array line.
QByteArray encodeHandOver(const QStringList& files);
// The files of a message; only absolute paths of existing files are kept.
QStringList decodeHandOver(const QByteArray& message);

}  // namespace qf
