// Part files: a file being written under its temporary name is locked for as
// long as its writer runs, so a sweep in another process leaves it, while the
// one a killed writer left behind is taken.

#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/core/part_file.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// A child process holding a part file beside `target`.
struct Holder {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString path;

    explicit Holder(const QString& target) {
        process->start(QF_PART_FILE_CHILD, {target});
        EXPECT_TRUE(process->waitForStarted());
        EXPECT_TRUE(process->waitForReadyRead());
        path = QString::fromUtf8(process->readLine().trimmed());
    }
    ~Holder() {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    void killHard() {
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        EXPECT_TRUE(process->waitForFinished());
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    }
};

TEST(PartFileTest, TheSweepTakesWhatKilledWritersLeftAndNothingElse) {
    TempDir dir;
    const QString target = dir.file("out.mp4");
    Holder running(target);
    Holder killed(target);
    ASSERT_FALSE(running.path.isEmpty());
    ASSERT_FALSE(killed.path.isEmpty());
    EXPECT_NE(running.path, killed.path);
    EXPECT_TRUE(QFileInfo(running.path).fileName().startsWith(".out.mp4.part-"));
    killed.killHard();
    ASSERT_TRUE(QFileInfo::exists(killed.path));

    // Files that only look alike, and the finished file, are not ours to take.
    const QStringList others = {"out.mp4", ".out.mp4.part-12345678.keep", ".out.mp4.part-zzzzzzzz", "out.mp4.part",
                                "part-12345678.wav", ".out.mp4.part-1234567"};
    for (const QString& name : others) writeFile(dir.file(name), "x");
    QDir().mkpath(dir.file(".folder.part-ABCDEF01"));
    QFile::link(dir.file("out.mp4"), dir.file(".link.part-ABCDEF02"));

    EXPECT_EQ(sweepStaleParts(dir.str()), 1);
    EXPECT_FALSE(QFileInfo::exists(killed.path));
    EXPECT_TRUE(QFileInfo::exists(running.path));
    for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(".folder.part-ABCDEF01")).isDir());
    EXPECT_TRUE(QFileInfo(dir.file(".link.part-ABCDEF02")).isSymLink());

    // A writer in this process holds its file the same way.
    auto own = PartFile::create(target.toStdString());
    ASSERT_TRUE(own);
    EXPECT_EQ(sweepStaleParts(dir.str()), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(own->path())));
    own.reset();
    // Once its writer has ended, the file is a leftover like any other.
    running.process->closeWriteChannel();
    ASSERT_TRUE(running.process->waitForFinished());
    EXPECT_EQ(sweepStaleParts(dir.str()), 2);
    EXPECT_FALSE(QFileInfo::exists(running.path));
}

TEST(PartFileTest, AFolderThatRefusesTheFileSaysSo) {
    TempDir dir;
    std::string why;
    EXPECT_FALSE(PartFile::create(dir.str("missing/out.mp4"), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(sweepStaleParts(dir.str("missing")), 0);
}

}  // namespace
}  // namespace qf::test
