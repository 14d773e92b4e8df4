// A small file replaced on a disk that cannot take the new one keeps the old
// one, whole.

#include <cstddef>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/defaults.h"
#include "platform/core/part_file.h"
#include "platform/core/whole_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Whatever the new file's size against the writer's own buffer, and however
// far past the limit it goes, the file that was there stays.
TEST(WholeFile, ADiskThatCannotTakeTheNewFileKeepsTheOldOne) {
    const struct Case {
        const char* what;
        std::size_t size;
    } cases[] = {{"well under the writer's own buffer", 3000}, {"far past that buffer", 300000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const QString path = dir.file("Cut.room");
        const QByteArray old(1500, 'o');
        test::writeFile(path, old);
        bool replaced = true;
        QString why;
        {
            test::FileSizeLimit limit(2048);
            replaced = replaceFileWhole(path, QByteArray(static_cast<qsizetype>(c.size), 'n'), &why);
        }
        EXPECT_FALSE(replaced);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(contentOf(path) == old) << "the old file was replaced";
        // Nothing of the attempt stays beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Cut.room"});
    }
}

TEST(WholeFile, ReplacesWhenThereIsRoom) {
    test::TempDir dir;
    const QString path = dir.file("Cut.room");
    test::writeFile(path, "old");
    {
        test::FileSizeLimit limit(1 << 20);
        EXPECT_TRUE(replaceFileWhole(path, QByteArray(300000, 'n')));
    }
    EXPECT_EQ(contentOf(path), QByteArray(300000, 'n'));
    EXPECT_TRUE(replaceFileWhole(dir.file("new.json"), "{}"));
    EXPECT_EQ(contentOf(dir.file("new.json")), "{}");
}

// A write killed part way leaves its part file beside the project; the next
// write of that file takes it away, but not one another running copy is
// still writing, nor a file of the user's.
TEST(WholeFile, TheNextWriteTakesWhatAKilledOneLeft) {
    test::TempDir dir;
    const QString path = dir.file("Cut.room");
    test::writeFile(path, "old");
    const std::string target = QFile::encodeName(path).toStdString();
    QString stale;
    {
        const auto killed = PartFile::create(target);  // its writer gone without a word
        ASSERT_TRUE(killed);
        stale = QFileInfo(QString::fromStdString(killed->path())).fileName();
        test::writeFile(QString::fromStdString(killed->path()), QByteArray(5000, 'h'));
    }
    const auto running = PartFile::create(target);
    ASSERT_TRUE(running);
    const QString held = QFileInfo(QString::fromStdString(running->path())).fileName();
    test::writeFile(dir.file("Cut.room.old"), "the user's");

    ASSERT_TRUE(replaceFileWhole(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.contains(stale)) << "a killed write's part file stayed";
    EXPECT_TRUE(left.contains(held)) << "a running write's part file was taken";
    EXPECT_TRUE(left.contains("Cut.room.old"));
    EXPECT_EQ(left.size(), 3) << left.join(", ").toStdString();
}

// A replaced file keeps what the user gave the old one: its permissions, and
// a link stays a link to the file that now holds the new bytes.
TEST(WholeFile, ReplacingKeepsPermissionsAndLinks) {
    test::TempDir dir;
    const QString path = dir.file("Cut.room");
    test::writeFile(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(replaceFileWhole(path, "new"));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QString link = dir.file("Link.room");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(replaceFileWhole(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(path), "through the link");
}

// The settings hold every tab's remembered project: a change the disk has no
// room for must not leave an empty or cut-off settings file behind.
TEST(WholeFile, SettingsKeepTheirFileWhenTheDiskIsFull) {
    test::TempDir dir;
    const QString path = dir.file("config/defaults.json");
    {
        Defaults d(path);
        d.set("tabSlots", nlohmann::json::array({"", "A1B2C3D4"}));
        d.set("lastSession", "/home/me/Films/Cut.room");
    }
    const QByteArray before = contentOf(path);
    ASSERT_GT(before.size(), 0);
    {
        Defaults d(path);
        test::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 16));
        d.set("lastSession.A1B2C3D4", std::string(4000, 'x'));
    }
    EXPECT_TRUE(contentOf(path) == before) << contentOf(path).left(200).toStdString();
    Defaults again(path);
    EXPECT_EQ(again.stringValue("lastSession"), "/home/me/Films/Cut.room");
    EXPECT_TRUE(again.value("tabSlots") && again.value("tabSlots")->size() == 2);
}

}  // namespace
}  // namespace qf
