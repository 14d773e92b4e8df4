#pragma once

// The launch task each editor model runs once after it is made: the active
// tab reopens what it showed when the app last ran, once start-up is over.
// Developer scenarios run from command-line flags join it here.

namespace qf {

class EditorModel;

void runLaunchTask(EditorModel& model);

}  // namespace qf
