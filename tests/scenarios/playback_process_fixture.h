#pragma once

// The program itself, started offscreen with "--open <project>" and scenario
// flags, each run with its own settings, data and cache folders, on projects
// of ffmpeg test patterns with a tone made at test time.

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "editor/saved_document.h"
#include "model/project.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {

class ScenarioProcesses : public ::testing::Test {
protected:
    struct Run {
        QString home;
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QByteArray pending;
        QStringList lines;

        void collect() {
            pending += process->readAllStandardError();
            for (qsizetype at; (at = pending.indexOf('\n')) >= 0; pending.remove(0, at + 1))
                lines << QString::fromUtf8(pending.left(at));
        }
        QStringList tagged(const QString& pattern) const { return lines.filter(QRegularExpression(pattern)); }
        std::string all() const { return lines.join('\n').toStdString(); }
    };

    ~ScenarioProcesses() override {
        for (auto& r : runs)
            if (r->process->state() != QProcess::NotRunning) {
                r->process->kill();
                r->process->waitForFinished(10000);
            }
    }

    // A picture of test bars with a tone of `seconds`, as a linked video and sound clip pair.
    QString makeProject(const QString& name, double seconds, const QString& size = "320x180", int fps = 30) {
        const QString file = QString("bars_%1s_%2_%3.mp4").arg(seconds).arg(size).arg(fps);
        const QString movie = MediaFixtures::shared().make(
            file, {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=%2:duration=%3").arg(size).arg(fps).arg(seconds),
                   "-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264",
                   "-g", QString::number(fps), "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
        if (movie.isEmpty()) return {};
        const QStringList wh = size.split('x');
        Project p;
        p.fps = fps;
        const MediaAsset media{.path = movie.toStdString(), .name = file.toStdString(), .kind = MediaKind::video,
                               .duration = seconds, .width = wh[0].toInt(), .height = wh[1].toInt(), .fps = double(fps),
                               .hasAudio = true};
        p.assets.push_back(media);
        const Uuid link = Uuid::random();
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = media.id,
                               .start = 0, .duration = seconds, .linkID = link});
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = media.id,
                               .start = 0, .duration = seconds, .linkID = link});
        const QString path = temp.file(name + ".room");
        writeFile(path, SavedDocument{SavedDocument::kVersion, p}.encodePretty());
        return path;
    }

    // Starts the program with its own folders under `name`, and its settings file when given.
    Run& start(const QString& name, const QStringList& arguments, const QByteArray& settings = {}) {
        auto run = std::make_unique<Run>();
        run->home = temp.file(name);
        QDir().mkpath(run->home + "/config/Quillframe");
        if (!settings.isEmpty()) writeFile(settingsOf(*run), settings);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", run->home + "/config");
        env.insert("XDG_DATA_HOME", run->home + "/data");
        env.insert("XDG_CACHE_HOME", run->home + "/cache");
        env.insert("HOME", run->home);
        // Sound servers' clients keep their runtime files here instead of
        // leaving a folder of their own in /tmp for every run.
        QDir().mkpath(run->home + "/runtime");
        QFile::setPermissions(run->home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", run->home + "/runtime");
        run->process->setProcessEnvironment(env);
        run->process->setWorkingDirectory(temp.path());
        run->process->start(QF_APP_EXECUTABLE, arguments);
        EXPECT_TRUE(run->process->waitForStarted(30000));
        runs.push_back(std::move(run));
        return *runs.back();
    }
    static QString settingsOf(const Run& run) { return run.home + "/config/Quillframe/defaults.json"; }
    // The settings file as the run left it; an empty object when there is none.
    static QJsonObject settingsLeft(const Run& run) {
        QFile f(settingsOf(run));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Reads every run's output until each has ended or `enough` holds for it, or the time is up.
    bool readUntil(const std::vector<Run*>& which, const std::function<bool(const Run&)>& enough, int seconds) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < seconds * 1000LL) {
            bool all = true;
            for (Run* r : which) {
                r->process->waitForReadyRead(50);
                r->collect();
                if (!(enough(*r) || r->process->state() == QProcess::NotRunning)) all = false;
            }
            if (all) break;
        }
        bool ok = true;
        for (Run* r : which) {
            r->collect();
            ok = ok && enough(*r);
        }
        return ok;
    }
    static bool ended(const Run& r) { return r.process->state() == QProcess::NotRunning; }

    TempDir temp;
    std::vector<std::unique_ptr<Run>> runs;
};

inline bool matches(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern).match(text).hasMatch();
}

}  // namespace qf::test
