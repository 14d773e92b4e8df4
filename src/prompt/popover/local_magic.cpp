// Reading a Local request and routing it. The run holds the values read when
// the request was submitted; each branch plans on the project as it is when
// its planner runs, after any wait for transcripts. Every wait runs on the
// editor's scheduler, and a run whose id the show has moved on (Magic was
// stopped) ends at its next check without a trace.

#include "prompt/popover/local_magic.h"

#include <algorithm>
#include <memory>

#include <QColor>

#include "editor/library_upkeep.h"
#include "magic/core/magic_mention.h"
#include "magic/local/local_add.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_ramp.h"
#include "magic/local/local_speech.h"
#include "magic/local/local_title.h"
#include "magic/local/local_zoom.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "prompt/popover/local_magic_run.h"
#include "media/media_store.h"
#include "model/caption_targets.h"
#include "platform/core/cache_reading.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "speech/transcripts.h"

namespace qf::LocalMagic {

using detail::Run;
using detail::RunPtr;

namespace {

// How long a run waits for one file's transcript.
constexpr double kTranscriptLimit = 60;

// Holds the replacement that routes() prefers, empty until a test sets one. Being a function-local
// static, it is built on first use, whatever the order in which other statics are initialised.
std::optional<Routes>& routesOverride() {
    static std::optional<Routes> routes;
    return routes;
}

// The transcript of a library item's sound, from the store's memory or cache.
std::optional<Transcript> transcriptOf(EditorModel& model, const Uuid& asset) {
    const auto url = model.library().media().soundURL(asset);
    if (!url) return std::nullopt;
    return model.transcripts().transcript(*url);
}

// Waits for each file's transcript in turn, at most 60 s each on the
// editor's clock, checking the run after every file; `then` runs when all
// are through, never for a stopped run.
void waitInTurn(const RunPtr& run, std::shared_ptr<std::vector<std::optional<std::string>>> files, std::size_t next,
                std::function<void()> then) {
    if (run->stale()) return;
    if (next >= files->size()) return then();
    // Each step holds the run, the shared list and its index, so the chain keeps itself alive
    // between callbacks. For the files A, none, B it waits for A, passes over the empty entry at
    // once, waits for B and then calls then: at most 120 s of limits in all.
    auto onward = [run, files, next, then] { waitInTurn(run, files, next + 1, then); };
    const std::optional<std::string>& file = (*files)[next];
    if (!file) return onward();
    EditorModel& model = *run->model;
    // Whichever comes first, the transcript or the limit, moves the run on.
    auto answered = std::make_shared<bool>(false);
    auto once = [answered, onward] {
        // The exchange returns the old value, so the first caller sees false and moves on, while
        // the later one sees true and stops. Without it the timer and the transcript would both
        // advance the list, and then could run twice.
        if (std::exchange(*answered, true)) return;
        onward();
    };
    model.scheduler().post(kTranscriptLimit, once);
    // The transcript handed over is ignored. The planner asks the store again when it runs, so a
    // file that hit the limit can still be used if its transcript has arrived by then.
    model.transcripts().ready(*file, kTranscriptLimit, &model, [once](std::optional<Transcript>) { once(); });
}

// The text is read as Latin-1, so plain ASCII literals are what belongs here.
void setStatus(const char* text) { MagicState::shared().setStatus(QString::fromLatin1(text)); }

// The planner runs now: the run gives up the status, logs the answer and performs it.
void planned(const RunPtr& run, const QString& label, const LocalPointed::Outcome& outcome) {
    detail::logOutcome(label, outcome);
    detail::performOutcome(outcome, *run->model, run->id, true, {});
}

template <class Plan>
void planNow(const RunPtr& run, const QString& label, Plan plan) {
    // The check must precede the release: busy and status are shared, and by now they may belong
    // to a newer run. It also covers an editor that has gone away, so the model can be
    // dereferenced below.
    if (run->stale()) return;
    detail::release();
    planned(run, label, plan(run->model->project()));
}

// The clips a talking request names (clip mentions, and the selection when
// it mentions it or says "selected"); none when that leaves nothing.
std::optional<std::set<Uuid>> talkingClips(const Run& run, const Project& project) {
    const QString typed = QString::fromStdString(run.typed);
    std::set<Uuid> ids;
    bool selected = typed.toLower().contains(QStringLiteral("selected"));
    for (const auto& found : MagicMention::find(typed, project.assets, MagicMention::clipLabels(project), {}, {})) {
        if (found.mention.kind == MagicMention::Kind::clip) ids.insert(found.mention.id);
        if (found.mention.kind == MagicMention::Kind::selected) selected = true;
    }
    // The selection is the one recorded at submission, not the current one. Typing "selected" with
    // nothing selected adds no ids and ends in the same nullopt as a request that names no clip.
    if (selected) ids.insert(run.pointers.selected.begin(), run.pointers.selected.end());
    if (ids.empty()) return std::nullopt;
    return ids;
}

// Waits for the sound of every asset used by a video clip, even when the request names only some
// clips. The set of named clips is fixed before the wait, while the plan is made on the project as
// it stands afterwards.
void talking(const RunPtr& run) {
    EditorModel& model = *run->model;
    setStatus("Listening");
    const Project& project = model.project();
    const auto only = talkingClips(*run, project);
    std::vector<Uuid> assets;
    // Several clips can be cut from one asset. The search keeps each asset once, in order of first
    // use, so no file is waited for twice.
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::video && c.assetID &&
            std::find(assets.begin(), assets.end(), *c.assetID) == assets.end())
            assets.push_back(*c.assetID);
    auto files = std::make_shared<std::vector<std::optional<std::string>>>();
    for (const Uuid& a : assets) files->push_back(model.library().media().soundURL(a));
    waitInTurn(run, files, 0, [run, only] {
        planNow(run, QStringLiteral("speech"), [run, only](const Project& p) {
            EditorModel* model = run->model.data();
            return LocalSpeech::plan(p, only, [model](const Uuid& a) { return transcriptOf(*model, a); });
        });
    });
}

// The returned function holds a plain pointer to the model, so it must be created and used within
// one planner call. That is why captions calls this inside its plan and not before the wait.
LocalCaptions::TranscriptFor captionTranscripts(const RunPtr& run) {
    EditorModel* model = run->model.data();
    return [model](const MediaAsset& a) { return transcriptOf(*model, a.id); };
}

void captions(const RunPtr& run) {
    auto plan = [run](const Project& p) {
        return LocalCaptions::plan(run->request, run->pointers, p, captionTranscripts(run));
    };
    // Removing captions needs no transcript, so it is planned at once without the "Listening"
    // status.
    if (LocalCaptions::removes(run->request)) return planNow(run, QStringLiteral("captions"), plan);
    EditorModel& model = *run->model;
    setStatus("Listening");
    const Project& project = model.project();
    const std::set<Uuid> selected(run->pointers.selected.begin(), run->pointers.selected.end());
    // These targets only decide which files to wait for; the planner gets the request and pointers
    // and is not handed this set.
    std::set<Uuid> targets = captionTargets(project, selected);
    if (targets.empty()) targets = defaultCaptionTargets(project);
    // The defaults are chosen before this filter. If the selection had targets but none remain
    // here, the defaults are not tried; the file list is empty and the planner runs straight away.
    targets = project.unlocked(targets);
    auto files = std::make_shared<std::vector<std::optional<std::string>>>();
    // A clip without an asset or without sound adds an empty entry, which waitInTurn passes over.
    for (const Clip& c : project.clips)
        if (targets.contains(c.id))
            files->push_back(c.assetID ? model.library().media().soundURL(*c.assetID) : std::nullopt);
    waitInTurn(run, files, 0, [run, plan] { planNow(run, QStringLiteral("captions"), plan); });
}

QString partName(LocalCombined::Part part) {
    switch (part) {
    case LocalCombined::Part::add: return QStringLiteral("add");
    case LocalCombined::Part::title: return QStringLiteral("title");
    case LocalCombined::Part::captions: return QStringLiteral("captions");
    }
    return {};
}

// The parts' planners first; what else the request asks (a look, music, a
// length…) is read by the request reader on a worker meanwhile, then done
// on their result or named back.
void combined(const RunPtr& run, const std::vector<LocalCombined::Part>& parts) {
    const RecipeModel* reader = routes().recipeModel ? routes().recipeModel : &RecipeModel::onDevice();
    const Project& project = run->model->project();
    const bool hasEdit = std::any_of(project.clips.begin(), project.clips.end(),
                                     [](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
    // The worker gets copies of what it needs and neither the run nor the model, which belong to
    // the main thread. hasEdit is worked out above for the same reason. The reader is a bare
    // pointer and must outlive the work.
    auto read = [request = run->request, assets = run->assets, pointed = run->pointed, hasEdit, folder = run->hasFolder,
                 reader]() -> std::optional<LocalRecipe> {
        try {
            LocalRecipe recipe = LocalBrain::recipe(request, assets, pointed, hasEdit, folder,
                                                    [](const Uuid&) { return std::optional<SceneTags>(); }, *reader);
            complete(recipe, request);
            return recipe;
        } catch (const std::exception&) {
            // A failed reading does not fail the request: without a recipe the parts' outcome is
            // performed as it is, not extended.
            return std::nullopt;
        }
    };
    runThenOnMain(backgroundWork(), nullptr, std::move(read), [run, parts](std::optional<LocalRecipe> recipe) {
        if (run->stale()) return;
        EditorModel& model = *run->model;
        // A copy and not a reference, so extend gets the project from before the parts were
        // planned, even if it has changed by the time their outcome arrives.
        const Project before = model.project();
        LocalCombined::plan(parts, run->request, run->typed, run->pointers, model, model.transcripts(),
                            [] { setStatus("Listening"); },
                            [run, parts, recipe, before](LocalPointed::Outcome outcome) {
                                if (run->stale()) return;
                                detail::release();
                                if (recipe) outcome = LocalCombined::extend(outcome, *recipe, before);
                                // For the parts add and title the log label reads "combined [add,
                                // title]".
                                QStringList names;
                                for (auto part : parts) names << partName(part);
                                planned(run, QStringLiteral("combined [") + names.join(QStringLiteral(", ")) + ']',
                                        outcome);
                            });
    });
}

// The first branch that claims the request wins, so the order matters. Talking and zoom come
// before combined and keep their requests whole. Combined needs at least two parts; with captions
// alone, parts.size() is 1 and the request falls through to the captions test. What nobody claims
// goes to the recipe branch.
void route(const RunPtr& run) {
    if (run->stale()) return;
    const Routes& r = routes();
    const std::string& request = run->request;
    const Project& project = run->model->project();
    if (r.talking(request)) return talking(run);
    if (r.zoom(request))
        return planNow(run, QStringLiteral("zoom"),
                       [run](const Project& p) { return LocalZoom::plan(run->typed, run->pointers, p); });
    if (auto parts = r.combined(request, project); parts.size() > 1) return combined(run, parts);
    if (r.captions(request, project)) return captions(run);
    if (r.add(request, project))
        return planNow(run, QStringLiteral("add"), [run](const Project& p) {
            return LocalAdd::plan(run->request, run->typed, run->pointers, p);
        });
    if (r.title(request, project))
        return planNow(run, QStringLiteral("title"), [run](const Project& p) {
            return LocalTitle::plan(run->request, run->pointers.playhead, p);
        });
    if (r.ramp(request))
        return planNow(run, QStringLiteral("ramp"),
                       [run](const Project& p) { return LocalRamp::plan(run->typed, run->pointers, p); });
    detail::recipeBranch(run);
}

// The empty request: a whole new cut (or a better edit) from the library,
// cut between the words said where they are known.
void wholeCut(EditorModel& model) {
    // The cut reports back later, when the editor may already be gone, so the callback holds a
    // guarded pointer and does nothing if it has become null.
    QPointer<EditorModel> guard(&model);
    const double started = model.scheduler().mediaTime();
    LocalRecipe recipe = LocalRecipe::plain;
    // Only transcripts already in memory are used; this path neither waits for others nor creates
    // a Run.
    recipe.spoken = spokenNow(model);
    routes().start(model, false, recipe, [guard, started](QString said, bool changed) {
        if (!guard) return;
        if (detail::magicLocalFlag()) logTitles(*guard);
        note(said, changed, {QString::fromLatin1(kWhere), durationPiece(guard->scheduler().mediaTime() - started)},
             changed ? newestStep(*guard) : std::nullopt);
    });
}

}  // namespace

// Each entry is a separate function, so a test can start from this set and replace just the one it
// needs.
Routes Routes::standard() {
    Routes r;
    r.talking = [](const std::string& q) { return LocalSpeech::asks(q); };
    r.zoom = [](const std::string& q) { return LocalZoom::asks(q); };
    r.combined = [](const std::string& q, const Project& p) { return LocalCombined::parts(q, p); };
    r.captions = [](const std::string& q, const Project& p) { return LocalCaptions::asks(q, p); };
    r.add = [](const std::string& q, const Project& p) { return LocalAdd::asks(q, p); };
    r.title = [](const std::string& q, const Project& p) { return LocalTitle::asks(q, p); };
    r.ramp = [](const std::string& q) { return LocalRamp::asks(q); };
    r.start = [](EditorModel& m, bool fromMouse, const LocalRecipe& recipe, std::function<void(QString, bool)> done) {
        MagicShow::start(m, fromMouse, recipe, std::move(done));
    };
    r.recipeModel = &RecipeModel::onDevice();
    return r;
}

// The result refers to the override itself while one is set, so a reference kept from an earlier
// call must not be used across setRoutesForTesting.
const Routes& routes() {
    static const Routes standard = Routes::standard();
    return routesOverride() ? *routesOverride() : standard;
}

void setRoutesForTesting(std::optional<Routes> routes) { routesOverride() = std::move(routes); }

// Adjusts a recipe to the wording of the request: the beat flag, a missing title text, and whether
// the whole library is really meant.
void scope(LocalRecipe& recipe, const std::string& request) {
    const QString lower = QString::fromStdString(request).toLower();
    const auto holds = [&lower](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&lower](const char* w) { return lower.contains(QLatin1String(w)); });
    };
    // This overwrites whatever the recipe held: only these words in the request turn the beat on.
    recipe.beat = holds({"beat", "rhythm", "tempo"});
    // A title that is present but empty means one was asked for without its text, which is then
    // taken from the request. An absent title stays absent.
    if (recipe.title && recipe.title->empty()) recipe.title = LocalTitle::text(request);
    if (!recipe.wholeLibrary) return;
    // True when the recipe only changes how the shots look, run or sound, with no length, shot
    // count, choice of content or title. A changed pace counts against it only when no speed is
    // set.
    const bool shotsOnly = (recipe.look || recipe.speed || LocalBrain::wantsLevels(request)) && !recipe.seconds &&
                           !recipe.shots && (recipe.speed || recipe.pace == LocalRecipe::Pace::unchanged) &&
                           recipe.keepOnly.empty() && recipe.takeOut.empty() && recipe.shown.empty() && !recipe.title;
    // The trailing spaces keep "newest" and "mostly" from matching "new " and "most ". A recipe
    // with only a look set drops wholeLibrary, unless the request also says, for example, "create"
    // or "montage".
    const bool newCut = holds({"new ", "create", "from scratch", "start over", "montage", "library", "media",
                               "more clips", "more shots", "other clips", "other shots", "rest of", "most "});
    if (shotsOnly && !newCut) recipe.wholeLibrary = false;
}

