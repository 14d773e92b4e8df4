// The entry of the Local run: the request is read once into asks, on a
// worker (the library's scene keywords are read from their files there),
// then the asks are split between the whole-cut show and the request
// handlers. The run holds the values read when the request was submitted;
// every wait runs on the editor's scheduler, and a run whose id the show
// has moved on (Magic was stopped) ends at its next check without a trace.

#include "magic/local/road/local_magic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QColor>
#include <QFileInfo>
#include <QRegularExpression>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "analysis/scene_tag_store.h"
#include "magic/local/local_support.h"
#include "editor/library_upkeep.h"
#include "magic/core/magic_mention.h"
#include "magic/local/ask_reader.h"
#include "magic/local/asks_recipe.h"
#include "magic/local/local_combined.h"
#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic_run.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "media/loudness/loudness_meter.h"
#include "media/media_store.h"
#include "platform/core/cache_reading.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "speech/transcripts.h"

namespace qf::LocalMagic {

using detail::Run;
using detail::RunPtr;

namespace {

// "20 seconds", "12.5 seconds", "1 second".
std::string seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::round(s * 10) / 10);
    return std::string(buffer) + (std::string(buffer) == "1" ? " second" : " seconds");
}

std::optional<Routes>& routesOverride() {
    static std::optional<Routes> routes;
    return routes;
}

void setStatus(const char* text) { MagicState::shared().setStatus(QString::fromLatin1(text)); }

using local_support::isPicture;

// What the worker read.
struct Reading {
    Asks asks;
    std::optional<LocalRecipe> model;  // another language model's answer, checked
    std::string failure;
    Spoken spoken{};
};

// The frame shape a project has now.
std::optional<std::string> shapeOf(const Project& p) {
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    if (p.width > p.height) return "horizontal";
    if (p.width < p.height) return "vertical";
    return "square";
}

// "oboe-pastoral from 26s to 40s": each song under the edit and where it plays; empty for none.
std::string songsThere(const Project& p) {
    std::vector<std::pair<std::string, std::pair<double, double>>> plays;
    for (const Clip& c : MusicBed::songs(p)) {
        const auto a = c.assetID ? p.asset(*c.assetID) : std::nullopt;
        if (!a) continue;
        auto it = std::find_if(plays.begin(), plays.end(), [&](const auto& s) { return s.first == a->name; });
        if (it == plays.end()) plays.push_back({a->name, {c.start, c.end()}});
        else it->second = {std::min(it->second.first, c.start), std::max(it->second.second, c.end())};
    }
    std::string out;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        char span[64];
        std::snprintf(span, sizeof span, " from %.1fs to %.1fs", plays[i].second.first, plays[i].second.second);
        out += (i == 0 ? "" : i + 1 == plays.size() ? " and " : ", ") + plays[i].first + span;
    }
    return out;
}

// The pieces of another model's "can't do" that no ask read: a piece whose
// words the asks' own words hold ("add a title" beside a title ask) was read.
std::vector<std::string> unreadByAsks(const std::string& cannotDo, const Asks& asks) {
    std::vector<QString> read;
    for (const Ask& a : asks.asks)
        for (const QString& w : QString::fromStdString(a.words).toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")),
                                                                                 Qt::SkipEmptyParts))
            if (w.size() >= 4) read.push_back(w);
    std::vector<std::string> out;
    for (const QString& raw : QString::fromStdString(cannotDo).split(u',', Qt::SkipEmptyParts)) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty()) continue;
        bool covered = false;
        for (const QString& w : piece.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts)) {
            if (w.size() < 4) continue;
            const QString stem = w.left(5);
            covered = covered || std::any_of(read.begin(), read.end(), [&](const QString& r) { return r.startsWith(stem); });
        }
        if (!covered) out.push_back(piece.toStdString());
    }
    return out;
}

