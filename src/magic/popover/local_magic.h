#pragma once

// The Local tab's run: a typed request read for what it points at, routed to
// the first on-device planner that claims it, previewed on the thinking
// overlay, played through the Magic show (or applied as one undo step) and
// reported in a note. An empty request asks the show for a whole new cut.

#include <functional>

#include <QString>

#include "magic/local/local_pointed.h"

namespace qf {

class EditorModel;

namespace LocalMagic {

// Returns as soon as the run is under way (or at once when it refuses); the
// rest happens on the main loop and on workers.
void run(const QString& text, EditorModel& model);

// Shows or applies a planner's answer and writes its note; `done` runs once
// the outcome is settled. `run` is the Magic show's run id at the request.
void perform(const LocalPointed::Outcome& outcome, EditorModel& model, int run, std::function<void()> done = {});

}  // namespace LocalMagic
}  // namespace qf
