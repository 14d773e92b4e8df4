// Carrying the asks out. The asks about the whole edit go to the whole-cut
// show as a recipe; the others go to the request handlers, which plan them
// one after another on a working copy into one plan. With both, the
// handlers plan on the show's result and their edits join the show's undo
// step, so one undo takes the whole request back. Every note says what was
// done and names what was read but not done.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include "analysis/cache_files.h"
#include "analysis/scene_tag_store.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "magic/local/asks_recipe.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_combined.h"
#include "magic/local/local_music.h"
#include "magic/local/local_refusal.h"
#include "magic/local/road/local_magic.h"
#include "magic/local/road/local_magic_run.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "media/levels/audio_levels.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "render/composition/caption_layout.h"

namespace qf::LocalMagic {

namespace {

const char* const kQuestion =
    "Local only edits your video, so it left it as it was. To ask a question, use Claude or ChatGPT.";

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

// Each piece the reader named back ends with the break, so one piece alone is never cut
// at commas of its own ("make her face brighter (…, not how someone in it looks)").
std::string joinedUnread(const std::vector<std::string>& unread) {
    std::string out;
    for (const std::string& u : unread) out += u + std::string(1, char(kPieceBreak));
    return out;
}

// The sentences joined with blanks, the empty ones left out.
QString sentences(const std::vector<QString>& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(u' ');
}

QString noted(const std::vector<std::string>& notes) {
    std::vector<QString> out;
    for (const std::string& n : notes) out.push_back(QString::fromStdString(n));
    return sentences(out);
}

// Level matching: the gains that even out the audio clips on tracks that are
// neither locked nor muted, and the files that got none.
LocalCombined::Levels prepareLevels(EditorModel& model) {
    LocalCombined::Levels levels;
    const Project& project = model.project();
    std::vector<Clip> clips;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio) continue;
        const auto track = trackOf(project, c.trackID);
        if (track && (track->locked || track->muted)) continue;
        clips.push_back(c);
    }
    levels.gains = model.levelGains(clips, true);
    std::vector<std::string> silent;
    for (const Clip& c : clips)
        if (!levels.gains.contains(c.id))
            if (const auto a = project.asset(c.assetID)) silent.push_back(a->name);
    std::sort(silent.begin(), silent.end());
    silent.erase(std::unique(silent.begin(), silent.end()), silent.end());
    levels.silent = std::move(silent);
    if (!detail::magicLocalFlag()) return levels;
    QStringList entries;
    MediaStore& media = model.library().media();
    for (const Clip& c : clips) {
        const auto a = project.asset(c.assetID);
        const auto gain = levels.gains.find(c.id);
        entries << (a ? QString::fromStdString(a->name) : QStringLiteral("?")) + '@' +
                       QString::asprintf("%.1f", c.start) + " level " +
                       oneDecimal(AudioLevels::envelopeDB(c, media), "none") + " peak " +
                       oneDecimal(AudioLevels::peakDB(c, media), "none") + " gain " +
                       QString::number(c.gainDB, 'g', QLocale::FloatingPointShortest) + " -> " +
                       oneDecimal(gain == levels.gains.end() ? std::nullopt : std::optional(gain->second), "-");
    }
    detail::writeLine(QStringLiteral("MAGIC LEVELS ") + entries.join(QStringLiteral("; ")));
    return levels;
}

// The songs under `after` that were not under `before`, by name.
std::string songsAdded(const Project& before, const Project& after) {
    std::set<Uuid> was;
    for (const Clip& c : MusicBed::songs(before))
        if (c.assetID) was.insert(*c.assetID);
    std::string out;
    std::set<Uuid> named;
    for (const Clip& c : MusicBed::songs(after))
        if (c.assetID && !was.contains(*c.assetID) && named.insert(*c.assetID).second)
            if (const auto a = after.asset(c.assetID)) out += (out.empty() ? "" : ", ") + a->name;
    return out;
}

// The files whose shots' own sound plays lower under a song, in clip order: their
// sound lies on a track set to duck under a track that holds a song.
// The items whose shots' own sound goes down under a song: at the level a song sets it
// to, or on a track ducking under the song's.
std::vector<Uuid> soundBeneathSong(const Project& p) {
    std::vector<Uuid> out;
    std::set<Uuid> songTracks;
    for (const Clip& c : MusicBed::songs(p)) songTracks.insert(c.trackID);
    if (songTracks.empty()) return out;
    std::set<Uuid> beneath;
    for (const Track& t : p.audioTracks)
        if (t.duckUnder && songTracks.contains(*t.duckUnder)) beneath.insert(t.id);
    std::vector<Clip> clips(p.clips.begin(), p.clips.end());
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    for (const Clip& c : clips)
        if (c.kind == ClipKind::audio && c.linkID && c.assetID &&
            (beneath.contains(c.trackID) || std::abs(c.gainDB - MusicBed::kBesideDuck) < 0.05) &&
            std::find(out.begin(), out.end(), *c.assetID) == out.end())
            out.push_back(*c.assetID);
    return out;
}

