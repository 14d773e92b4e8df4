#pragma once

// The shared Magic status the interface watches: whether Magic works, a short
// status text, the stage a run or show is in, and what an outside agent's
// current tool call does. The runs and the show write it; the window locks
// its panels while a stage is set, the workspace refuses tab changes, and the
// Magic button shows who works. Main thread only; nothing here is saved.

#include <optional>

#include <QObject>
#include <QString>

namespace qf {

class Scheduler;

class MagicState : public QObject {
    Q_OBJECT
public:
    // How long an activity text stays after its tool call finished.
    static constexpr double kActivityLinger = 1.5;

    explicit MagicState(Scheduler& scheduler, QObject* parent = nullptr);
    static MagicState& shared();

    bool busy() const { return busy_; }
    void setBusy(bool busy);
    const std::optional<QString>& status() const { return status_; }
    void setStatus(std::optional<QString> status);
    // "Looking", "Analyzing", "Thinking", "Editing"; none when no stage is active.
    const std::optional<QString>& stage() const { return stage_; }
    void setStage(std::optional<QString> stage);
    const std::optional<QString>& activity() const { return activity_; }
    void setActivity(std::optional<QString> activity);

    // Counts activity texts: a caller bumps it, sets its text, and later
    // finishes the activity by the number it took.
    int activityID = 0;
    // Clears the activity a moment later, unless a newer one replaced it.
    void finish(int activity);

signals:
    void busyChanged();
    void statusChanged();
    void stageChanged();
    void activityChanged();
    // Any of the four.
    void changed();

private:
    Scheduler& scheduler_;
    bool busy_ = false;
    std::optional<QString> status_;
    std::optional<QString> stage_;
    std::optional<QString> activity_;
};

}  // namespace qf
