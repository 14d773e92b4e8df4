#pragma once

// The signals that ask a process to stop (SIGINT from Ctrl-C, SIGTERM from a
// shutdown or `kill`, SIGHUP from a closed terminal or a logout), turned into
// a Qt signal on the main loop. The handler itself only writes the signal's
// number into a pipe, so nothing unsafe runs inside it; the main loop reads
// the pipe and emits `arrived` once per signal. While an instance lives the
// signals no longer end the process: whoever listens decides how to stop, and
// a second signal waits for the first one's clean-up to finish.

#include <array>
#include <csignal>

#include <QObject>

class QSocketNotifier;

namespace qf {

class StopSignals final : public QObject {
    Q_OBJECT
public:
    // The signals caught, in this order.
    static constexpr std::array<int, 3> kCaught{SIGINT, SIGTERM, SIGHUP};

    // Catches them from now on. One instance at a time: a second one, while
    // the first lives, catches nothing (`catching()` is false).
    explicit StopSignals(QObject* parent = nullptr);
    // Gives the signals back their earlier handling.
    ~StopSignals() override;

    bool catching() const { return notifier_ != nullptr; }

signals:
    // Once for every signal that arrived, on the thread that made the instance.
    void arrived(int signalNumber);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qf
