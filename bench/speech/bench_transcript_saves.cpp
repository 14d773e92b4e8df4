// How long the main loop is held by the transcript store as passes finish,
// with a cache folder already holding thousands of transcripts (a library
// heard over months). Each pass is instant here (a scripted transcriber), so
// what the main thread spends is the store's own bookkeeping and, when it is
// the main thread's, the cache write. Run an older build and this one in
// turns and compare.
//
//   bench_transcript_saves [cached files in the folder = 5000] [passes = 200] [rounds = 5]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core/app_paths.h"
#include "speech/transcripts.h"
#include "under_load.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cached = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 200;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    if (!qf::Transcripts::available()) {
        std::fprintf(stderr, "bench_transcript_saves: no speech model installed\n");
        return 1;
    }
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    const QString folder = qf::Transcripts::folder();
    for (int i = 0; i < cached; ++i)
        writeFile(folder + QString("/earlier-%1.5.json").arg(i), R"({"words":[],"language":"en_US"})");

    // A few minutes of speech per file.
    qf::Transcript said;
    said.language = "en_US";
    for (int w = 0; w < 400; ++w) said.words.push_back({w * 0.4, w * 0.4 + 0.3, "word" + std::to_string(w % 50)});

    std::vector<double> mainMs, longestMs;
    // Rounds in turn: one with the main thread idle between events (its
    // processor time), one beating every millisecond (its longest hold).
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool watchHolds = round % 2 == 1;
        std::vector<std::string> files;
        for (int i = 0; i < passes; ++i) {
            const QString media = dir.filePath(QString("round%1-clip%2.wav").arg(round).arg(i));
            writeFile(media, "sound");
            files.push_back(media.toStdString());
        }
        qf::Transcripts store([said](const std::string&) {
            qf::Transcripts::Heard h;
            h.kind = qf::Transcripts::Heard::Kind::transcript;
            h.transcript = said;
            return h;
        });
        // The main loop beats every millisecond; the longest gap between two
        // beats is the longest hold.
        QElapsedTimer clock;
        clock.start();
        qint64 lastBeat = 0, longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastBeat);
            lastBeat = now;
        });
        int answered = 0;
        QObject context;
        // Queued first: what is measured is the passes ending, not the asking.
        for (const auto& f : files) store.make(f, false);
        // A waiter per file: answered once its transcript is on disk.
        for (const auto& f : files) store.ready(f, 600, &context, [&](std::optional<qf::Transcript>) { ++answered; });
        const double cpuStart = threadSeconds();
        if (watchHolds) {
            beat.start();
            lastBeat = clock.nsecsElapsed();
        }
        // The main thread sleeps between events: its processor time is what
        // the store's results cost it.
        while (answered < passes) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double cpu = threadSeconds() - cpuStart;
        beat.stop();
        if (watchHolds)
            longestMs.push_back(static_cast<double>(longest) / 1e6);
        else
            mainMs.push_back(cpu * 1000);
    }
    const auto report = [](const char* what, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        std::printf("BENCH %s median %.2f best %.2f %s\n", what, v[v.size() / 2], v.front(), unit);
    };
    std::printf("BENCH transcript_saves: %d cached files, %d passes a round, %d rounds, load %s\n", cached, passes,
                rounds, qf::bench::loadAverages().c_str());
    report("main_thread_cpu_per_pass", [&] {
        std::vector<double> per;
        for (double m : mainMs) per.push_back(m / passes);
        return per;
    }(), "ms");
    report("longest_main_loop_hold", longestMs, "ms");
    return 0;
}