// The asks split between the show and the handlers, and what is said of
// asks that the project already holds or that need an edit.
void settle(const RunPtr& run, Reading reading) {
    if (run->stale()) return;
    if (!reading.failure.empty()) return detail::failed(run, reading.failure);
    EditorModel& model = *run->model;
    const Project& project = model.project();
    Asks asks = std::move(reading.asks);
    if (detail::magicLocalFlag())
        detail::writeLine(QStringLiteral("MAGIC LOCAL \"") + QString::fromStdString(run->request) + "\" -> " +
                          QString::fromStdString(asks.empty() && asks.unread.empty()
                                                     ? std::string("nothing read")
                                                     : AskReader::describe(asks, project)));
    // What another language model couldn't do, where no ask read it.
    if (reading.model)
        for (const std::string& piece : unreadByAsks(reading.model->cannotDo, asks))
            if (std::find(asks.unread.begin(), asks.unread.end(), piece) == asks.unread.end()) asks.unread.push_back(piece);
    if (asks.empty()) return detail::refuse(run, asks);

    const bool hasEdit = std::any_of(project.clips.begin(), project.clips.end(), isPicture);
    // A new cut from the library; "make a fast cut" on an edit makes the edit over.
    const bool newCut = AsksRecipe::makesNewCut(asks, hasEdit);
    std::vector<std::string> notes;
    // A name typed a letter or two off was read as the one file it is that close to.
    for (const std::string& readAs : asks.readAs) notes.push_back("Took " + readAs + ".");
    Asks forShow;
    forShow.judgement = asks.judgement;
    forShow.musicKept = asks.musicKept;
    std::vector<Ask> rest;
    // Cutting to the beat cuts to the song the same request lays: that song
    // goes to the show with the cut, so its beats are the ones cut to.
    const bool beatCut = std::any_of(asks.asks.begin(), asks.asks.end(), [](const Ask& a) {
        return a.what == Ask::What::improve && a.value == "beat";
    });
    // A length or pace the show gives the whole edit, or its cut to the beat, is of the edit the
    // request leaves: files the same request takes out go with the show's cut ("take out the
    // climb and make it 30 seconds" is 30 seconds without the climb), never after it.
    const bool showRetimes = std::any_of(asks.asks.begin(), asks.asks.end(), [hasEdit](const Ask& a) {
        using W = Ask::What;
        return AsksRecipe::forShow(a, hasEdit) && (a.what == W::length || a.what == W::pace || a.what == W::improve);
    });
    for (const Ask& a : asks.asks) {
        // A frame the project already has, and a length relative to an edit
        // that isn't there, are said rather than handed on.
        if (a.what == Ask::What::frame && hasEdit && shapeOf(project) == a.value) {
            notes.push_back("The frame is already " + a.value + ".");
            continue;
        }
        // Music to take out of an edit that has none.
        if (a.what == Ask::What::music && hasEdit && a.music && a.music->op == MusicAsk::Op::remove &&
            MusicBed::songs(project).empty()) {
            notes.push_back("There's no music on the timeline to take out.");
            continue;
        }
        // "Add music" with a song already under the edit names no song and no place: which
        // other song, or where, is not known, so the song there is said and nothing is laid,
        // swapped or lowered.
        if (const auto there = songsThere(project);
            a.what == Ask::What::music && hasEdit && !newCut && a.music && a.music->op == MusicAsk::Op::add &&
            !a.music->song && !a.target.span && !there.empty()) {
            notes.push_back("The edit already has music (" + there +
                            "), so Local laid no other song. To change it, name the song to swap in, or say "
                            "where another should play (\"under the first two shots\").");
            continue;
        }
        if (a.what == Ask::What::length && !hasEdit && a.amount.kind != AskAmount::Kind::absolute) {
            notes.push_back("There's no edit on the timeline yet to make longer or shorter.");
            continue;
        }
        // A remark on how the edit plays took only the small step: said so, with how to go on.
        if (a.what == Ask::What::length && hasEdit && a.remark)
            notes.push_back(std::string("That was read as a remark, so Local only ") +
                            (a.amount.slight ? "tightened it a little" : "cut it shorter") +
                            ": ask for \u201cshorter\u201d or a length to take more, or undo to put it back.");
        // A length to cut down to never lengthens the edit.
        if (a.what == Ask::What::length && hasEdit && a.value == "at most" &&
            AsksRecipe::pictureLength(project) <= a.amount.value + 0.05) {
            const double length = AsksRecipe::pictureLength(project);
            notes.push_back("The edit is already " + seconds(length) +
                            (length < a.amount.value - 0.05 ? ", shorter than " + seconds(a.amount.value) : " long") +
                            ", so its length was left as it is.");
            continue;
        }
        // A length the edit already has: said, and nothing cut or stretched for it.
        if (a.what == Ask::What::length && hasEdit && !newCut && a.amount.kind == AskAmount::Kind::absolute &&
            a.target.kind == AskTarget::Kind::edit && !a.place &&
            std::abs(AsksRecipe::pictureLength(project) - a.amount.value) <= 0.05) {
            notes.push_back("The edit is already " + seconds(a.amount.value) + " long, so its length was left as it is.");
            continue;
        }
        // A new cut takes its title with it; its captions follow it.
        const bool withCut = (newCut && ((a.what == Ask::What::title && !a.retitle) || a.what == Ask::What::music)) ||
                             (beatCut && a.what == Ask::What::music && a.music && a.music->op == MusicAsk::Op::add &&
                              !a.target.span);
        const bool outWithCut = showRetimes && !newCut && a.what == Ask::What::remove &&
                                a.target.kind == AskTarget::Kind::files && !a.target.except && !a.target.files.empty();
        (AsksRecipe::forShow(a, hasEdit) || withCut || outWithCut ? forShow.asks : rest).push_back(a);
    }
    if (forShow.empty()) return detail::handlerAsks(run, rest, asks.unread, std::move(notes));

    forShow.unread = asks.unread;
    LocalRecipe recipe = AsksRecipe::recipe(forShow, project);
    if (reading.model) {
        // Another model's settings, already checked against the words; what
        // it couldn't do is what the asks left unread.
        recipe.seconds = reading.model->seconds;
        recipe.pace = reading.model->pace;
        recipe.look = reading.model->look;
        recipe.music = reading.model->music;
        recipe.frame = reading.model->frame;
        // A length taken off one end is cut there by its handler, never spread again by the show.
        if (std::any_of(rest.begin(), rest.end(),
                        [](const Ask& a) { return a.what == Ask::What::length && a.place; }))
            recipe.seconds.reset();
    }
    recipe.spoken = std::move(reading.spoken);
    detail::showAsks(run, forShow, rest, std::move(recipe), std::move(notes));
}