std::vector<std::pair<double, double>> wordTimes(const Transcript& transcript) {
    std::vector<std::pair<double, double>> out;
    out.reserve(transcript.words.size());
    // Words that do not end after they start are dropped, and the rest are sorted by start. The
    // words 2–2.4, 1–1 and 0.5–0.9 give 0.5–0.9 and 2–2.4.
    for (const Transcript::Word& w : transcript.words)
        if (w.end > w.start) out.emplace_back(w.start, w.end);
    std::sort(out.begin(), out.end());
    return out;
}

// Splits the assets that have sound: ready transcripts with words go into the result, those not
// ready go into unread when the caller passes a map. That map has the form spokenCached takes.
// Assets without sound, or with a ready but wordless transcript, appear in neither.
Spoken spokenNow(EditorModel& model, std::map<Uuid, std::string>* unread) {
    Spoken out;
    Transcripts& store = model.transcripts();
    for (const MediaAsset& a : model.project().assets) {
        const auto url = model.library().media().soundURL(a.id);
        if (!url) continue;
        // Ready means whole and in memory, so asking for it reads nothing.
        if (store.state(*url) != Transcripts::State::ready) {
            if (unread) unread->emplace(a.id, *url);
            continue;
        }
        if (const auto t = store.transcript(*url); t && !t->words.empty()) out.emplace(a.id, wordTimes(*t));
    }
    return out;
}

