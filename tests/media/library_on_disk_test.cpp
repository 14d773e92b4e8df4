// The disk side of the library's upkeep on real folders: bookmarks that
// follow moved files and folders, the trash rule, free names for received
// files, replacement candidates, and the texts of missing media and relinks.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "media/bookmark.h"
#include "media/held_media.h"
#include "media/library_on_disk.h"
#include "media/library_texts.h"
#include "model/project.h"
#include "support/temp_dir.h"
#include "media_fixture.h"

namespace qf::test {
namespace {

class LibraryDisk : public ::testing::Test {
protected:
    std::string path(const QString& name) const { return temp.str(name); }
    void make(const QString& name) { writeFile(temp.file(name), "x"); }
    // QDir::rename doesn't create the target's parent, so it is made first. A rename within one
    // file system keeps the inode, which gives a bookmark something to follow. A failed ASSERT
    // leaves only this helper, and the test goes on.
    void move(const QString& from, const QString& to) {
        QDir().mkpath(QFileInfo(temp.file(to)).absolutePath());
        ASSERT_TRUE(QDir().rename(temp.file(from), temp.file(to))) << from.toStdString();
    }
    TempDir temp;
};

TEST_F(LibraryDisk, BookmarksFollowRenamedFilesAndMovedFolders) {
    make("Shoot/day 1/a.mov");
    make("Shoot/b.mov");
    const auto folder = makeBookmark(path("Shoot"));
    const auto file = makeBookmark(path("Shoot/b.mov"));
    ASSERT_TRUE(folder && file);
    EXPECT_EQ(resolveBookmark(*folder), path("Shoot")) << "an item still in place resolves to its path";

    move("Shoot", "Archive/2024/Shoot (old)");
    EXPECT_EQ(resolveBookmark(*folder), path("Archive/2024/Shoot (old)"));
    // The file has now moved twice, once with its folder and once by itself under a new name,
    // while its bookmark still dates from the first place.
    move("Archive/2024/Shoot (old)/b.mov", "Archive/2024/Shoot (old)/day 1/b renamed.mov");
    EXPECT_EQ(resolveBookmark(*file), path("Archive/2024/Shoot (old)/day 1/b renamed.mov"));

    // Gone for good: nothing to follow.
    QDir(temp.file("Archive")).removeRecursively();
    EXPECT_FALSE(resolveBookmark(*file));
}

TEST_F(LibraryDisk, AFolderBookmarkIsNeverAFileAndTheOlderFormStillReads) {
    make("Shoot/a.mov");
    struct stat st {};
    ASSERT_EQ(::stat(path("Shoot/a.mov").c_str(), &st), 0);
    // Built by hand from path, device and inode, so the form being read doesn't depend on what
    // makeBookmark writes.
    const std::string older = R"({"path":")" + path("Shoot/a.mov") + R"(","device":)" + std::to_string(st.st_dev) +
                              R"(,"file":)" + std::to_string(st.st_ino) + "}";
    const json::Bytes bytes{std::vector<std::uint8_t>(older.begin(), older.end())};
    // After the rename the stored path is stale, so only device and inode can lead to the file.
    move("Shoot/a.mov", "Shoot/c.mov");
    EXPECT_EQ(resolveBookmark(bytes), path("Shoot/c.mov"));
    // Among these are a list instead of an object, a relative path, and an entry without device
    // and file.
    for (const char* broken : {"", "[]", R"({"path":"relative","device":1,"file":2})", R"({"path":"/x"})"}) {
        const std::string text = broken;
        EXPECT_FALSE(Bookmark::decode(json::Bytes{std::vector<std::uint8_t>(text.begin(), text.end())})) << broken;
    }
}

TEST(Trash, PathsInTrashFolders) {
    const std::string home = (xdgDataHome() + "/Trash").toStdString();
    // A path counts when it lies below a trash folder, so "/home/u/.Trash" itself doesn't. The
    // folder name has to match whole: "My.Trash" fails, and after ".Trash-" a number is needed, so
    // "-1000" passes while "-x" and a bare "-" fail. The data home's "Trash" counts without a dot.
    const struct {
        std::string path;
        bool inTrash;
    } cases[] = {
        {"/home/u/.Trash/Shoot", true},       {"/media/disk/.Trash-1000/files/Shoot", true},
        {home + "/files/Shoot", true},        {"/home/u/Shoot", false},
        {"/home/u/.Trash", false},            {"/media/disk/.Trash-x/Shoot", false},
        {"/home/u/My.Trash/Shoot", false},    {"/media/disk/.Trash-/Shoot", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isInTrash(c.path), c.inTrash) << c.path;
}

TEST_F(LibraryDisk, MovesIntoTheTrashAreNotFollowed) {
    make("Shoot/a.mov");
    make("Loose/b.mov");
    Project p;
    p.folders = CowVector<MediaFolder>{MediaFolder{.path = path("Shoot"), .bookmark = makeBookmark(path("Shoot"))}};
    p.assets.push_back(MediaAsset{.path = path("Shoot/a.mov"), .bookmark = makeBookmark(path("Shoot/a.mov"))});
    p.assets.push_back(MediaAsset{.path = path("Loose/b.mov"), .bookmark = makeBookmark(path("Loose/b.mov"))});
    // Both moves are plain renames that the bookmarks could follow; the trash rule is what keeps
    // the result empty.
    move("Shoot", ".Trash/Shoot");
    move("Loose/b.mov", "Loose/.Trash/b.mov");
    EXPECT_TRUE(LibraryOnDisk::followMoves(p).empty());

    // The project still holds the old paths, so the folder is followed from there as soon as it is
    // out of the trash.
    move(".Trash/Shoot", "Elsewhere/Shoot");
    const auto moves = LibraryOnDisk::followMoves(p);
    ASSERT_EQ(moves.folders.size(), 1u);
    EXPECT_EQ(moves.folders[0], std::make_pair(path("Shoot"), path("Elsewhere/Shoot")));
    // The other file, b.mov, still lies in "Loose/.Trash", so it isn't reported either.
    EXPECT_TRUE(moves.files.empty()) << "the folder's move already finds its file";
}

TEST_F(LibraryDisk, HeldMediaNamesCountUpBeforeTheExtension) {
    // Counting starts at 2 and goes on to the first free name. The number goes before the last
    // dot, so "clip.tar.gz" becomes "clip.tar 2.gz"; a leading dot starts no extension, so
    // ".hidden" becomes ".hidden 2".
    const struct {
        const char* name;
        std::vector<const char*> taken;
        const char* free;
    } cases[] = {
        {"IMG_0001.mov", {}, "IMG_0001.mov"},
        {"IMG_0001.mov", {"IMG_0001.mov"}, "IMG_0001 2.mov"},
        {"IMG_0001.mov", {"IMG_0001.mov", "IMG_0001 2.mov"}, "IMG_0001 3.mov"},
        {"notes", {"notes"}, "notes 2"},
        {"clip.tar.gz", {"clip.tar.gz"}, "clip.tar 2.gz"},
        {".hidden", {".hidden"}, ".hidden 2"},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps names taken in one from counting in the next.
        TempDir dir;
        for (const char* t : c.taken) writeFile(dir.file(t), "x");
        EXPECT_EQ(HeldMedia::unused(dir.str(c.name)), dir.str(c.free)) << c.name;
    }
}

TEST_F(LibraryDisk, OnlyOneSameNamedMediaFileReplacesAMissingOne) {
    make("A/Clip.MP4");
    make("A/clip.txt");
    make("B/clip.mp4");
    make("B/clip.m4v");
    make("C/clip.mp4");
    // No clip.mov exists here; each asset is matched in its own folder by base name, with another
    // media extension allowed.
    const MediaAsset a{.path = path("A/clip.mov")}, b{.path = path("B/clip.mov")}, c{.path = path("C/clip.mov")};
    const auto found = LibraryOnDisk::replacementCandidates({a, b, c}, {path("C/clip.mp4")});
    EXPECT_EQ(found.at(a.id), std::vector<std::string>{path("A/Clip.MP4")}) << "letter case ignored, no text files";
    EXPECT_EQ(found.at(b.id).size(), 2u);
    // at() would throw without an entry, so an asset with no candidate still has to get an empty
    // list.
    EXPECT_TRUE(found.at(c.id).empty()) << "a file another asset already has is no candidate";
}

TEST(LibraryTexts, MissingMediaAndRelinkMessages) {
    auto one = LibraryTexts::missingFiles({"b.mov"});
    EXPECT_EQ(one.title, "1 media file is missing");
    EXPECT_EQ(one.text, "b.mov\n\nLocate one and any others in the same folder are found too.");
    // Six names are listed and the rest shrink to one ellipsis line, so of seven only the last is
    // cut.
    auto seven = LibraryTexts::missingFiles({"1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(seven.title, "7 media files are missing");
    EXPECT_EQ(seven.text, "1\n2\n3\n4\n5\n6\n\u2026\n\nLocate one and any others in the same folder are found too.");
    auto folder = LibraryTexts::missingFolder("Shoot", 1);
    EXPECT_EQ(folder.title, "The folder \u201CShoot\u201D is missing");
    EXPECT_EQ(folder.text, "1 item in it can't be found. Locate the folder and everything in it is found again.");
    EXPECT_EQ(LibraryTexts::missingFolder("Shoot", 3).text,
              "3 items in it can't be found. Locate the folder and everything in it is found again.");
    EXPECT_EQ(LibraryTexts::cantReplace("a.mov", "b.mov"), "\u201Ca.mov\u201D can't be used in place of \u201Cb.mov\u201D.");
    // Zero failures give no text at all, so a caller has nothing to show.
    EXPECT_EQ(LibraryTexts::notBroughtIn(0), std::nullopt);
    EXPECT_EQ(LibraryTexts::notBroughtIn(1), "One file couldn't be brought in.");
    EXPECT_EQ(LibraryTexts::notBroughtIn(2), "2 files couldn't be brought in.");
}

}  // namespace
}  // namespace qf::test
