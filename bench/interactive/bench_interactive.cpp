// The whole interactive path on a long cut: 10,000 clips (3,000 pictures with
// their linked sound, a dissolve on every tenth cut, 2,000 titles with
// different texts, 2,000 music clips) in a real editor model with its
// playback engine, a timeline canvas and the viewer's picture surface on
// offscreen windows.
//
// Every figure is taken twice, quiet and beside `stress-ng --cpu 4` pinned to
// four of the cores (bench/common/under_load.h), over four rounds; each
// round runs in a process of its own (the bench started again with --round),
// so that every opening is cold, and opens the cut and edits it. Each line
// gives the median, best and worst round:
//
//   BENCH interactive_open [phase] …  the project loaded to a drawn timeline
//       and the first picture (goal 2 s)
//   BENCH interactive_edit_main_thread [phase] …  a round's p99 of the main
//       thread's own time per edit (split at the playhead, ripple delete of
//       one clip, a move by drag in five live steps and its commit), through
//       the model, the playback rebuild and the repaint of the timeline
//       (goal 16 ms)
//   BENCH interactive_edit_main_thread_p50 [phase] …  a round's median of it
//   BENCH interactive_edit_wall_p99 [phase] …  the same edits' wall time
//   BENCH interactive_edit_model_p99, _rebuild_p99, _repaint_p99 [phase] …
//       the main thread's time per edit in its three parts: the edit through
//       the model, the wait that holds the rebuild (and whatever else the
//       loop runs), the repaint
//   BENCH interactive_full_view_repaint [phase] …  a round's median repaint
//       with the whole cut in view
//
// With QF_BENCH_DETAIL set, each opening's parts and each edit's three parts
// are written to stderr with its kind, to find which edit makes a high
// percentile.
//
// The sound and pictures come from one short file made with ffmpeg, as a cut
// of many takes from few files would. No other program shows our edit, so
// there is no peer figure.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/document_history.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ffmpeg_peer.h"
#include "platform/audio/audio_output.h"
#include "platform/core/allocator.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/viewer/preview_surface.h"
#include "under_load.h"

namespace qf {
namespace {

constexpr int kPictures = 3000;
constexpr int kTitles = 2000;
constexpr int kMusic = 2000;
constexpr int kEdits = 120;
constexpr int kRounds = 4;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the loop until `ready` or `ms` pass. Sleeps between events, as the
// program's own loop does, so the wait leaves the processors to the workers
// it waits for; a timer wakes it at least every 2 ms to look.
bool waitFor(const std::function<bool()>& ready, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(2);
    while (!ready() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ready();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(k, v.size() - 1)];
}

Project longCut(const MediaAsset& media, int round) {
    Project p;
    p.assets = std::vector<MediaAsset>{media};
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    std::vector<Clip> clips;
    clips.reserve(kPictures * 2 + kTitles + kMusic);
    const double take = 2;
    const double room = std::max(media.duration - take, 0.0);
    for (int i = 0; i < kPictures; ++i) {
        const Uuid link = Uuid::random();
        const double source = room > 0 ? std::fmod(i * 0.37, room) : 0;
        Clip picture{.trackID = v1, .kind = ClipKind::video, .assetID = media.id, .start = i * take, .duration = take,
                     .sourceStart = source, .linkID = link};
        if (i % 10 == 5) picture.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        clips.push_back(picture);
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = media.id, .start = i * take,
                             .duration = take, .sourceStart = source, .linkID = link});
    }
    const double span = kPictures * take;
    for (int i = 0; i < kTitles; ++i) {
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = i * span / kTitles, .duration = 1.5};
        title.text.string = "Take " + std::to_string(round) + ", scene " + std::to_string(i + 1);
        title.text.size = 60;
        title.text.y = 0.2;
        clips.push_back(title);
    }
    for (int i = 0; i < kMusic; ++i)
        clips.push_back(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = media.id, .start = i * span / kMusic,
                             .duration = 1.5, .gainDB = -12});
    p.clips = std::move(clips);
    return p;
}

// One round's figures.
struct Round {
    double openMs = 0;
    double editP50 = 0, editP99 = 0, wallP99 = 0;
    double modelP99 = 0, rebuildP99 = 0, repaintP99 = 0;
    double fullViewRepaint = 0;
};

