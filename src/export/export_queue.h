#pragma once

// One tab's queue of exports: jobs run one after another and report their
// progress. Created with the tab's editor model.

#include <QObject>

namespace qf {

class ExportQueue : public QObject {
    Q_OBJECT
public:
    ExportQueue() = default;

    // Exports waiting or running.
    int count() const { return count_; }
    bool isBusy() const { return count_ > 0; }

signals:
    void changed();

protected:
    int count_ = 0;
};

}  // namespace qf
