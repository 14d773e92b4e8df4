/*
 * Checks the short notes kept for a media file: how text is trimmed and cut, what survives a
 * failed write, and when a note stops applying. A note lives in its own JSON file whose path, from
 * noteFile, follows the state of the media file. The tests therefore save through MediaNotes, then
 * look both at note() and at the file behind it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "analysis/media_notes.h"
#include "analysis_environment.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(MediaNotes, SaveTrimsCutsAndReplaces) {
    test::TempDir dir;
    const QString media = dir.file("clip.mov");
    test::writeFile(media, "movie bytes");
    EXPECT_FALSE(MediaNotes::note(media));

    MediaNotes::save("  A dog runs at 3 s.\n", media, QString("Claude"));
    auto n = MediaNotes::note(media);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, "A dog runs at 3 s.");
    EXPECT_EQ(n->by, "Claude");
    EXPECT_NEAR(n->date.sinceReferenceDate, json::Date::now().sinceReferenceDate, 60);
    EXPECT_TRUE(MediaNotes::noteFile(media).endsWith(".json"));

    MediaNotes::save(" \n\t ", media);  // nothing to keep: the old note stays
    EXPECT_EQ(MediaNotes::note(media)->text, "A dog runs at 3 s.");

    // Characters, not bytes: 1,000 two-byte letters keep 800.
    QString long_;
    // This letter takes two bytes in UTF-8, so a limit counted in bytes would keep 400 of them,
    // not 800.
    for (int i = 0; i < 1000; ++i) long_ += QChar(0x00E9);
    MediaNotes::save(long_, media);
    n = MediaNotes::note(media);
    ASSERT_TRUE(n);
    EXPECT_EQ(QString::fromStdString(n->text).size(), 800);
    // A save replaces the whole note: the author named in the first save does not carry over.
    EXPECT_FALSE(n->by);
    QFile file(MediaNotes::noteFile(media));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An absent author is left out of the file altogether, not written as null.
    EXPECT_FALSE(file.readAll().contains("\"by\""));
}

// A note is what someone wrote down: a disk without room for the new one
// says so and keeps the old one readable.
TEST(MediaNotes, AFullDiskKeepsTheOldNoteAndSaysSo) {
    test::TempDir dir;
    const QString media = dir.file("interview.mov");
    test::writeFile(media, "movie bytes");
    ASSERT_TRUE(MediaNotes::save("Best answer at 4:10.", media, QString("Claude")));
    // The old note's size becomes the limit, and the 400 letters of the new text alone exceed it,
    // so the write must fail partway.
    const qint64 size = QFileInfo(MediaNotes::noteFile(media)).size();
    bool saved = true;
    {
        // The block keeps the limit to this one save, so the checks that follow run without it.
        test::FileSizeLimit limit(static_cast<rlim_t>(size));
        saved = MediaNotes::save(QString(400, QChar('w')), media);
    }
    EXPECT_FALSE(saved);
    const auto n = MediaNotes::note(media);
    ASSERT_TRUE(n) << "the old note was lost";
    EXPECT_EQ(n->text, "Best answer at 4:10.");
    // Nothing of the attempt stays beside it.
    const QString name = QFileInfo(MediaNotes::noteFile(media)).fileName();
    // The pattern with a trailing star, hidden files included, would also catch a temporary file
    // left next to the note.
    EXPECT_EQ(QDir(MediaNotes::folder()).entryList({name + "*"}, QDir::Files | QDir::Hidden), QStringList{name});
}

TEST(MediaNotes, BelongToOneVersionOfOneFile) {
    test::TempDir dir;
    const QString media = dir.file("song.wav");
    test::writeFile(media, "version one");
    MediaNotes::save("Chorus at 1:02", media, QString("agent"));
    const QString oldFile = MediaNotes::noteFile(media);
    // The new text is longer, so the media file's size changes and with it the path of its note.
    test::writeFile(media, "version two, longer");
    EXPECT_FALSE(MediaNotes::note(media));
    // The earlier version's note is not deleted, just no longer found for the changed file.
    EXPECT_TRUE(QFile::exists(oldFile));

    // Planted at the path that belongs to the current version, so it is the missing date that
    // makes the read fail, not the name.
    test::writeFile(MediaNotes::noteFile(media), R"({"text":"no date"})");
    EXPECT_FALSE(MediaNotes::note(media));
}

}  // namespace
}  // namespace qf
