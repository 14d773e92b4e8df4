// Free names beside a file: nothing on disk is ever named again, names the
// caller keeps for itself are passed over, and the number goes before the
// last extension only.

#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/core/free_name.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// Asks for one name per case and compares full paths. Candidates run from the asked name to number
// 2, 3 and on until one is neither on disk nor kept: with Film.mp4 on disk and Film 2.mp4 kept,
// the answer is Film 3.mp4.
TEST(FreeName, NothingOnDiskOrKeptByTheCallerIsNamedAgain) {
    struct Case {
        const char* what;
        std::string asked;
        std::vector<std::string> files, folders, brokenLinks, kept;
        std::string expected;
    };
    // For Cut v1.2.room the split is at the last dot, so the 2 goes between Cut v1.2 and .room.
    const std::vector<Case> cases = {
        {"free", "Cut.room", {}, {}, {}, {}, "Cut.room"},
        {"a file there", "Cut.room", {"Cut.room"}, {}, {}, {}, "Cut 2.room"},
        {"a run of numbers taken", "Cut.room", {"Cut.room", "Cut 2.room", "Cut 3.room"}, {}, {}, {}, "Cut 4.room"},
        {"a folder of that name", "Film.mp4", {}, {"Film.mp4"}, {}, {}, "Film 2.mp4"},
        {"a link to nothing", "Film.mp4", {}, {}, {"Film.mp4"}, {}, "Film 2.mp4"},
        {"kept by the caller", "Film.mp4", {}, {}, {}, {"Film.mp4", "Film 2.mp4"}, "Film 3.mp4"},
        {"kept and on disk in turn", "Film.mp4", {"Film.mp4"}, {}, {}, {"Film 2.mp4"}, "Film 3.mp4"},
        {"dots in the name", "Cut v1.2.room", {"Cut v1.2.room"}, {}, {}, {}, "Cut v1.2 2.room"},
        {"no extension", "Notes", {"Notes"}, {}, {}, {}, "Notes 2"},
        {"another extension is another name", "Song.mp3", {"Song.wav"}, {}, {}, {}, "Song.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files made for one cannot take names in the next.
        TempDir dir;
        for (const std::string& f : c.files) writeFile(dir.file(QString::fromStdString(f)), "x");
        for (const std::string& f : c.folders) ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromStdString(f)));
        // The target is never created, so a check that follows links would find nothing there and
        // hand out the link's own name.
        for (const std::string& f : c.brokenLinks)
            ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file(QString::fromStdString(f))));
        std::set<std::string> kept;
        // Stored as full paths, because the predicate is given the full path of a candidate.
        for (const std::string& k : c.kept) kept.insert(dir.str(QString::fromStdString(k)));
        const std::string got = freeNumberedName(dir.str(QString::fromStdString(c.asked)),
                                                 [&](const std::string& path) { return kept.count(path) > 0; });
        EXPECT_EQ(got, dir.str(QString::fromStdString(c.expected)));
    }
}

}  // namespace
}  // namespace qf::test