void readAsks(const RunPtr& run) {
    if (run->stale()) return;
    EditorModel& model = *run->model;
    const Project& project = model.project();
    run->hasEdit = std::any_of(project.clips.begin(), project.clips.end(), isPicture);
    // The scene tags are read on the worker from their cache files, by the
    // paths the media store knows now.
    std::map<Uuid, QString> tagFiles;
    for (const MediaAsset& a : run->assets)
        if (const auto url = model.library().media().tagURL(a.id)) tagFiles.emplace(a.id, QString::fromStdString(*url));
    const RecipeModel* recipeModel = routes().recipeModel ? routes().recipeModel : &RecipeModel::onDevice();
    const long long tagsVersion = SceneTagStore::shared().version();
    // The words said: the transcripts in memory now, the cached ones read on the worker.
    std::map<Uuid, std::string> unread;
    std::map<Uuid, std::string> heard;
    Spoken spoken = spokenNow(model, &unread, &heard);
    std::set<Uuid> talking;
    for (const auto& [id, words] : spoken)
        if (!words.empty()) talking.insert(id);
    auto work = [typed = run->typed, request = run->request, copy = project, pointers = run->pointers,
                 assets = run->assets, pointed = run->pointed, hasEdit = run->hasEdit, folder = run->hasFolder,
                 tagFiles = std::move(tagFiles), recipeModel, tagsVersion, unread = std::move(unread),
                 talking = std::move(talking), heard = std::move(heard)]() mutable -> Reading {
        Reading out;
        try {
            const auto library = preparedLibrary(assets, tagFiles, tagsVersion);
            // The words heard first: "the guy talking" names the clips they were heard in.
            out.spoken = spokenCached(unread, &heard);
            for (const auto& [id, words] : out.spoken)
                if (!words.empty()) talking.insert(id);
            // Sound whose words are not read yet, in memory or cached: whether anyone talks in it
            // is not known.
            std::set<Uuid> unheard;
            for (const auto& [id, file] : unread)
                if (!out.spoken.contains(id) && !QFileInfo::exists(Transcripts::cacheFile(file))) unheard.insert(id);
            // A song asked for by its feel is told by how it sounds, measured once and kept beside
            // the beat analysis.
            const auto feel = [](const MediaAsset& a) -> std::optional<SongFeel> {
                return SongFeel::of(QString::fromStdString(a.url()));
            };
            // A shot told by how it looks is told by the brightness measured on its frames.
            const auto brightness = [](const MediaAsset& a) -> std::optional<double> {
                if (a.kind != MediaKind::video && a.kind != MediaKind::image) return std::nullopt;
                const auto seen = MediaAnalyzer::clip(QString::fromStdString(a.url()), a.kind);
                if (!seen || seen->samples.empty()) return std::nullopt;
                double sum = 0;
                for (const ClipAnalysis::Sample& s : seen->samples) sum += s.luma;
                return sum / double(seen->samples.size());
            };
            // A shot told by how it sounds is told by the loudness measured on its sound.
            const auto loudness = [](const MediaAsset& a) -> std::optional<double> {
                if (!a.hasAudio) return std::nullopt;
                const auto heard = LoudnessMeter::measure(a.url());
                return heard ? std::optional(heard->lufs) : std::nullopt;
            };
            out.asks =
                AskReader::read(typed, {copy, pointers, library.get(), talking, feel, brightness, loudness, heard, unheard});
            if (recipeModel != &RecipeModel::onDevice())
                out.model = LocalBrain::recipe(request, *library, pointed, hasEdit, folder, *recipeModel);
        } catch (const LocalBrain::Failure& failure) {
            out.failure = failure.message;
        } catch (const std::exception& error) {
            out.failure = error.what();
        }
        return out;
    };
    // No guard: a run whose editor has gone still gives up its claim on Magic.
    runThenOnMain(backgroundWork(), nullptr, std::move(work), [run, spoken = std::move(spoken)](Reading reading) mutable {
        reading.spoken.merge(spoken);
        settle(run, std::move(reading));
    });
}

