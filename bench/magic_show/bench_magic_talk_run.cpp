// From Return to the first frame of the show, for a length request ("make it
// a minute long") on an edit of 1,000 clips cut from twenty movies, ten of
// which have someone talking whom no recogniser has heard yet. The local run
// analyses the media (from its cache: a first, untimed run fills it, as the
// analysis warmer does for a library), hears where the voices are from the
// sound, plans, keeps its overlay up for its paced minimum and starts the
// show. Every round starts with no transcript anywhere, and the program's
// own transcript store recognising the opened sound in the background, as
// it does in the program. A second figure is the same request with showing
// the work switched off: Return to the edit applied.
//
// The peer is what the run waited for before it placed a cut: the
// recogniser hearing the ten talking clips, one after another, as the
// transcript store does.
//
//     bench_magic_talk_run [rounds, default 3]
//
//   BENCH magic_talk_run_first_frame [quiet|loaded] ours median=<s> best=<s> peer median=<s> best=<s> ratio=…
//   BENCH magic_talk_run_applied [quiet|loaded] median=<s> best=<s> worst=<s> rounds=<n> | machine busy …

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "magic/magic_show.h"
#include "magic/local/local_recipe.h"
#include "magic/magic_state.h"
#include "media/media_store.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "speech/transcripts.h"
#include "ui/timeline/timeline_canvas.h"
#include "under_load.h"

namespace {

using namespace qf;

constexpr int kTalking = 10, kOthers = 10, kClips = 1000;

bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ffmpeg(const QStringList& arguments) { return run("ffmpeg", QStringList{"-v", "error", "-y"} + arguments); }

const char* const kSaid[] = {
    "good morning and welcome to the market", "the stalls open early every saturday",
    "most of what we sell is grown nearby",    "people come from all over the valley",
    "the bread sells out before noon",         "we close when the last crate is empty",
};

// A 640 × 360 movie of someone saying four sentences with pauses between them.
bool talking(const QString& folder, int i, QString* out) {
    QStringList inputs, pads;
    for (int k = 0; k < 4; ++k) {
        const QString part = folder + QString("/said%1_%2.wav").arg(i).arg(k);
        if (!run("espeak-ng", {"-s", QString::number(140 + 5 * i), "-w", part, kSaid[(i + k) % 6]})) return false;
        inputs << "-i" << part;
        pads << QString("[%1]aresample=48000,apad=pad_dur=0.9[p%1]").arg(k);
    }
    const QString sound = folder + QString("/said%1.wav").arg(i);
    if (!ffmpeg(inputs + QStringList{"-filter_complex", pads.join(';') + ";[p0][p1][p2][p3]concat=n=4:v=0:a=1", sound}))
        return false;
    *out = folder + QString("/Talk %1.mp4").arg(i);
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-i", sound, "-map", "0:v", "-map", "1:a",
                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", *out});
}

bool scenery(const QString& folder, int i, QString* out) {
    *out = folder + QString("/Scene %1.mp4").arg(i);
    const char* patterns[] = {"smptebars", "rgbtestsrc", "testsrc", "mandelbrot", "life"};
    return ffmpeg({"-f", "lavfi", "-i", QString("%1=size=640x360:rate=30").arg(patterns[i % 5]), "-f", "lavfi", "-i",
                   QString("anoisesrc=color=pink:amplitude=0.2:sample_rate=48000"), "-t", "8", "-c:v", "libx264",
                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", *out});
}

// 500 shots of 1.5 s back to back, each movie in turn, each with its sound.
Project thousandClips(const Project& library) {
    Project p = library;
    std::vector<MediaAsset> movies;
    for (const MediaAsset& a : p.assets)
        if (a.kind == MediaKind::video) movies.push_back(a);
    std::vector<Clip> clips;
    for (int i = 0; i < kClips / 2; ++i) {
        const MediaAsset& a = movies[std::size_t(i) % movies.size()];
        const double source = std::fmod(0.5 * double(i / int(movies.size())), std::max(0.0, a.duration - 1.6));
        const Uuid link = Uuid::random();
        clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                             .start = i * 1.5, .duration = 1.5, .sourceStart = source, .linkID = link});
        clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                             .start = i * 1.5, .duration = 1.5, .sourceStart = source, .linkID = link});
    }
    p.clips = std::move(clips);
    return p;
}

