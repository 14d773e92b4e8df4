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
// export does not start at the speed it goes on at: the encoder takes its
// first pictures into buffers, and the decoders and the frame pipeline warm
// up. So the first seconds after the progress begins are left out of the
// measure, and there is no figure until the speed has settled (the first
// and the second half of the stretch measured agree); a figure far off at
// the start is worse than a few seconds more without one. The speed is then
// taken over the last few seconds, so the reading follows a run that slows
// down or speeds up, and the finishing time shown moves towards each new
// figure rather than jumping to it.
class TimeLeftEstimate {
public:
    // Seconds after the first progress left out of the measure.
    static constexpr double kWarmUp = 3;
    // The least stretch measured before a first figure.
    static constexpr double kFirstAfter = 4;
    // How far the speeds of the stretch's two halves may differ for a first figure.
    static constexpr double kSettled = 0.1;
    // Seconds after the warm-up when a figure is given, settled or not.
    static constexpr double kLatestFirst = 20;
    // The stretch of recent seconds the speed is taken over.
    static constexpr double kWindow = 8;
    // How far the finishing time shown moves towards each new figure.
    static constexpr double kFollow = 0.5;

    void start(double now);
    // The progress (0 to 1) reached at `now`.
    void sample(double now, double progress);
    // Seconds left at `now`; none before the first figure.
    std::optional<double> reading(double now) const;

private:
    bool settled() const;

    std::optional<double> progressFrom_;  // when the first progress came
    std::deque<std::pair<double, double>> samples_;  // (time, progress) after the warm-up, the window's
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
