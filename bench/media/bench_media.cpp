// The media store's two hot paths beside the ffmpeg programs doing the same
// work in the same run: the waveform of a 60-minute sound file, and importing
// 200 short files until every poster and waveform is ready. And what the
// process holds once the imports of a few 1080p clips have ended: the
// memory their decoders freed must go back to the system, not stay per clip.

#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "media/media_store.h"
#include "media/waveform.h"
#include "platform/core/allocator.h"
#include "platform/core/app_paths.h"
#include "platform/core/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// True only when the program started, ended by itself within 30 minutes and returned 0. A program
// that cannot be started also gives false, since waitForFinished then fails.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// -nostdin and -y keep a child from waiting for an answer nobody will give. The poster step below
// writes the same poster.png for every clip and relies on -y.
bool ffmpeg(const QStringList& args) { return run("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args); }

// The ratio is our time over the peer's, so below 1 the store is faster: 300 ms against 600 ms
// prints 0.50.
void report(const char* name, double ours, double peer) {
    std::printf("BENCH %s ours=%.0fms peer=%.0fms ratio=%.2f\n", name, ours, peer, ours / peer);
    std::fflush(stdout);
}

int waveformOfAnHour(const QTemporaryDir& dir) {
    const QString input = dir.filePath("hour.m4a");
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3600", "-ac", "2", "-c:a", "aac",
                 "-b:a", "96k", input})) {
        std::fprintf(stderr, "bench_media: ffmpeg could not make the hour of sound\n");
        return 1;
    }
    auto file = qf::av::MediaFile::open(input.toStdString());
    if (!file || !file->firstTrack(qf::av::MediaType::audio)) return 1;
    const int track = file->firstTrack(qf::av::MediaType::audio)->index;
    // The clock starts after the file is open and its track found, so our figure covers the
    // reading of the waveform alone.
    auto t = Clock::now();
    auto w = qf::WaveformReader::read(file, track, 200);
    const double ours = msSince(t);
    // At 200 peaks a second the full hour gives 720,000. The floor of 719,800 lets the sound end
    // up to a second early but catches a read that stopped midway.
    if (!w || w->peaks.size() < 200 * 3599) {
        std::fprintf(stderr, "bench_media: the waveform is missing or short\n");
        return 1;
    }
    t = Clock::now();
    // The null output decodes everything and writes nothing. The peer's time includes starting the
    // process and opening the file.
    ffmpeg({"-i", input, "-f", "null", "-"});
    const double peer = msSince(t);
    report("waveform_60min", ours, peer);
    return 0;
}

