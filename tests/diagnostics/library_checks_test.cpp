// The media library family: its picture and length tests at their edges,
// the Trash of a borrowed data home, and the run's course when fixtures are
// missing or unusable.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "diagnostics/library_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "media/bookmark.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

TEST(LibraryChecksTest, TheReloadRunsOnASpreadOfHalfASecondOrMore) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, double>> videos;  // longest first
        bool runs;
    };
    const Case cases[] = {
        {"no video", {}, false},
        {"one video", {{"a.mp4", 10}}, false},
        {"0.4 s apart", {{"a.mp4", 4.4}, {"b.mp4", 4.0}}, false},
        {"exactly 0.5 s apart", {{"a.mp4", 4.5}, {"b.mp4", 4.0}}, true},
        {"only the ends count", {{"a.mp4", 10}, {"b.mp4", 9.9}, {"c.mp4", 2}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(reloadCanRun(c.videos), c.runs) << c.what;
}

// A 1280 × 720 frame whose leftmost `bar` columns are black, the rest grey.
QImage frame(QImage::Format format, int bar) {
    QImage image(1280, 720, format);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < bar; ++x) image.setPixelColor(x, y, Qt::black);
    return image;
}

TEST(LibraryChecksTest, TheLeftEdgeIsReadAlikeInEveryPixelLayout) {
    // The bytes of the second pixel are read through a colour-first layout,
    // so a layout with blue first or alpha first gives the same answer.
    for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_ARGB32, QImage::Format_RGB32,
                                  QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied}) {
        EXPECT_TRUE(leftEdgeIsBlack(frame(format, 280))) << format;   // pillarboxed portrait picture
        EXPECT_FALSE(leftEdgeIsBlack(frame(format, 0))) << format;    // picture drawn unturned
        EXPECT_FALSE(leftEdgeIsBlack(frame(format, 1))) << format;    // only the first pixel is dark
    }
    QImage nearlyBlack(4, 4, QImage::Format_RGBA8888);
    nearlyBlack.fill(QColor(10, 10, 9));
    EXPECT_TRUE(leftEdgeIsBlack(nearlyBlack));  // 29
    nearlyBlack.fill(QColor(10, 10, 10));
    EXPECT_FALSE(leftEdgeIsBlack(nearlyBlack));  // 30
    EXPECT_FALSE(leftEdgeIsBlack(QImage()));
}

TEST(LibraryChecksTest, TrashingUnderABorrowedDataHomeLeavesTheTestersTrashAlone) {
    struct Case {
        const char* what;
        std::optional<QByteArray> former;
    };
    const Case cases[] = {{"a data home was set", QByteArray("/somewhere/data")}, {"none was set", std::nullopt}};
    const std::optional<QByteArray> outer =
        qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt;
    for (const Case& c : cases) {
        test::TempDir temp;
        if (c.former)
            qputenv("XDG_DATA_HOME", *c.former);
        else
            qunsetenv("XDG_DATA_HOME");
        test::writeFile(temp.file("work/air.mp4"), "movie");
        {
            const DataHomeScope scope(temp.file("private"));
            const auto trashed = moveToTrash(temp.file("work/air.mp4"));
            ASSERT_TRUE(trashed) << c.what;
            EXPECT_TRUE(trashed->startsWith(temp.file("private/Trash/files/")))
                << c.what << " " << trashed->toStdString();
            EXPECT_TRUE(isInTrash(trashed->toStdString())) << c.what;
            EXPECT_FALSE(QFileInfo::exists(temp.file("work/air.mp4"))) << c.what;
            deleteFromTrash(*trashed);
            EXPECT_TRUE(QDir(temp.file("private/Trash/files")).isEmpty()) << c.what;
            EXPECT_TRUE(QDir(temp.file("private/Trash/info")).isEmpty()) << c.what;
        }
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_DATA_HOME"), c.former.has_value()) << c.what;
        if (c.former) {
            EXPECT_EQ(qgetenv("XDG_DATA_HOME"), *c.former) << c.what;
        }
    }
    if (outer)
        qputenv("XDG_DATA_HOME", *outer);
    else
        qunsetenv("XDG_DATA_HOME");
}

class LibraryRunTest : public ::testing::Test {
protected:
    LibraryRunTest() {
        setLogSinkForTesting([this](std::string_view line) { lines.emplace_back(line); });
        QDir().mkpath(temp.file("media"));
        QDir().mkpath(temp.file("out"));
    }
    ~LibraryRunTest() override { setLogSinkForTesting({}); }

    // Runs the family's check `name` and then a passing check; the status.
    int runOne(const std::string& name) {
        CheckTable all;
        addLibraryChecks(all);
        CheckTable table;
        for (const CheckEntry& e : all.entries())
            if (e.name == name) table.add(e);
        table.add({"ZOOM", "ZOOM", "", {}, inOneTurn([](SelfTestRun& run) {
                       SelfTest::log("ZOOM OK");
                       run.verdict.join(true);
                   })});
        auto state = std::make_shared<SelfTestRun>();
        state->mediaDir = temp.file("media");
        state->outDir = temp.file("out");
        auto status = std::make_shared<int>(-1);
        SelfTest::runChecks(state, std::move(table), [status](int s) { *status = s; });
        waitUntil([&] { return *status != -1; }, 240000);
        return *status;
    }
    void media(const QString& name, const QString& from) { ASSERT_TRUE(QFile::copy(from, temp.file(name))); }

    test::TempDir temp;
    std::vector<std::string> lines;
};

TEST_F(LibraryRunTest, RotatedFixturesMissingSkipAndUnusableOnesFail) {
    EXPECT_EQ(runOne("RELOAD ROTATED"), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "RELOAD ROTATED SKIP needs rot/plain.mov and rot/tagged.mov next to the out folder",
                         "ZOOM OK", "SELFTEST OK"}));
    EXPECT_FALSE(QFileInfo::exists(temp.file("out/rotate-test")));

    lines.clear();
    QDir().mkpath(temp.file("rot"));
    media("rot/plain.mov", test::MediaFixtures::shared().garbage());
    media("rot/tagged.mov", test::MediaFixtures::shared().garbage());
    EXPECT_EQ(runOne("RELOAD ROTATED"), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"RELOAD ROTATED FAIL no import", "ZOOM OK", "SELFTEST FAIL"}));
    EXPECT_FALSE(QFileInfo::exists(temp.file("out/rotate-test")));
}

TEST_F(LibraryRunTest, OnlyAMissingStreetFileEndsTheRun) {
    // Nothing to link: the street file is missing, and the run ends at once.
    EXPECT_EQ(runOne("FOLDERS"), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"FOLDERS FAIL import=false added=false", "SELFTEST FAIL"}));

    // Without the new file the check goes on to its full line, and so does the run.
    lines.clear();
    for (const char* name : {"media/a_clip.mp4", "media/c_clip.mp4", "media/d_clip.mp4"})
        media(name, test::MediaFixtures::shared().h264());
    EXPECT_EQ(runOne("FOLDERS"), 1);
    ASSERT_EQ(lines.size(), 3u);
    // Every later step is judged (the counts expect the new file, so some fail).
    EXPECT_TRUE(lines[0].starts_with("FOLDERS FAIL import=true added=false rename=")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" delete=true")) << lines[0];
    EXPECT_EQ(lines[1], "ZOOM OK");
    EXPECT_EQ(lines[2], "SELFTEST FAIL");
    EXPECT_FALSE(QFileInfo::exists(temp.file("out/folders-test")));
}

}  // namespace
}  // namespace qf::diagnostics
