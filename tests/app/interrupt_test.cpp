// Stopped by SIGINT, SIGTERM or SIGHUP, the program ends as if asked to: an
// export is cancelled and takes its partial file with it, leaving the old file
// at its target alone; the app writes every tab's unsaved work as a quit does
// and ends without asking, so its next start brings every tab back.
//
// Real processes of the built program in their own XDG folders. The app is
// edited from outside as a user's file manager would (files handed to the
// running copy are imported into the tab in front) and read through its agents'
// server on loopback.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/saved_document.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "app_process.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything in a folder, hidden files included.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes to `path` a project of the movie at `source` (called `name`) whole on V1, in a
// frame of the movie's own size.
void writeProjectOf(const QString& source, const std::string& name, const QString& path) {
    Project project;
    const MediaAsset asset = assetFor(source, name);
    project.width = asset.width;
    project.height = asset.height;
    project.settingsLocked = true;
    project.assets.push_back(asset);
    project.clips.push_back(Clip{.trackID = project.videoTracks.get()[0].id, .kind = ClipKind::video,
                                 .assetID = asset.id, .start = 0, .duration = asset.duration, .sourceStart = 0});
    writeFile(path, SavedDocument{SavedDocument::kVersion, project}.encodePretty());
}

// ---- the export command ------------------------------------------------------------------

// A minute of pictures (long enough to be caught half way), made once.
QString minuteMovie() {
    return MediaFixtures::shared().make(
        "interrupt-minute.mp4", {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=60", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p"});
}

// In `dir`: a project of `source` whole, and at the export's target the file
// an earlier export left.
struct ExportOver {
    explicit ExportOver(const TempDir& dir, const QString& source)
        : project(dir.file("edit.room")), out(dir.file("out/movie.mp4")) {
        writeProjectOf(source, "minute", project);
        writeFile(out, old);
    }
    const QString project, out;
    const QByteArray old = "the movie exported last week";
};

