#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QDir>
#include <QFile>

#include "platform/core/defaults.h"
#include "render/look_library.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

using namespace qf;

namespace {

struct LibraryFixture : ::testing::Test {
    qf::test::TempDir dir;
    Defaults defaults{dir.file("config/defaults.json")};

    std::string touch(const QString& rel) {
        qf::test::writeFile(dir.file(rel), "LUT_3D_SIZE 2\n");
        return dir.file(rel).toStdString();
    }
    // The library reads the disk off the main loop; this turns the loop until what it found has landed.
    static void settle(const LookLibrary& lib) { ASSERT_TRUE(qf::test::waitFor([&] { return !lib.busy(); })); }
    std::vector<std::string> stored(const char* key) {
        std::vector<std::string> out;
        if (auto v = defaults.value(key))
            for (const auto& s : *v) out.push_back(s.get<std::string>());
        return out;
    }
};

}  // namespace

TEST_F(LibraryFixture, StartsEmptyWithoutStoredKeys) {
    LookLibrary lib(defaults);
    settle(lib);
    EXPECT_TRUE(lib.recent().empty());
    EXPECT_TRUE(lib.folders().empty());
}

TEST_F(LibraryFixture, UsedKeepsEightNewestWithoutDuplicates) {
    LookLibrary lib(defaults);
    lib.used("Warm film");
    EXPECT_TRUE(lib.recent().empty());
    EXPECT_FALSE(defaults.has("lookRecent"));
    lib.used("/looks/Shout.CUBE");
    EXPECT_EQ(lib.recent(), std::vector<std::string>{"/looks/Shout.CUBE"});
    for (int i = 1; i <= 9; ++i) lib.used("/looks/l" + std::to_string(i) + ".cube");
    ASSERT_EQ(lib.recent().size(), 8u);
    EXPECT_EQ(lib.recent().front(), "/looks/l9.cube");
    EXPECT_EQ(lib.recent().back(), "/looks/l2.cube");
    lib.used("/looks/l5.cube");
    EXPECT_EQ(lib.recent().front(), "/looks/l5.cube");
    EXPECT_EQ(std::count(lib.recent().begin(), lib.recent().end(), "/looks/l5.cube"), 1);
    EXPECT_EQ(stored("lookRecent"), lib.recent());
    // A second library reads what the first stored.
    LookLibrary again(defaults);
    EXPECT_EQ(again.recent(), lib.recent());
}

TEST_F(LibraryFixture, RecentShownHidesDeletedFiles) {
    std::string a = touch("a.cube"), b = touch("b.cube");
    LookLibrary lib(defaults);
    lib.used(a);
    lib.used(b);
    QFile::remove(QString::fromStdString(a));
    lib.reload();  // each opening of the Look menu looks again
    settle(lib);
    EXPECT_EQ(lib.recentShown(), std::vector<std::string>{b});
    EXPECT_EQ(lib.recent().size(), 2u);
    // Used again (the user just picked it, so it is there), it shows at once.
    qf::test::writeFile(QString::fromStdString(a), "LUT_3D_SIZE 2\n");
    lib.used(a);
    EXPECT_EQ(lib.recentShown(), (std::vector<std::string>{a, b}));
}

TEST_F(LibraryFixture, AddingAFolderWithoutLutsGivesTheMessage) {
    QDir().mkpath(dir.file("Grades"));
    touch("Grades/readme.txt");
    LookLibrary lib(defaults);
    std::optional<std::optional<QString>> message;
    lib.add(dir.str("Grades"), [&](std::optional<QString> m) { message = m; });
    settle(lib);
    ASSERT_TRUE(message && *message);
    EXPECT_EQ((*message)->toStdString(), "There are no .cube LUTs in “Grades”.");
    EXPECT_FALSE(defaults.has("lookFolders"));
}

TEST_F(LibraryFixture, AddMovesToEndAndRemoveRewrites) {
    touch("One/x.cube");
    touch("Two/y.cube");
    LookLibrary lib(defaults);
    int changes = 0;
    QObject::connect(&lib, &LookLibrary::foldersChanged, [&] { ++changes; });
    // Added in a row, without waiting: they land in the order they were added.
    std::vector<std::optional<QString>> answers;
    for (const char* name : {"One", "Two", "One"})
        lib.add(dir.str(name), [&](std::optional<QString> m) { answers.push_back(m); });
    settle(lib);
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>(3, std::nullopt)));
    EXPECT_EQ(stored("lookFolders"), (std::vector<std::string>{dir.str("Two"), dir.str("One")}));
    ASSERT_EQ(lib.folders().size(), 2u);
    EXPECT_EQ(lib.folders()[1].files, std::vector<std::string>{dir.str("One/x.cube")});
    int before = changes;
    lib.remove(dir.str("Missing"));
    settle(lib);
    EXPECT_EQ(stored("lookFolders"), (std::vector<std::string>{dir.str("Two"), dir.str("One")}));
    EXPECT_EQ(changes, before);  // nothing changed, nobody told
    lib.remove(dir.str("Two"));
    settle(lib);
    EXPECT_EQ(lib.folders().size(), 1u);
}