// Imports one file into the store and waits for its answer; a file that imports adds its id.
void importOne(qf::MediaStore& store, const QString& file, std::vector<qf::Uuid>& ids) {
    // The callback holds this local by reference, so the function may not return before the answer
    // has come. No lock guards it or the ids, which relies on the callback running on this thread.
    bool answered = false;
    store.importFile(file.toStdString(), std::nullopt, [&](std::optional<qf::MediaAsset> a) {
        answered = true;
        if (a) ids.push_back(a->id);
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int importTwoHundred(const QTemporaryDir& dir) {
    const QString first = dir.filePath("clip-000.mp4");
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", first})) {
        std::fprintf(stderr, "bench_media: ffmpeg could not make the clip\n");
        return 1;
    }
    QStringList files{first};
    for (int i = 1; i < 200; ++i) {
        // The number is padded to three digits, so 7 gives clip-007.mp4, in line with
        // clip-000.mp4.
        const QString f = dir.filePath(QString("clip-%1.mp4").arg(i, 3, 10, QChar('0')));
        // Only one clip is encoded; the others are byte copies under their own paths, made before
        // the clock starts.
        QFile::copy(first, f);
        files << f;
    }

    qf::MediaStore store;
    std::vector<qf::Uuid> ids;
    auto t = Clock::now();
    for (const QString& f : files) {
        importOne(store, f, ids);
    }
    // With no ids this is true at once, so the count of ids has to be checked beside it.
    const auto ready = [&] {
        for (const auto& id : ids)
            if (!store.posters().contains(id) || !store.waveformOf(id)) return false;
        return true;
    };
    QElapsedTimer limit;
    limit.start();
    // Gives up after ten minutes. The short sleep keeps the wait from taking a whole core from the
    // work it is timing.
    while (!ready() && limit.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    const double ours = msSince(t);
    // The loop may have ended by its time limit, so readiness is asked again. A failed import
    // shows only as a missing id.
    if (ids.size() != 200 || !ready()) {
        std::fprintf(stderr, "bench_media: not every file got its poster and waveform\n");
        return 1;
    }

    t = Clock::now();
    // The peer does the same three jobs one file at a time: read the format and streams, scale one
    // frame to 160 wide, and measure the sound. That is 600 process starts for 200 files.
    for (const QString& f : files) {
        run("ffprobe", {"-v", "error", "-show_format", "-show_streams", f});
        ffmpeg({"-ss", "0.1", "-i", f, "-frames:v", "1", "-vf", "scale=160:-2", dir.filePath("poster.png")});
        ffmpeg({"-i", f, "-vn", "-af", "astats=metadata=1:reset=1", "-f", "null", "-"});
    }
    const double peer = msSince(t);
    report("import_200_files", ours, peer);
    return 0;
}

// Resident memory from Linux's own status file, which counts in kB: "VmRSS: 204800 kB" gives 200.
// Returns -1 when the file cannot be opened or has no such line.
long residentMB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong() / 1024;
    return -1;
}

// Waits until the store's pictures are made and the workers have been idle
// long enough to hand back what they freed.
void settle(const std::function<bool()>& ready) {
    QElapsedTimer limit;
    limit.start();
    while (!ready() && limit.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    qf::WorkerPool::shared().waitForIdle();
    // Four more seconds of events follow the idle workers, so each call takes at least that long.
    limit.restart();
    while (limit.elapsed() < 4000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

int memoryAfterImports(const QTemporaryDir& dir) {
    constexpr int kClips = 8;
    QStringList files;
    for (int i = 0; i < kClips; ++i) {
        const QString f = dir.filePath(QString("hd-%1.mp4").arg(i));
        // The clips last 4 to 11 seconds, so no two are alike. The sine has no end of its own;
        // -shortest stops it with the picture.
        if (!ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(4 + i), "-f",
                     "lavfi", "-i", "sine", "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", f})) {
            std::fprintf(stderr, "bench_media: ffmpeg could not make the 1080p clips\n");
            return 1;
        }
        files << f;
    }
    qf::MediaStore store;
    std::vector<qf::Uuid> ids;
    const auto ready = [&] {
        for (const auto& id : ids)
            if (!store.posters().contains(id) || !store.waveformOf(id)) return false;
        return true;
    };
    // No ids exist yet, so this waits only for the workers and the four seconds before the
    // starting figure is read.
    settle(ready);
    const long empty = residentMB();
    long afterOne = 0;
    for (const QString& f : files) {
        importOne(store, f, ids);
        settle(ready);
        // The first import also pays costs that come once, so growth is counted from here: 150 MB
        // after one clip and 164 MB after eight give 14 / 7 = 2.0 MB per clip.
        if (ids.size() == 1) afterOne = residentMB();
    }
    if (ids.size() != static_cast<std::size_t>(kClips) || !ready()) {
        std::fprintf(stderr, "bench_media: not every 1080p clip got its poster and waveform\n");
        return 1;
    }
    const long afterAll = residentMB();
    std::printf("BENCH import_1080p_memory empty=%ldMB one=%ldMB all_%d=%ldMB per_clip_after_the_first=%.1fMB\n", empty,
                afterOne, kClips, afterAll, double(afterAll - afterOne) / (kClips - 1));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Has to come before any store is made, so that the data lands in the temporary directory and
    // goes with it.
    qf::setAppDataDirForTesting(dir.filePath("data"));
    const bool onlyImport = argc > 1 && QString(argv[1]) == "import";
    const bool onlyWaveform = argc > 1 && QString(argv[1]) == "waveform";
    const bool onlyMemory = argc > 1 && QString(argv[1]) == "memory";
    // Run alone, the memory figures start from a fresh process. In a full run they come last, and
    // the starting figure includes whatever the earlier parts still hold.
    if (onlyMemory) return memoryAfterImports(dir);
    if (!onlyImport && waveformOfAnHour(dir) != 0) return 1;
    if (!onlyWaveform && importTwoHundred(dir) != 0) return 1;
    if (!onlyWaveform && !onlyImport && memoryAfterImports(dir) != 0) return 1;
    return 0;
}