bool asksLevels(const std::vector<Ask>& asks) {
    return std::any_of(asks.begin(), asks.end(), [](const Ask& a) { return a.what == Ask::What::levels; });
}

// Plans the handlers' asks on the model's project as it is now, waiting for
// transcripts where they need them; `done` gets the merged outcome.
// What a song laid by the asks is measured against: each talking item of
// the edit over its words, and the song over its whole file.
using Measures = std::vector<std::tuple<Uuid, std::string, LocalCombined::Context::Stretches>>;

Measures loudnessToMeasure(const std::vector<Ask>& asks, const Project& project, MediaStore& media,
                           const std::map<Uuid, LocalCombined::Context::Stretches>& spoken) {
    Measures out;
    for (const Ask& a : asks)
        if (a.what == Ask::What::music)
            if (const auto song = LocalMusic::song(a, project)) out.emplace_back(song->id, song->url(), LocalCombined::Context::Stretches{});
    if (out.empty()) return out;
    std::set<Uuid> talking;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::audio && c.linkID && c.assetID)
            if (const auto said = spoken.find(*c.assetID); said != spoken.end() && !said->second.empty())
                talking.insert(*c.assetID);
    for (const Uuid& id : talking)
        if (const auto url = media.soundURL(id)) out.emplace_back(id, *url, spoken.at(id));
    return out;
}

