// Killed while the user edits without pausing, the app loses at most about
// six seconds of work: a dozen real processes editing every 0.5 s are killed
// with SIGKILL at random moments, and a fresh process brings each session back.

#include <algorithm>
#include <cstdio>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/saved_document.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr int kRuns = 12;
constexpr double kMostLost = 6.0;

struct ChildRun {
    TempDir dir;
    std::unique_ptr<QProcess> child;
    qint64 startedAt = 0;
    qint64 killAfterMs = 0;
    qint64 killedAt = 0;
    std::vector<qint64> editTimes;  // ms of edit n at index n - 1
};

QProcessEnvironment environmentFor(const TempDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void readEdits(ChildRun& run) {
    while (run.child->canReadLine()) {
        const QList<QByteArray> parts = run.child->readLine().trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "EDIT") run.editTimes.push_back(parts[2].toLongLong());
    }
}

bool parsesAsJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    return !nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false).is_discarded();
}

TEST(CrashTest, SteadyEditingKilledAtRandomLosesAtMostSixSeconds) {
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfter(3000, 12000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::vector<std::unique_ptr<ChildRun>> runs;
    for (int i = 0; i < kRuns; ++i) {
        auto run = std::make_unique<ChildRun>();
        run->child = std::make_unique<QProcess>();
        run->child->setProcessEnvironment(environmentFor(run->dir));
        run->child->start(QF_CRASH_CHILD, {"edit"});
        ASSERT_TRUE(run->child->waitForStarted(5000));
        run->startedAt = QDateTime::currentMSecsSinceEpoch();
        run->killAfterMs = killAfter(random);
        runs.push_back(std::move(run));
    }

    // Kill each at its moment (SIGKILL: nothing of the app's own runs).
    for (int alive = kRuns; alive > 0;) {
        QThread::msleep(20);
        alive = 0;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (auto& run : runs) {
            if (run->killedAt) continue;
            run->child->waitForReadyRead(0);
            readEdits(*run);
            if (now - run->startedAt >= run->killAfterMs) {
                run->child->kill();
                run->killedAt = QDateTime::currentMSecsSinceEpoch();
                run->child->waitForFinished(5000);
                readEdits(*run);
            } else {
                ++alive;
            }
        }
    }

    // A fresh process for each: the session comes back from what is on disk.
    std::vector<std::unique_ptr<QProcess>> restores;
    for (auto& run : runs) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environmentFor(run->dir));
        p->start(QF_CRASH_CHILD, {"restore"});
        restores.push_back(std::move(p));
    }
    double worstLost = 0;
    double worstToKill = 0;
    for (int i = 0; i < kRuns; ++i) {
        ChildRun& run = *runs[static_cast<std::size_t>(i)];
        QProcess& restore = *restores[static_cast<std::size_t>(i)];
        SCOPED_TRACE("run " + std::to_string(i) + ", killed after " + std::to_string(run.killAfterMs) + " ms");
        ASSERT_TRUE(restore.waitForFinished(20000));
        const QString out = QString::fromUtf8(restore.readAllStandardOutput()).trimmed();
        ASSERT_TRUE(out.startsWith("CLIPS ")) << out.toStdString();
        const int restored = out.mid(6).toInt();
        const int made = static_cast<int>(run.editTimes.size());

        // Everything on disk parses: the settings and every recovery file.
        const QString settings = run.dir.file("config/Quillframe/defaults.json");
        if (QFile::exists(settings)) {
            EXPECT_TRUE(parsesAsJson(settings));
        }
        const QDir recovery(run.dir.file("data/Quillframe/Recovery"));
        for (const QString& name : recovery.entryList(QDir::Files)) {
            auto bytes = readWholeFile(recovery.filePath(name));
            ASSERT_TRUE(bytes.has_value());
            EXPECT_NO_THROW(SavedDocument::decode(*bytes)) << name.toStdString();
        }

        // One edit may have landed after its line was printed.
        EXPECT_LE(restored, made + 1);
        // The lost edits span from the first one not restored to the last one made.
        double lost = 0;
        if (made > restored) {
            const qint64 first = run.editTimes[static_cast<std::size_t>(restored)];
            lost = static_cast<double>(run.editTimes.back() - first) / 1000.0;
            worstToKill = std::max(worstToKill, static_cast<double>(run.killedAt - first) / 1000.0);
        }
        worstLost = std::max(worstLost, lost);
        EXPECT_LE(lost, kMostLost) << made << " edits made, " << restored << " restored";
    }
    std::printf("crash test: %d kills, lost edits spanned at most %.2f s (%.2f s from the first lost edit to the kill)\n",
                kRuns, worstLost, worstToKill);
}

}  // namespace
}  // namespace qf::test
