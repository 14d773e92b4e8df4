#pragma once

// One tab's queue of exports. Items run one at a time, in the order they
// were added, through the queue's own exporter; the queue publishes the
// items with their status, the running item's progress and the time left.
// Finished items disappear 12 seconds after the queue has run dry, unless
// the export list holds them open. Created with the tab's editor model; main
// thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "export/export_cost.h"
#include "export/export_progress.h"
#include "export/export_settings.h"
#include "export/exporter.h"
#include "media/loudness/loudness_meter.h"
#include "model/project.h"
#include "render/composition/composition_inputs.h"
#include "platform/core/uuid.h"

namespace qf {

class MediaStore;

class ExportQueue : public ExportProgressSource {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { waiting, running, done, failed, cancelled };
        Kind kind = Kind::waiting;
        std::string message;  // failed: the exporter's message
        friend bool operator==(const Status&, const Status&) = default;
        bool isFinished() const { return kind == Kind::done || kind == Kind::failed || kind == Kind::cancelled; }
    };

    struct Item {
        Uuid id;
        std::string url;
        Project project;  // as it was when added
        ExportSettings settings;
        Status status;
        std::optional<LoudnessMeter::Result> reached;

        // The reached loudness as text ("−14.1 LUFS", with " (target −14)"
        // when more than 1 LU off); none without a target or a measurement.
        std::optional<std::string> loudnessNote() const;
    };

    // Runs `work` once on the main thread after `seconds`; the returned
    // function cancels it. The app's queue uses Qt timers; tests give a
    // manual clock.
    using Later = std::function<std::function<void()>(double seconds, std::function<void()> work)>;

    static constexpr double kClearDelay = 12;

    // `clock` gives seconds on a steady clock; `processorClock` the processor
    // seconds the export's process has used, which the time left counts the
    // work in (none: by the clock alone). Without either, the steady clock and
    // this process's processor time; a queue given a clock of its own and no
    // processor clock counts by that clock alone.
    using ProcessorClock = std::function<std::optional<double>()>;
    explicit ExportQueue(Later later = {}, std::function<double()> clock = {}, ProcessorClock processorClock = {});
    ~ExportQueue() override;

    const std::vector<Item>& items() const { return items_; }
    double progress() const { return progress_; }
    Exporter& exporter() { return exporter_; }

    // Lines up an export of a snapshot of the project. A destination that a
    // waiting or running item already writes to gets the next free " n" name.
    void add(const Project& project, const CompositionInputs& inputs, const ExportSettings& settings,
             const std::string& url);
    void cancel(const Uuid& id);
    void clearFinished();

    const Item* current() const;
    int waiting() const;
    bool isBusy() const;
    // Seconds left of the running export, once its speed is known (TimeLeftEstimate).
    std::optional<double> timeLeft() const;
    // The cost of the running (or last) export's stretches, once measured;
    // none while measuring, or when it could not be measured.
    const std::optional<ExportCost>& measuredCost() const { return lastCost_; }

    bool holdOpen() const { return holdOpen_; }
    void setHoldOpen(bool hold) override;
    ExportProgress exportProgress() const override;

signals:
    void changed();

private:
    void startNext();
    void measureCosts(const Item& item);
    // Background media work waits while an item runs (see the .cpp).
    void holdBackgroundWork(bool hold);
    void scheduleClear();
    void exporterChanged();
    void publish();
    std::string freeName(const std::string& url) const;

    std::vector<Item> items_;
    double progress_ = 0;
    TimeLeftEstimate timeLeft_;
    Exporter exporter_;
    QPointer<MediaStore> media_;  // the inputs' media, while it lives
    std::optional<CompositionInputs> inputs_;
    std::function<void()> cancelClear_;
    std::shared_ptr<std::atomic<bool>> costCancel_;  // the running cost measure's
    // The cost measures still at work, cancelled or not: the queue waits for
    // them when it goes, so that none goes on encoding once it is gone.
    struct CostMeasures;
    std::shared_ptr<CostMeasures> costMeasures_;
    std::optional<ExportCost> lastCost_;
    bool holdOpen_ = false;
    bool holdsBackgroundWork_ = false;
    Later later_;
    std::function<double()> clock_;
    ProcessorClock processorClock_;
};

}  // namespace qf
