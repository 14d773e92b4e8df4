#pragma once

// One tab's queue of exports: jobs run one after another and report their
// progress. Created with the tab's editor model.

#include "export/export_progress.h"

namespace qf {

class ExportQueue : public ExportProgressSource {
    Q_OBJECT
public:
    ExportQueue() = default;

    // Exports waiting or running.
    int count() const { return count_; }
    bool isBusy() const { return count_ > 0; }

    ExportProgress exportProgress() const override;
    void setHoldOpen(bool hold) override { holdOpen_ = hold; }
    bool holdOpen() const { return holdOpen_; }

signals:
    void changed();

protected:
    int count_ = 0;
    bool holdOpen_ = false;
};

}  // namespace qf