// Works from file names alone, without the model or its transcript store. A file that cannot be
// read or decoded is left out, and the others still count.
Spoken spokenCached(const std::map<Uuid, std::string>& soundFiles) {
    // Ten hours of speech is a few megabytes; a file far larger is not one of ours.
    constexpr std::size_t kLargest = 64ull * 1024 * 1024;
    Spoken out;
    for (const auto& [id, file] : soundFiles) {
        const auto bytes = readCacheFile(Transcripts::cacheFile(file), kLargest);
        if (!bytes) continue;
        try {
            const Transcript t = Transcript::decoded(bytes->toStdString());
            if (!t.words.empty()) out.emplace(id, wordTimes(t));
        } catch (const json::CodingError&) {
        }
    }
    return out;
}

std::set<Uuid> pointed(const QString& typed, const Project& project) {
    const auto folders = MagicMention::folderLabels(project);
    std::set<Uuid> out;
    // Clip labels are passed empty here, since only media and folder mentions matter.
    for (const auto& found : MagicMention::find(typed, project.assets, {}, {}, folders)) {
        const MagicMention& m = found.mention;
        if (m.kind == MagicMention::Kind::media) out.insert(m.id);
        if (m.kind != MagicMention::Kind::folder) continue;
        const auto label = std::find_if(folders.begin(), folders.end(),
                                        [&m](const MagicMention::FolderLabel& f) { return f.path == m.path; });
        if (label == folders.end()) continue;
        // A folder mention stands for the files its label yields for this text and filter. The set
        // keeps a file once, even when it is also mentioned by itself.
        for (const Uuid& id : label->filesFor(typed, m.only)) out.insert(id);
    }
    return out;
}

