/*
 * Checks folder scanning on real directory trees built in a temporary folder, then the project
 * operations that hide, prune and move linked paths, using paths that are not created on disk. The
 * scan tests write their files first and compare the whole returned list, so order counts as much
 * as content. The later tests build a Project through one helper and look at folders, assets and
 * hidden entries together, because pruning and moving must keep these lists in step.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "model/media_tree.h"
#include "model/project.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using Paths = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(MediaScan, ListsOnlyVisibleMediaFilesOutsidePackages) {
    test::TempDir dir;
    for (const char* name : {"a.mov", "notes.txt", ".hidden.mov", ".cache/inside.mov", "Player.app/Contents/intro.mov",
                             "Library.fcpbundle/clip.mp4", "CLIP.MKV", "sub/clip 10.mp4", "sub/clip 2.wav",
                             "sub/deeper/still.JPG", "noext", "odd.mov.txt", "sub/x.opus"})
        test::writeFile(dir.file(name), "x");
    // The link's target is already listed under its own name, so leaving links out keeps one file
    // from appearing twice.
    fs::create_symlink(dir.str("a.mov"), dir.str("link.mov"));
    fs::create_directory(dir.str("elsewhere"));
    test::writeFile(dir.file("elsewhere/far.mov"), "x");
    fs::create_directory_symlink(dir.str("elsewhere"), dir.str("linked dir"));
    // A pipe has a media extension here but is no regular file, and opening one to read would wait
    // for a writer.
    ASSERT_EQ(mkfifo(dir.str("pipe.mov").c_str(), 0600), 0);

    const std::string root = dir.str();
    // Names sort without regard to case and digits sort by value: CLIP.MKV stands between a.mov
    // and elsewhere, and clip 2 precedes clip 10.
    EXPECT_EQ(MediaFolder::mediaFiles(root),
              (Paths{root + "/a.mov", root + "/CLIP.MKV", root + "/elsewhere/far.mov", root + "/sub/clip 2.wav",
                     root + "/sub/clip 10.mp4", root + "/sub/deeper/still.JPG", root + "/sub/x.opus"}));
}

TEST(MediaScan, PathsKeepTheCallersSpellingOfTheFolder) {
    test::TempDir dir;
    test::writeFile(dir.file("real/Shoot/a.mov"), "x");
    // The scanned folder may itself be a link, although links met inside a folder are not
    // followed.
    fs::create_directory_symlink(dir.str("real/Shoot"), dir.str("alias"));
    const std::string viaLink = dir.str("alias");
    EXPECT_EQ(MediaFolder::mediaFiles(viaLink), (Paths{viaLink + "/a.mov"}));
    EXPECT_EQ(MediaFolder::mediaFiles(viaLink + "/"), (Paths{viaLink + "/a.mov"}));
    EXPECT_TRUE(MediaFolder::mediaFiles(dir.str("missing")).empty());
    EXPECT_TRUE(MediaFolder::mediaFiles(dir.str("real/Shoot/a.mov")).empty()) << "a file is not a folder";
}

TEST(MediaScan, AFolderOfThousandsOfFoldersIsListedWholeUnderTheOpenFileLimit) {
    test::TempDir dir;
    constexpr int kFolders = 600;
    for (int i = 0; i < kFolders; ++i) test::writeFile(dir.file(QString("Card/DCIM %1/clip.mp4").arg(i)), "x");
    test::writeFile(dir.file("Card/DCIM 7/deeper/still/more/last.mov"), "x");
    // Far fewer files may be open than there are folders, as on many desktops.
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit tight = was;
    // Only the soft limit drops. The hard limit stays as it was, so an ordinary process may raise
    // the soft one again afterwards.
    tight.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const Paths listed = MediaFolder::mediaFiles(dir.str("Card"));
    // The limit applies to the whole process, so it is put back before the results are checked and
    // before other tests open files.
    setrlimit(RLIMIT_NOFILE, &was);
    // 600 clips plus the one deep file make 601; a folder that could not be opened would lower the
    // number.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(kFolders + 1));
    EXPECT_NE(std::find(listed.begin(), listed.end(), dir.str("Card/DCIM 7/deeper/still/more/last.mov")), listed.end());
}

TEST(MediaScan, UnreadableSubfolderIsSkipped) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    test::TempDir dir;
    test::writeFile(dir.file("open/a.mov"), "x");
    test::writeFile(dir.file("closed/b.mov"), "x");
    fs::permissions(dir.str("closed"), fs::perms::none);
    EXPECT_EQ(MediaFolder::mediaFiles(dir.str()), (Paths{dir.str("open/a.mov")}));
    // An ordinary user can delete b.mov only with write and search permission on its folder, so
    // these return before the test ends.
    fs::permissions(dir.str("closed"), fs::perms::owner_all);
}

TEST(MediaScan, TypeTable) {
    for (const char* e : {"mov",  "MP4", "m4a", "wav", "png", "heic", "mkv",  "webm", "avi", "flv",  "wmv", "mts",
                          "m2ts", "ts",  "mxf", "ogv", "ogg", "opus", "flac", "3gp",  "mpg", "mpeg", "vob", "f4v"})
        EXPECT_TRUE(MediaFolder::isMediaExtension(e)) << e;
    for (const char* e : {"", "txt", "pdf", "room", "app"}) EXPECT_FALSE(MediaFolder::isMediaExtension(e)) << e;
    EXPECT_EQ(&MediaFolder::types(), &MediaFolder::types());
}

// Builds a project from bare paths. The folder list is present even when empty, while a nullopt
// hidden argument leaves hiddenMedia absent.
Project linked(const Paths& folders, const Paths& assets, std::optional<Paths> hidden) {
    Project p;
    p.folders = CowVector<MediaFolder>{};
    for (const auto& f : folders) p.folders->push_back(MediaFolder{.path = f});
    for (const auto& a : assets) p.assets.push_back(MediaAsset{.path = a, .name = a});
    if (hidden) p.hiddenMedia = CowVector<std::string>(*hidden);
    return p;
}

TEST(FolderOperations, IsHidden) {
    Project p = linked({}, {}, Paths{"/m/Old", "/m/one.mov"});
    EXPECT_TRUE(p.isHidden("/m/Old"));
    EXPECT_TRUE(p.isHidden("/m/Old/a.mov"));
    EXPECT_TRUE(p.isHidden("/m/one.mov"));
    // The text /m/Older begins with /m/Old, but no slash follows, so it counts as a sibling and
    // stays visible.
    EXPECT_FALSE(p.isHidden("/m/Older/a.mov"));
    EXPECT_FALSE(p.isHidden("/m/one.mov.bak"));
    EXPECT_FALSE(Project().isHidden("/m/Old"));
}

TEST(FolderOperations, PruneFolders) {
    Project p = linked({"/m/Full", "/m/EmptyKept", "/m/EmptyDropped"}, {"/m/Full/a.mov"},
                       Paths{"/m/Full/x.mov", "/m/EmptyDropped/y.mov", "/other/z.mov", "/m/EmptyKept"});
    const Uuid kept = (*p.folders)[1].id;
    // Full stays because it holds an asset, EmptyKept because its id is passed in. EmptyDropped
    // goes with its hidden entry, and /other/z.mov goes too because it lies in no remaining
    // folder.
    p.pruneFolders({kept});
    ASSERT_TRUE(p.folders);
    ASSERT_EQ(p.folders->size(), 2u);
    EXPECT_EQ((*p.folders)[0].path, "/m/Full");
    EXPECT_EQ((*p.folders)[1].path, "/m/EmptyKept");
    EXPECT_EQ(p.hiddenMedia->get(), (Paths{"/m/Full/x.mov", "/m/EmptyKept"}));

    // When the last folder goes, both lists become absent instead of staying as empty lists.
    Project none = linked({"/m/Gone"}, {}, Paths{"/m/Gone/a.mov"});
    none.pruneFolders({});
    EXPECT_FALSE(none.folders);
    EXPECT_FALSE(none.hiddenMedia);

    Project noFolders;
    noFolders.hiddenMedia = CowVector<std::string>{"/x"};
    noFolders.pruneFolders({});
    EXPECT_TRUE(noFolders.hiddenMedia) << "without a folder list nothing is touched";
}

TEST(FolderOperations, MovePaths) {
    Project p =
        linked({"/m/Shoot", "/m/Shoot/Inner", "/m/Shoot 2"},
               {"/m/Shoot/a.mov", "/m/Shoot 2/b.mov", "/m/Shoot/Inner/c.mov"}, Paths{"/m/Shoot/old", "/m/Shoots"});
    // Each stored path is matched on its own: this asset lies outside the moved folder while its
    // playable file lies inside, so only playablePath changes.
    p.assets.at(1).playablePath = "/m/Shoot/cache/b.mp4";
    p.assets.at(0).relativePath = "../m/Shoot/a.mov";
    Project before = p;

    p.movePaths("/m/Shoot", "/n/Moved");
    EXPECT_EQ(p.assets[0].path, "/n/Moved/a.mov");
    EXPECT_EQ(p.assets[0].relativePath, before.assets[0].relativePath) << "refreshed only at the next save";
    EXPECT_EQ(p.assets[1].path, "/m/Shoot 2/b.mov");
    EXPECT_EQ(p.assets[1].playablePath, "/n/Moved/cache/b.mp4");
    EXPECT_EQ(p.assets[2].path, "/n/Moved/Inner/c.mov");
    EXPECT_EQ((*p.folders)[0].path, "/n/Moved");
    EXPECT_EQ((*p.folders)[1].path, "/n/Moved/Inner");
    EXPECT_EQ((*p.folders)[2].path, "/m/Shoot 2");
    EXPECT_EQ(p.hiddenMedia->get(), (Paths{"/n/Moved/old", "/m/Shoots"}));
    EXPECT_EQ((*p.folders)[0].id, (*before.folders)[0].id);

    Project same = before;
    same.movePaths("/m/Shoot", "/m/Shoot");
    EXPECT_EQ(same, before);
    // Shared storage shows that a move onto the same path does not even write to the asset list;
    // equality alone could not tell.
    EXPECT_TRUE(same.assets.sharesStorageWith(before.assets));

    Project file = before;
    file.movePaths("/m/Shoot/a.mov", "/n/a.mov");
    EXPECT_EQ(file.assets[0].path, "/n/a.mov");
    EXPECT_EQ(file.assets[2].path, before.assets[2].path);

    // A differently composed spelling of the old folder still moves.
    Project accent = linked({}, {"/m/Cafe\u0301/a.mov"}, std::nullopt);
    // The stored folder takes 9 bytes and this argument 8, so cutting the prefix by the argument's
    // byte length would leave part of the accent behind.
    accent.movePaths("/m/Caf\u00e9", "/n");
    EXPECT_EQ(accent.assets[0].path, "/n/a.mov");

    // A trailing "/" on either side still joins the part below with one "/".
    struct Join {
        const char *from, *to, *result;
    } joins[] = {
        {"/m/Shoot/", "/n/Moved", "/n/Moved/a.mov"},
        {"/m/Shoot", "/n/Moved/", "/n/Moved/a.mov"},
        {"/m/Shoot/", "/n/Moved/", "/n/Moved/a.mov"},
        {"/m/Shoot/a.mov", "/n/b.mov", "/n/b.mov"},
    };
    for (const auto& j : joins) {
        Project q = linked({}, {"/m/Shoot/a.mov"}, std::nullopt);
        q.movePaths(j.from, j.to);
        EXPECT_EQ(q.assets[0].path, j.result) << j.from << " -> " << j.to;
    }
}

}  // namespace
}  // namespace qf
