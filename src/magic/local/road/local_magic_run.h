#pragma once

// What one Local run carries between its steps, shared by the entry, the
// results and the show branch. Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "editor/editor_model.h"
#include "magic/core/magic_times.h"
#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"
#include "magic/local/local_recipe.h"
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

// The asks the whole-cut show carries out go to it as a recipe; `rest` are
// carried out after it, on its result, in the same undo step; `notes` are
// added to its note.
void showAsks(const RunPtr& run, const Asks& forShow, const std::vector<Ask>& rest, LocalRecipe recipe,
              std::vector<std::string> notes);
// The asks the request handlers carry out, in one plan.
void handlerAsks(const RunPtr& run, const std::vector<Ask>& asks, const std::vector<std::string>& unread,
                 std::vector<std::string> notes);
// The note of a request that asked nothing Local can do.
void refuse(const RunPtr& run, const Asks& asks);
// The alert of a request the language model could not read.
void failed(const RunPtr& run, const std::string& message);

}  // namespace qf::LocalMagic::detail