// The empty request: a whole new cut (or a better edit) from the library,
// cut between the words said where they are known.
void wholeCut(EditorModel& model) {
    QPointer<EditorModel> guard(&model);
    const double started = model.scheduler().mediaTime();
    LocalRecipe recipe = LocalRecipe::plain;
    recipe.spoken = spokenNow(model);
    routes().start(model, false, recipe, [guard, started](QString said, bool changed) {
        if (!guard) return;
        if (detail::magicLocalFlag()) logTitles(*guard);
        note(said, changed, {QString::fromLatin1(kWhere), durationPiece(guard->scheduler().mediaTime() - started)},
             changed ? newestStep(*guard) : std::nullopt);
    });
}

}  // namespace

Routes Routes::standard() {
    Routes r;
    r.start = [](EditorModel& m, bool fromMouse, const LocalRecipe& recipe, std::function<void(QString, bool)> done) {
        MagicShow::start(m, fromMouse, recipe, std::move(done));
    };
    r.recipeModel = &RecipeModel::onDevice();
    return r;
}

const Routes& routes() {
    static const Routes standard = Routes::standard();
    return routesOverride() ? *routesOverride() : standard;
}

void setRoutesForTesting(std::optional<Routes> routes) { routesOverride() = std::move(routes); }

Asks read(const QString& text, const Project& project, const MagicPointers& pointers, const LibraryIndex* library,
          const std::set<Uuid>& talking) {
    return AskReader::read(MagicMention::markersAsTimes(text, project).toStdString(),
                           {project, pointers, library, talking});
}

LocalPointed::Outcome answer(const QString& text, const Project& project, const MagicPointers& pointers,
                             const LocalCaptions::TranscriptFor& captions, const LocalSpeech::TranscriptOf& speech) {
    const Asks asks = read(text, project, pointers);
    const bool hasEdit = std::any_of(project.clips.begin(), project.clips.end(), isPicture);
    std::vector<Ask> handled;
    for (const Ask& a : asks.asks)
        if (!AsksRecipe::forShow(a, hasEdit)) handled.push_back(a);
    const auto none = [](const auto&) { return std::optional<Transcript>(); };
    LocalCombined::Run run(project);
    const LocalCombined::Context context{pointers, {}, {}, {}};
    for (const auto& group : LocalCombined::groups(handled))
        run.step(group, context, captions ? captions : LocalCaptions::TranscriptFor(none),
                 speech ? speech : LocalSpeech::TranscriptOf(none));
    return run.outcome();
}

