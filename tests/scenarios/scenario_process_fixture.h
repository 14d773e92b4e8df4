#pragma once

// The program itself, started offscreen with "--open <project>" and the file
// scenarios' flags, on a project and media made at test time with ffmpeg:
// its standard error read line by line, its settings in the test's folder.

#include <functional>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "editor/saved_document.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {

class ScenarioProcessFixture : public ::testing::Test {
protected:
    // Colour bars with a tone, small, of the given length in seconds.
    static QString barsWithTone(int seconds) {
        const QString d = QString::number(seconds);
        return MediaFixtures::shared().make(
            "bars_tone_" + d + "s.mp4",
            {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=" + d, "-f", "lavfi", "-i",
             "sine=frequency=440:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    }
    // An empty project saved in the test's folder.
    QString emptyProject() {
        const QString path = temp.file("Empty.room");
        writeFile(path, SavedDocument{SavedDocument::kVersion, Project()}.encodePretty());
        return path;
    }
    void start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", temp.file("config"));
        env.insert("XDG_DATA_HOME", temp.file("data"));
        env.insert("XDG_CACHE_HOME", temp.file("cache"));
        env.insert("HOME", temp.file("home"));
        QDir().mkpath(temp.file("home"));
        // Sound servers' clients keep their runtime files here instead of
        // leaving a folder of their own in /tmp for every run.
        QDir().mkpath(temp.file("runtime"));
        QFile::setPermissions(temp.file("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", temp.file("runtime"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(temp.path());
        program.start(QF_APP_EXECUTABLE, arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
    }
    // Reads standard error until `enough` holds or the time is up.
    bool readUntil(const std::function<bool()>& enough, int seconds) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < seconds * 1000LL) {
            program.waitForReadyRead(200);
            collect();
            if (enough()) return true;
            if (program.state() == QProcess::NotRunning) {
                collect();
                return enough();
            }
        }
        return false;
    }
    void collect() {
        pending += program.readAllStandardError();
        for (qsizetype at; (at = pending.indexOf('\n')) >= 0; pending.remove(0, at + 1))
            lines << QString::fromUtf8(pending.left(at));
    }
    QStringList tagged(const QString& tag) const { return lines.filter(QRegularExpression("^" + tag)); }
    QString all() const { return lines.join('\n'); }
    void stop() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    ~ScenarioProcessFixture() override { stop(); }

    TempDir temp;
    QProcess program;
    QByteArray pending;
    QStringList lines;
};

}  // namespace qf::test
