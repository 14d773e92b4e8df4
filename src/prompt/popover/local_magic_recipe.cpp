// The last routing branch: the request read as a recipe. The recipe request
// blocks on the language model, so it runs on a worker and the run goes on
// on the main thread with the answer. The request's own words then complete
// the recipe, the things it can't do lose what the keyword rules cover, and
// the recipe goes to the pointed-at planner, else to the whole-cut show, else
// back to the user as a refusal.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>

#include "analysis/cache_files.h"
#include "analysis/scene_tag_store.h"
#include "render/composition/caption_layout.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "magic/local/local_add.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_title.h"
#include "magic/local/request_reader.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "prompt/popover/local_magic.h"
#include "prompt/popover/local_magic_run.h"
#include "magic/local/local_refusal.h"
#include "media/levels/audio_levels.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"

namespace qf::LocalMagic {

namespace {

const std::vector<std::string> kTitleWords{"title", "text", "caption", "heading", "name"};
const std::vector<std::string> kCaptionWords{"caption", "subtitle"};
const std::vector<std::string> kLevelWords{"level",    "volume",   "loud",    "equaliz", "equalis", "normaliz",
                                           "normalis", "balance",  "db",      "gain",    "audio"};
const std::vector<std::string> kSoundEffectWords{"sound", "sfx", "effect", "whoosh"};
const std::vector<std::string> kSpeedWords{"speed", "fast", "slow", "%"};

const char* const kQuestion =
    "Local only edits your video, so it left it as it was. To ask a question, use Claude or ChatGPT.";

// Blanks, other space separators and tabs; never line ends.
bool trimmable(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedPiece(const QString& piece) {
    qsizetype from = 0, to = piece.size();
    while (from < to && trimmable(piece[from])) ++from;
    while (to > from && trimmable(piece[to - 1])) --to;
    return piece.mid(from, to - from);
}

// What the recipe request answers: the recipe, or the sentence of its failure.
struct Answer {
    std::optional<LocalRecipe> recipe;
    std::string failure;
    Spoken spoken{};  // what the cached transcripts say
};

std::optional<Track> trackOf(const Project& p, const Uuid& id) {
    for (const Track& t : p.videoTracks)
        if (t.id == id) return t;
    for (const Track& t : p.audioTracks)
        if (t.id == id) return t;
    return std::nullopt;
}

QString oneDecimal(std::optional<double> value, const char* none) {
    return value ? QString::asprintf("%.1f", *value) : QString::fromLatin1(none);
}

// Level matching: the gains that even out the audio clips on tracks that are
// neither locked nor muted, and the files that got none.
void prepareLevels(LocalRecipe& recipe, EditorModel& model) {
    recipe.levelAudio = true;
    const Project& project = model.project();
    std::vector<Clip> clips;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio) continue;
        const auto track = trackOf(project, c.trackID);
        if (track && (track->locked || track->muted)) continue;
        clips.push_back(c);
    }
    recipe.levelGains = model.levelGains(clips, true);
    std::vector<std::string> silent;
    for (const Clip& c : clips)
        if (!recipe.levelGains.contains(c.id))
            if (const auto a = project.asset(c.assetID)) silent.push_back(a->name);
    std::sort(silent.begin(), silent.end());
    silent.erase(std::unique(silent.begin(), silent.end()), silent.end());
    recipe.levelSilent = std::move(silent);
    if (!detail::magicLocalFlag()) return;
    QStringList entries;
    MediaStore& media = model.library().media();
    for (const Clip& c : clips) {
        const auto a = project.asset(c.assetID);
        const auto gain = recipe.levelGains.find(c.id);
        entries << (a ? QString::fromStdString(a->name) : QStringLiteral("?")) + '@' +
                       QString::asprintf("%.1f", c.start) + " level " +
                       oneDecimal(AudioLevels::envelopeDB(c, media), "none") + " peak " +
                       oneDecimal(AudioLevels::peakDB(c, media), "none") + " gain " +
                       QString::number(c.gainDB, 'g', QLocale::FloatingPointShortest) + " -> " +
                       oneDecimal(gain == recipe.levelGains.end() ? std::nullopt : std::optional(gain->second), "-");
    }
    detail::writeLine(QStringLiteral("MAGIC LEVELS ") + entries.join(QStringLiteral("; ")));
}

// A request that a particular planner takes but for what the project lacks,
// and that asks nothing else: that planner's own reason, in its own words.
std::optional<std::string> declined(const std::string& request, const Project& project) {
    const auto holds = [&project](auto kind) {
        return std::any_of(project.clips.begin(), project.clips.end(), kind);
    };
    const bool sound = holds([](const Clip& c) { return c.kind == ClipKind::audio; });
    const bool picture =
        holds([](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
    if (LocalCaptions::wantedWithCut(request) && !sound)
        return "There's no one talking to caption. Pick a clip with sound and ask again.";
    if (!picture) {
        // The add planner reads the request the same way on any edit.
        Project edited;
        edited.clips.push_back(Clip{.trackID = edited.videoTracks[0].id, .kind = ClipKind::video, .duration = 1});
        if (LocalAdd::asks(request, edited)) return "There's no edit on the timeline to add to.";
    }
    return std::nullopt;
}

void failed(const detail::RunPtr& run, const std::string& message) {
    if (run->stale()) return;
    detail::release();
    detail::endOverlay();
    AlertRequest alert;
    alert.message = QCoreApplication::translate("LocalMagic", "Local couldn't read that");
    alert.text = QString::fromStdString(message);
    run->model->presenter().runAlert(alert);
}

// The whole-cut show with the recipe; captions follow a new cut when asked.
void showRecipe(const detail::RunPtr& run, const LocalRecipe& recipe) {
    EditorModel& model = *run->model;
    QPointer<EditorModel> guard(&model);
    const double started = model.scheduler().mediaTime();
    const bool withCaptions = LocalCaptions::wantedWithCut(run->request);
    routes().start(model, false, recipe, [guard, started, withCaptions](QString said, bool changed) {
        if (!guard) return;
        // `cut`: the step the note's Undo takes back, when the captions made
        // no step of their own after someone else's.
        auto finish = [guard, started, changed](QString said, std::optional<LocalCutStep> cut = std::nullopt) {
            if (!guard) return;
            if (detail::magicLocalFlag()) {
                detail::writeLine(QStringLiteral("MAGIC LOCAL said: ") + said);
                logTitles(*guard);
                detail::writeLine(QStringLiteral("MAGIC LOCAL captions ") +
                                  QString::number(guard->captionBlocks().size()));
            }
            const bool ownStep = changed && (!cut || cut->isNewest(*guard));
            note(said, changed, {QString::fromLatin1(kWhere), durationPiece(guard->scheduler().mediaTime() - started)},
                 ownStep ? newestStep(*guard) : std::nullopt);
        };
        if (!withCaptions || !changed) return finish(said);
        // The cut's own undo step, so the captions join it while it is the newest.
        const LocalCutStep cut = LocalCutStep::of(*guard);
        MagicState::shared().setStatus(QStringLiteral("Listening"));
        LocalCaptions::addToCut(*guard, guard->transcripts(), cut, [said, finish, cut](std::string sentence) {
            MagicState::shared().setStatus(std::nullopt);
            finish(said.isEmpty() ? QString::fromStdString(sentence) : said + ' ' + QString::fromStdString(sentence),
                   cut);
        });
    });
}

void answered(const detail::RunPtr& run, LocalRecipe recipe) {
    if (run->stale()) return;
    EditorModel& model = *run->model;
    const std::string& request = run->request;
    complete(recipe, request);
    if (recipe.title) recipe.cannotDo = withoutPieces(recipe.cannotDo, kTitleWords);
    if (LocalCaptions::wantedWithCut(request)) recipe.cannotDo = withoutPieces(recipe.cannotDo, kCaptionWords);
    if (LocalBrain::wantsLevels(request)) {
        prepareLevels(recipe, model);
        recipe.cannotDo = withoutPieces(recipe.cannotDo, kLevelWords);
    }
    if (recipe.soundEffects) recipe.cannotDo = withoutPieces(recipe.cannotDo, kSoundEffectWords);
    if (recipe.speed) recipe.cannotDo = withoutPieces(recipe.cannotDo, kSpeedWords);
    // "Make it pop" asks for a better edit as plainly as "improve it" does.
    const bool general = LocalBrain::isGeneral(request) || RequestReader::asksImprovement(request);
    recipe.onlyAsked = !general;

    if (detail::magicFlag() || detail::magicLocalFlag()) {
        const std::string summary = recipe.summary();
        QString line = QStringLiteral("MAGIC LOCAL \"") + QString::fromStdString(request) + "\" -> " +
                       (summary.empty() ? QStringLiteral("no settings") : QString::fromStdString(summary));
        if (!recipe.cannotDo.empty()) line += QStringLiteral(" | can't: ") + QString::fromStdString(recipe.cannotDo);
        detail::writeLine(line);
    }
    detail::release();

    if (const auto outcome = LocalPointed::plan(run->typed, recipe, run->pointers, model.project())) {
        detail::logOutcome(QStringLiteral("pointed"), *outcome);
        detail::performOutcome(*outcome, model, run->id, false, {});
        return;
    }
    if (!recipe.isEmpty() || general) return showRecipe(run, recipe);

    detail::endOverlay();
    if (const auto why = declined(request, model.project())) {
        MagicAgent::shared().setNote(MagicAgent::Note{
            .text = QString::fromStdString(*why), .changed = false, .detail = QString::fromLatin1(kWhere)});
        if (detail::magicLocalFlag())
            detail::writeLine(QStringLiteral("MAGIC LOCAL said: (nothing done) ") + QString::fromStdString(*why));
        return;
    }
    const QString what =
        recipe.cannotDo.empty() ? QStringLiteral("that") : QString::fromStdString(recipe.cannotDo);
    const bool question = request.find('?') != std::string::npos && recipe.cannotDo.empty() && readsAsEnglish(request);
    const QString text = question ? QString::fromLatin1(kQuestion) : refusalNote(request, recipe.cannotDo);
    MagicAgent::shared().setNote(
        MagicAgent::Note{.text = text, .changed = false, .detail = QString::fromLatin1(kWhere)});
    if (detail::magicLocalFlag()) detail::writeLine(QStringLiteral("MAGIC LOCAL said: (nothing done) ") + what);
}

}  // namespace

// Keyword files are only ever written whole, a new file renamed into their
// folder, so the folder's own time moves with each one; with the tag store's
// count of changes that tells a change without looking at every file (a
// look at each was tens of milliseconds a request on a 1,000-item library).
std::shared_ptr<const LibraryIndex> preparedLibrary(const std::vector<MediaAsset>& assets,
                                                    const std::map<Uuid, QString>& tagFiles, long long tagsVersion) {
    static std::mutex lock;
    static std::string lastKey;
    static std::shared_ptr<const LibraryIndex> last;
    std::string key = std::to_string(tagsVersion);
    struct stat folder {};
    if (::stat(QFile::encodeName(SceneTagStore::folder()).constData(), &folder) == 0)
        key += '.' + std::to_string(folder.st_mtim.tv_sec) + '.' + std::to_string(folder.st_mtim.tv_nsec) + '.' +
               std::to_string(folder.st_ino);
    key += '\x1e';
    for (const MediaAsset& a : assets) {
        key += a.id.toString() + '\x1f' + a.name + '\x1f' + std::to_string(static_cast<int>(a.kind));
        if (const auto file = tagFiles.find(a.id); file != tagFiles.end()) key += '\x1f' + file->second.toStdString();
        key += '\x1e';
    }
    const std::lock_guard guard(lock);
    if (last && key == lastKey) return last;
    const LocalBrain::Shows shows = [&tagFiles](const Uuid& id) -> std::optional<SceneTags> {
        const auto file = tagFiles.find(id);
        if (file == tagFiles.end()) return std::nullopt;
        return analysis::readRecord<SceneTags>(SceneTagStore::cacheFile(file->second));
    };
    last = std::make_shared<const LibraryIndex>(assets, shows);
    lastKey = std::move(key);
    return last;
}

void complete(LocalRecipe& recipe, const std::string& request) {
    recipe.speed = LocalBrain::speed(request);
    recipe.soundEffects = LocalBrain::wantsSoundEffects(request);
    recipe.askedJudgement = LocalBrain::asksJudgement(request);
    recipe.title = LocalBrain::titleAsked(request);
    recipe.titleAtEnd = LocalTitle::atEnd(request);
    recipe.wholeLibrary = LocalBrain::wantsLibrary(request);
    recipe.shots = LocalBrain::shotCount(request);
    recipe.every = LocalBrain::wantsEvery(request);
    if (recipe.every) recipe.wholeLibrary = true;
    scope(recipe, request);
}

std::string withoutPieces(const std::string& cannotDo, const std::vector<std::string>& words) {
    QStringList kept;
    for (const QString& raw : QString::fromStdString(cannotDo).split(u',', Qt::SkipEmptyParts)) {
        const QString piece = trimmedPiece(raw);
        const QString lower = piece.toLower();
        const bool covered = std::any_of(words.begin(), words.end(), [&lower](const std::string& w) {
            return lower.contains(QString::fromStdString(w));
        });
        if (!covered) kept << piece;
    }
    return kept.join(QStringLiteral(", ")).toStdString();
}

namespace detail {

void recipeBranch(const RunPtr& run) {
    EditorModel& model = *run->model;
    const Project& project = model.project();
    run->hasEdit = std::any_of(project.clips.begin(), project.clips.end(),
                               [](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
    // The scene tags are read on the worker from their cache files, by the
    // paths the media store knows now.
    std::map<Uuid, QString> tagFiles;
    for (const MediaAsset& a : run->assets)
        if (const auto url = model.library().media().tagURL(a.id)) tagFiles.emplace(a.id, QString::fromStdString(*url));
    const RecipeModel* recipeModel = routes().recipeModel ? routes().recipeModel : &RecipeModel::onDevice();
    const long long tagsVersion = SceneTagStore::shared().version();
    // The words said: the transcripts in memory now, the cached ones read on the worker.
    std::map<Uuid, std::string> unread;
    Spoken spoken = spokenNow(model, &unread);
    auto work = [request = run->request, assets = run->assets, pointed = run->pointed, hasEdit = run->hasEdit,
                 folder = run->hasFolder, tagFiles = std::move(tagFiles), recipeModel, tagsVersion,
                 unread = std::move(unread)]() -> Answer {
        try {
            const auto library = preparedLibrary(assets, tagFiles, tagsVersion);
            return {LocalBrain::recipe(request, *library, pointed, hasEdit, folder, *recipeModel), {},
                    spokenCached(unread)};
        } catch (const LocalBrain::Failure& failure) {
            return {std::nullopt, failure.message};
        } catch (const std::exception& error) {
            return {std::nullopt, error.what()};
        }
    };
    // No guard: a run whose editor has gone still gives up its claim on Magic.
    runThenOnMain(backgroundWork(), nullptr, std::move(work), [run, spoken = std::move(spoken)](Answer answer) mutable {
        if (answer.recipe) {
            answer.recipe->spoken = std::move(spoken);
            answer.recipe->spoken.merge(answer.spoken);
            return answered(run, std::move(*answer.recipe));
        }
        failed(run, answer.failure);
    });
}

}  // namespace detail
}  // namespace qf::LocalMagic