bool until(const std::function<bool()>& done, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty()) {
        std::fprintf(stderr, "bench_magic_talk_run: espeak-ng is not installed\n");
        return 1;
    }
    if (!Transcripts::available()) {
        std::fprintf(stderr, "bench_magic_talk_run: no speech model is installed, so nothing waits on it\n");
        return 1;
    }
    QTemporaryDir folder;
    setAppDataDirForTesting(folder.filePath("data"));
    setAppConfigDirForTesting(folder.filePath("config"));
    QStringList files, talk;
    for (int i = 0; i < kTalking; ++i) {
        QString f;
        if (!talking(folder.path(), i, &f)) {
            std::fprintf(stderr, "bench_magic_talk_run: could not make the talking movies\n");
            return 1;
        }
        files << f;
        talk << f;
    }
    for (int i = 0; i < kOthers; ++i) {
        QString f;
        if (!scenery(folder.path(), i, &f)) {
            std::fprintf(stderr, "bench_magic_talk_run: could not make the scenery movies\n");
            return 1;
        }
        files << f;
    }

    Defaults defaults(folder.filePath("config/defaults.json"));
    EditorEnvironment env;
    env.defaults = &defaults;
    EditorModel model("bench", false, env);
    QWidget window;
    window.resize(1600, 900);
    auto* canvas = new TimelineCanvas(model, &window);
    canvas->setGeometry(0, 500, 1600, 400);
    window.show();

    bool imported = false;
    model.library().importFiles(files, false, [&](std::vector<MediaAsset>) { imported = true; });
    if (!until([&] { return imported; }, 300) || !until([&] {
            for (const MediaAsset& a : model.project().assets)
                if (model.library().media().isOffline(a)) return false;
            return true;
        }, 300)) {
        std::fprintf(stderr, "bench_magic_talk_run: the media did not open\n");
        return 1;
    }
    const Project edit = thousandClips(model.project());
    std::vector<std::string> sounds;
    for (const MediaAsset& a : model.project().assets)
        if (const auto url = model.library().media().soundURL(a.id); url && QString::fromStdString(a.name).startsWith("Talk"))
            sounds.push_back(*url);

    LocalRecipe minute;
    minute.seconds = 60;
    // The edit as it was, no transcript in memory or on disk.
    auto fresh = [&] {
        MagicShow::stopAll();
        until([] { return !MagicState::shared().busy(); }, 30);
        model.history().load(edit, std::nullopt, false);
        for (const std::string& s : sounds) model.transcripts().forget(s);
        QDir(Transcripts::folder()).removeRecursively();
        until([] { return false; }, 0.5);
    };
    // Return to the first frame of the show (or, not shown, to the edit applied).
    auto once = [&](bool shown) -> std::optional<double> {
        fresh();
        defaults.set("magicShowWork", shown);
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        MagicShow::start(model, false, minute, [&](QString, bool) { done = true; });
        const bool reached = until([&] { return shown ? MagicShow::current() != nullptr : done; }, 600);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!reached) return std::nullopt;
        return seconds;
    };
    // The analysis cache filled once, as for a library the warmer has seen.
    if (!once(false)) {
        std::fprintf(stderr, "bench_magic_talk_run: the first run did not finish\n");
        return 1;
    }

    bool failed = false;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> shownTimes, appliedTimes, heard;
        for (int r = 0; r < rounds && !failed; ++r) {
            const auto shown = once(true);
            const auto applied = once(false);
            if (!shown || !applied) {
                failed = true;
                break;
            }
            shownTimes.push_back(*shown);
            appliedTimes.push_back(*applied);
        }
        if (failed) return;
        // What the run used to wait for: every talking clip heard, one at a time.
        for (int r = 0; r < std::min(rounds, 2); ++r) {
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& s : sounds) Transcripts::transcribe(s);
            heard.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        phase.ratio("magic_talk_run_first_frame", shownTimes, heard, "s");
        phase.figure("magic_talk_run_applied", appliedTimes, "s");
    });
    MagicShow::stopAll();
    if (failed) {
        std::fprintf(stderr, "bench_magic_talk_run: a run did not reach its show\n");
        return 1;
    }
    return 0;
}