// Opens the cut in a new editor and edits it; nullopt when it failed.
std::optional<Round> oneRound(const QString& path, int roundNumber) {
    Round out;
    EditorEnvironment env;
    env.launchTask = [](EditorModel&) {};
    env.makeEngine = [] {
        return std::make_unique<PlaybackEngine>(
            std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr), nullptr);
    };
    EditorModel model("", false, env);
    std::vector<MediaAsset> assets;
    bool imported = false;
    model.library().importFiles({path}, false, [&](std::vector<MediaAsset> a) {
        assets = std::move(a);
        imported = true;
    });
    if (!waitFor([&] { return imported; }, 120000) || assets.size() != 1) {
        std::fprintf(stderr, "BENCH FAIL import\n");
        return std::nullopt;
    }
    const Project cut = longCut(assets[0], roundNumber);

    TimelineCanvas canvas(model);
    canvas.resize(1920, 420);
    canvas.show();
    viewer::PreviewSurface surface(&model);
    surface.resize(960, 540);
    surface.show();
    waitFor([] { return false; }, 200);

    // Opening: the cut loaded, its timeline drawn and its first picture shown.
    int rebuilds = 0;
    QObject::connect(&model.transport(), &Transport::rebuilding, [&] { ++rebuilds; });
    QElapsedTimer open;
    open.start();
    const int drawsBefore = canvas.drawCount();
    model.history().load(cut, std::nullopt, false);
    const double loadedAt = open.nsecsElapsed() / 1e6;
    // When each part of the opening was first seen done, for the detail lines.
    double rebuiltAt = -1, drawnAt = -1, shownAt = -1;
    auto note = [&](bool done, double& at) {
        if (done && at < 0) at = open.nsecsElapsed() / 1e6;
        return done;
    };
    const bool opened = waitFor(
        [&] {
            const bool rebuilt = note(rebuilds > 0, rebuiltAt);
            const bool drawn = note(canvas.drawCount() > drawsBefore, drawnAt);
            const bool shown = note(surface.shown() != nullptr, shownAt);
            return rebuilt && drawn && shown;
        },
        120000);
    const double openMs = open.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("QF_BENCH_DETAIL"))
        std::fprintf(stderr, "OPEN loaded=%.0fms rebuilt=%.0fms drawn=%.0fms shown=%.0fms\n", loadedAt, rebuiltAt,
                     drawnAt, shownAt);
    if (!opened) {
        std::fprintf(stderr, "BENCH FAIL the cut did not open (rebuilds %d, draws %d)\n", rebuilds,
                     canvas.drawCount() - drawsBefore);
        return std::nullopt;
    }
    out.openMs = openMs;
    model.view().setView(80.0, 0.0, std::nullopt, std::nullopt);
    waitFor([] { return false; }, 300);

    // Edits: each waits for the rebuild it asks for (the transport spaces
    // rebuilds 30 ms apart) to be applied, then the timeline repaints; the
    // main thread's own time over that stretch is the edit's cost.
    std::vector<double> cpu;
    std::vector<double> wall;
    // Where the main thread's time goes: the edit through the model, the
    // wait that holds the rebuild (and whatever else the loop runs), the repaint.
    std::vector<double> inModel, inRebuild, inRepaint;
    const bool detail = qEnvironmentVariableIsSet("QF_BENCH_DETAIL");
    const char* kind = "";
    auto measure = [&](const std::function<void()>& edit) {
        const int before = rebuilds;
        const long f0 = bench::pageFaults(RUSAGE_THREAD);
        const double c0 = threadCpuMs();
        QElapsedTimer w;
        w.start();
        edit();
        const double c1 = threadCpuMs();
        // Sleeps between events, so the waiting costs the thread nothing (the
        // overload with a time limit would spin instead, and charge the wait
        // to the edit); a timer wakes the loop at least every 5 ms. An edit
        // that asks for no rebuild is done once 100 ms pass quietly; a
        // rebuild prepared on a worker counts once it is applied.
        QElapsedTimer quiet;
        quiet.start();
        QTimer wake;
        wake.start(5);
        while ((rebuilds == before && quiet.elapsed() < 100) || model.transport().rebuildInFlight())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wake.stop();
        const double c2 = threadCpuMs();
        canvas.repaint();
        QCoreApplication::processEvents();
        const double c3 = threadCpuMs();
        inModel.push_back(c1 - c0);
        inRebuild.push_back(c2 - c1);
        inRepaint.push_back(c3 - c2);
        cpu.push_back(c3 - c0);
        wall.push_back(w.nsecsElapsed() / 1e6);
        if (detail)
            std::fprintf(stderr, "EDIT %-6s model=%.2fms rebuild and loop=%.2fms repaint=%.2fms page faults=%ld\n",
                         kind, c1 - c0, c2 - c1, c3 - c2, bench::pageFaults(RUSAGE_THREAD) - f0);
    };
    const Uuid v1 = model.project().videoTracks[0].id;
    for (int round = 0; round < kEdits / 8; ++round) {
        // Split at the playhead, somewhere in the middle of the cut.
        model.transport().setPlayhead(std::floor(model.project().duration() / 3) + 0.5 + round * 2);
        kind = "split";
        measure([&] { model.splitAtPlayhead(); });
        // Ripple delete of one picture (and its sound).
        const auto& clips = model.project().clips.get();
        const Clip& victim = clips[static_cast<std::size_t>((round * 97) % kPictures) * 2];
        model.state().setSelection({victim.id});
        kind = "ripple";
        measure([&] { model.deleteSelected(true); });
        // A move by drag: five live steps and the drop.
        const Uuid moved = model.project().clips[static_cast<std::size_t>((round * 131) % kPictures) * 2].id;
        double start = 0;
        for (const Clip& c : model.project().clips)
            if (c.id == moved) start = c.start;
        kind = "drag";
        for (int step = 1; step <= 5; ++step)
            measure([&] {
                model.history().live(false, [&](Project& p) {
                    for (std::size_t i = 0; i < p.clips.size(); ++i)
                        if (p.clips[i].id == moved && p.clips[i].trackID == v1) p.clips.at(i).start = start + step * 0.01;
                });
            });
        kind = "drop";
        measure([&] { model.history().commitLive(); });
    }
    out.editP50 = percentile(cpu, 0.5);
    out.editP99 = percentile(cpu, 0.99);
    out.wallP99 = percentile(wall, 0.99);
    out.modelP99 = percentile(inModel, 0.99);
    out.rebuildP99 = percentile(inRebuild, 0.99);
    out.repaintP99 = percentile(inRepaint, 0.99);

    // The whole cut in view.
    model.view().zoomToFit();
    canvas.repaint();
    std::vector<double> paints;
    for (int i = 0; i < 40; ++i) {
        canvas.update();
        const double c0 = threadCpuMs();
        canvas.markNeedsDisplay();
        canvas.repaint();
        paints.push_back(threadCpuMs() - c0);
    }
    out.fullViewRepaint = percentile(paints, 0.5);
    return out;
}

