// The playback figures of the program's own developer runs on a 1080p30
// project of test bars with a tone, each against its goal:
//   BENCH scenarios_loop_frame ours=<typical frame ms> peer=<frame interval ms> ratio=<ours/peer>   (goal ≤ 1.05)
//   BENCH scenarios_handoff_gap ours=<longest gap ms> peer=<two frame intervals ms> ratio=<ours/peer> (goal < 1)
//   BENCH scenarios_exact_seek ours=<median ms> peer=<ffmpeg median ms> ratio=<ours/peer>           (goal ≤ 1.0)
// The loop measurement's typical frame is the median gap between new viewer
// frames while looping; the hand-off's is the longest gap between viewer
// frames while the edit is moved under the playhead; the exact seek median is
// the 13th of 24 exact seeks. The peer of the seeks is the ffmpeg program
// decoding the frame at each of the same 24 times from the same file, in the
// same run (its start-up included, as a user of it would wait for it).

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "diagnostics/scenarios/playback_measures.h"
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

// Starts the program on the project offscreen, in its own settings folders,
// and reads standard error until a line matches `until` (its match) or the time is up.
std::optional<QRegularExpressionMatch> scenario(const QTemporaryDir& dir, const QString& name,
                                                const QStringList& arguments, const QString& until, int seconds) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* key : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(key, dir.filePath(name + "/" + QString(key).toLower()));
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

void print(const char* name, double ours, double peer) {
    std::printf("BENCH %s ours=%.1fms peer=%.1fms ratio=%.2f\n", name, ours, peer, peer > 0 ? ours / peer : 0.0);
    std::fflush(stdout);
}

int bench() {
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

    // The loop measurement: the median gap between new frames against the frame interval.
    if (auto m = scenario(dir, "loop", {"--open", project, "--loop-test"}, R"(^LOOP typical frame (\d+) ms$)", 120)) {
        print("scenarios_loop_frame", m->captured(1).toDouble(), interval);
    } else {
        std::printf("BENCH scenarios_loop_frame: no typical frame measured\n");
    }

    // The hand-off: the longest gap between viewer frames against two frame intervals.
    if (auto m = scenario(dir, "handoff", {"--open", project, "--handoff-test", movie},
                          R"(^HANDOFF .*longest between viewer frames (\d+) ms)", 60)) {
        print("scenarios_handoff_gap", m->captured(1).toDouble(), 2 * interval);
    } else {
        std::printf("BENCH scenarios_handoff_gap: no HANDOFF line (this build has no hand-off scenario)\n");
    }

    // Exact seeks: ours against ffmpeg decoding the frame at each of the same 24 times.
    const auto ours = scenario(dir, "seek", {"--open", project, "--scrub-test", "exact"},
                               R"(^SEEK exact: median (\d+) ms)", 180);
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
    if (ours && peer.size() == 24) {
        print("scenarios_exact_seek", ours->captured(1).toDouble(), scenarios::summarize(peer).median);
    } else {
        std::printf("BENCH scenarios_exact_seek: %s\n", ours ? "ffmpeg failed to decode" : "no SEEK line");
    }
    return 0;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return qf::bench();
}
