// The playback figures of the program's own developer runs on a 1080p30
// project of test bars with a tone, each against its goal, taken twice in
// one run (on the machine as it is and beside a CPU hog, see under_load.h)
// over several runs of the program, with their median, best and worst:
//   scenarios_loop_frame      the typical frame while looping, per run (goal ≤ 1.05 frame intervals)
//   scenarios_handoff_gap     the longest gap between viewer frames while the edit is moved under
//                             the playhead, per run (goal ≤ two frame intervals)
//   scenarios_exact_seek      the median of 24 exact seeks per run, beside the ffmpeg program
//                             decoding the frame at each of the same 24 times from the same file
//                             (its start-up included, as a user of it would wait for it), goal ratio ≤ 1.0
// The loop measurement's typical frame is the median gap between new viewer
// frames while looping; the hand-off's is the longest gap between viewer
// frames while the edit is moved under the playhead; the exact seek median is
// the 13th of 24 exact seeks.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include "diagnostics/scenarios/playback_measures.h"
#include "under_load.h"
#include "editor/saved_document.h"
#include "model/project.h"

namespace qf {
namespace {

constexpr double kFps = 30;
constexpr double kLength = 10;

bool run(const QString& program, const QStringList& arguments, int seconds, QString* err = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(seconds * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

// A loopback port that was free a moment ago: bound to port 0 and let go.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Starts the program on the project offscreen, in its own settings folders
// and with its MCP server on a free port of its own (the developer setting
// QUILLFRAME_MCP_PORT), never the user's 47920, so a Quillframe the user has
// open keeps its port and its agents never reach the run. Reads standard
// error until a line matches `until` (its match) or the time is up.
std::optional<QRegularExpressionMatch> scenario(const QTemporaryDir& dir, const QString& name,
                                                const QStringList& arguments, const QString& until, int seconds) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(key, dir.filePath(name + "/" + QString(key).toLower()));
    if (const quint16 port = freeLoopbackPort()) env.insert("QUILLFRAME_MCP_PORT", QString::number(port));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QF_APP_EXECUTABLE, arguments);
    const QRegularExpression pattern(until);
    QByteArray pending;
    QElapsedTimer waited;
    waited.start();
    std::optional<QRegularExpressionMatch> found;
    while (!found && waited.elapsed() < seconds * 1000LL) {
        p.waitForReadyRead(100);
        pending += p.readAllStandardError();
        for (qsizetype at; !found && (at = pending.indexOf('\n')) >= 0; pending.remove(0, at + 1)) {
            const auto m = pattern.match(QString::fromUtf8(pending.left(at)));
            if (m.hasMatch()) found = m;
        }
        if (p.state() == QProcess::NotRunning && pending.indexOf('\n') < 0) break;
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    return found;
}

constexpr int kLoopRuns = 3;
constexpr int kHandoffRuns = 5;
constexpr int kSeekRuns = 3;

int measureAll() {
    QTemporaryDir dir;
    const QString movie = dir.filePath("bars_1080p30.mp4");
    QString err;
    if (!run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                        QString("testsrc=size=1920x1080:rate=30:duration=%1").arg(kLength), "-f", "lavfi", "-i",
                        QString("sine=frequency=440:duration=%1").arg(kLength), "-c:v", "libx264", "-g", "30",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movie},
             300, &err)) {
        std::printf("BENCH scenarios: ffmpeg could not make the test movie: %s\n", qPrintable(err));
        return 1;
    }
    // A one-clip project of the movie with its sound, as the editor saves it.
    Project p;
    p.fps = kFps;
    const MediaAsset media{.path = movie.toStdString(), .name = "bars_1080p30.mp4", .kind = MediaKind::video,
                           .duration = kLength, .width = 1920, .height = 1080, .fps = kFps, .hasAudio = true};
    p.assets.push_back(media);
    const Uuid link = Uuid::random();
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = media.id, .start = 0,
                           .duration = kLength, .linkID = link});
    p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = media.id, .start = 0,
                           .duration = kLength, .linkID = link});
    const QString project = dir.filePath("Bars.room");
    {
        QFile f(project);
        if (!f.open(QIODevice::WriteOnly) || f.write(SavedDocument{SavedDocument::kVersion, p}.encodePretty()) < 0) {
            std::printf("BENCH scenarios: cannot write the project\n");
            return 1;
        }
    }
    const double interval = 1000 / kFps;

    // Every run of the program starts from its own copy of the project, in
    // its own settings folders, so no run sees what an earlier one left.
    int runs = 0;
    const auto fresh = [&](const QString& kind) {
        const QString name = QString("%1-%2").arg(kind).arg(++runs);
        const QString copy = dir.filePath(name + ".room");
        QFile::copy(project, copy);
        return std::pair{name, copy};
    };
    // `count` runs of the program on fresh copies, the figure each printed.
    const auto collect = [&](const QString& kind, int count, const QStringList& test, const QString& until,
                             int seconds) {
        std::vector<double> figures;
        for (int i = 0; i < count; ++i) {
            const auto [name, copy] = fresh(kind);
            if (auto m = scenario(dir, name, QStringList{"--open", copy} + test, until, seconds))
                figures.push_back(m->captured(1).toDouble());
        }
        return figures;
    };

    bench::Phases phases;
    phases.each([&](const bench::Phase& phase) {
        // The loop measurement: the median gap between new frames against the frame interval.
        const std::vector<double> loop =
            collect("loop", kLoopRuns, {"--loop-test"}, R"(^LOOP typical frame (\d+) ms$)", 120);
        if (loop.empty()) {
            std::printf("BENCH scenarios_loop_frame: no typical frame measured\n");
        } else {
            phase.figure("scenarios_loop_frame", loop, "ms", 1.05 * interval);
        }

        // The hand-off: the longest gap between viewer frames against two frame intervals.
        const std::vector<double> gaps = collect("handoff", kHandoffRuns, {"--handoff-test", movie},
                                                 R"(^HANDOFF .*longest between viewer frames (\d+) ms)", 60);
        if (gaps.empty()) {
            std::printf("BENCH scenarios_handoff_gap: no HANDOFF line (this build has no hand-off scenario)\n");
        } else {
            phase.figure("scenarios_handoff_gap", gaps, "ms", 2 * interval);
        }

        // Exact seeks: ours against ffmpeg decoding the frame at each of the same 24 times.
        const std::vector<double> ours =
            collect("seek", kSeekRuns, {"--scrub-test", "exact"}, R"(^SEEK exact: median (\d+) ms)", 180);
        std::vector<double> peer;
        for (int k = 0; k < 24; ++k) {
            const double at = scenarios::seekTarget(k, kLength);
            QElapsedTimer t;
            t.start();
            if (!run("ffmpeg", {"-v", "error", "-ss", QString::number(at, 'f', 6), "-i", movie, "-frames:v", "1", "-an",
                                "-f", "null", "-"},
                     60))
                continue;
            peer.push_back(t.nsecsElapsed() / 1e6);
        }
        if (!ours.empty() && peer.size() == 24) {
            // The peer's rounds: the median of its 24 seeks, as ours is.
            phase.ratio("scenarios_exact_seek", ours, {scenarios::summarize(peer).median}, "ms", 1.0);
        } else {
            std::printf("BENCH scenarios_exact_seek: %s\n", ours.empty() ? "no SEEK line" : "ffmpeg failed to decode");
        }
    });
    return 0;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return qf::measureAll();
}
