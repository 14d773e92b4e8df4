// The program's playback benchmarks (`--bench` on a folder, `--bench-files`
// on files) on made 4K clips at 60 and 30 fps, each beside ffmpeg decoding
// the same clip and scaling it to 1920×1080 in the same round.
//
// Every figure is taken quiet and beside `stress-ng --cpu 4` (under_load.h),
// each time twice: with the processors the bench was started with, and with
// the program and the peer limited to four of them (`taskset`), so that the
// machine's size shows. Each takes three rounds, ours and the peer's in turn,
// and prints the median and best of each side with the processors allowed
// and the load:
//   BENCH selftest_bench_4k60 [phase, cpus …] ours median=…fps best=…fps peer median=… best=… ratio=… goal …
//   BENCH selftest_bench_4k60_graded_pip_text [phase, cpus …] …   (goal ≥ 60 fps and ≥ 0.5× the peer)
// Once per phase, with every processor allowed:
//   BENCH selftest_bench_4k30 … and BENCH selftest_bench_files_4k60 … (the `--bench-files` figures)
// QF_BENCH_ROUNDS sets another number of rounds; QF_BENCH_APP another
// build of the program to measure (an earlier commit's, side by side).

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "ffmpeg_peer.h"
#include "under_load.h"

namespace {

using namespace qf::bench;

constexpr int kRounds = 3;

// The processors a run is limited to: none for the bench's own.
using Cpus = std::optional<std::string>;

// `program arguments`, under `taskset -c` when limited.
std::pair<QString, QStringList> limited(const QString& program, const QStringList& arguments, const Cpus& cpus) {
    if (!cpus) return {program, arguments};
    return {"taskset", QStringList{"-c", QString::fromStdString(*cpus), program} + arguments};
}

// A loopback port that was free a moment ago: bound to port 0 and let go.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The program's lines on standard error for these arguments, offscreen. The
// benchmark modes run beside the program's window, whose MCP server then
// answers on a free port of the run's own (the developer setting
// QUILLFRAME_MCP_PORT), never the user's 47920: a Quillframe the user has
// open keeps its port, and its agents never reach the run.
QString runMode(const QStringList& arguments, const Cpus& cpus = std::nullopt) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (const quint16 port = freeLoopbackPort()) env.insert("QUILLFRAME_MCP_PORT", QString::number(port));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    const QString app = qEnvironmentVariableIsEmpty("QF_BENCH_APP") ? QString(QF_APP_EXECUTABLE)
                                                                     : qEnvironmentVariable("QF_BENCH_APP");
    const auto [program, args] = limited(app, arguments, cpus);
    p.start(program, args);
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
double peerFps(const QString& clip, int frames, const Cpus& cpus = std::nullopt) {
    const auto t = Clock::now();
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", clip, "-vf", "scale=1920:1080",
                     "-pix_fmt", "bgra", "-f", "null", "-"};
    const auto [program, arguments] = limited("ffmpeg", args, cpus);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForFinished(1200000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return 0;
    return frames / secondsSince(t);
}

std::string where(const Phase& phase, const Cpus& cpus) {
    return phase.name() + ", cpus " + (cpus ? *cpus + " (taskset)" : affinityText());
}

// Ours beside the peer, frames per second (higher is better), with the goals
// at the median: at least `fps`, and at least `ratio` times the peer.
void line(const char* name, const std::string& condition, const std::vector<double>& ours,
          const std::vector<double>& peer, std::optional<double> fps, double ratio) {
    const Summary o = summarize(ours, false), p = summarize(peer, false);
    const double r = p.median > 0 ? o.median / p.median : 0;
    std::printf("BENCH %s [%s] ours median=%.0ffps best=%.0ffps peer median=%.0ffps best=%.0ffps ratio=%.2f (best %.2f) "
                "rounds=%zu goal",
                name, condition.c_str(), o.median, o.best, p.median, p.best, r, p.best > 0 ? o.best / p.best : 0, o.rounds);
    bool met = r >= ratio;
    if (fps) {
        std::printf(" >=%.0ffps and", *fps);
        met = met && o.median >= *fps;
    }
    std::printf(" ratio>=%.2f %s | load %s\n", ratio, met ? "met" : "NOT MET", loadAverages().c_str());
    std::fflush(stdout);
}

// The four processors a limited run takes: the first four the bench may use.
Cpus fourCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) <= 4) return std::nullopt;
    std::string list;
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < 4; ++c)
        if (CPU_ISSET(c, &set)) {
            list += (taken ? "," : "") + std::to_string(c);
            ++taken;
        }
    return list;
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
    const int rounds = qEnvironmentVariableIsSet("QF_BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("QF_BENCH_ROUNDS"))
                                                                     : kRounds;
    std::vector<Cpus> limits{std::nullopt};
    if (const Cpus four = fourCpus()) limits.push_back(four);
    Phases phases;
    phases.each([&](const Phase& phase) {
        for (const Cpus& cpus : limits) {
            std::vector<double> single, heavy, peer;
            for (int i = 0; i < rounds; ++i) {
                const QString folder = runMode({"--bench", dir.path()}, cpus);
                if (i == 0) std::fprintf(stderr, "%s", folder.toUtf8().constData());
                single.push_back(fpsOf(folder, "single 4K60 clip"));
                heavy.push_back(fpsOf(folder, "4K60 graded"));
                peer.push_back(peerFps(clip60, 600, cpus));
            }
            const std::string condition = where(phase, cpus);
            line("selftest_bench_4k60", condition, single, peer, std::nullopt, 1.0);
            line("selftest_bench_4k60_graded_pip_text", condition, heavy, peer, 60, 0.5);
        }
        const QString files = runMode({"--bench-files", clip60, clip30});
        std::fprintf(stderr, "%s", files.toUtf8().constData());
        const std::string condition = where(phase, std::nullopt);
        line("selftest_bench_4k30", condition, {fpsOf(files, "bench_4k30 (standard, 3840x2160 30fps) alone")},
             {peerFps(clip30, 300)}, 30, 1.0);
        line("selftest_bench_files_4k60", condition, {fpsOf(files, "bench_4k60 (standard, 3840x2160 60fps) alone")},
             {peerFps(clip60, 600)}, std::nullopt, 1.0);
    });
    return 0;
}
