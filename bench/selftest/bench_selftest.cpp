// The program's playback benchmarks (`--bench` on a folder, `--bench-files`
// on files) on made 4K clips at 60 and 30 fps, each beside ffmpeg decoding
// the same clip and scaling it to 1920×1080 in the same run.

#include <cstdio>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ffmpeg_peer.h"

namespace {

using namespace qf::bench;

// The program's lines on standard error for these arguments, offscreen.
QString runMode(const QStringList& arguments) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QF_APP_EXECUTABLE, arguments);
    p.waitForFinished(1800000);
    return QString::fromUtf8(p.readAllStandardError());
}

// The fps figure of the first line matching `label`; 0 when absent.
double fpsOf(const QString& lines, const QString& label) {
    for (const QString& line : lines.split('\n'))
        if (line.startsWith("BENCH ") && line.contains(label)) {
            const auto m = QRegularExpression(R"(= (\d+) fps)").match(line);
            if (m.hasMatch()) return m.captured(1).toDouble();
        }
    return 0;
}

// ffmpeg decoding the clip and scaling every frame to 1920×1080.
double peerFps(const QString& clip, int frames) {
    const auto t = Clock::now();
    if (!runFfmpeg({"-i", clip, "-vf", "scale=1920:1080", "-pix_fmt", "bgra", "-f", "null", "-"})) return 0;
    return frames / secondsSince(t);
}

void line(const char* name, double ours, double peer) {
    std::printf("BENCH %s ours=%.0ffps peer=%.0ffps ratio=%.2f\n", name, ours, peer, peer > 0 ? ours / peer : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip60 = dir.filePath("bench_4k60.mp4"), clip30 = dir.filePath("bench_4k30.mp4");
    for (const auto& [clip, rate] : {std::pair{clip60, 60}, std::pair{clip30, 30}})
        if (!runFfmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=3840x2160:rate=%1:duration=10").arg(rate), "-c:v",
                        "libx264", "-preset", "ultrafast", "-crf", "28", "-pix_fmt", "yuv420p", "-an", clip})) {
            std::fprintf(stderr, "bench_selftest: ffmpeg could not make the clips\n");
            return 1;
        }
    const QString folder = runMode({"--bench", dir.path()});
    const QString files = runMode({"--bench-files", clip60, clip30});
    std::fprintf(stderr, "%s%s", folder.toUtf8().constData(), files.toUtf8().constData());
    const double peer60 = peerFps(clip60, 600), peer30 = peerFps(clip30, 300);
    line("selftest_bench_4k60", fpsOf(folder, "single 4K60 clip"), peer60);
    line("selftest_bench_4k30", fpsOf(files, "bench_4k30 (standard, 3840x2160 30fps) alone"), peer30);
    line("selftest_bench_4k60_graded_pip_text", fpsOf(folder, "4K60 graded"), peer60);
    line("selftest_bench_files_4k60", fpsOf(files, "bench_4k60 (standard, 3840x2160 60fps) alone"), peer60);
    return 0;
}
