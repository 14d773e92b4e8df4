// Work folders in the temporary folder: gone when the work ends, and what a
// killed copy left is taken by the next sweep, while a folder a running copy
// (another process) holds stays.

#include <sys/time.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/core/work_folder.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Makes `path` look untouched for `seconds`.
void age(const QString& path, int seconds) {
    const timeval back[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), back), 0);
}

class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp_.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", before_); }
    QStringList entries() const { return QDir(temp_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    test::TempDir temp_;
    QByteArray before_;
};

TEST_F(WorkFolderTest, GoesWithEverythingInItWhenTheWorkEnds) {
    QString path;
    {
        auto folder = WorkFolder::create("cost");
        ASSERT_TRUE(folder);
        path = folder->path();
        EXPECT_TRUE(path.startsWith(temp_.path() + "/quillframe-cost-"));
        EXPECT_TRUE(isWorkFolderName(QFileInfo(path).fileName().toStdString()));
        QFile f(folder->filePath("cost-0.mp4"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("encoded");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(entries().isEmpty());
}

// A copy of the program killed while it measured (here a child process that
// makes a folder and is killed holding it) leaves its folder; the sweep takes
// it once it has lain untouched, and only then.
TEST_F(WorkFolderTest, TheSweepTakesWhatAKilledCopyLeftAndNothingHeld) {
    QProcess child;
    child.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp_.path());
        return env;
    }());
    child.start(QF_PART_FILE_CHILD, {"work-folder"});
    ASSERT_TRUE(child.waitForReadyRead(10000));
    const QString left = QString::fromUtf8(child.readLine()).trimmed();
    ASSERT_TRUE(QFileInfo(left).isDir()) << left.toStdString();

    auto running = WorkFolder::create("sample");  // this copy's own, still in use
    ASSERT_TRUE(running);
    age(running->path(), 3600);

    // Held by the running child: stays, however old.
    age(left, 3600);
    EXPECT_EQ(sweepWorkFolders(), 0);
    EXPECT_TRUE(QFileInfo(left).isDir());

    child.kill();
    child.waitForFinished();
    age(left, 5);  // just left: its maker might be about to take the lock
    EXPECT_EQ(sweepWorkFolders(), 0);
    age(left, 3600);
    EXPECT_EQ(sweepWorkFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(running->path()).isDir());

    // Folders not of this form are not ours, whatever they hold.
    for (const char* name : {"quillframe-selftest-abc123", "quillframe-cost-0123ABCD", "other-cost-0123ABCD.work"}) {
        QDir().mkpath(temp_.file(name));
        age(temp_.file(name), 3600);
    }
    EXPECT_EQ(sweepWorkFolders(), 0);
    EXPECT_EQ(entries().size(), 4);
}

}  // namespace
}  // namespace qf
