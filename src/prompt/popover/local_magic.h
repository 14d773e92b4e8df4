#pragma once

// The Local tab's run: a typed request read for what it points at, routed to
// the first on-device planner that claims it, previewed on the thinking
// overlay, played through the Magic show (or applied as one undo step) and
// reported in a note. An empty request asks the show for a whole new cut.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "magic/local/local_brain.h"
#include "magic/local/local_combined.h"
#include "magic/local/local_pointed.h"
#include "magic/local/local_recipe.h"
#include "magic/local/recipe_model.h"
#include "model/transcript.h"
#include "platform/core/uuid.h"

namespace qf {

class EditorModel;
struct Project;

namespace LocalMagic {

// Returns as soon as the run is under way (or at once when it refuses); the
// rest happens on the main loop and on workers.
void run(const QString& text, EditorModel& model);

// Shows or applies a planner's answer and writes its note; `done` runs once
// the outcome is settled. `run` is the Magic show's run id at the request.
void perform(const LocalPointed::Outcome& outcome, EditorModel& model, int run, std::function<void()> done = {});

// ---- what a run hands off to ----------------------------------------------------------------

// The router's branch tests, in the order they are tried, and the two
// services a run hands off to. The program uses `standard()`; tests replace
// entries to watch the order and the hand-offs without the phrase rules.
struct Routes {
    std::function<bool(const std::string& request)> talking;
    std::function<bool(const std::string& request)> zoom;
    std::function<std::vector<LocalCombined::Part>(const std::string& request, const Project&)> combined;
    std::function<bool(const std::string& request, const Project&)> captions;
    std::function<bool(const std::string& request, const Project&)> add;
    std::function<bool(const std::string& request, const Project&)> title;
    std::function<bool(const std::string& request)> ramp;
    // The whole-cut show (MagicShow::start).
    std::function<void(EditorModel&, bool fromMouse, const LocalRecipe&, std::function<void(QString, bool)> done)>
        start;
    // The language model the recipe request asks. It is used from a worker
    // and must outlive every request made with it.
    const RecipeModel* recipeModel = nullptr;

    static Routes standard();
};
const Routes& routes();
// None: the standard routes again.
void setRoutesForTesting(std::optional<Routes> routes);

// ---- reading the request --------------------------------------------------------------------

// The library items a request points at through its media and folder
// mentions (a folder's direct files when the text or ":only" asks for them).
std::set<Uuid> pointed(const QString& typed, const Project& project);

// ---- what was said ----------------------------------------------------------------------------

// Words as LocalRecipe::spoken keeps them: (start, end) seconds into the file.
using Spoken = std::map<Uuid, std::vector<std::pair<double, double>>>;
// The words of a transcript.
std::vector<std::pair<double, double>> wordTimes(const Transcript& transcript);
// The words said in the library items' sounds whose transcripts the store
// holds in memory; never reads the disk. `unread` gets the sound files of
// the items whose transcripts are not in memory, by item, when given.
Spoken spokenNow(EditorModel& model, std::map<Uuid, std::string>* unread = nullptr);
// The words of the transcript cache files of these sound files (a worker's
// read: it reads the disk); files without a readable cache give nothing.
Spoken spokenCached(const std::map<Uuid, std::string>& soundFiles);

// ---- results and notes ------------------------------------------------------------------------

// The fixed piece of every Local note's detail line.
inline constexpr const char* kWhere = "On this computer";

// How long the overlay shows its ghosts before the show takes over, from the
// seconds until its last ghost has landed.
double pauseBefore(double secondsUntilDrawn);
// "12s": whole seconds, halves away from zero.
QString durationPiece(double seconds);
// Sets the shared note (a "MAGIC NOTE" line first under "--magic"). The
// detail pieces that are not empty are joined with " · ". `step` is the undo
// step the run committed, for the note's Undo.
struct Step {
    std::size_t depth = 0;
    std::shared_ptr<const Project> before;
};
void note(const QString& text, bool changed, const QStringList& detail, std::optional<Step> step = std::nullopt);
// The newest undo step of the model, as a note remembers it; none without one.
std::optional<Step> newestStep(const EditorModel& model);
// The "MAGIC LOCAL title" lines of the model's project.
void logTitles(EditorModel& model);

// ---- the recipe branch ------------------------------------------------------------------------

// The recipe as the request's own words complete it: speed, sound effects,
// judgement, title, where it goes, whole library, shot count and every shot.
void complete(LocalRecipe& recipe, const std::string& request);
// What the request's words say of its reach, once the rest is read: whether
// it asks for cuts on the beat, and whether an "every shot" or "all my clips"
// request only changes the shots (a look, a speed, the levels), which on an
// edit means the edit's own shots rather than a new cut from the library.
void scope(LocalRecipe& recipe, const std::string& request);
// `cannotDo` without the comma-separated pieces that hold any of `words`.
std::string withoutPieces(const std::string& cannotDo, const std::vector<std::string>& words);
// The library as the media rules read it, kept between requests until an
// item, its name, kind or media file, or the scene keywords change: a
// request then looks its words up instead of reading every file and
// comparing every item. `tagFiles` are the media files whose keyword files
// are read; `tagsVersion` is the tag store's count of changes. Any thread.
std::shared_ptr<const LibraryIndex> preparedLibrary(const std::vector<MediaAsset>& assets,
                                                    const std::map<Uuid, QString>& tagFiles, long long tagsVersion);

}  // namespace LocalMagic
}  // namespace qf
