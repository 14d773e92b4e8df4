#include "magic/magic_show.h"

#include "magic/magic_agent.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"

namespace qf {

namespace {
MagicShow*& currentSlot() {
    static MagicShow* show = nullptr;
    return show;
}
int& runCounter() {
    static int id = 0;
    return id;
}
}  // namespace

MagicShow::~MagicShow() {
    if (currentSlot() == this) currentSlot() = nullptr;
}

MagicShow* MagicShow::current() { return currentSlot(); }
void MagicShow::setCurrent(MagicShow* show) { currentSlot() = show; }
int MagicShow::runID() { return runCounter(); }

void MagicShow::stopAll() {
    ++runCounter();
    if (MagicShow* show = current(); show && !show->hasPerformer()) show->abort();
    MagicAgent::shared().stop();
    // An overlay already on its way out keeps its own completion.
    if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
}

}  // namespace qf
