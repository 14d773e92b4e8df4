// A whole Local request on a 1,000-clip project, as the user makes it: the
// request typed into the Magic popover's Local tab, Return pressed, and the
// time from that key to the first frame of the Magic show. Requests the
// request reader reads (the recipe road: reader, planner, media analysis and
// the thinking overlay's own pauses) are printed beside requests a handler
// answers at once (a title with its text, a zoom), each run several times
// on the same project, which is put back between runs. Both roads include
// the thinking overlay's own pauses (it shows for a set time before the show
// takes over), which are most of the figure: what moves it beyond them is
// the reader, the planners and the analysis.
//
//   BENCH local_request road=<reader|handler> "<request>" best=<ms> median=<ms> p99=<ms> runs=<n>
//
// The machine's load average and processor count are printed beside the
// figures: on a busy machine the medians say more than the best times. A
// run that shows nothing within its time limit is printed as a failure with
// what the run was doing, and the bench goes on with the next.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include "under_load.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "prompt/popover/magic_popover.h"
#include "prompt/popover/prompt_box.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_server.h"
#include "media/media_store.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "ui/timeline/timeline_canvas.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
constexpr double kLimitSeconds = 30;

std::string load() {
    return "load " + bench::loadAverages() + " on " + std::to_string(bench::processors()) + " processors";
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Turns the event loop until `ready` or the limit; the main loop's own
// timers (the editor's scheduler, the show's frames) run meanwhile.
bool waitFor(const std::function<bool()>& ready, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

bool ffmpeg(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Four short movies with sound, made here.
QStringList makeMedia(const QString& folder) {
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString file = folder + QStringLiteral("/shot%1.mp4").arg(i);
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=30:duration=8"), "-f", "lavfi",
                     "-i", QStringLiteral("sine=frequency=%1:duration=8").arg(300 + 100 * i), "-c:v", "libx264",
                     "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest", file}))
            return {};
        files << file;
    }
    return files;
}

// 1,000 clips from the library's four movies: 500 pictures on V1, each with
// its sound on A1, two seconds each from different parts of the files.
Project thousandClips(const Project& imported) {
    Project p = imported;
    std::vector<Clip> clips;
    for (int i = 0; i < 500; ++i) {
        const MediaAsset& a = p.assets[static_cast<std::size_t>(i % 4)];
        const Uuid link = Uuid::random();
        const double from = (i % 3) * 2.0;
        clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                             .start = i * 2.0, .duration = 2, .sourceStart = from, .linkID = link});
        clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                             .start = i * 2.0, .duration = 2, .sourceStart = from, .linkID = link});
    }
    p.clips = std::move(clips);
    return p;
}

QString stateNow() {
    const MagicState& s = MagicState::shared();
    return QStringLiteral("busy %1, status \"%2\", overlay %3")
        .arg(s.busy() ? "yes" : "no", s.status().value_or(QStringLiteral("none")),
             MagicThinking::current() ? "up" : "none");
}

struct Bench {
    EditorModel& model;
    Defaults& defaults;
    Project start;

    // Opens the popover on the Local tab, types the request key by key,
    // then times Return up to the show's first frame.
    std::optional<double> once(const QString& request, QString& failure) {
        MagicAgent& ai = MagicAgent::shared();
        ai.setTab(MagicAgent::Tab::local);
        ai.setNote(std::nullopt);
        ai.setPrompt({});
        QWidget host;
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSizeConstraint(QLayout::SetFixedSize);
        auto* form = new MagicPopover(model, ai, AgentConnect::shared(), MCPServer::shared(), [&host] { host.hide(); },
                                      defaults);
        box->addWidget(form);
        host.show();
        QCoreApplication::processEvents();
        PromptBox* prompt = form->promptBox();
        if (!prompt) {
            failure = QStringLiteral("the Local tab shows no request box");
            return std::nullopt;
        }
        for (const QChar c : request) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(prompt->field(), &press);
        }
        if (!waitFor([&] { return ai.prompt() == request; }, 5)) {
            failure = QStringLiteral("the box never reported the typed request");
            return std::nullopt;
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        const auto pressed = Clock::now();
        QCoreApplication::sendEvent(prompt->field(), &enter);
        const bool shown = waitFor([] { return MagicShow::current() != nullptr; }, kLimitSeconds);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        if (!shown) {
            failure = QStringLiteral("no show within %1 s (%2; note: %3)")
                          .arg(kLimitSeconds)
                          .arg(stateNow(), ai.note() ? ai.note()->text : QStringLiteral("none"));
        }
        putBack();
        if (!shown) return std::nullopt;
        return ms;
    }

