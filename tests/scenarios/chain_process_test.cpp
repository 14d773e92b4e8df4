// The program itself started with "--open <project>" and scenario flags,
// offscreen, on a project made at test time from an ffmpeg test pattern with
// a tone: the chain's lines on standard error, the files it queues, and the
// loop measurement that ends the process with status 0.

#include <cstdint>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include "scenario_process_fixture.h"

namespace qf::test {
namespace {

class ChainProcessTest : public ScenarioProcessFixture {
protected:
    // A project of one second of colour bars with a tone, as a linked picture and sound pair.
    QString makeProject() {
        const QString movie = MediaFixtures::shared().make(
            "bars_tone_1s.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=1", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                                 "aac", "-shortest"});
        if (movie.isEmpty()) return {};
        Project p;
        const MediaAsset media{.path = movie.toStdString(), .name = "bars_tone_1s.mp4", .kind = MediaKind::video,
                               .duration = 1, .width = 320, .height = 180, .fps = 30, .hasAudio = true};
        p.assets.push_back(media);
        const Uuid link = Uuid::random();
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = media.id,
                               .start = 0, .duration = 1, .linkID = link});
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = media.id,
                               .start = 0, .duration = 1, .linkID = link});
        const QString path = temp.file("Bars.room");
        writeFile(path, SavedDocument{SavedDocument::kVersion, p}.encodePretty());
        return path;
    }

    // The first stream of a file as ffprobe reads it; an empty object when it cannot.
    static QJsonObject probe(const QString& file) {
        QProcess ffprobe;
        ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", file});
        if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return {};
        const auto streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray();
        return streams.isEmpty() ? QJsonObject() : streams[0].toObject();
    }

};