// The fields of a round, in the order a round's process writes them.
constexpr double Round::* kFields[] = {&Round::openMs,     &Round::editP50,    &Round::editP99,
                                       &Round::wallP99,    &Round::modelP99,   &Round::rebuildP99,
                                       &Round::repaintP99, &Round::fullViewRepaint};

// A round in a process of its own, so that every opening starts cold, as the
// program's first one does: nothing drawn, laid out or opened before.
std::optional<Round> roundInProcess(const QString& media, int roundNumber) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--round", media, QString::number(roundNumber)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "BENCH FAIL round %d\n", roundNumber);
        return std::nullopt;
    }
    const QStringList words = QString::fromUtf8(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    const int at = static_cast<int>(words.indexOf("ROUND"));
    if (at < 0 || words.size() < at + 1 + static_cast<int>(std::size(kFields))) {
        std::fprintf(stderr, "BENCH FAIL round %d wrote no figures\n", roundNumber);
        return std::nullopt;
    }
    Round r;
    for (std::size_t i = 0; i < std::size(kFields); ++i) r.*kFields[i] = words[at + 1 + static_cast<int>(i)].toDouble();
    return r;
}

int runRound(const QString& media, int roundNumber) {
    const auto r = oneRound(media, roundNumber);
    if (!r) return 1;
    std::printf("ROUND");
    for (double Round::*field : kFields) std::printf(" %.4f", (*r).*field);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

bool run(const QString& folder) {
    const QString path = folder + "/take.mp4";
    if (!bench::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=12", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=12", "-c:v", "libx264", "-preset", "veryfast", "-g", "30",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path})) {
        std::fprintf(stderr, "BENCH FAIL could not make %s\n", qPrintable(path));
        return false;
    }
    bool ok = true;
    int roundNumber = 0;
    bench::Phases phases;
    phases.each([&](const bench::Phase& phase) {
        std::vector<Round> rounds;
        for (int i = 0; i < kRounds && ok; ++i) {
            auto r = roundInProcess(path, ++roundNumber);
            if (!r) {
                ok = false;
                break;
            }
            rounds.push_back(*r);
        }
        if (rounds.empty()) return;
        auto all = [&](double Round::*field) {
            std::vector<double> v;
            for (const Round& r : rounds) v.push_back(r.*field);
            return v;
        };
        phase.figure("interactive_open", all(&Round::openMs), "ms", 2000.0);
        phase.figure("interactive_edit_main_thread", all(&Round::editP99), "ms", 16.0);
        phase.figure("interactive_edit_main_thread_p50", all(&Round::editP50), "ms");
        phase.figure("interactive_edit_wall_p99", all(&Round::wallP99), "ms");
        phase.figure("interactive_edit_model_p99", all(&Round::modelP99), "ms");
        phase.figure("interactive_edit_rebuild_p99", all(&Round::rebuildP99), "ms");
        phase.figure("interactive_edit_repaint_p99", all(&Round::repaintP99), "ms");
        phase.figure("interactive_full_view_repaint", all(&Round::fullViewRepaint), "ms");
    });
    return ok;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // Nothing the benchmark does reaches the settings or files of the person running it.
    qputenv("XDG_CONFIG_HOME", (folder.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    // One round, in its own process: --round <media> <number>.
    if (argc == 4 && std::string(argv[1]) == "--round")
        return qf::runRound(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    return qf::run(folder.path()) ? 0 : 1;
}
