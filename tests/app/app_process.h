#pragma once

// Helpers for tests that run the built program as a process of its own: its
// own XDG folders and home, waiting on what it does rather than on time, the
// port its agents' server took, and the movies it is given as library items.

#include <functional>
#include <optional>
#include <set>

#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "editor/saved_document.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {

// The environment with every folder the program keeps things in moved into `dir`.
inline QProcessEnvironment isolated(const TempDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("XDG_CACHE_HOME", dir.file("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("HOME", dir.file("home"));
    QDir().mkpath(dir.file("home"));
    return env;
}

// Polls `done` while `process` runs, reading its standard error into `log`
// when one is given (otherwise QProcess keeps it).
inline bool waitFor(QProcess& process, const std::function<bool()>& done, QByteArray* log = nullptr,
                    int timeoutMs = 120'000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return done();
        process.waitForReadyRead(20);
        if (log) *log += process.readAllStandardError();
    }
    return true;
}

// The loopback port a process listens on, read from the system's socket table
// (the agents' server takes a free port when its usual one is taken).
inline std::optional<quint16> listeningPort(qint64 pid) {
    std::set<QString> inodes;
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128];
        const ssize_t n = ::readlink(fds.filePath(name).toLocal8Bit().constData(), target, sizeof target - 1);
        if (n <= 0) continue;
        const QString link = QString::fromLocal8Bit(target, n);
        if (link.startsWith("socket:[")) inodes.insert(link.mid(8, link.size() - 9));
    }
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& row : table.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(row).split(' ', Qt::SkipEmptyParts);
        // local address, state 0A (listening), inode
        if (fields.size() < 10 || fields[3] != "0A" || !inodes.count(fields[9])) continue;
        if (!fields[1].startsWith("0100007F:")) continue;
        return static_cast<quint16>(fields[1].mid(9).toUInt(nullptr, 16));
    }
    return std::nullopt;
}

// The built program started with `arguments` in `dir`'s folders (or the
// environment given), killed when the test is done with it.
class AppProcess {
public:
    AppProcess(const TempDir& dir, const QStringList& arguments, std::optional<QProcessEnvironment> env = {}) {
        process.setProcessEnvironment(env ? *env : isolated(dir));
        process.setWorkingDirectory(dir.path());
        process.start(QF_APP_EXECUTABLE, arguments);
        EXPECT_TRUE(process.waitForStarted(10'000));
    }
    ~AppProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10'000);
    }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    QProcess process;
    QByteArray log;  // its standard error, as far as a wait has read it
};

// The movie at `path`, probed, as a library item called `name`.
inline MediaAsset assetFor(const QString& path, const std::string& name) {
    const auto probed = MediaStore::probe(path.toStdString());
    EXPECT_TRUE(probed) << path.toStdString();
    if (!probed) return {};
    return MediaAsset{.path = path.toStdString(),
                      .name = name,
                      .kind = MediaKind::video,
                      .duration = probed->info.duration,
                      .width = probed->info.width,
                      .height = probed->info.height,
                      .fps = probed->info.fps,
                      .hasAudio = probed->runtime.hasAudioTrack};
}

// A small ffmpeg movie of `picture` (a lavfi source: "testsrc", "smptebars")
// with a tone, `seconds` long, made once for the run; empty when ffmpeg failed.
inline QString movie(const QString& name, const QString& picture, int seconds) {
    const QString d = QString::number(seconds);
    return MediaFixtures::shared().make(name + ".mp4", {"-f", "lavfi", "-i", picture + "=size=320x180:rate=30:duration=" + d,
                                                        "-f", "lavfi", "-i", "sine=frequency=330:duration=" + d, "-c:v",
                                                        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                                                        "aac", "-shortest"});
}

// A project file at `path` holding the movie at `shot` in its library and,
// unless `onTimeline` is false, on V1 from 0; the clip it has or would have.
inline Clip writeOneShotProject(const QString& path, const QString& shot, bool onTimeline = true) {
    Project project;
    project.settingsLocked = true;
    const MediaAsset asset = assetFor(shot, "shot");
    project.width = asset.width;
    project.height = asset.height;
    project.assets.push_back(asset);
    const Clip clip{.trackID = project.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = asset.id,
                    .start = 0, .duration = asset.duration, .sourceStart = 0};
    if (onTimeline) project.clips.push_back(clip);
    writeFile(path, SavedDocument{SavedDocument::kVersion, project}.encodePretty());
    return clip;
}

}  // namespace qf::test
