#pragma once

// The Local run: the one road from a typed request to its plan. The request
// is read once, into asks (ask_reader.h); the asks about the whole edit go
// to the whole-cut show as a recipe, and every other ask is carried out by
// its request handler on the show's result (or on the edit as it is), all
// in one plan and one undo step; the note says what the project now holds
// and names what was read but could not be done. The popover, the developer
// flag "--magic-local", the self-test and the tests all start a request
// here.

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

#include "magic/core/magic_times.h"
#include "magic/local/asks.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_speech.h"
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
// rest happens on the main loop and on workers. An empty request asks the
// show for a whole new cut.
void run(const QString& text, EditorModel& model);

// The asks of a request as the run reads them, on a project with the
// pointers the user had: what `run` carries out. `library` gives the scene
// keywords for "add a shot of the dog"; none reads none. `talking`: the
// library items in which words were heard ("the guy talking" names them).
Asks read(const QString& text, const Project& project, const MagicPointers& pointers,
          const LibraryIndex* library = nullptr, const std::set<Uuid>& talking = {});

// The same road for a project value alone, at once: the request read into
// asks and the asks the request handlers carry out planned one after
// another, with what is said as the two functions give it. The asks about
// the whole edit need the media analysed by the show and are not planned
// here. The self-test checks the handlers through it.
LocalPointed::Outcome answer(const QString& text, const Project& project, const MagicPointers& pointers,
                             const LocalCaptions::TranscriptFor& captions = {},
                             const LocalSpeech::TranscriptOf& speech = {});

// Shows or applies a planner's answer and writes its note; `done` runs once
// the outcome is settled. `run` is the Magic show's run id at the request.
void perform(const LocalPointed::Outcome& outcome, EditorModel& model, int run, std::function<void()> done = {});

// ---- what a run hands off to ----------------------------------------------------------------

// The two services a run hands off to. The program uses `standard()`; tests
// replace them to watch the hand-offs.
struct Routes {
    // The whole-cut show (MagicShow::start).
    std::function<void(EditorModel&, bool fromMouse, const LocalRecipe&, std::function<void(QString, bool)> done)>
        start;
    // The language model whose answer gives the whole-edit settings. The
    // program's own is the request reader, read through the asks; another
    // model's answer is checked against the request's words and takes the
    // place of the asks' length, pace, look, music and frame. It is used
    // from a worker and must outlive every request made with it.
    const RecipeModel* recipeModel = nullptr;

    static Routes standard();
};
const Routes& routes();
// None: the standard routes again.
void setRoutesForTesting(std::optional<Routes> routes);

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
// `heard`, when given, gets the words said in each, as one text.
Spoken spokenNow(EditorModel& model, std::map<Uuid, std::string>* unread = nullptr,
                 std::map<Uuid, std::string>* heard = nullptr);
// The words of the transcript cache files of these sound files (a worker's
// read: it reads the disk); files without a readable cache give nothing.
Spoken spokenCached(const std::map<Uuid, std::string>& soundFiles, std::map<Uuid, std::string>* heard = nullptr);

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

// The library as the media rules read it, kept between requests until an
// item, its name, kind or media file, or the scene keywords change: a
// request then looks its words up instead of reading every file and
// comparing every item. `tagFiles` are the media files whose keyword files
// are read; `tagsVersion` is the tag store's count of changes. Any thread.
std::shared_ptr<const LibraryIndex> preparedLibrary(const std::vector<MediaAsset>& assets,
                                                    const std::map<Uuid, QString>& tagFiles, long long tagsVersion);

}  // namespace LocalMagic
}  // namespace qf
