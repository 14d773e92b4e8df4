#pragma once

// What the main window's progress pill reads of one tab's exports: whether
// there is anything to show, the running export's progress and time left,
// how many wait, and how the finished ones ended. The tab's export queue
// provides it; the pill only reads it, apart from holding finished exports
// on screen while its list is open.

#include <deque>
#include <optional>
#include <utility>

#include <QObject>

namespace qf {

// The time left of a running export, from its progress as it comes in. An
// export starts faster than it goes on (the encoder and the frame pipeline
// take their first pictures into buffers), so the first seconds are left
// out of the measure; the speed is then taken over the last few seconds, so
// the reading follows a run that slows down or speeds up, and the finishing
// time shown moves towards each new figure rather than jumping to it.
class TimeLeftEstimate {
public:
    // Seconds at the start left out of the measure.
    static constexpr double kWarmUp = 3;
    // Seconds measured after the warm-up before there is a first reading.
    static constexpr double kFirstAfter = 3;
    // The stretch of recent seconds the speed is taken over.
    static constexpr double kWindow = 10;
    // How far the finishing time shown moves towards each new figure.
    static constexpr double kFollow = 0.3;

    void start(double now);
    // The progress (0 to 1) reached at `now`.
    void sample(double now, double progress);
    // Seconds left at `now`; none before the first reading.
    std::optional<double> reading(double now) const;

private:
    double startedAt_ = 0;
    std::deque<std::pair<double, double>> samples_;  // (time, progress) after the warm-up
    std::optional<double> finishAt_;
};

struct ExportProgress {
    // No export queued, running or finished: the pill shows nothing.
    bool empty = true;
    // The running export's progress, 0 to 1; none when nothing runs.
    std::optional<double> running;
    // Estimated seconds left of the running export, once known.
    std::optional<double> timeLeft;
    int waiting = 0;
    // How finished exports ended: a failure outranks any success.
    bool anyFailed = false;
    bool anyDone = false;
};

class ExportProgressSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ExportProgress exportProgress() const = 0;
    // True while the export list is open: finished exports stay listed until
    // it closes.
    virtual void setHoldOpen(bool hold) = 0;

signals:
    void progressChanged();
};

}  // namespace qf
