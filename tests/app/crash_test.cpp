// Killed while the user edits without pausing, the app loses at most six
// seconds of work, the write's own time included: real processes editing
// untitled and titled projects (autosave on and off) several times a second
// are killed with SIGKILL at random moments, a fresh process brings each
// session back, and what it lacks is measured from the kill.

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/saved_document.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr int kKills = 36;
constexpr int kAtOnce = 12;
constexpr double kMostLost = 6.0;

// What each child edits, and how often (all well under the 2 s pause that
// would let the idle rule write).
const char* const kKinds[] = {"untitled", "titled", "titled-off"};
const int kRhythmsMs[] = {300, 500, 800};

struct ChildRun {
    std::string kind;
    int rhythmMs = 0;
    qint64 killAfterMs = 0;
    TempDir dir;
    std::unique_ptr<QProcess> child;
    std::unique_ptr<QProcess> restore;
    qint64 startedAt = 0;
    qint64 readyAt = 0;  // the project set up: the state before edit 1
    qint64 killedAt = 0;
    std::vector<qint64> editTimes;  // ms of edit n at index n - 1

    QString projectFile() const { return dir.file("projects/Cut.room"); }
    std::string describe() const {
        return kind + ", an edit every " + std::to_string(rhythmMs) + " ms, killed " + std::to_string(killAfterMs) +
               " ms after it was ready";
    }
};

QProcessEnvironment environmentFor(const TempDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void readLines(ChildRun& run) {
    while (run.child->canReadLine()) {
        const QList<QByteArray> parts = run.child->readLine().trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "EDIT") run.editTimes.push_back(parts[2].toLongLong());
        if (parts.size() == 2 && parts[0] == "READY") run.readyAt = parts[1].toLongLong();
    }
}

bool parsesAsJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    return !nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false).is_discarded();
}

void expectDecodes(const QString& path) {
    auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes.has_value()) << path.toStdString();
    EXPECT_NO_THROW(SavedDocument::decode(*bytes)) << path.toStdString();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TEST(CrashTest, SteadyEditingKilledAtRandomLosesAtMostSixSecondsFromTheKill) {
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    // From before the first write to several write rounds in.
    std::uniform_int_distribution<int> killAfter(1500, 12000);
    SCOPED_TRACE("seed " + std::to_string(seed));
    QElapsedTimer clock;
    clock.start();

    std::vector<std::unique_ptr<ChildRun>> runs;
    auto startChild = [&]() -> bool {
        const std::size_t i = runs.size();
        auto run = std::make_unique<ChildRun>();
        run->kind = kKinds[i % std::size(kKinds)];
        run->rhythmMs = kRhythmsMs[(i / std::size(kKinds)) % std::size(kRhythmsMs)];
        run->killAfterMs = killAfter(random);
        QDir().mkpath(run->dir.file("projects"));
        QStringList arguments{"edit", QString::fromStdString(run->kind), QString::number(run->rhythmMs)};
        if (run->kind != "untitled") arguments << run->projectFile();
        run->child = std::make_unique<QProcess>();
        run->child->setProcessEnvironment(environmentFor(run->dir));
        run->child->start(QF_CRASH_CHILD, arguments);
        if (!run->child->waitForStarted(5000)) return false;
        run->startedAt = QDateTime::currentMSecsSinceEpoch();
        runs.push_back(std::move(run));
        return true;
    };

    // Keep a handful editing at once; kill each at its moment (SIGKILL:
    // nothing of the app's own runs) and start its restore at once.
    int alive = 0;
    for (int i = 0; i < kAtOnce; ++i, ++alive) ASSERT_TRUE(startChild());
    while (alive > 0) {
        QThread::msleep(10);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ChildRun& run = *runs[r];
            if (run.killedAt) continue;
            run.child->waitForReadyRead(0);
            readLines(run);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (!run.readyAt) {
                ASSERT_EQ(run.child->state(), QProcess::Running)
                    << run.describe() << ": " << run.child->readAllStandardError().toStdString();
                ASSERT_LT(now - run.startedAt, 30000) << run.describe() << ": never got ready";
                continue;
            }
            if (now - run.readyAt < run.killAfterMs) continue;
            run.child->kill();
            run.killedAt = QDateTime::currentMSecsSinceEpoch();
            ASSERT_TRUE(run.child->waitForFinished(5000));
            readLines(run);
            run.restore = std::make_unique<QProcess>();
            run.restore->setProcessEnvironment(environmentFor(run.dir));
            run.restore->start(QF_CRASH_CHILD, {"restore"});
            --alive;
            if (static_cast<int>(runs.size()) < kKills) {
                ASSERT_TRUE(startChild());
                ++alive;
            }
        }
    }

    // A fresh process brought each session back from what is on disk; the
    // newest edit it has tells what the kill lost.
    std::vector<double> losses;
    std::map<std::string, double> worstOfKind;
    for (auto& runPtr : runs) {
        ChildRun& run = *runPtr;
        SCOPED_TRACE(run.describe());
        ASSERT_TRUE(run.restore->waitForFinished(30000));
        const QString out = QString::fromUtf8(run.restore->readAllStandardOutput()).trimmed();
        ASSERT_TRUE(out.startsWith("CLIPS ")) << out.toStdString();
        const std::size_t restored = out.mid(6).toULongLong();
        const std::size_t made = run.editTimes.size();

        // Everything on disk is whole: the settings, the recovery files, the project file.
        const QString settings = run.dir.file("config/Quillframe/defaults.json");
        if (QFile::exists(settings)) {
            EXPECT_TRUE(parsesAsJson(settings));
        }
        const QDir recovery(run.dir.file("data/Quillframe/Recovery"));
        for (const QString& name : recovery.entryList(QDir::Files)) expectDecodes(recovery.filePath(name));
        if (run.kind != "untitled") expectDecodes(run.projectFile());

        ASSERT_LE(restored, made) << "an edit came back that was never made";
        const qint64 newestKept = restored == 0 ? run.readyAt : run.editTimes[restored - 1];
        const double lost = static_cast<double>(run.killedAt - newestKept) / 1000.0;
        EXPECT_LE(lost, kMostLost) << made << " edits made, " << restored << " came back";
        losses.push_back(lost);
        worstOfKind[run.kind] = std::max(worstOfKind[run.kind], lost);
    }
    ASSERT_EQ(losses.size(), static_cast<std::size_t>(kKills));
    std::printf("crash test: %d kills in %.1f s; lost from the kill: worst %.2f s, median %.2f s (worst untitled "
                "%.2f s, titled %.2f s, titled with autosave off %.2f s)\n",
                kKills, static_cast<double>(clock.elapsed()) / 1000.0, *std::max_element(losses.begin(), losses.end()),
                median(losses), worstOfKind["untitled"], worstOfKind["titled"], worstOfKind["titled-off"]);
}

}  // namespace
}  // namespace qf::test
