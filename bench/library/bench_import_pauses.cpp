// Importing a folder of 5000 short sound files (or small pictures) into an editor with no panel
// shown: how long it takes, and the longest the main loop was held at once
// while it ran (every turn of the loop is seen by a 1 ms timer).
//
//   BENCH library_import_5000 total=<ms> longest_pause=<ms> pauses_over_50ms=<n>
//
// With QF_BENCH_TRACE=1 a watcher thread prints the main thread's stack to
// standard error whenever the loop has been held for more than 100 ms.

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 5000;

std::atomic<std::int64_t> lastTurn{0};
std::atomic<bool> running{true};
pthread_t mainThread;

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void printStack(int) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    const char line[] = "---- main loop held ----\n";
    ::write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Sounds, or with QF_BENCH_KIND=png small pictures.
    const bool pictures = qgetenv("QF_BENCH_KIND") == "png";
    const QString one = dir.filePath(pictures ? "one.png" : "one.m4a");
    QProcess ff;
    if (pictures)
        ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x180", "-frames:v", "1", one});
    else
        ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=1", "-c:a", "aac", "-b:a", "32k", one});
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0) {
        std::fprintf(stderr, "bench_import_pauses: ffmpeg could not make the sound\n");
        return 1;
    }
    const QString folder = dir.filePath("Card");
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i)
        QFile::copy(one, QString("%1/take %2.%3").arg(folder).arg(i, 4, 10, QChar('0')).arg(pictures ? "png" : "m4a"));

    EditorEnvironment env;
    env.launchTask = [](EditorModel&) {};
    EditorModel model("", false, env);

    const bool trace = qEnvironmentVariableIntValue("QF_BENCH_TRACE") == 1;
    mainThread = pthread_self();
    if (trace) ::signal(SIGUSR2, printStack);
    lastTurn = nowUs();
    std::thread watcher([trace] {
        std::int64_t reported = 0;
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::int64_t last = lastTurn;
            if (trace && nowUs() - last > 100'000 && reported != last) {
                reported = last;
                pthread_kill(mainThread, SIGUSR2);
            }
        }
    });

    double longest = 0;
    int over50 = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const std::int64_t now = nowUs();
        const double gap = (now - lastTurn) / 1000.0;
        if (gap > longest) longest = gap;
        if (gap > 50) ++over50;
        lastTurn = now;
    });
    beat.start(1);

    bool done = false;
    std::size_t imported = 0;
    const auto t = Clock::now();
    model.library().importFiles({folder}, false, [&](std::vector<MediaAsset> a) {
        imported = a.size();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    // What the import leaves queued (the last notifications) counts too.
    const auto settle = Clock::now();
    while (Clock::now() - settle < std::chrono::milliseconds(500)) QCoreApplication::processEvents();
    running = false;
    watcher.join();
    std::printf("BENCH library_import_5000 total=%.0fms longest_pause=%.0fms pauses_over_50ms=%d imported=%zu\n", total,
                longest, over50, imported);
    return imported == kFiles ? 0 : 1;
}