std::vector<std::pair<double, double>> wordTimes(const Transcript& transcript) {
    std::vector<std::pair<double, double>> out;
    out.reserve(transcript.words.size());
    for (const Transcript::Word& w : transcript.words)
        if (w.end > w.start) out.emplace_back(w.start, w.end);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::string wordsOf(const Transcript& t) {
    std::string out;
    for (const Transcript::Word& w : t.words) out += (out.empty() ? "" : " ") + w.text;
    return out;
}

}  // namespace

Spoken spokenNow(EditorModel& model, std::map<Uuid, std::string>* unread, std::map<Uuid, std::string>* heard) {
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
        if (const auto t = store.transcript(*url); t && !t->words.empty()) {
            out.emplace(a.id, wordTimes(*t));
            if (heard) heard->emplace(a.id, wordsOf(*t));
        }
    }
    return out;
}

Spoken spokenCached(const std::map<Uuid, std::string>& soundFiles, std::map<Uuid, std::string>* heard) {
    // Ten hours of speech is a few megabytes; a file far larger is not one of ours.
    constexpr std::size_t kLargest = 64ull * 1024 * 1024;
    Spoken out;
    for (const auto& [id, file] : soundFiles) {
        const auto bytes = readCacheFile(Transcripts::cacheFile(file), kLargest);
        if (!bytes) continue;
        try {
            const Transcript t = Transcript::decoded(bytes->toStdString());
            if (!t.words.empty()) {
                out.emplace(id, wordTimes(t));
                if (heard) heard->emplace(id, wordsOf(t));
            }
        } catch (const json::CodingError&) {
        }
    }
    return out;
}

std::set<Uuid> pointed(const QString& typed, const Project& project) {
    const auto folders = MagicMention::folderLabels(project);
    std::set<Uuid> out;
    for (const auto& found : MagicMention::find(typed, project.assets, {}, {}, folders)) {
        const MagicMention& m = found.mention;
        if (m.kind == MagicMention::Kind::media) out.insert(m.id);
        if (m.kind != MagicMention::Kind::folder) continue;
        const auto label = std::find_if(folders.begin(), folders.end(),
                                        [&m](const MagicMention::FolderLabel& f) { return f.path == m.path; });
        if (label == folders.end()) continue;
        for (const Uuid& id : label->filesFor(typed, m.only)) out.insert(id);
    }
    return out;
}

void run(const QString& text, EditorModel& model) {
    const Project& project = model.project();
    const QString typed = MagicMention::markersAsTimes(text, project);
    const auto folders = MagicMention::folderLabels(project);
    const QString request = MagicMention::plain(typed, project.assets, MagicMention::clipLabels(project), {}, folders);

    if (request.trimmed().isEmpty()) return wholeCut(model);
    MagicState& state = MagicState::shared();
    if (state.busy() || MagicShow::current()) return;

    auto r = std::make_shared<Run>();
    r->model = &model;
    r->typed = typed.toStdString();
    r->request = request.toStdString();
    r->pointers = MagicPointers::now(model);
    r->assets.assign(project.assets.begin(), project.assets.end());
    r->pointed = pointed(typed, project);
    for (const auto& found : MagicMention::find(typed, project.assets, {}, {}, folders))
        r->hasFolder = r->hasFolder || found.mention.kind == MagicMention::Kind::folder;

    state.setBusy(true);
    setStatus("Reading your request");
    MagicThinking::begin(model, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    r->id = MagicShow::runID();
    model.scheduler().post(0, [r] { readAsks(r); });
}

namespace detail {

bool Run::stale() const {
    if (MagicShow::runID() != id) return true;
    if (model) return false;
    // The editor went away under a run still going: its claim on the status
    // and the overlay must not outlive it.
    release();
    endOverlay();
    return true;
}

void endOverlay() {
    if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
}

void release() {
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
}

}  // namespace detail
}  // namespace qf::LocalMagic
