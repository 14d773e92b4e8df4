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
    ~InstanceChannel() override;

    // The socket of this user's instance that keeps its settings in `configDir`.
    static QString socketPath(const QString& configDir);
    // Gives `files` to the instance listening at `path`; false when none answers.
    static bool handOver(const QString& path, const QStringList& files);

    // Makes this process the one instance for the socket at `path`: true when
    // no other living process has claimed it. The claim is a lock beside the
    // socket that lasts as long as this channel (the system lets it go when
    // the process ends, also by a crash), so two copies starting at once
    // never both become the instance, even before either listens.
    bool claim(const QString& path);
    // What a start does before it opens a window: true when the files went
    // to the running instance (the start then ends), false when this channel
    // claimed `path` and this process is the instance now. A copy that has
    // claimed it but does not listen yet is still starting: it is asked again
    // until it answers or ends, at most `waitMs` (false then, unclaimed).
    bool handOverOrClaim(const QString& path, const QStringList& files, int waitMs = kStartingWaitMs);
    static constexpr int kStartingWaitMs = 30'000;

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
    int lock_ = -1;         // the claim's lock file, open from the first try to claim
    bool claimed_ = false;  // this channel holds the claim
};

// The message a later start sends: the files as one JSON array line.
QByteArray encodeHandOver(const QStringList& files);
// The files of a message; only absolute paths of existing files are kept.
QStringList decodeHandOver(const QByteArray& message);

}  // namespace qf
