#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QDir>
#include <QFile>

#include "platform/core/defaults.h"
#include "render/look_library.h"
#include "support/temp_dir.h"

using namespace qf;

namespace {

struct LibraryFixture : ::testing::Test {
    qf::test::TempDir dir;
    Defaults defaults{dir.file("config/defaults.json")};

    std::string touch(const QString& rel) {
        qf::test::writeFile(dir.file(rel), "LUT_3D_SIZE 2\n");
        return dir.file(rel).toStdString();
    }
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
    EXPECT_EQ(lib.recentShown(), std::vector<std::string>{b});
    EXPECT_EQ(lib.recent().size(), 2u);
}

TEST_F(LibraryFixture, AddingAFolderWithoutLutsGivesTheMessage) {
    QDir().mkpath(dir.file("Grades"));
    touch("Grades/readme.txt");
    LookLibrary lib(defaults);
    auto message = lib.add(dir.str("Grades"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->toStdString(), "There are no .cube LUTs in “Grades”.");
    EXPECT_FALSE(defaults.has("lookFolders"));
}

TEST_F(LibraryFixture, AddMovesToEndAndRemoveRewrites) {
    touch("One/x.cube");
    touch("Two/y.cube");
    LookLibrary lib(defaults);
    int changes = 0;
    QObject::connect(&lib, &LookLibrary::foldersChanged, [&] { ++changes; });
    EXPECT_FALSE(lib.add(dir.str("One")));
    EXPECT_FALSE(lib.add(dir.str("Two")));
    EXPECT_FALSE(lib.add(dir.str("One")));
    EXPECT_EQ(stored("lookFolders"), (std::vector<std::string>{dir.str("Two"), dir.str("One")}));
    ASSERT_EQ(lib.folders().size(), 2u);
    EXPECT_EQ(lib.folders()[1].files, std::vector<std::string>{dir.str("One/x.cube")});
    int before = changes;
    lib.remove(dir.str("Missing"));
    EXPECT_EQ(stored("lookFolders"), (std::vector<std::string>{dir.str("Two"), dir.str("One")}));
    EXPECT_EQ(changes, before);  // nothing changed, nobody told
    lib.remove(dir.str("Two"));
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
    EXPECT_FALSE(lib.chooseFolder());
    QString seenPrompt;
    LookLibrary::setFolderChooser([&](const QString& prompt, const QString&) -> std::optional<std::string> {
        seenPrompt = prompt;
        return dir.str("Pick");
    });
    EXPECT_FALSE(lib.chooseFolder());
    EXPECT_EQ(seenPrompt, "Add");
    EXPECT_EQ(lib.folders().size(), 1u);
    LookLibrary::setFolderChooser(nullptr);
}
