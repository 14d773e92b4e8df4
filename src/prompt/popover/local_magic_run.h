#pragma once

// What one Local run carries between its steps, shared by the router, the
// results and the recipe branch. Main thread only.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "editor/editor_model.h"
#include "magic/core/magic_times.h"
#include "magic/local/local_pointed.h"
#include "model/media_asset.h"

namespace qf::LocalMagic::detail {

struct Run {
    QPointer<EditorModel> model;
    std::string typed;    // as typed, marker mentions written as times
    std::string request;  // every mention in plain words
    MagicPointers pointers;
    int id = 0;  // the show's run id at the request
    std::vector<MediaAsset> assets;
    std::set<Uuid> pointed;
    bool hasFolder = false;
    bool hasEdit = false;

    // Stopped (the run id moved on) or its editor is gone.
    bool stale() const;
};
using RunPtr = std::shared_ptr<Run>;

// One developer line on standard error, written at once.
void writeLine(const QString& line);
bool magicFlag();       // "--magic"
bool magicLocalFlag();  // "--magic-local"
// "MAGIC LOCAL <label>: <said> (<N> edits)" under "--magic-local".
void logOutcome(const QString& label, const LocalPointed::Outcome& outcome);

// Ends the thinking overlay when one is up and not already leaving.
void endOverlay();
// Gives up the run's claim on the Magic status.
void release();

// Performs an outcome; `titleTrace` adds the title lines after the said line
// of its show.
void performOutcome(const LocalPointed::Outcome& outcome, EditorModel& model, int run, bool titleTrace,
                    std::function<void()> done);

// The last routing branch.
void recipeBranch(const RunPtr& run);

}  // namespace qf::LocalMagic::detail
