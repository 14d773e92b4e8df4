#include "magic/show/local_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include "analysis/frame_subject.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_canvas.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/local/local_refusal.h"
#include "magic/local/music_bed.h"
#include "magic/planning/auto_planner.h"
#include "magic/planning/choreographer.h"
#include "magic/planning/frame_fill.h"
#include "magic/show/magic_lock.h"
#include "magic/show/show_player.h"
#include "media/media_store.h"
#include "platform/core/cache_reading.h"
#include "platform/core/counted.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "platform/speech/voice_activity.h"
#include "speech/speech_reader.h"
#include "speech/transcripts.h"

namespace qf {
namespace show::run {

// ---- choosing -------------------------------------------------------------------------------

namespace {

// Said when a run ends with nothing to make a cut from and nothing more particular to say.
const char* const kNothingToCut = "Magic couldn't find anything to make a cut from.";
// The longest, the earliest on equal lengths.
std::optional<MediaAsset> longest(const std::vector<MediaAsset>& songs) {
    std::optional<MediaAsset> best;
    for (const MediaAsset& a : songs)
        if (!best || a.duration > best->duration) best = a;
    return best;
}
}  // namespace

Choice choose(const Project& project, const LocalRecipe& recipe,
              const std::function<bool(const MediaAsset&)>& offline) {
    Choice c;
    std::set<Uuid> used;
    for (const Clip& clip : project.clips)
        if ((clip.kind == ClipKind::video || clip.kind == ClipKind::image) && project.asset(clip.assetID))
            used.insert(*clip.assetID);
    // Evening out the levels works on whatever the timeline holds, sound
    // alone too: it never starts a new cut.
    c.improve = (!used.empty() && !recipe.wholeLibrary) || recipe.onlyLevels();
    if (recipe.onlyLevels()) return c;

    for (const MediaAsset& a : project.assets) {
        if (offline(a)) continue;
        const bool usable = (a.kind == MediaKind::video && a.duration >= 1) || a.kind == MediaKind::image;
        if (!usable) continue;
        if (c.improve && !used.contains(a.id)) continue;
        if (!recipe.keepOnly.empty() && !recipe.keepOnly.contains(a.id)) continue;
        if (recipe.takeOut.contains(a.id)) continue;
        c.candidates.push_back(a);
    }

    std::vector<MediaAsset> editSongs, librarySongs;
    for (const Clip& clip : project.clips) {
        if (clip.kind != ClipKind::audio || clip.linkID) continue;
        const auto a = project.asset(clip.assetID);
        if (a && a->kind == MediaKind::audio && a->duration >= 8) editSongs.push_back(*a);
    }
    for (const MediaAsset& a : project.assets)
        if (a.kind == MediaKind::audio && !offline(a) && a.duration >= 8) librarySongs.push_back(a);
    const auto editSong = longest(editSongs);
    // The song the request named, while the library holds it loaded.
    std::optional<MediaAsset> named;
    if (recipe.song)
        if (const auto a = project.asset(*recipe.song); a && a->kind == MediaKind::audio && !offline(*a)) named = a;
    const auto librarySong = named ? named : longest(librarySongs);
    // Cutting to the beat of the music asks for a song as much as adding one does.
    const bool songWanted = recipe.music == LocalRecipe::Music::add ||
                            (recipe.music == LocalRecipe::Music::unchanged && recipe.beat);
    if (c.improve && songWanted && !editSong) c.newSong = librarySong;
    if (recipe.music != LocalRecipe::Music::off) {
        if (!c.improve) c.song = librarySong;
        else if (c.newSong) c.song = c.newSong;
        else if (editSong && !offline(*editSong)) c.song = editSong;
    }
    return c;
}

std::optional<QString> nothingToKeep(const LocalRecipe& recipe, bool improve) {
    if (recipe.keepOnly.empty() && recipe.takeOut.empty() && !recipe.onlyAsked) return std::nullopt;
    QStringList names;
    for (const std::string& n : recipe.mediaNames) names << QString::fromStdString(n);
    // A request that named no file has no names to give back; the caller
    // says there was nothing to make a cut from.
    if (names.isEmpty()) return std::nullopt;
    return names.join(QStringLiteral(", ")) + (names.size() == 1 ? " isn't" : " aren't") + " in your " +
           (improve ? "edit" : "Media") + ", so there was nothing to keep.";
}

// ---- the analysis ---------------------------------------------------------------------------

Analyzer Analyzer::media() {
    return {[](const QString& path, MediaKind kind, int threads) { return MediaAnalyzer::clip(path, kind, threads); },
            [](const QString& path) { return MediaAnalyzer::music(path); }};
}

double analysisCost(const MediaAsset& asset, std::optional<std::int64_t> bytes) {
    if (!bytes || *bytes <= 0) return 0;
    // Up to three minutes a video's sixty samples are at most 3 s apart and
    // its frames are read in one go from the start; a longer one is read
    // around each sample, about as much as three minutes' worth in all.
    constexpr double kReadWholeUpTo = 180;
    const double size = double(*bytes);
    if (asset.kind != MediaKind::video || !(asset.duration > kReadWholeUpTo)) return size;
    return size * kReadWholeUpTo / asset.duration;
}

std::vector<std::size_t> analysisOrder(const std::vector<double>& costs) {
    std::vector<std::size_t> order(costs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return costs[x] > costs[y]; });
    return order;
}

std::vector<int> analysisThreads(const std::vector<double>& costs, int lanes) {
    double total = 0;
    for (const double c : costs) total += c;
    std::vector<int> threads(costs.size(), 1);
    if (lanes < 2) return threads;
    for (std::size_t i = 0; i < costs.size(); ++i)
        if (costs[i] > total / lanes) threads[i] = 2;
    return threads;
}

namespace {

// Files analysed at once, each decoding on a thread of its own (two for one
// costing more than its share: see analysisThreads).
constexpr int kAtOnce = 3;

struct Job {
    MediaAsset asset;
    bool song = false;
    int threads = 1;
};
struct JobResult {
    Uuid id;
    std::optional<ClipAnalysis> clip;
    std::optional<MusicAnalysis> music;
};
struct Analysis {
    std::vector<MediaAsset> assets;
    std::optional<MediaAsset> song;
    std::deque<Job> queue;  // the song, then the assets once their order is known
    int running = 0;
    std::map<Uuid, ClipAnalysis> clips;
    std::optional<MusicAnalysis> music;
    int finished = 0, total = 0;
    std::function<void(int, int)> progress;
    std::function<void(Analysed)> then;
    WorkQueue* work = nullptr;
    Analyzer analyzer;
};

void finish(Analysis& a) {
    Analysed out;
    for (const MediaAsset& asset : a.assets)
        if (const auto it = a.clips.find(asset.id); it != a.clips.end()) out.clips.emplace_back(asset, it->second);
    if (a.song && a.music) out.music = std::make_pair(*a.song, *a.music);
    if (auto then = std::exchange(a.then, {})) then(std::move(out));
}

void fill(const std::shared_ptr<Analysis>& a);

void startNext(const std::shared_ptr<Analysis>& a) {
    ++a->running;
    Job job = std::move(a->queue.front());
    a->queue.pop_front();
    const QString path = QString::fromStdString(job.asset.url());
    auto work = [analyzer = a->analyzer, path, job]() {
        JobResult r{job.asset.id, std::nullopt, std::nullopt};
        if (job.song) r.music = analyzer.music(path);
        else r.clip = analyzer.clip(path, job.asset.kind, job.threads);
        return r;
    };
    runThenOnMain(*a->work, nullptr, std::move(work), [a](JobResult r) {
        if (r.clip) a->clips[r.id] = std::move(*r.clip);
        if (r.music) a->music = std::move(r.music);
        --a->running;
        ++a->finished;
        if (a->progress) a->progress(a->finished, a->total);
        fill(a);
        if (a->finished == a->total) finish(*a);
    });
}

void fill(const std::shared_ptr<Analysis>& a) {
    while (a->running < kAtOnce && !a->queue.empty()) startNext(a);
}

// Reads the assets' sizes on the queue, then queues them costliest first.
void order(const std::shared_ptr<Analysis>& a) {
    std::vector<std::string> files;
    for (const MediaAsset& asset : a->assets) files.push_back(asset.url());
    auto sizes = [files = std::move(files)] {
        std::vector<std::optional<std::int64_t>> out;
        for (const std::string& file : files) {
            std::error_code error;
            const auto size = std::filesystem::file_size(file, error);
            out.push_back(error ? std::nullopt : std::optional<std::int64_t>(std::int64_t(size)));
        }
        return out;
    };
    runThenOnMain(*a->work, nullptr, std::move(sizes), [a](std::vector<std::optional<std::int64_t>> bytes) {
        std::vector<double> costs;
        for (std::size_t i = 0; i < a->assets.size(); ++i) costs.push_back(analysisCost(a->assets[i], bytes[i]));
        const std::vector<int> threads = analysisThreads(costs, std::min(kAtOnce, a->work->width()));
        for (const std::size_t i : analysisOrder(costs)) a->queue.push_back({a->assets[i], false, threads[i]});
        fill(a);
    });
}

std::optional<Analyzer>& analyzerOverride() {
    static std::optional<Analyzer> analyzer;
    return analyzer;
}

}  // namespace

void analyze(const std::vector<MediaAsset>& assets, const std::optional<MediaAsset>& song,
             std::function<void(int, int)> progress, std::function<void(Analysed)> then, WorkQueue& queue,
             const Analyzer& analyzer) {
    auto a = std::make_shared<Analysis>();
    a->assets = assets;
    a->song = song;
    a->total = int(assets.size()) + (song ? 1 : 0);
    a->progress = std::move(progress);
    a->then = std::move(then);
    a->work = &queue;
    a->analyzer = analyzer;
    if (a->progress) a->progress(0, a->total);
    if (a->total == 0) {
        finish(*a);
        return;
    }
    // The song first: the planners need its beats whatever else comes back.
    if (song) a->queue.push_back({*song, true});
    fill(a);
    if (!assets.empty()) order(a);
}

WorkQueue& analysisQueue() {
    static WorkQueue queue("magic-analysis", 3);
    return queue;
}

namespace {
// Where the voices are and how loud, beside the analysis rather than in
// one of its three lanes.
WorkQueue& listeningQueue() {
    static WorkQueue queue("magic-listening", 1);
    return queue;
}
}  // namespace

void setAnalyzerForTesting(std::optional<Analyzer> analyzer) { analyzerOverride() = std::move(analyzer); }

// ---- the texts ------------------------------------------------------------------------------

QString madeNote(const EditDecision& decision, double length, const LocalRecipe& recipe) {
    QStringList names;
    for (const EditDecision::Shot& s : decision.shots) {
        const QString name = QString::fromStdString(s.asset.name);
        if (!names.contains(name)) names << name;
    }
    const QString seconds = QString::asprintf("%.0f", length);
    // Said aloud, "an 8-second", "an 11-second", "an 80-second" cut.
    const bool an = seconds.startsWith(u'8') || seconds == QStringLiteral("11") || seconds == QStringLiteral("18");
    QString note = (an ? QStringLiteral("Made an ") : QStringLiteral("Made a ")) + seconds + QStringLiteral("-second cut");
    if (!recipe.asked.empty()) {
        const QString asked = QString::fromStdString(recipe.asked);
        note += " of " + (asked.startsWith(QStringLiteral("the ")) ? QString() : QStringLiteral("the ")) + asked;
    }
    note += ": ";
    note += decision.shots.size() == 1 ? QStringLiteral("1 clip") : QString::number(decision.shots.size()) + " clips";
    const qsizetype n = names.size();
    const auto list = [&names] {
        return " from " + QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + " and " +
               names.last();
    };
    const auto count = [&] {
        const bool allMovies = std::all_of(decision.shots.begin(), decision.shots.end(),
                                           [](const EditDecision::Shot& s) { return s.asset.kind == MediaKind::video; });
        return " from " + QString::number(n) + (allMovies ? " videos" : " files") + " in your Media";
    };
    if (n == 1) note += " from " + names.front();
    else if (n == 2 || n == 3) note += list();
    else if (n == 4 || n == 5) note += !recipe.asked.empty() || !recipe.keepOnly.empty() ? list() : count();
    else if (n >= 6) note += count();
    const bool retimed = std::any_of(decision.shots.begin(), decision.shots.end(),
                                     [](const EditDecision::Shot& s) { return std::abs(s.speed - 1) > 0.001; });
    if (decision.music) note += retimed ? QStringLiteral(", over the music") : QStringLiteral(", cut to the beat");
    if (retimed) {
        double speed = 1;
        for (const EditDecision::Shot& s : decision.shots)
            if (std::abs(s.speed - 1) > 0.001) speed = s.speed;
        note += ", every shot at " + QString::number(speed, 'g', 4) + QStringLiteral("\u00D7 speed");
    }
    if (!decision.look.empty()) note += ", in the " + QString::fromStdString(decision.look) + " look";
    const auto lit = std::count_if(decision.shots.begin(), decision.shots.end(),
                                   [](const EditDecision::Shot& s) { return std::abs(s.exposure) >= 0.2; });
    if (lit >= 1) note += ", exposure evened out on " + (lit == 1 ? QStringLiteral("1 shot") : QString::number(lit) + " shots");
    if (recipe.frame == LocalRecipe::Frame::vertical || recipe.frame == LocalRecipe::Frame::square)
        note += ", " + QString::fromLatin1(LocalRecipe::rawValue(recipe.frame).data(),
                                           qsizetype(LocalRecipe::rawValue(recipe.frame).size())) +
                " with each shot filling the frame";
    return note + ".";
}

QString improvementNote(const LocalImprover::Outcome& outcome) {
    if (outcome.message) return QString::fromStdString(*outcome.message);
    const QString summary = QString::fromStdString(outcome.summary);
    if (outcome.focused) {
        if (summary.isEmpty()) return QStringLiteral(".");
        return summary.left(1).toUpper() + summary.mid(1) + ".";
    }
    return "Improved your edit: " + summary + ".";
}

QString improvementNote(const std::optional<LocalImprover::Outcome>& outcome) {
    return outcome ? improvementNote(*outcome) : QStringLiteral("Your edit already looks good; nothing to change.");
}

std::vector<std::string> shortfalls(const EditDecision& decision, const LocalRecipe& recipe, int analysedClips) {
    std::vector<std::string> notes;
    const double length = decision.length();
    // The song is what made the cut shorter only when the cut runs to the
    // song's end without playing it again; a cut that stops well inside its
    // song stopped for want of footage.
    if (recipe.seconds && length < *recipe.seconds - 1 && decision.music && !decision.music->loop &&
        decision.music->asset.duration < *recipe.seconds - 1 && length + 2.5 >= decision.music->asset.duration)
        notes.push_back("the song is only " + counted(std::lround(decision.music->asset.duration), "second", "seconds") +
                        " long and the cut is on its beats, so it ends with the song");
    else if (recipe.seconds && length < *recipe.seconds - 1)
        notes.push_back("your Media only had enough good footage for about " +
                        counted(std::lround(length), "second", "seconds"));
    if (recipe.every) {
        std::set<Uuid> distinct;
        for (const EditDecision::Shot& s : decision.shots) distinct.insert(s.asset.id);
        if (int(distinct.size()) < analysedClips)
            notes.push_back(std::to_string(analysedClips - int(distinct.size())) +
                            " of your clips were too short to use");
        if (recipe.seconds && length > *recipe.seconds + 0.5)
            notes.push_back("fitting every clip in made it " +
                            counted(static_cast<long long>(std::nearbyint(length)), "second", "seconds"));
    }
    return notes;
}

QString withNotes(const QString& message, const std::vector<std::string>& notes) {
    if (notes.empty()) return message;
    QStringList parts;
    for (const std::string& n : notes) parts << QString::fromStdString(n);
    return message + " It couldn't do everything you asked: " + parts.join(QStringLiteral("; ")) + ".";
}

QString planLines(const EditDecision& decision, const std::optional<MusicAnalysis>& music, double seconds) {
    QString first = QString::asprintf("MAGIC PLAN %.2fs analysis, ", seconds) +
                    countedText(static_cast<long long>(decision.shots.size()), "shot", "shots") +
                    QString::asprintf(", %.2fs long, title \"", decision.length()) +
                    QString::fromStdString(decision.title) + "\"";
    if (!decision.title.empty()) first += decision.titleAtEnd ? " at the end" : " at the start";
    QStringList lines{first};
    if (music && decision.music)
        lines << QString::asprintf("MAGIC MUSIC %.1f bpm, ", music->bpm) +
                     countedText(static_cast<long long>(music->beats.size()), "beat", "beats") +
                     QString::asprintf(", bar phase %d, starts %.2fs", music->barPhase, decision.music->source);
    for (const EditDecision::Shot& s : decision.shots)
        lines << "MAGIC SHOT " + QString::fromStdString(s.asset.name) +
                     QString::asprintf(" %.2f+%.2f score %.2f exp %+.1f", s.source, s.duration, s.score, s.exposure) +
                     (s.dissolve ? " dissolve" : "");
    return lines.join('\n') + '\n';
}

QString improveLine(const std::optional<LocalImprover::Outcome>& outcome, const LocalRecipe& recipe) {
    return "MAGIC IMPROVE " + (outcome ? QString::fromStdString(outcome->summary) : QStringLiteral("nothing to change")) +
           " (" + countedText(outcome ? static_cast<long long>(outcome->plan.tasks.size()) : 0, "edit", "edits") +
           ") recipe: " +
           QString::fromStdString(recipe.summary()) + '\n';
}

QString shotCountLine(const EditDecision& decision, int analysedClips, const LocalRecipe& recipe) {
    std::set<Uuid> distinct;
    for (const EditDecision::Shot& s : decision.shots) distinct.insert(s.asset.id);
    return "MAGIC PLAN " + countedText(static_cast<long long>(decision.shots.size()), "shot", "shots") + " from " +
           QString::number(distinct.size()) + " of " + countedText(analysedClips, "clip", "clips") + ", " +
           QString::asprintf("%.1f", decision.length()) +
           "s, every=" + (recipe.every ? "true" : "false") + '\n';
}

// ---- the run --------------------------------------------------------------------------------

namespace {

void writeErr(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// What the run keeps between its steps.
struct Run {
    QPointer<EditorModel> model;
    LocalRecipe recipe;
    std::function<void(QString, bool)> done;
    int id = 0;
    Choice choice;
    std::set<Uuid> ids;
    std::optional<QPointF> click;
    double started = 0;
    QString message;
    std::vector<std::string> notes;
    std::optional<MagicPlan> plan;
    // Listening to the clips with a voice, beside the analysis.
    bool checked = false;                                // the voice measure came back
    std::vector<std::pair<Uuid, std::string>> unheard;   // talking, no transcript yet: their sound files
    int measuring = 0;                                   // loudness measures still out
    std::optional<Analysed> analysed;                    // the analysis, while the rest is out
    int looking = 0;                                     // subjects still looked for

    bool stale() const { return MagicShow::runID() != id || !model; }
    Scheduler& clock() const { return model->scheduler(); }
};
using RunPtr = std::shared_ptr<Run>;

void present(const RunPtr& run, std::optional<QPointF> click) {
    EditorModel& model = *run->model;
    MagicState& state = MagicState::shared();
    MagicCanvas* canvas = MagicCanvas::current();
    if (MagicShow::animated(model.defaults()) && canvas) {
        std::function<void()> onFinish;
        if (run->done)
            onFinish = [run] {
                if (auto done = std::exchange(run->done, {})) done(run->message, true);
            };
        state.setStatus(std::nullopt);
        if (startShow(model, *run->plan, *canvas, click, std::move(onFinish))) return;
        // Refused (another show plays, or the plan is faulty): nothing is shown.
        state.setBusy(false);
        if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
        QApplication::beep();
        return;
    }
    MagicShow::applyAtOnce(model, *run->plan);
    model.view().zoomToFit();
    state.setBusy(false);
    state.setStatus(std::nullopt);
    if (auto done = std::exchange(run->done, {})) done(run->message, true);
}

// After the ghosts had their time to draw.
void handOver(const RunPtr& run) {
    if (run->stale()) return;
    MagicState::shared().setStatus(std::nullopt);
    if (MagicThinking* overlay = MagicThinking::current()) overlay->handOver();
    if (run->stale()) return;
    present(run, std::nullopt);
}

void showWithOverlay(const RunPtr& run) {
    if (run->stale()) return;
    EditorModel& model = *run->model;
    MagicShow::fit(model, *run->plan);
    Project finished = run->plan->base;
    for (const MagicTask& task : run->plan->tasks) task.edit.apply(finished, 1);
    double wait = 0.8;
    if (MagicThinking* overlay = MagicThinking::current()) {
        overlay->plan(finished);
        wait = std::clamp(overlay->secondsUntilDrawn() + 0.35, 0.8, 2.0);
    }
    run->clock().post(wait, [run] { handOver(run); });
}

void planned(const RunPtr& run, Analysed analysed) {
    if (run->stale()) return;
    EditorModel& model = *run->model;
    MagicState& state = MagicState::shared();
    state.setStatus(std::nullopt);
    const LocalRecipe& recipe = run->recipe;
    const std::optional<MusicAnalysis> music =
        analysed.music ? std::optional<MusicAnalysis>(analysed.music->second) : std::nullopt;
    if (recipe.beat && !(music && music->bpm > 0))
        run->notes.push_back("there's no music to cut to the beat of; add a song to your Media and ask again");

    if (run->choice.improve) {
        std::map<Uuid, ClipAnalysis> analyses;
        for (const auto& [asset, analysis] : analysed.clips) analyses.emplace(asset.id, analysis);
        const auto outcome = LocalImprover::plan(model.project(), analyses, music, recipe, run->choice.newSong);
        if (outcome && !outcome->plan.tasks.empty()) run->plan = outcome->plan;
        run->message = improvementNote(outcome);
        if (outcome && !outcome->message)
            run->notes.insert(run->notes.end(), outcome->notes.begin(), outcome->notes.end());
        if (Flags::magic()) writeErr(improveLine(outcome, recipe));
    } else if (auto decision =
                   AutoPlanner::decide(model.project(), analysed.clips, analysed.music, run->clock().now(), recipe)) {
        // A speed asked for plays each shot at that speed, over as much more
        // (or less) of its media as keeps the shot's length where the file
        // is long enough.
        if (recipe.speed && std::abs(*recipe.speed - 1) > 0.001)
            for (EditDecision::Shot& s : decision->shots)
                if (s.asset.kind == MediaKind::video) {
                    const double speed = *recipe.speed;
                    const double span = std::min(s.duration * speed, s.asset.duration);
                    s.source = std::clamp(s.source - (span - s.duration) / 2, 0.0, std::max(0.0, s.asset.duration - span));
                    s.speed = speed;
                    s.duration = std::max(1 / model.project().fps, span / speed);
                }
        run->plan = Choreographer::plan(model.project(), *decision);
        run->message = madeNote(*decision, decision->length(), recipe);
        const auto more = shortfalls(*decision, recipe, int(analysed.clips.size()));
        run->notes.insert(run->notes.end(), more.begin(), more.end());
        if (Flags::magicLocal()) writeErr(shotCountLine(*decision, int(analysed.clips.size()), recipe));
        if (run->plan && recipe.frame != LocalRecipe::Frame::unchanged) {
            Project& base = run->plan->base;
            switch (recipe.frame) {
            case LocalRecipe::Frame::vertical: base.width = 1080, base.height = 1920; break;
            case LocalRecipe::Frame::horizontal: base.width = 1920, base.height = 1080; break;
            case LocalRecipe::Frame::square: base.width = 1080, base.height = 1080; break;
            case LocalRecipe::Frame::unchanged: break;
            }
            base.settingsLocked = true;
            std::vector<int> all;
            for (std::size_t i = 0; i < run->plan->tasks.size(); ++i) all.push_back(int(i));
            run->plan->tasks.push_back(MagicTask{
                MagicEdit::change(std::nullopt, "Fill the frame",
                                  [subjects = recipe.subjects](Project& p) { fillFrame(p, {}, subjects); }),
                all, 0.1});
        }
        if (Flags::magic()) writeErr(planLines(*decision, music, run->clock().mediaTime() - run->started));
    }
    // What was asked and not done is said in its own sentence, in the request's words.
    run->message = withNotes(run->message + LocalMagic::leftOutSentence(recipe.cannotDo), run->notes);

    MagicCanvas* canvas = MagicCanvas::current();
    if (!run->plan || MagicShow::current() || !canvas || !canvas->magicHost()) {
        state.setBusy(false);
        state.setStatus(std::nullopt);
        if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
        if (run->done && !run->plan) {
            const QString message =
                run->message.isEmpty() ? QString::fromLatin1(kNothingToCut) : run->message;
            std::exchange(run->done, {})(message, false);
        } else {
            QApplication::beep();
        }
        return;
    }
    if (!MagicThinking::current()) {
        const bool early = run->clock().mediaTime() - run->started < 1.5;
        present(run, early ? run->click : std::nullopt);
        return;
    }
    const double shown = run->clock().mediaTime() - run->started;
    run->clock().post(std::max(0.0, 2.4 - shown), [run] { showWithOverlay(run); });
}

// ---- listening ----

// How much of a clip's sound the voice measure reads; past it no pause is
// known and a cut is placed as the pictures ask.
constexpr double kHeardSpan = 3600;

using Stretches = std::vector<std::pair<double, double>>;

// What one clip's sound told the run.
struct Heard {
    MediaAsset asset;
    std::string file;
    std::optional<Stretches> words;  // a transcript's, a question joined to its answer
    bool voice = false;              // the sound holds a voice
    bool unread = false;             // the sound could not be read
    Stretches voiced;                // where the voice sounds
};

// Words and voiced stretches together, in time order, those that overlap
// joined: a cut keeps clear of both.
Stretches together(Stretches a, const Stretches& b) {
    a.insert(a.end(), b.begin(), b.end());
    return MusicBed::joined(std::move(a));
}

// The words a question begins with, in the recogniser's spelling.
bool asks(const std::string& word) {
    static const std::set<std::string> kAsking{"what", "how", "why", "who", "whom", "whose", "where", "when",
                                               "which", "do", "does", "did", "can", "could", "would", "will",
                                               "is", "are", "was", "were", "have", "has", "should", "shall", "tell"};
    std::string w;
    for (const char c : word)
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') w += char(std::tolower(static_cast<unsigned char>(c)));
    return kAsking.contains(w);
}

}  // namespace

Stretches questionsWithAnswers(const Transcript& t) {
    // An answer starts this soon after its question ends.
    constexpr double kAnswerWithin = 2.5;
    std::vector<std::pair<std::size_t, std::size_t>> passages;  // words [first, last]
    for (std::size_t i = 0; i < t.words.size(); ++i) {
        if (!passages.empty() && t.words[i].start - t.words[passages.back().second].end < speech::kPassageGap)
            passages.back().second = i;
        else
            passages.emplace_back(i, i);
    }
    Stretches out;
    for (std::size_t k = 0; k + 1 < passages.size(); ++k) {
        const Transcript::Word& first = t.words[passages[k].first];
        const bool question = asks(first.text) || t.words[passages[k].second].text.ends_with("?");
        const double end = t.words[passages[k].second].end, next = t.words[passages[k + 1].first].start;
        if (question && next - end <= kAnswerWithin) out.emplace_back(end, next);
    }
    return out;
}

namespace {
// The words of a transcript, and each question bound to its answer.
Stretches wordsOf(const Transcript& t) {
    Stretches words = questionsWithAnswers(t);
    for (const Transcript::Word& w : t.words) words.emplace_back(w.start, w.end);
    return MusicBed::joined(std::move(words));
}

// A clip to listen to: its sound file, and its transcript when one is in memory.
struct Listened {
    MediaAsset asset;
    std::string file;
    std::optional<Transcript> known;
};

// The transcript of each file (in memory, else cached), and its voice; a
// worker's job: both read the disk.
std::vector<Heard> voicesIn(const std::vector<Listened>& files) {
    // Hours of speech are a few megabytes; a far larger file is not a transcript.
    constexpr std::size_t kLargest = 64ull * 1024 * 1024;
    std::vector<Heard> out;
    for (const auto& [asset, file, known] : files) {
        Heard h{asset, file, std::nullopt, false, false, {}};
        if (known && !known->words.empty()) {
            h.words = wordsOf(*known);
        } else if (const auto bytes = readCacheFile(Transcripts::cacheFile(file), kLargest)) {
            try {
                const Transcript t = Transcript::decoded(bytes->toStdString());
                if (!t.words.empty()) h.words = wordsOf(t);
            } catch (const json::CodingError&) {
            }
        }
        if (auto voice = SpeechReader::voiceIn(file, kHeardSpan)) {
            h.voice = voice->speaks || h.words.has_value();
            h.voiced = std::move(voice->voiced);
        } else {
            h.unread = true;
        }
        out.push_back(std::move(h));
    }
    return out;
}

// "Talk", "Talk and Beach", "Talk, Beach and City".
QString namesOf(const std::vector<MediaAsset>& assets) {
    QStringList names;
    for (const MediaAsset& a : assets) names << QString::fromStdString(a.name);
    if (names.size() < 2) return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + " and " + last;
}

// Plans once everything placement needs is in: the analysis, where the
// voices are, how loud they are beside the song, and the subjects. What
// recognition has finished by then adds its sentences; nothing waits for it.
void listenThen(const RunPtr& run) {
    if (run->stale() || !run->analysed) return;
    if (!run->checked || run->measuring > 0) {
        MagicState::shared().setStatus(QStringLiteral("Listening"));
        return;
    }
    if (run->looking > 0) return;
    Analysed analysed = std::move(*std::exchange(run->analysed, std::nullopt));
    EditorModel& model = *run->model;
    for (const auto& [id, file] : run->unheard) {
        if (model.transcripts().state(file) != Transcripts::State::ready) continue;
        const auto t = model.transcripts().transcript(file);
        if (!t || t->words.empty()) continue;
        auto& spoken = run->recipe.spoken[id];
        spoken = together(spoken, wordsOf(*t));
        run->recipe.transcribed.insert(id);
    }
    planned(run, std::move(analysed));
}

// How loud each talking clip is over its words, and the song over its file,
// beside the analysis: the song laid under them keeps below the voices.
void measureLoudness(const RunPtr& run, const std::vector<std::pair<Uuid, std::string>>& talking, bool music) {
    if (!music || talking.empty()) return;
    std::vector<std::tuple<Uuid, std::string, Stretches>> jobs;
    for (const auto& [id, file] : talking) jobs.emplace_back(id, file, run->recipe.spoken[id]);
    jobs.emplace_back(run->choice.song->id, run->choice.song->url(), Stretches{});
    for (auto& job : jobs) {
        ++run->measuring;
        runThenOnMain(
            listeningQueue(), nullptr,
            [file = std::get<1>(job), stretches = std::get<2>(job)] { return MusicBed::loudness(file, stretches); },
            [run, id = std::get<0>(job)](std::optional<double> lufs) {
                if (run->stale()) return;
                if (lufs) run->recipe.loudness[id] = *lufs;
                --run->measuring;
                listenThen(run);
            });
    }
}

// Measures where the candidate movies' voices are, on a queue of its own
// beside the analysis: whenever the plan may cut into what is said, or a
// song goes under it. Clips with a voice are queued for recognition ahead
// of other files, for the runs after this one.
void checkVoices(const RunPtr& run) {
    EditorModel& model = *run->model;
    std::vector<Listened> files;
    // A song goes under the cut, or the music already there is set above
    // the voices: the improver leaves it alone for a request about
    // something else.
    const LocalRecipe& r = run->recipe;
    const bool music = run->choice.song && r.music != LocalRecipe::Music::off &&
                       (!run->choice.improve || !r.isFocused() || r.music == LocalRecipe::Music::add);
    if (mayCutTalk(run->recipe, run->choice.improve) || music)
        for (const MediaAsset& a : run->choice.candidates) {
            if (a.kind != MediaKind::video || !a.hasAudio) continue;
            const auto url = model.library().media().soundURL(a.id);
            if (!url) continue;
            // Words the request came with are recognised words.
            if (const auto said = run->recipe.spoken.find(a.id); said != run->recipe.spoken.end() && !said->second.empty())
                run->recipe.transcribed.insert(a.id);
            std::optional<Transcript> known;
            if (model.transcripts().state(*url) == Transcripts::State::ready) known = model.transcripts().transcript(*url);
            files.push_back({a, *url, std::move(known)});
        }
    if (files.empty()) {
        run->checked = true;
        return;
    }
    runThenOnMain(listeningQueue(), nullptr, [files = std::move(files)] { return voicesIn(files); },
                  [run, music](std::vector<Heard> heard) {
                      if (run->stale()) return;
                      std::vector<MediaAsset> unread;
                      std::vector<std::pair<Uuid, std::string>> talking;
                      for (Heard& h : heard) {
                          if (h.unread) unread.push_back(h.asset);
                          auto& spoken = run->recipe.spoken[h.asset.id];
                          if (!h.voice && spoken.empty()) {
                              run->recipe.spoken.erase(h.asset.id);
                              continue;
                          }
                          if (h.words) run->recipe.transcribed.insert(h.asset.id);
                          else if (!run->recipe.transcribed.contains(h.asset.id)) run->unheard.emplace_back(h.asset.id, h.file);
                          spoken = together(together(spoken, h.words.value_or(Stretches{})), h.voiced);
                          talking.emplace_back(h.asset.id, h.file);
                          if (!run->recipe.transcribed.contains(h.asset.id)) run->model->transcripts().make(h.file, true);
                      }
                      if (!unread.empty())
                          run->notes.push_back(("the sound of " + namesOf(unread) +
                                                " couldn't be read, so a cut there may fall inside a word")
                                                   .toStdString());
                      run->checked = true;
                      measureLoudness(run, talking, music);
                      listenThen(run);
                  });
}

// ---- subjects ----

// Looks for the subject of each candidate's picture when the frame changes
// shape, one item a job on the analysis queue beside the analysis, so the
// new frame is filled toward it.
void findSubjects(const RunPtr& run) {
    if (run->recipe.frame == LocalRecipe::Frame::unchanged) return;
    for (const MediaAsset& a : run->choice.candidates) {
        if (a.kind != MediaKind::video && a.kind != MediaKind::image) continue;
        ++run->looking;
        runThenOnMain(
            analysisQueue(), nullptr,
            [path = QString::fromStdString(a.url()), kind = a.kind, duration = a.duration] {
                return analysis::subjectOf(path, kind, duration);
            },
            [run, id = a.id](std::optional<analysis::PictureSpot> spot) {
                if (run->stale()) return;
                if (spot) run->recipe.subjects[id] = *spot;
                --run->looking;
                listenThen(run);
            });
    }
}

void analyseMedia(const RunPtr& run) {
    if (run->stale()) return;
    if (MagicThinking* overlay = MagicThinking::current()) overlay->analyze(run->ids);
    const int id = run->id;
    auto progress = [id](int finished, int total) {
        if (MagicShow::runID() != id) return;
        MagicState::shared().setStatus(finished < total ? std::optional<QString>(QStringLiteral("Analyzing %1 of %2")
                                                                                      .arg(finished)
                                                                                      .arg(total))
                                                        : std::nullopt);
    };
    checkVoices(run);
    findSubjects(run);
    analyze(run->choice.candidates, run->choice.song, std::move(progress),
            [run](Analysed analysed) {
                run->analysed = std::move(analysed);
                listenThen(run);
            },
            analysisQueue(), analyzerOverride().value_or(Analyzer::media()));
}

}  // namespace

bool mayCutTalk(const LocalRecipe& recipe, bool improve) {
    if (!improve) return true;
    if (recipe.speed) return false;
    return !(recipe.isFocused() && !recipe.seconds && recipe.pace == LocalRecipe::Pace::unchanged);
}

namespace {

void developerChecks(EditorModel& model, QWidget* window) {
    Scheduler& clock = model.scheduler();
    if (Flags::magicLockTest()) {
        QPointer<QWidget> host(window);
        clock.post(1.2, [host] {
            MagicCanvas* canvas = MagicCanvas::current();
            QWidget* w = canvas && canvas->magicHost() ? canvas->magicHost() : host.data();
            writeErr(MagicLock::selfCheck(w) + '\n');
        });
    }
    if (const auto seconds = Flags::magicStop()) {
        const int before = int(model.project().clips.size());
        QPointer<EditorModel> guard(&model);
        clock.post(std::max(0.0, *seconds), [guard, before] {
            if (!guard) return;
            const bool showing = MagicShow::current() != nullptr;
            MagicShow::stopAll();
            guard->scheduler().post(1.0, [guard, before, showing] {
                if (!guard) return;
                writeErr(QStringLiteral("MAGIC STOP TEST %1: clips %2 before, %3 after, show %4, busy %5\n")
                             .arg(showing ? "mid-edit" : "while working it out")
                             .arg(before)
                             .arg(guard->project().clips.size())
                             .arg(MagicShow::current() ? "still running" : "gone")
                             .arg(MagicState::shared().busy() ? "true" : "false"));
            });
        });
    }
}

}  // namespace
}  // namespace show::run

void MagicShow::start(EditorModel& model, bool fromMouse, const LocalRecipe& recipe,
                      std::function<void(QString, bool)> done) {
    using namespace show::run;
    MagicState& state = MagicState::shared();
    MagicCanvas* canvas = MagicCanvas::current();
    if (current() || state.busy() || !canvas || !canvas->magicHost()) return;
    QWidget* window = canvas->magicHost();

    auto run = std::make_shared<Run>();
    run->model = &model;
    run->recipe = recipe;
    // Cutting to the beat of an edit that has no music takes the library's song.
    if (recipe.beat && recipe.music == LocalRecipe::Music::unchanged) {
        const Project& p = model.project();
        const bool edit = std::any_of(p.clips.begin(), p.clips.end(),
                                      [](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
        const bool song = std::any_of(p.clips.begin(), p.clips.end(), [&p](const Clip& c) {
            const auto a = p.asset(c.assetID);
            return c.kind == ClipKind::audio && !c.linkID && a && a->kind == MediaKind::audio && a->duration >= 8;
        });
        const bool inLibrary = std::any_of(p.assets.begin(), p.assets.end(), [](const MediaAsset& a) {
            return a.kind == MediaKind::audio && a.duration >= 8;
        });
        if (edit && !song && inLibrary) run->recipe.music = LocalRecipe::Music::add;
    }
    run->done = std::move(done);
    if (fromMouse) run->click = window->mapFromGlobal(QCursor::pos()).toPointF();
    const MediaStore& media = model.library().media();
    run->choice = choose(model.project(), recipe, [&media](const MediaAsset& a) { return media.isOffline(a); });

    // Levels need no analysis: the gains were measured with the request.
    const bool levelsOnly = run->choice.improve && recipe.onlyLevels();
    if (run->choice.candidates.empty() && !levelsOnly) {
        // The run ends here: the overlay a request put up goes, and whoever
        // asked hears why, so a request never waits on a show that won't come.
        if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
        const auto why = nothingToKeep(recipe, run->choice.improve);
        if (run->done) run->done(why.value_or(QString::fromLatin1(kNothingToCut)), false);
        else QApplication::beep();
        return;
    }

    state.setBusy(true);
    state.setStatus(std::nullopt);
    if (MagicThinking* overlay = MagicThinking::current()) {
        overlay->look();
    } else if (MagicThinking* fresh =
                   MagicThinking::begin(model, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f))) {
        fresh->look();
    }
    for (const MediaAsset& a : run->choice.candidates) run->ids.insert(a.id);
    run->id = runID();
    developerChecks(model, window);

    run->started = model.scheduler().mediaTime();
    if (levelsOnly)
        model.scheduler().post(0.7, [run] {
            if (!run->stale()) planned(run, {});
        });
    else
        model.scheduler().post(0.7, [run] { analyseMedia(run); });
}

}  // namespace qf
