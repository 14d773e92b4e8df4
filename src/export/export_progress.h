#pragma once

// What the main window's progress pill reads of one tab's exports: whether
// there is anything to show, the running export's progress and time left,
// how many wait, and how the finished ones ended. The tab's export queue
// provides it; the pill only reads it, apart from holding finished exports
// on screen while its list is open.

#include <optional>

#include <QObject>

namespace qf {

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