TEST(InterruptTest, AnInterruptedExportLeavesOnlyTheOldFile) {
    const QString source = minuteMovie();
    ASSERT_FALSE(source.isEmpty());
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        TempDir dir;
        const ExportOver scene(dir, source);
        const QString &projectPath = scene.project, &out = scene.out;
        const QByteArray& old = scene.old;

        QProcess exporter;
        exporter.setProcessEnvironment(isolated(dir));
        exporter.start(QF_APP_EXECUTABLE, {"--export", projectPath, out});
        ASSERT_TRUE(exporter.waitForStarted(5000));
        // Under way: a tenth written, its partial file beside the target.
        QByteArray log;
        const QRegularExpression progress("EXPORT PROGRESS (\\d+)%");
        auto percent = [&] {
            log += exporter.readAllStandardError();
            int best = -1;
            for (auto m = progress.globalMatch(QString::fromUtf8(log)); m.hasNext();) best = m.next().captured(1).toInt();
            return best;
        };
        ASSERT_TRUE(waitFor(exporter, [&] { return percent() >= 10; })) << log.toStdString();
        ASSERT_LT(percent(), 100) << "the export ended before it could be interrupted";
        const QStringList during = everythingIn(dir.file("out"));
        ASSERT_EQ(during.size(), 2) << during.join(", ").toStdString();
        EXPECT_TRUE(during.filter(QRegularExpression("^\\.movie\\.mp4\\.part-")).size() == 1);

        ASSERT_EQ(::kill(static_cast<pid_t>(exporter.processId()), signal), 0);
        ASSERT_TRUE(exporter.waitForFinished(60'000));
        log += exporter.readAllStandardError();
        EXPECT_EQ(exporter.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_NE(exporter.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(log).split('\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains("EXPORT FAIL The export was interrupted.")) << log.toStdString();
        EXPECT_FALSE(log.contains("EXPORT DONE"));
        EXPECT_EQ(everythingIn(dir.file("out")), QStringList{"movie.mp4"});
        EXPECT_EQ(bytesOf(out), old);
    }
}

// A disk that takes no more (here a file size limit, which fails writes as a
// full disk does) fails the export with the system's reason, said once, and
// leaves the old file at the target alone.
TEST(InterruptTest, AWriteTheDiskRefusesFailsTheExportWithItsReason) {
    const QString source = minuteMovie();
    ASSERT_FALSE(source.isEmpty());
    TempDir dir;
    const ExportOver scene(dir, source);
    const QString &projectPath = scene.project, &out = scene.out;
    const QByteArray& old = scene.old;

    QProcess exporter;
    exporter.setProcessEnvironment(isolated(dir));
    // Ignored, the limit's signal leaves the write failing with EFBIG.
    exporter.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2048 && exec \"$0\" --export \"$1\" \"$2\"",
                               QStringLiteral(QF_APP_EXECUTABLE), projectPath, out});
    ASSERT_TRUE(exporter.waitForStarted(5000));
    ASSERT_TRUE(exporter.waitForFinished(300'000));
    const QString log = QString::fromUtf8(exporter.readAllStandardError());
    EXPECT_EQ(exporter.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_NE(exporter.exitCode(), 0);
    const QStringList failed = log.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^EXPORT FAIL "));
    ASSERT_EQ(failed.size(), 1) << log.toStdString();
    EXPECT_EQ(failed[0].toStdString(), "EXPORT FAIL The file couldn't be written (" + std::string(std::strerror(EFBIG)) + ").");
    EXPECT_EQ(everythingIn(dir.file("out")), QStringList{"movie.mp4"});
    EXPECT_EQ(bytesOf(out), old);
}

// ---- the app -------------------------------------------------------------------------------

// The text a read-only tool of the app's agents' server answers, or nothing.
std::optional<std::string> askApp(quint16 port, const std::string& tool) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return std::nullopt;
    const std::string body =
        Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", Json::object()}}}}
            .dump();
    socket.write(QByteArray::fromStdString("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                           "\r\nContent-Type: application/json\r\nAccept: application/json\r\n"
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    QByteArray answer;
    QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(200)) answer += socket.readAll();
    }
    answer += socket.readAll();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    if (split < 0) return std::nullopt;
    const QByteArray json = answer.mid(split + 4);
    const Json reply = Json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!reply.is_object() || !reply.contains("result")) return std::nullopt;
    return reply["result"].dump();
}

class RunningApp {
public:
    RunningApp(const TempDir& dir, const QStringList& arguments = {}) : env_(isolated(dir)) {
        process.setProcessEnvironment(env_);
        process.start(QF_APP_EXECUTABLE, arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
    }
    ~RunningApp() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }

    // Waits for the agents' server.
    bool answers() {
        return waitFor(process, [&] {
            if (!port) port = listeningPort(process.processId());
            return port && askApp(*port, "list_media").has_value();
        });
    }
    // The library of the tab in front, as the agents see it.
    std::string library() { return port ? askApp(*port, "list_media").value_or("") : ""; }
    bool libraryShows(const std::string& name) {
        return waitFor(process, [&] { return library().find(name) != std::string::npos; });
    }
    // Hands files to this copy the way a second start does.
    void handOver(const QStringList& files) {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.start(QF_APP_EXECUTABLE, files);
        ASSERT_TRUE(second.waitForFinished(60'000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    QProcess process;
    std::optional<quint16> port;

private:
    QProcessEnvironment env_;
};

QString media(const char* name) {
    // The sequence's own size and rate, so no offer to match it interrupts the import.
    return MediaFixtures::shared().make(QString(name) + ".mp4", {"-f", "lavfi", "-i",
                                                                "testsrc=size=1920x1080:rate=30:duration=1", "-c:v",
                                                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

TEST(InterruptTest, TheAppWritesEveryTabBeforeASignalEndsIt) {
    struct Case {
        const char* name;
        std::vector<int> sent;
    } cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"SIGHUP", {SIGHUP}},
        // A second right behind the first must not cut its writing short.
        {"SIGHUP then SIGTERM", {SIGHUP, SIGTERM}},
    };
    const QString kept = media("xray7"), first = media("alpha7"), second = media("bravo7");
    ASSERT_FALSE(kept.isEmpty() || first.isEmpty() || second.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A titled project, edited with autosave off: its unsaved work goes to
        // its recovery copy, never into the file.
        Project titled;
        titled.settingsLocked = true;
        titled.assets.push_back(assetFor(kept, "xray7"));
        const QString projectPath = dir.file("work/P.room");
        writeFile(projectPath, SavedDocument{SavedDocument::kVersion, titled}.encodePretty());
        const QByteArray projectBytes = bytesOf(projectPath);
        writeFile(dir.file("config/Quillframe/defaults.json"), R"({"autosave": false})");

        {
            RunningApp app(dir);
            ASSERT_TRUE(app.answers());
            // The untitled tab in front gets a file; then the project opens in
            // a second tab and gets one too.
            app.handOver({first});
            ASSERT_TRUE(app.libraryShows("alpha7"));
            app.handOver({projectPath});
            ASSERT_TRUE(app.libraryShows("xray7"));
            app.handOver({second});
            ASSERT_TRUE(app.libraryShows("bravo7"));
            // At once, before an idle autosave could have written the last edit.
            for (int signal : c.sent)
                ASSERT_EQ(::kill(static_cast<pid_t>(app.process.processId()), signal), 0);
            ASSERT_TRUE(app.process.waitForFinished(60'000));
            EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
            EXPECT_EQ(app.process.exitCode(), 0);
        }
        EXPECT_EQ(bytesOf(projectPath), projectBytes);

        // The next start. The project's tab was in front at the end; the
        // untitled one is shown first so both can be looked at.
        {
            QFile f(dir.file("config/Quillframe/defaults.json"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            Json settings = Json::parse(f.readAll().toStdString());
            f.close();
            ASSERT_EQ(settings["tabSlots"].size(), 2u) << settings.dump();
            settings["activeTab"] = settings["tabSlots"][0];
            writeFile(f.fileName(), QByteArray::fromStdString(settings.dump()));
        }
        RunningApp next(dir);
        ASSERT_TRUE(next.answers());
        ASSERT_TRUE(next.libraryShows("alpha7")) << next.library();
        EXPECT_EQ(next.library().find("xray7"), std::string::npos);
        next.handOver({projectPath});
        ASSERT_TRUE(next.libraryShows("bravo7")) << next.library();
        EXPECT_NE(next.library().find("xray7"), std::string::npos);
        EXPECT_EQ(bytesOf(projectPath), projectBytes);
    }
}

// A signal while the app exports, with the film strips and scrub frames of a file it has not seen
// before waiting behind the export, ends it as a quit does: at once, the export cancelled and its
// partial file gone with it.
TEST(InterruptTest, ASignalWhileTheAppExportsEndsItAndTakesThePartialFile) {
    const QString source = MediaFixtures::shared().make(
        "interrupt-hd-minute.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v",
                                    "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(source.isEmpty());
    TempDir dir;
    const QString projectPath = dir.file("work/edit.room");
    writeProjectOf(source, "minute", projectPath);
    const auto partials = [&] { return everythingIn(dir.file("work")).filter(QRegularExpression("\\.part-")); };

    RunningApp app(dir, {projectPath});
    ASSERT_TRUE(app.answers());
    ASSERT_TRUE(app.libraryShows("minute"));
    ASSERT_TRUE(askApp(*app.port, "export").has_value());
    // A tenth written: the export is under way, and what waits behind it is parked.
    const auto progress = [&]() -> double {
        const auto answer = askApp(*app.port, "export_status");
        if (!answer) return 0;
        const Json result = Json::parse(*answer, nullptr, false);
        if (!result.is_object() || !result.contains("content")) return 0;
        const Json status = Json::parse(result["content"][0].value("text", ""), nullptr, false);
        if (!status.is_object() || !status.contains("exports") || status["exports"].empty()) return 0;
        return status["exports"][0].value("progress", 0.0);
    };
    ASSERT_TRUE(waitFor(app.process, [&] { return progress() >= 0.1; })) << "the export gets under way";
    ASSERT_FALSE(partials().isEmpty()) << "the export writes beside the project";
    ASSERT_EQ(::kill(static_cast<pid_t>(app.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(app.process.waitForFinished(120'000)) << "the app ends";
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0);
    EXPECT_TRUE(partials().isEmpty()) << partials().join(", ").toStdString();
}

// A quit while a long movie that was just imported is being read for its scrub frames and film
// strip ends the process without waiting for them: they are only pictures of a window that is
// going, made again when next wanted. The build under way takes its partial file with it, and
// the import, not yet written anywhere, is there at the next start.
TEST(InterruptTest, AQuitWhileALongMovieIsReadLeavesItsPicturesAndKeepsTheEdit) {
    // Ten minutes, so its scrub frames take far longer than a quit.
    const QString movie = MediaFixtures::shared().make(
        "interrupt-ten-minutes.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=600", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=600", "-c:v", "libx264", "-preset", "ultrafast", "-g", "300", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(movie.isEmpty());
    const QString name = QFileInfo(movie).completeBaseName();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        // An empty titled project whose sequence is settled (no question about matching the
        // movie), edited with autosave off: the import reaches only its recovery copy.
        Project empty;
        empty.settingsLocked = true;
        const QString projectPath = dir.file("work/P.room");
        writeFile(projectPath, SavedDocument{SavedDocument::kVersion, empty}.encodePretty());
        const QByteArray projectBytes = bytesOf(projectPath);
        writeFile(dir.file("config/Quillframe/defaults.json"), R"({"autosave": false})");
        const QString scrub = dir.file("data/Quillframe/Scrub");
        const auto partials = [&] { return everythingIn(scrub).filter(QRegularExpression("\\.part$")); };
        const auto scrubFrames = [&] {
            return everythingIn(scrub).filter(QRegularExpression("^" + QRegularExpression::escape(name) + "-.*\\.scrub\\d*$"));
        };
        {
            RunningApp app(dir, {projectPath});
            ASSERT_TRUE(app.answers());
            app.handOver({movie});
            ASSERT_TRUE(app.libraryShows(name.toStdString()));
            ASSERT_TRUE(waitFor(app.process, [&] { return !partials().isEmpty(); })) << "its scrub frames are being made";
            ASSERT_EQ(::kill(static_cast<pid_t>(app.process.processId()), signal), 0);
            ASSERT_TRUE(app.process.waitForFinished(120'000)) << "the app ends";
            EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
            EXPECT_EQ(app.process.exitCode(), 0);
        }
        EXPECT_TRUE(scrubFrames().isEmpty()) << "the app waited for the scrub frames: " << scrubFrames().join(", ").toStdString();
        EXPECT_TRUE(partials().isEmpty()) << partials().join(", ").toStdString();
        EXPECT_EQ(bytesOf(projectPath), projectBytes);

        RunningApp next(dir);
        ASSERT_TRUE(next.answers());
        EXPECT_TRUE(next.libraryShows(name.toStdString())) << next.library();
        EXPECT_EQ(bytesOf(projectPath), projectBytes);
    }
}

}  // namespace
}  // namespace qf::test
