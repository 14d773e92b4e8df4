/*
 * Checks how a project remembers media relative to its own folder and finds them again after a
 * move. Stamping stores a relative path beside each absolute one; resolving later joins these with
 * the project's new folder and takes over a candidate only if the old path is gone and the item is
 * of the right kind. Stamping must therefore happen before the move. The path-form tests need no
 * files, while the fixture works on real ones in a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "model/project.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

MediaAsset assetAt(const std::string& path) { return MediaAsset{.path = path, .name = "a"}; }

TEST(MediaPaths, RelativePathForms) {
    Project p;
    // Paths are compared component by component after resolving "." and "..". From /work/Film, the
    // disk under /Volumes shares only the root, so two steps up are needed. The common part is
    // dropped, and the rest keeps its own spelling, as the decomposed accent in the last entry
    // shows.
    struct Case {
        const char* path;
        const char* relative;
    } cases[] = {
        {"/work/Film/footage/a_main.mp4", "footage/a_main.mp4"},
        {"/work/Media/b.mov", "../Media/b.mov"},
        {"/work/Film", ""},
        {"/Volumes/Disk/c.mov", "../../Volumes/Disk/c.mov"},
        {"/work/film/d.mov", "../film/d.mov"},  // letter case differs: climb above it
        {"/work/Film/./x/../e.mov", "e.mov"},
        {"/work/Film/Cafe\u0301/f.mov", "Cafe\u0301/f.mov"},
    };
    for (const auto& c : cases) p.assets.push_back(assetAt(c.path));
    // The trailing slash must not count as a further component.
    p.stampRelativePaths("/work/Film/");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(p.assets[i].relativePath, cases[i].relative) << cases[i].path;

    // Canonically equivalent components count as common.
    Project accent;
    // The first path has the accented letter as one code point, the base as a letter plus a
    // combining accent. Compared byte by byte they would differ and give a path that climbs.
    accent.assets.push_back(assetAt("/work/Caf\u00e9/g.mov"));
    accent.stampRelativePaths("/work/Cafe\u0301");
    EXPECT_EQ(accent.assets[0].relativePath, "g.mov");

    // Folders are stamped too; an absent folder list stays absent; nothing else changes.
    Project q;
    q.assets.push_back(assetAt("/work/Film/a.mov"));
    q.assets.at(0).playablePath = "/cache/a.mp4";
    q.stampRelativePaths("/work/Film");
    EXPECT_FALSE(q.folders);
    EXPECT_EQ(q.assets[0].playablePath, "/cache/a.mp4");
    q.folders = CowVector<MediaFolder>{MediaFolder{.path = "/work/Film"}, MediaFolder{.path = "/work/Other"}};
    q.stampRelativePaths("/work/Film");
    // Empty means the project folder itself, which is not the same as absent.
    EXPECT_EQ((*q.folders)[0].relativePath, "");
    EXPECT_EQ((*q.folders)[1].relativePath, "../Other");
}

class MovedProject : public ::testing::Test {
protected:
    // A project folder with media beside and inside it, then moved whole.
    void SetUp() override {
        old_ = dir_.str("old/Film");
        now_ = dir_.str("new/Film");
        for (const char* f : {"old/Film/footage/a_main.mp4", "old/Film/footage/b.mov", "old/Film/Linked/c.mov",
                              "old/Film/Linked/sub/d.mov", "old/Media/e.mov"})
            test::writeFile(dir_.file(f), "x");
        // The tests refer to these by index: 1 and 2 lie inside the linked folder, 3 lies outside
        // the project folder, and 0 and 4 lie in it but outside the linked folder.
        project_.assets.push_back(assetAt(old_ + "/footage/a_main.mp4"));
        project_.assets.push_back(assetAt(old_ + "/Linked/c.mov"));
        project_.assets.push_back(assetAt(old_ + "/Linked/sub/d.mov"));
        project_.assets.push_back(assetAt(dir_.str("old/Media/e.mov")));
        project_.assets.push_back(assetAt(old_ + "/footage/b.mov"));
        project_.folders = CowVector<MediaFolder>{MediaFolder{.path = old_ + "/Linked"}};
        // Hidden media are plain paths without a relative form, so they can only follow through
        // the folder that contains them.
        project_.hiddenMedia = CowVector<std::string>{old_ + "/Linked/sub"};
        project_.stampRelativePaths(old_);
    }
    void move() {
        fs::create_directories(dir_.str("new"));
        // Moves the whole tree first, then lifts the project and its neighbour out side by side.
        // Nothing remains at the old paths, and "../Media" still leads from the project to the
        // media.
        fs::rename(dir_.str("old"), dir_.str("new/old-parent"));
        fs::rename(dir_.str("new/old-parent/Film"), now_);
        fs::rename(dir_.str("new/old-parent/Media"), dir_.str("new/Media"));
    }
    test::TempDir dir_;
    std::string old_, now_;
    Project project_;
};

TEST_F(MovedProject, FoldersCarryTheirAssetsAndAssetsAreFoundOneByOne) {
    move();
    Project p = project_;
    p.assets.at(4).relativePath.reset();  // added since the last save: stays missing
    // Only assets 0 and 3 count, being found one by one. Assets 1 and 2 come along when their
    // folder is found and aren't counted.
    EXPECT_EQ(p.resolveMovedMedia(now_), 2);
    EXPECT_EQ(p.assets[0].path, now_ + "/footage/a_main.mp4");
    EXPECT_EQ(p.assets[0].relativePath, "footage/a_main.mp4");
    EXPECT_EQ(p.assets[1].path, now_ + "/Linked/c.mov");
    EXPECT_EQ(p.assets[2].path, now_ + "/Linked/sub/d.mov");
    EXPECT_EQ(p.assets[3].path, dir_.str("new/Media/e.mov"));
    EXPECT_FALSE(p.assets[4].relativePath);
    EXPECT_EQ(p.assets[4].path, old_ + "/footage/b.mov");
    EXPECT_EQ((*p.folders)[0].path, now_ + "/Linked");
    EXPECT_EQ((*p.folders)[0].relativePath, "Linked");
    // The hidden path lies under the linked folder, so the folder's old prefix is exchanged for
    // the new one.
    EXPECT_EQ(p.hiddenMedia->get(), std::vector<std::string>{now_ + "/Linked/sub"});
}

TEST_F(MovedProject, ProjectFolderItselfLinked) {
    project_.folders = CowVector<MediaFolder>{MediaFolder{.path = old_}};
    project_.stampRelativePaths(old_);
    EXPECT_EQ((*project_.folders)[0].relativePath, "");
    move();
    // The empty relative path still resolves, to the new project folder itself, and takes the four
    // assets inside it along.
    EXPECT_EQ(project_.resolveMovedMedia(now_), 1) << "only the asset outside the project folder counts";
    EXPECT_EQ((*project_.folders)[0].path, now_);
    EXPECT_EQ(project_.assets[4].path, now_ + "/footage/b.mov");
}

TEST_F(MovedProject, ExistingPathsWin) {
    // Nothing moved: even a stale relative path leaves an existing asset alone.
    project_.assets.at(0).relativePath = "../Media/e.mov";
    Project before = project_;
    EXPECT_EQ(project_.resolveMovedMedia(old_), 0);
    EXPECT_EQ(project_, before);
}

TEST_F(MovedProject, CandidatesMustBeTheExpectedKindOfItem) {
    move();
    // The folder's candidate is a plain file; the assets' candidates are a
    // directory, a FIFO, a socket and a symbolic link to a regular file.
    fs::remove_all(now_ + "/Linked");
    // From here on the folder's name belongs to a regular file, which also serves as the target of
    // the symbolic link below.
    test::writeFile(QString::fromStdString(now_ + "/Linked"), "not a folder");
    fs::remove(now_ + "/footage/a_main.mp4");
    fs::create_directory(now_ + "/footage/a_main.mp4");
    // The name must be free first, because mkfifo fails on an existing one. The link below needs
    // the same.
    fs::remove(now_ + "/footage/b.mov");
    ASSERT_EQ(mkfifo((now_ + "/footage/b.mov").c_str(), 0600), 0);
    fs::remove(dir_.str("new/Media/e.mov"));
    fs::create_symlink(now_ + "/Linked", dir_.str("new/Media/e.mov"));

    Project p = project_;
    // The asset's own candidate can't exist under a plain file, so it is pointed at the socket
    // instead.
    p.assets.at(1).relativePath = "sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = now_ + "/sock";
    // A socket address holds only a short path. The strict comparison leaves room for the final
    // zero, which the zeroed structure supplies.
    ASSERT_LT(sockPath.size(), sizeof(addr.sun_path));
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    // Binding is what creates the socket's entry in the file system.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

    // Only the link counts, since it leads to a regular file.
    EXPECT_EQ(p.resolveMovedMedia(now_), 1);
    close(fd);
    EXPECT_EQ((*p.folders)[0].path, old_ + "/Linked") << "a file is no folder";
    EXPECT_EQ(p.assets[0].path, old_ + "/footage/a_main.mp4") << "a directory is no media file";
    EXPECT_EQ(p.assets[1].path, old_ + "/Linked/c.mov") << "a socket is no media file";
    EXPECT_EQ(p.assets[4].path, old_ + "/footage/b.mov") << "a FIFO is no media file";
    EXPECT_EQ(p.assets[3].path, dir_.str("new/Media/e.mov")) << "a link to a regular file is followed";
    // An asset that wasn't found keeps its relative path, so a later attempt can still use it.
    EXPECT_EQ(p.assets[0].relativePath, project_.assets[0].relativePath);
}

}  // namespace
}  // namespace qf
