/*
 * Holds four status values for the interface; each setter ignores an equal value, and otherwise
 * stores the new one before emitting, so slots already read it, first from the value's own signal
 * and then from the general one.
 */
#include "magic/magic_state.h"

#include <QPointer>

#include "editor/scheduler.h"

namespace qf {

MagicState::MagicState(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

MagicState& MagicState::shared() {
    static MagicState* state = new MagicState(Scheduler::main());  // lives as long as the process
    return *state;
}

void MagicState::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged();
    emit changed();
}

void MagicState::setStatus(std::optional<QString> status) {
    if (status == status_) return;
    status_ = std::move(status);
    emit statusChanged();
    emit changed();
}

void MagicState::setStage(std::optional<QString> stage) {
    if (stage == stage_) return;
    stage_ = std::move(stage);
    emit stageChanged();
    emit changed();
}

void MagicState::setActivity(std::optional<QString> activity) {
    if (activity == activity_) return;
    activity_ = std::move(activity);
    emit activityChanged();
    emit changed();
}

// If activity 3 finishes and a caller bumps activityID to 4 before the delay ends, the newer text
// stays.
void MagicState::finish(int activity) {
    QPointer<MagicState> self(this);
    scheduler_.post(kActivityLinger, [self, activity] {
        if (self && self->activityID == activity) self->setActivity(std::nullopt);
    });
}

}  // namespace qf