TEST_F(ChainProcessTest, TheChainWritesItsLinesAndQueuesTheTwoExports) {
    const QString project = makeProject();
    ASSERT_FALSE(project.isEmpty());
    const QString out = temp.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    start({"--queue-exports", "out", "--magic-reopen", "--magic-ask", "--switch-theme", "purple", "--toggle-time",
           "--seek", "0.5", "--open", project});
    ASSERT_TRUE(readUntil([&] { return !tagged("MAGIC REOPEN").isEmpty(); }, 180)) << lines.join('\n').toStdString();
    const QString samples = " playhead 0.5 -> [0.5, 0.5, 0.5, 0.5, 0.5, 0.5]";
    EXPECT_EQ(tagged("TOGGLE TIME "), (QStringList{"TOGGLE TIME simple" + samples, "TOGGLE TIME timecode" + samples,
                                                   "TOGGLE TIME simple" + samples, "TOGGLE TIME timecode" + samples}));
    EXPECT_EQ(tagged("MAGIC REOPEN"), QStringList{"MAGIC REOPEN kept \"\""});

    // The movie is written first, then the sound queued behind it.
    const QString movie = out + "/queued_4k.mp4", sound = out + "/queued.wav";
    QElapsedTimer waited;
    waited.start();
    while (probe(sound).isEmpty() && waited.elapsed() < 600'000 && program.state() == QProcess::Running)
        program.waitForFinished(1000);
    const QJsonObject picture = probe(movie);
    EXPECT_EQ(picture["codec_name"].toString(), "hevc");
    EXPECT_EQ(picture["height"].toInt(), 2160);
    const QJsonObject tone = probe(sound);
    EXPECT_EQ(tone["codec_type"].toString(), "audio") << "no sound file";
    EXPECT_TRUE(tone["codec_name"].toString().startsWith("pcm_")) << tone["codec_name"].toString().toStdString();
    EXPECT_LE(QFileInfo(movie).lastModified(), QFileInfo(sound).lastModified());
    // The chain does not end the process.
    collect();
    EXPECT_EQ(program.state(), QProcess::Running)
        << "exit status " << program.exitStatus() << ", code " << program.exitCode() << "\n" << all().toStdString();
}

// The resident memory the process has reached at its peak, in bytes; 0 when unread.
std::int64_t peakResident(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The chain's two queued exports, the movie a second of 4K HEVC: the
// process's peak memory stays within what they need. The encoder coding 4K
// HEVC holds 1.5 GB of its own (ffmpeg alone coding the same 30 pictures
// takes as much); the time left's measure codes its runs beside it, one
// run at a time, another such encoder's working memory, 0.6 GB, with the
// pictures of the run coded and the one rendered, 0.4 GB; the frames being
// composed and those waiting for the encoder hold 0.4 GB; the program
// itself 0.2 GB: 3.1 GB, and 0.3 GB more for when the measure's encoder
// opens as the export's is at its fullest. With the measure coding two
// runs at once beside a third rendered, the process went past 3.7 GB and
// was killed on a machine short of memory.
TEST_F(ChainProcessTest, TheQueuedExportsOfA4KMovieStayWithinWhatTheyNeed) {
    constexpr std::int64_t kBound = std::int64_t{3400} << 20;
    const QString project = makeProject();
    ASSERT_FALSE(project.isEmpty());
    const QString out = temp.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    start({"--queue-exports", "out", "--open", project});

    // The sound is queued behind the movie: once it is there, both are done.
    const QString sound = out + "/queued.wav";
    QElapsedTimer waited;
    waited.start();
    while (probe(sound).isEmpty() && waited.elapsed() < 600'000 && program.state() == QProcess::Running)
        program.waitForFinished(1000);
    ASSERT_EQ(program.state(), QProcess::Running) << all().toStdString();
    const QJsonObject picture = probe(out + "/queued_4k.mp4");
    ASSERT_EQ(picture["codec_name"].toString(), "hevc") << all().toStdString();
    EXPECT_EQ(picture["height"].toInt(), 2160);
    const std::int64_t peak = peakResident(program.processId());
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, kBound) << "peak resident memory " << (peak >> 20) << " MB";
}

TEST_F(ChainProcessTest, TheLoopMeasurementEndsTheProcessBeforeTheScrubbing) {
    const QString project = makeProject();
    ASSERT_FALSE(project.isEmpty());
    start({"--open", project, "--scrub-test", "--loop-test"});
    ASSERT_TRUE(program.waitForFinished(300'000)) << "still running";
    collect();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(tagged("SCRUB").isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(tagged("SEEK").isEmpty());
}

TEST_F(ChainProcessTest, TheAgentRunStartsWithTheRequestAfterTheAgentWord) {
    const QString project = makeProject();
    ASSERT_FALSE(project.isEmpty());
    // No agent on this computer: the runner says so, as the flag asks it to.
    start({"--open", project, "--magic-ai", "chatgpt", "--magic-local"});
    ASSERT_TRUE(readUntil([&] { return !tagged("MAGIC AI").isEmpty(); }, 120)) << lines.join('\n').toStdString();
    EXPECT_EQ(tagged("MAGIC AI"), QStringList{"MAGIC AI chatgpt isn't connected"});
    program.kill();
    program.waitForFinished(10000);
    lines.clear();

    // A connected, signed-in Claude Code whose program only notes what it was given.
    writeFile(temp.file("home/.claude.json"), R"({"mcpServers":{"quillframe":{"type":"http"}}})");
    const QString fake = temp.file("home/.local/bin/claude");
    writeFile(fake, QString("#!/bin/sh\n"
                            "if [ \"$*\" = 'auth status --json' ]; then echo '{\"loggedIn\":true}'; exit 0; fi\n"
                            "case \"$1\" in -p|--search) ;; *) exit 0;; esac\n"
                            "cat > '%1'\n").arg(temp.file("stdin.txt")).toUtf8());
    QFile(fake).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start({"--open", project, "--magic-ai", "claude", "tighten the cut", "extra"});
    ASSERT_TRUE(readUntil([&] { return !tagged("MAGIC AI").isEmpty(); }, 120)) << lines.join('\n').toStdString();
    EXPECT_EQ(tagged("MAGIC AI").value(0), "MAGIC AI claude request \"tighten the cut\"");
    // The agent's program is started and reads the request on its input.
    QElapsedTimer waited;
    waited.start();
    QFile given(temp.file("stdin.txt"));
    while (!(given.exists() && given.size() > 0) && waited.elapsed() < 60'000) program.waitForFinished(200);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    EXPECT_TRUE(given.readAll().contains("tighten the cut"));
}

}  // namespace
}  // namespace qf::test