void run(const QString& text, EditorModel& model) {
    const Project& project = model.project();
    // Markers become times first, and both later forms build on that: typed still holds the
    // mentions for the planners that look them up, while request is the plain text the routing
    // tests read.
    const QString typed = MagicMention::markersAsTimes(text, project);
    const auto folders = MagicMention::folderLabels(project);
    const QString request = MagicMention::plain(typed, project.assets, MagicMention::clipLabels(project), {}, folders);

    // The empty request leaves before the busy check below and without claiming the status here.
    if (request.isEmpty()) return wholeCut(model);
    MagicState& state = MagicState::shared();
    // A request made while another is under way is dropped before anything is changed.
    if (state.busy() || MagicShow::current()) return;

    auto r = std::make_shared<Run>();
    r->model = &model;
    r->typed = typed.toStdString();
    r->request = request.toStdString();
    // The selection and playhead are recorded now, so moving them during a wait does not change
    // what the request refers to.
    r->pointers = MagicPointers::now(model);
    r->assets.assign(project.assets.begin(), project.assets.end());
    r->pointed = pointed(typed, project);
    for (const auto& found : MagicMention::find(typed, project.assets, {}, {}, folders))
        r->hasFolder = r->hasFolder || found.mention.kind == MagicMention::Kind::folder;

    state.setBusy(true);
    setStatus("Reading your request");
    MagicThinking::begin(model, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    // The id must be set before route runs, because its first step compares it with the show's
    // current id.
    r->id = MagicShow::runID();
    // Routing starts from the scheduler and not inside this call. The callbacks share the run,
    // which lives until the last of them lets go.
    model.scheduler().post(0, [r] { route(r); });
}

namespace detail {

// More than a query: when the editor is gone but the id still matches, it also gives up the status
// and ends the overlay. When the id has moved on it touches nothing, as the shared state may serve
// another run.
bool Run::stale() const {
    if (MagicShow::runID() != id) return true;
    if (model) return false;
    // The editor went away under a run still going: its claim on the status
    // and the overlay must not outlive it.
    release();
    endOverlay();
    return true;
}

// Does nothing when there is no overlay or it is already ending, so repeated calls do no harm.
void endOverlay() {
    if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
}

// Clears state shared by all runs, so a run checks that it is still current before calling this.
void release() {
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
}

}  // namespace detail
}  // namespace qf::LocalMagic