void planHandlers(const detail::RunPtr& run, const std::vector<Ask>& asks,
                  std::function<void(LocalPointed::Outcome)> done) {
    EditorModel& model = *run->model;
    LocalCombined::Context context{run->pointers, {}, spokenNow(model), {}};
    if (asksLevels(asks)) context.levels = prepareLevels(model);
    // How loud each clip already peaks, read from the waveforms the editor holds, so a raise
    // stops short of distorting.
    if (std::any_of(asks.begin(), asks.end(), [](const Ask& a) { return a.what == Ask::What::gain; })) {
        MediaStore& media = model.library().media();
        for (const Clip& c : model.project().clips)
            if ((c.kind == ClipKind::audio || c.kind == ClipKind::video) && c.assetID)
                if (const auto peak = AudioLevels::peakDB(c, media)) context.levels.peaks[c.id] = *peak;
    }
    auto plan = [run, asks, done = std::move(done)](LocalCombined::Context context) mutable {
        if (run->stale()) return;
        EditorModel& model = *run->model;
        LocalCombined::plan(asks, context, model, model.transcripts(),
                            [] { MagicState::shared().setStatus(QStringLiteral("Listening")); }, std::move(done));
    };
    // A song laid under talking shots ducks by how loud they are beside it:
    // measured on a worker, the plan follows.
    Measures measures = loudnessToMeasure(asks, model.project(), model.library().media(), context.spoken);
    if (measures.size() < 2) return plan(std::move(context));
    MagicState::shared().setStatus(QStringLiteral("Listening"));
    auto work = [measures = std::move(measures)] {
        std::map<Uuid, double> heard;
        for (const auto& [id, path, stretches] : measures)
            if (const auto lufs = MusicBed::loudness(path, stretches)) heard[id] = *lufs;
        return heard;
    };
    runThenOnMain(backgroundWork(), nullptr, std::move(work),
                  [context = std::move(context), plan = std::move(plan)](std::map<Uuid, double> heard) mutable {
                      context.loudness = std::move(heard);
                      plan(std::move(context));
                  });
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

namespace detail {

void failed(const RunPtr& run, const std::string& message) {
    if (run->stale()) return;
    release();
    endOverlay();
    AlertRequest alert;
    alert.message = QCoreApplication::translate("LocalMagic", "Local couldn't read that");
    alert.text = QString::fromStdString(message);
    run->model->presenter().runAlert(alert);
}

void refuse(const RunPtr& run, const Asks& asks) {
    release();
    endOverlay();
    const std::string cannotDo = joinedUnread(asks.unread);
    const QString what =
        cannotDo.empty() ? QStringLiteral("that")
                          : QString::fromStdString(cannotDo.substr(0, cannotDo.size() - 1))
                                .replace(QChar(kPieceBreak), QStringLiteral(", "));
    const bool question =
        run->request.find('?') != std::string::npos && cannotDo.empty() && readsAsEnglish(run->request) &&
        !asksForAChange(run->request);
    const QString text = question                         ? QString::fromLatin1(kQuestion)
                         : asks.said && cannotDo.empty()   ? saidNote(run->request)
                                                           : refusalNote(run->request, cannotDo);
    MagicAgent::shared().setNote(
        MagicAgent::Note{.text = text, .changed = false, .detail = QString::fromLatin1(kWhere)});
    if (magicLocalFlag()) writeLine(QStringLiteral("MAGIC LOCAL said: (nothing done) ") + what);
}

void handlerAsks(const RunPtr& run, const std::vector<Ask>& asks, const std::vector<std::string>& unread,
                 std::vector<std::string> notes) {
    if (run->stale()) return;
    planHandlers(run, asks, [run, unread, notes = std::move(notes)](LocalPointed::Outcome outcome) {
        if (run->stale()) return;
        release();
        outcome.said = sentences({QString::fromStdString(outcome.said), noted(notes),
                                  leftOutSentence(joinedUnread(unread))})
                           .toStdString();
        if (outcome.plan && !outcome.plan->tasks.empty())
            logOutcome(QStringLiteral("asks"), outcome);
        else if (magicLocalFlag())
            writeLine(QStringLiteral("MAGIC LOCAL said: (nothing done) ") + QString::fromStdString(outcome.said));
        performOutcome(outcome, *run->model, run->id, true, {});
    });
}

void showAsks(const RunPtr& run, const Asks& forShow, const std::vector<Ask>& rest, LocalRecipe recipe,
              std::vector<std::string> notes) {
    EditorModel& model = *run->model;
    if (recipe.levelAudio) {
        const LocalCombined::Levels levels = prepareLevels(model);
        recipe.levelGains = levels.gains;
        recipe.levelSilent = levels.silent;
    }
    if (magicFlag() || magicLocalFlag()) {
        const std::string summary = recipe.summary();
        QString line = QStringLiteral("MAGIC LOCAL recipe -> ") +
                       (summary.empty() ? QStringLiteral("no settings") : QString::fromStdString(summary));
        if (!recipe.cannotDo.empty()) line += QStringLiteral(" | can't: ") + QString::fromStdString(recipe.cannotDo);
        writeLine(line);
    }
    release();
    QPointer<EditorModel> guard(&model);
    const double started = model.scheduler().mediaTime();
    const bool hasEdit = run->hasEdit;
    // On an empty timeline the captions follow the new cut once it is made.
    const bool newCut = AsksRecipe::makesNewCut(forShow, hasEdit);
    const bool withCaptions = (!hasEdit || newCut) && std::any_of(rest.begin(), rest.end(), [](const Ask& a) {
        return a.what == Ask::What::captions && !a.remove;
    });
    std::vector<Ask> after;
    for (const Ask& a : rest)
        if (!(withCaptions && a.what == Ask::What::captions)) after.push_back(a);
    // Clips added after the show get the look the show gave every shot.
    if (recipe.look && hasEdit && !newCut && std::any_of(after.begin(), after.end(), [](const Ask& a) {
            return a.what == Ask::What::add || a.what == Ask::What::shown;
        })) {
        Ask look;
        look.what = Ask::What::look;
        look.value = *recipe.look;
        after.push_back(look);
    }
    auto before = std::make_shared<const Project>(model.project());
    // A song the show lays: its note names the one it chose, and says the
    // shots' own sound goes lower under it.
    std::optional<MusicAsk> styled;
    bool songChosen = recipe.music == LocalRecipe::Music::add && !recipe.song, fadeOut = false;
    for (const Ask& a : forShow.asks) {
        if (a.music && a.music->fadeOut) fadeOut = true;
        if (a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap) &&
            (!a.music->song || !a.music->why.empty())) {
            songChosen = true;
            if (!a.music->style.empty()) styled = a.music;
        }
    }
    songChosen = songChosen || recipe.beat;
    routes().start(model, false, recipe,
                   [run, guard, started, withCaptions, after, notes, before, styled, songChosen, fadeOut](QString said,
                                                                                                         bool reported) {
        if (!guard) return;
        // A show that says it changed the edit but left it as it was changed
        // nothing: its note must not claim otherwise.
        const bool changed = reported && !(guard->project() == *before);
        if (reported && !changed) {
            // What it says it couldn't do stays.
            qsizetype tail = said.indexOf(QStringLiteral("It couldn't do"));
            if (tail < 0) tail = said.indexOf(QStringLiteral("Local can't"));
            said = QStringLiteral("Your edit already looks like that, so nothing changed.") +
                   (tail >= 0 ? u' ' + said.mid(tail) : QString());
        }
        // `cut`: the show's own undo step, which what follows joins while it is the newest.
        const LocalCutStep cut = LocalCutStep::of(*guard);
        auto finish = [guard, started, changed, cut](QString text, bool more) {
            if (!guard) return;
            if (magicLocalFlag()) {
                writeLine(QStringLiteral("MAGIC LOCAL said: ") + text);
                logTitles(*guard);
                writeLine(QStringLiteral("MAGIC LOCAL captions ") + QString::number(guard->captionBlocks().size()));
            }
            const bool any = changed || more;
            const bool ownStep = any && (!changed || cut.isNewest(*guard));
            note(text, any, {QString::fromLatin1(kWhere), durationPiece(guard->scheduler().mediaTime() - started)},
                 ownStep ? newestStep(*guard) : std::nullopt);
        };
        QString chosen;
        const std::string added = changed ? songsAdded(*before, guard->project()) : std::string();
        if (styled && !added.empty())
            chosen = QString::fromStdString(LocalMusic::chosenFor(*styled, added));
        else if (songChosen && !added.empty())
            chosen = QString::fromStdString("The song is " + added + ".");
        if (fadeOut && !added.empty()) chosen += QStringLiteral(" It fades out at the end.");
        // Named, since a shot whose sound is heard as a voice stays above the song with the voices.
        if (const auto beneath = soundBeneathSong(guard->project()); !added.empty() && !beneath.empty()) {
            std::vector<Uuid> lowered;
            const std::vector<Uuid> already = soundBeneathSong(*before);
            for (const Uuid& id : beneath)
                if (std::find(already.begin(), already.end(), id) == already.end()) lowered.push_back(id);
            const std::string words = LocalMusic::loweredWords(guard->project(), lowered);
            // ", and the own sound of … under it" as a sentence of its own.
            if (words.size() > 6) chosen += QString::fromStdString(" The" + words.substr(std::string(", and the").size()) + ".");
        }
        const QString showSaid = sentences({said, chosen, noted(notes)});
        auto captionsThen = [guard, changed, cut, withCaptions, finish](QString text, bool more) {
            if (!withCaptions || !(changed || more)) return finish(text, more);
            // The captions wait for an outside app's show that plays by now,
            // and Magic stays busy while they listen so that none starts
            // under them: either show's commit would drop them.
            MagicShow::whenFree(*guard, [cut, text, finish, more](EditorModel* model) {
                if (!model) return;
                const int id = MagicShow::runID();
                auto held = std::make_shared<bool>(true);
                auto gone = std::make_shared<QMetaObject::Connection>();
                auto let = [id, held, gone] {
                    if (!std::exchange(*held, false)) return;
                    QObject::disconnect(*gone);
                    // A stop meanwhile freed Magic already, maybe for another run.
                    if (MagicShow::runID() == id) release();
                };
                *gone = QObject::connect(model, &QObject::destroyed, model, let);
                MagicState& state = MagicState::shared();
                state.setBusy(true);
                state.setStatus(QStringLiteral("Listening"));
                LocalCaptions::addToCut(*model, model->transcripts(), cut,
                                        [text, finish, more, let](std::string sentence) {
                                            let();
                                            finish(sentences({text, QString::fromStdString(sentence)}), true);
                                        });
            });
        };
        if (after.empty()) return captionsThen(showSaid, false);
        // The lengths the show's note gives ("20.0s to 12.5s"): the edit's before it and as it left it.
        const QString showLengths = QString::asprintf("%.1fs to %.1fs", AsksRecipe::pictureLength(*before),
                                                      AsksRecipe::pictureLength(guard->project()));
        planHandlers(run, after, [guard, changed, cut, showSaid, showLengths, before,
                                  captionsThen](LocalPointed::Outcome outcome) {
            if (!guard) return;
            MagicState::shared().setStatus(std::nullopt);
            // The show is over, so an outside app's edits may be playing by
            // now: committing under their show would freeze a frame of it,
            // and its own commit would then drop these edits. They wait for
            // their turn, as that app's do.
            MagicShow::whenFree(*guard, [=, outcome = std::move(outcome)](EditorModel* model) {
                if (!model) return;
                bool more = false;
                if (outcome.plan && !outcome.plan->tasks.empty()) {
                    auto apply = [plan = *outcome.plan](Project& p) {
                        for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1);
                    };
                    guard->history().commitLive();
                    // The handlers' edits join the show's step while it is the
                    // newest, so one undo takes the whole request back.
                    if (changed && cut.isNewest(*guard))
                        guard->history().amendLastStep(apply);
                    else
                        guard->mutate(apply);
                    more = true;
                }
                // The show's note names the length it left; what the handlers then
                // took out or lengthened makes the length the edit has now.
                QString shown = showSaid;
                if (more && shown.startsWith(showLengths))
                    shown.replace(0, showLengths.size(),
                                  QString::asprintf("%.1fs to %.1fs", AsksRecipe::pictureLength(*before),
                                                    AsksRecipe::pictureLength(guard->project())));
                captionsThen(sentences({shown, QString::fromStdString(outcome.said)}), more);
            });
        });
    });
}

}  // namespace detail
}  // namespace qf::LocalMagic