TEST_F(LibraryFixture, ScanSortsNaturallySkipsHiddenAndDeepEntries) {
    touch("L/Look 10.cube");
    touch("L/Look 2.cube");
    touch("L/look 3.CUBE");
    touch("L/.hidden/h.cube");
    touch("L/.dot.cube");
    touch("L/a/b/c/four.cube");     // depth 4: listed
    touch("L/a/b/c/d/five.cube");   // depth 5: not
    touch("L/notes.txt");
    auto files = LookLibrary::scan(dir.str("L"));
    std::vector<std::string> names;
    for (auto& f : files) names.push_back(std::filesystem::path(f).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"four.cube", "Look 2.cube", "look 3.CUBE", "Look 10.cube"}));
    EXPECT_TRUE(LookLibrary::scan(dir.str("nowhere")).empty());
}

TEST_F(LibraryFixture, ScanStopsAtFourHundred) {
    for (int i = 0; i < 500; ++i) touch(QString("Many/l%1.cube").arg(i));
    EXPECT_EQ(LookLibrary::scan(dir.str("Many")).size(), 400u);
}

TEST_F(LibraryFixture, ChooseFolderUsesTheInstalledChooser) {
    touch("Pick/p.cube");
    LookLibrary lib(defaults);
    LookLibrary::setFolderChooser(nullptr);
    bool answered = false;
    lib.chooseFolder([&](std::optional<QString>) { answered = true; });
    settle(lib);
    EXPECT_FALSE(answered);  // no chooser: nothing to add, nothing to say
    QString seenPrompt;
    LookLibrary::setFolderChooser([&](const QString& prompt, const QString&) -> std::optional<std::string> {
        seenPrompt = prompt;
        return dir.str("Pick");
    });
    std::optional<std::optional<QString>> message;
    lib.chooseFolder([&](std::optional<QString> m) { message = m; });
    settle(lib);
    ASSERT_TRUE(message);  // answered, with no message: the folder went in
    EXPECT_FALSE(*message);
    EXPECT_EQ(seenPrompt, "Add");
    EXPECT_EQ(lib.folders().size(), 1u);
    LookLibrary::setFolderChooser(nullptr);
}

// Listing folders and looking for recent files happens off the main loop: reload() returns at once with
// the lists as they were, and the new ones land through the main loop, told once.
TEST_F(LibraryFixture, ReloadReadsTheDiskOffTheMainLoop) {
    touch("Grades/one.cube");
    defaults.set("lookFolders", std::vector<std::string>{dir.str("Grades"), dir.str("Gone")});
    LookLibrary lib(defaults);
    EXPECT_TRUE(lib.busy());
    EXPECT_TRUE(lib.folders().empty());  // the constructor's listing has not landed yet
    settle(lib);
    ASSERT_EQ(lib.folders().size(), 2u);
    EXPECT_EQ(lib.folders()[0].files, std::vector<std::string>{dir.str("Grades/one.cube")});
    EXPECT_TRUE(lib.folders()[1].files.empty());  // a folder gone from disk stays listed, empty

    int told = 0;
    QObject::connect(&lib, &LookLibrary::foldersChanged, [&] { ++told; });
    touch("Grades/two.cube");
    lib.reload();
    lib.reload();
    EXPECT_EQ(lib.folders()[0].files.size(), 1u);
    settle(lib);
    EXPECT_EQ(lib.folders()[0].files.size(), 2u);
    EXPECT_EQ(told, 1);
}

// A library that goes while its disk work runs hears nothing back, and nothing breaks.
TEST_F(LibraryFixture, ALibraryGoneBeforeItsScanLandsIsLeftAlone) {
    for (int i = 0; i < 200; ++i) touch(QString("Many/a/l%1.cube").arg(i));
    bool answered = false;
    {
        LookLibrary lib(defaults);
        lib.add(dir.str("Many"), [&](std::optional<QString>) { answered = true; });
    }
    LookLibrary other(defaults);
    settle(other);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(defaults.has("lookFolders"));
}