    // Stops the show, waits for Magic to let go, and opens the project as it was.
    void putBack() {
        MagicShow::stopAll();
        if (!waitFor([] { return !MagicState::shared().busy() && !MagicShow::current() && !MagicThinking::current(); },
                     10))
            std::printf("bench_local_request: Magic did not let go after a stop (%s)\n", qPrintable(stateNow()));
        model.history().load(start, std::nullopt, false);
        MagicAgent::shared().setNote(std::nullopt);
        QCoreApplication::processEvents();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setAppDataDirForTesting(folder.filePath("data"));
    setAppConfigDirForTesting(folder.filePath("config"));
    Defaults::shared().setFilePath(folder.filePath("config/shared-defaults.json"));
    Defaults defaults(folder.filePath("config/defaults.json"));
    // No agent program is looked for in the real home.
    AgentConnect::shared().home = folder.filePath("home");
    AgentConnect::shared().systemBinFolders = {};

    EditorEnvironment env;
    env.defaults = &defaults;
    env.arguments = {"bench_local_request", "--selftest"};  // nothing remembered
    EditorModel model("bench", false, env);

    const QStringList files = makeMedia(folder.path());
    if (files.size() != 4) {
        std::fprintf(stderr, "bench_local_request: ffmpeg could not make the media\n");
        return 1;
    }
    bool imported = false;
    model.library().importFiles(files, false, [&](std::vector<MediaAsset>) { imported = true; });
    if (!waitFor([&] { return imported; }, 60) || !waitFor([&] {
            for (const MediaAsset& a : model.project().assets)
                if (model.library().media().isOffline(a)) return false;
            return model.project().assets.size() == 4;
        }, 60)) {
        std::fprintf(stderr, "bench_local_request: the media did not open\n");
        return 1;
    }
    Bench bench{model, defaults, thousandClips(model.project())};
    model.history().load(bench.start, std::nullopt, false);

    // The editor window the show plays in: its timeline is Magic's canvas.
    QWidget window;
    window.resize(1600, 900);
    auto* canvas = new TimelineCanvas(model, &window);
    canvas->setGeometry(0, 500, 1600, 400);
    window.show();
    QCoreApplication::processEvents();

    struct Ask {
        const char* road;
        QString request;
    };
    const std::vector<Ask> asks{
        {"reader", QStringLiteral("make it warmer")},
        {"reader", QStringLiteral("black and white, no music")},
        {"handler", QStringLiteral("add a title \"Summer\"")},
        {"handler", QStringLiteral("add a slow zoom on the first clip")},
    };
    std::printf("bench_local_request: %zu clips, %zu files; %s\n", bench.start.clips.size(), bench.start.assets.size(),
                load().c_str());
    int failures = 0;
    for (const Ask& ask : asks) {
        std::vector<double> ms;
        for (int round = 0; round < kRuns; ++round) {
            QString failure;
            if (const auto t = bench.once(ask.request, failure)) {
                ms.push_back(*t);
            } else {
                ++failures;
                std::printf("bench_local_request: \"%s\" run %d failed: %s\n", qPrintable(ask.request), round + 1,
                            qPrintable(failure));
            }
        }
        if (ms.empty()) {
            std::printf("BENCH local_request road=%s \"%s\" no show in %d runs\n", ask.road, qPrintable(ask.request),
                        kRuns);
            continue;
        }
        std::printf("BENCH local_request road=%s \"%s\" best=%.1fms median=%.1fms p99=%.1fms runs=%zu/%d "
                    "(Return to the show's first frame, 1,000 clips; %s)\n",
                    ask.road, qPrintable(ask.request), at(ms, 0), at(ms, 0.5), at(ms, 0.99), ms.size(), kRuns,
                    load().c_str());
    }
    return failures == 0 ? 0 : 2;
}
