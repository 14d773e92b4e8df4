// Reading a typed Local request on this computer.
// - The request reader alone: everyday requests of every form, from a word
//   to 2,000 characters, against a 1,000-file library, each read many times
//   (goal: p99 under 1 ms).
// - A whole Local request on a 1,000-clip project, from Return to the first
//   frame of the Magic show: requests read by the reader (the recipe road)
//   beside requests a handler answers at once (a title, a zoom), each run
//   several times and undone between runs.
//
//   BENCH request_reader p50=<ms> p99=<ms> worst=<ms> goal=1.00ms ratio=<p99 / goal>
//   BENCH local_request road=<recipe|handler> "<request>" best=<ms> median=<ms>
//
// Each run prints the machine's load average and processor count beside its
// figures: on a busy machine the medians say more than the best times.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/local/request_reader.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/popover/local_magic.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "platform/core/worker_pool.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

std::string load() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return "load " + one + " " + five + " " + fifteen + " on " + std::to_string(std::thread::hardware_concurrency()) +
           " processors";
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

std::vector<std::string> corpus() {
    std::vector<std::string> out{
        "make it warmer",
        "tighten it",
        "Make it shorter and faster.",
        "Give every shot the Film print look.",
        "Make a 20 second vertical video, fast.",
        "30 second black and white tiktok with music",
        "make it a minute, warmer, no music and square",
        "relaxed golden hour edit for youtube, 2 minutes",
        "add sound effects and make it 20 seconds",
        "remove the background noise from the dog",
        "don't change the colours, just make it snappier",
        "I don't want any music, and keep it under a minute and a half",
        "use only Beach 12.mov and make it look like it was shot on film",
        "asdf qwerty",
        "hazlo más cálido",
        "",
    };
    std::string longText;
    while (longText.size() < 2000)
        longText += "we went to the beach and then the market, it was sunny and the dog ran around a lot, ";
    out.push_back(longText + "make it 45 seconds, warm, with a song");
    return out;
}

std::vector<std::string> libraryNames() {
    std::vector<std::string> names;
    const char* words[] = {"Beach", "Plan", "Market", "Sunset", "Harbour", "Dog", "Kitchen", "Interview"};
    for (int i = 0; i < 1000; ++i) names.push_back(std::string(words[i % 8]) + " " + std::to_string(i) + ".mov");
    return names;
}

void readerFigure() {
    const auto requests = corpus();
    const auto names = libraryNames();
    std::vector<double> ms, cpu;
    int settings = 0;
    for (int round = 0; round < 60; ++round)
        for (const auto& r : requests) {
            const double c0 = threadCpuMs();
            const auto start = Clock::now();
            const RecipeOut out = RequestReader::read(r, names);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(threadCpuMs() - c0);
            settings += out.seconds > 0 || out.look != "unchanged";
        }
    const double p99 = at(ms, 0.99);
    std::printf("BENCH request_reader p50=%.3fms p99=%.3fms best=%.3fms worst=%.3fms goal=1.00ms ratio=%.2f "
                "(thread cpu p50=%.3fms p99=%.3fms; %zu reads of %zu requests up to 2,000 characters, 1,000 library "
                "names; %s)\n",
                at(ms, 0.5), p99, at(ms, 0), at(ms, 1.0), p99 / 1.0, at(cpu, 0.5), at(cpu, 0.99), ms.size(),
                requests.size(), load().c_str());
    if (settings == 0) std::printf("bench_request_reader: the reader read nothing\n");
}

bool ffmpeg(const QStringList& arguments) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 1,000 clips cut from four short real files: picture on V1 with its sound
// on A1, two seconds each.
Project thousandClips(const QString& folder) {
    Project p;
    for (int i = 0; i < 4; ++i) {
        const QString file = folder + QStringLiteral("/shot%1.mp4").arg(i);
        ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=30:duration=8"), "-f", "lavfi", "-i",
                QStringLiteral("sine=frequency=%1:duration=8").arg(300 + 100 * i), "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file});
        p.assets.push_back(MediaAsset{.path = file.toStdString(), .name = QStringLiteral("shot%1.mp4").arg(i).toStdString(),
                                      .kind = MediaKind::video, .duration = 8, .width = 320, .height = 180, .fps = 30,
                                      .hasAudio = true});
    }
    for (int i = 0; i < 500; ++i) {
        const MediaAsset& a = p.assets[static_cast<std::size_t>(i % 4)];
        const Uuid link = Uuid::random();
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                               .start = i * 2.0, .duration = 2, .sourceStart = (i % 3) * 2.0, .linkID = link});
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                               .start = i * 2.0, .duration = 2, .sourceStart = (i % 3) * 2.0, .linkID = link});
    }
    return p;
}

// From the request to the show's first frame; none when no show came.
std::optional<double> untilShown(EditorModel& model, const QString& request, double limit) {
    QElapsedTimer timer;
    timer.start();
    LocalMagic::run(request, model);
    while (!MagicShow::current() && timer.elapsed() < limit * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!MagicState::shared().busy() && !MagicShow::current()) break;
    }
    if (!MagicShow::current()) return std::nullopt;
    return timer.nsecsElapsed() / 1e6;
}

void settle(EditorModel& model, std::size_t steps) {
    MagicShow::stopAll();
    QElapsedTimer timer;
    timer.start();
    while ((MagicState::shared().busy() || MagicShow::current()) && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (model.history().undoStack().size() > steps) model.history().undo();
}

}  // namespace

int main(int argc, char** argv) {
    readerFigure();
    if (argc > 1 && std::string(argv[1]) == "--reader") return 0;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setAppDataDirForTesting(folder.filePath("data"));
    setAppConfigDirForTesting(folder.filePath("config"));
    Defaults defaults(folder.filePath("config/defaults.json"));
    EditorEnvironment env;
    env.defaults = &defaults;
    env.arguments = {"bench_request_reader", "--selftest"};  // nothing remembered
    EditorModel model("bench", false, env);
    model.history().load(thousandClips(folder.path()), std::nullopt, false);
    QCoreApplication::processEvents();
    const std::size_t steps = model.history().undoStack().size();

    struct Ask {
        const char* road;
        QString request;
    };
    const std::vector<Ask> asks{
        {"recipe", QStringLiteral("make it warmer")},
        {"recipe", QStringLiteral("make it black and white, no music")},
        {"handler", QStringLiteral("add a title \"Summer\"")},
        {"handler", QStringLiteral("zoom in on the first clip")},
    };
    for (const Ask& ask : asks) {
        std::vector<double> ms;
        for (int round = 0; round < 5; ++round) {
            const auto t = untilShown(model, ask.request, 60);
            if (t) ms.push_back(*t);
            settle(model, steps);
        }
        if (ms.empty()) {
            std::printf("BENCH local_request road=%s \"%s\" no show came\n", ask.road, qPrintable(ask.request));
            continue;
        }
        std::printf("BENCH local_request road=%s \"%s\" best=%.1fms median=%.1fms (%zu of 5 runs, 1,000 clips; %s)\n",
                    ask.road, qPrintable(ask.request), at(ms, 0), at(ms, 0.5), ms.size(), load().c_str());
    }
    backgroundWork().waitForIdle();
    return 0;
}
