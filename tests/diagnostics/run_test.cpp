// The run as a table: entries in run order, needs, and one verdict folded
// from every verdict line into the closing line and the exit status.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/run_order.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "editor/saved_document.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

// Drives the self-test runner with small hand-made check tables and with real media folders, and
// reads back both its exit status and the lines it logs. The fixture routes the log into a vector
// for the life of each test; runTable hands a table to SelfTest::runChecks and waits for the
// status callback, while entry and verdict build checks that need no callback of their own. The
// later tests go through SelfTest::setUp and SelfTest::run on temporary folders. Many tests
// compare the whole list of lines, so an extra line fails them as surely as a missing one.
class RunTest : public ::testing::Test {
protected:
    RunTest() {
        setLogSinkForTesting([this](std::string_view line) { lines.emplace_back(line); });
    }
    // The sink holds this, so it is taken out here, while the vector it appends to still exists:
    // members are destroyed only after the destructor's body.
    ~RunTest() override { setLogSinkForTesting({}); }

    // Runs the table on an empty state; the status, or -1 when it never ended.
    int runTable(CheckTable table, std::shared_ptr<SelfTestRun> state = std::make_shared<SelfTestRun>()) {
        // Shared with the callback rather than captured by reference: if the wait below gives up
        // first, a late callback still writes to a live int and not to a stack frame that is gone.
        auto status = std::make_shared<int>(-1);
        SelfTest::runChecks(state, std::move(table), [status](int s) { *status = s; });
        waitUntil([&] { return *status != -1; }, 10000);
        return *status;
    }

    static CheckEntry entry(const std::string& name, std::function<void(SelfTestRun&)> body) {
        return {name, name, "", {}, inOneTurn(std::move(body))};
    }
    // The name is captured by copy because the body runs long after this function, and perhaps the
    // caller's string, is gone.
    static CheckEntry verdict(const std::string& name, bool ok) {
        return entry(name, [name, ok](SelfTestRun& run) {
            SelfTest::log(ResultLine(name, ok).str());
            run.verdict.join(ok);
        });
    }

    std::vector<std::string> lines;
};

TEST_F(RunTest, TheClosingLineIsTheAndOfEveryVerdict) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> checks;  // name, 1 OK, 0 FAIL, -1 SKIP
        const char* closing;
        int status;
    };
    // The failing check stands between two passing ones, so a fold that kept only the first or the
    // last verdict would close with OK and be caught. An empty table is an AND over nothing and
    // therefore passes.
    const Case cases[] = {
        {"all pass", {{"STICKY", 1}, {"TRACKS", 1}}, "SELFTEST OK", 0},
        {"one fails", {{"STICKY", 1}, {"TRACKS", 0}, {"HISTORY", 1}}, "SELFTEST FAIL", 1},
        {"a skip changes nothing", {{"RELINK", -1}, {"TRACKS", 1}}, "SELFTEST OK", 0},
        {"nothing registered", {}, "SELFTEST OK", 0},
    };
    for (const Case& c : cases) {
        lines.clear();
        CheckTable table;
        for (const auto& [name, outcome] : c.checks) {
            // The adds are asserted because a refused entry would log nothing and upset the line
            // count below. The skipping body logs its line but joins no verdict, which is why it
            // cannot change the outcome.
            if (outcome >= 0) ASSERT_TRUE(table.add(verdict(name, outcome == 1)));
            else ASSERT_TRUE(table.add(entry(name, [name](SelfTestRun&) { SelfTest::log(skipLine(name, "two files")); })));
        }
        // The default state is made anew at each call, so a FAIL from one case cannot leak into
        // the next.
        EXPECT_EQ(runTable(table), c.status) << c.what;
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.closing) << c.what;
        // A later check still runs after a failing one: one line per check and the closing line.
        EXPECT_EQ(lines.size(), c.checks.size() + 1) << c.what;
    }
}

TEST_F(RunTest, EntriesRunInTheRunOrderWhateverOrderTheyWereAdded) {
    CheckTable table;
    EXPECT_TRUE(table.add(verdict("CAPTIONS", true)));
    EXPECT_TRUE(table.add(verdict("AUDIO CROSSFADE", true)));
    EXPECT_TRUE(table.add(verdict("MCP TOOLS", true)));
    EXPECT_FALSE(table.add(verdict("MCP TOOLS", true)));   // a place is taken once
    EXPECT_FALSE(table.add(verdict("NOT A CHECK", true)));  // and must exist
    runTable(table);
    // Added as captions, crossfade, tools, but run as crossfade, tools, captions. The two refused
    // entries leave no line behind.
    EXPECT_EQ(lines, (std::vector<std::string>{"AUDIO CROSSFADE OK", "MCP TOOLS OK", "CAPTIONS OK", "SELFTEST OK"}));
    // The order puts the crossfade right after the exports and the captions last.
    EXPECT_LT(placeInRunOrder("EXPORT tone"), placeInRunOrder("AUDIO CROSSFADE"));
    EXPECT_LT(placeInRunOrder("AUDIO CROSSFADE"), placeInRunOrder("EXPORT crossfade.wav"));
    EXPECT_LT(placeInRunOrder("EXPORT crossfade.wav"), placeInRunOrder("VOICE ISOLATION"));
    EXPECT_EQ(runOrder().back(), "CAPTIONS");
}

// One fixture serves both needs: at 3.9 s it is too short for the test asset, so MCP TOOLS fails
// without running its body, yet it has sound, so DOWNLOAD may run. DOWNLOAD's body logs nothing,
// hence the flag.
TEST_F(RunTest, AMissingNeedWritesItsFailLineAndTheRunGoesOn) {
    CheckTable table;
    bool ran = false;
    CheckEntry tools = entry("MCP TOOLS", [&](SelfTestRun&) { ran = true; });
    tools.tag = "MCP TOOLS";
    tools.needs.push_back(needsTestAsset(""));
    CheckEntry download = entry("DOWNLOAD", [&](SelfTestRun&) { ran = true; });
    download.needs.push_back(needsSoundSource("no audio to test with"));
    table.add(tools);
    table.add(download);
    table.add(verdict("SHORTCUTS", true));
    auto state = std::make_shared<SelfTestRun>();
    MediaAsset shortVideo;
    shortVideo.kind = MediaKind::video;
    shortVideo.hasAudio = true;
    shortVideo.duration = 3.9;  // under the test asset's 4 s, but a sound source
    state->fixtures.push_back(shortVideo);
    EXPECT_EQ(runTable(table, state), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"MCP TOOLS FAIL ", "SHORTCUTS OK", "SELFTEST FAIL"}));
    EXPECT_TRUE(ran);  // the download found its sound source
}

// The body never joins a verdict, yet the status is 1: ending early fails the run by itself. ZOOM
// would have passed, and the lack of its line shows that it was not run.
TEST_F(RunTest, AnEarlyEndSkipsTheRestAndStillCloses) {
    CheckTable table;
    table.add(entry("FOLDERS", [](SelfTestRun& run) {
        SelfTest::log("FOLDERS FAIL street file missing");
        run.endEarly();
    }));
    table.add(verdict("ZOOM", true));
    EXPECT_EQ(runTable(table), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"FOLDERS FAIL street file missing", "SELFTEST FAIL"}));
}

TEST_F(RunTest, AnAsynchronousBodyRunsToItsEndBeforeTheNextStarts) {
    CheckTable table;
    table.add({"STICKY", "STICKY", "", {}, [](SelfTestRun& run, CheckEntry::Done done) {
                   // The body returns at once and finishes from the event loop. The reference to
                   // run stays good because runTable holds the state until the run has ended, and
                   // done is copied into the timer's closure. Without waiting for done, TRACKS
                   // would log first.
                   QTimer::singleShot(30, [&run, done] {
                       SelfTest::log("STICKY OK");
                       run.verdict.join(true);
                       done();
                       done();  // a second call changes nothing
                   });
               }});
    table.add(verdict("TRACKS", true));
    EXPECT_EQ(runTable(table), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"STICKY OK", "TRACKS OK", "SELFTEST OK"}));
}

TEST_F(RunTest, TheSetUpImportsInNameOrderAndBuildsTheBaseProject) {
    test::TempDir temp;
    QDir().mkpath(temp.file("media/sub"));
    QDir().mkpath(temp.file("out"));
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().h264(), temp.file("media/b.mp4")));
    // The two names differ only in case, so this needs a file system that tells them apart:
    // QFile::copy does not overwrite, and would return false here otherwise.
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().silentMovie(), temp.file("media/B.mp4")));
    test::writeFile(temp.file("media/.hidden"), "not media");
    SelfTestRun run;
    run.mediaDir = temp.file("media");
    run.outDir = temp.file("out");
    ASSERT_TRUE(SelfTest::setUp(run));
    // Import lines are cut before " kind=" to leave out the media's details. A line without that
    // text is kept whole, since find then gives npos and substr runs to the end.
    std::vector<std::string> imports;
    for (const auto& l : lines)
        if (l.rfind("IMPORT", 0) == 0) imports.push_back(l.substr(0, l.find(" kind=")));
    // Code-point order: ".hidden", "B.mp4", "b.mp4", "sub"; hidden files and folders are offered too.
    EXPECT_EQ(imports, (std::vector<std::string>{"IMPORT FAIL .hidden", "IMPORT OK B.mp4", "IMPORT OK b.mp4",
                                                 "IMPORT FAIL sub"}));
    EXPECT_EQ(lines.front(), "base track: true");
    // The silent movie comes first but the main video must have sound.
    ASSERT_TRUE(run.mainVideo && run.secondVideo);
    EXPECT_EQ(QFileInfo(QString::fromStdString(run.mainVideo->path)).fileName(), "b.mp4");
    EXPECT_FALSE(run.firstAudio);
    EXPECT_EQ(run.base.clips.size(), 7u);  // six, and the second video's clip
    EXPECT_EQ(lines.back(), "project duration 4.5");
    QFile saved(temp.file("out/selftest.room"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Decoding the file shows that the set-up saved the finished project, with the same seven
    // clips as the one in memory.
    EXPECT_EQ(SavedDocument::decode(saved.readAll()).project.clips.size(), 7u);
}

TEST_F(RunTest, WithoutAVideoWithSoundTheRunEndsBeforeWritingAnything) {
    test::TempDir temp;
    QDir().mkpath(temp.file("media"));
    QDir().mkpath(temp.file("out"));
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().silentMovie(), temp.file("media/a.mp4")));
    auto status = std::make_shared<int>(-1);
    SelfTest::run(temp.file("media"), temp.file("out"), SelfTest::standardChecks(), [status](int s) { *status = s; });
    waitUntil([&] { return *status != -1; }, 60000);
    EXPECT_EQ(*status, 1);
    // Only the last line is compared, because the import of the silent movie logs before it. The
    // reason stands in the closing line itself.
    EXPECT_EQ(lines.back(), "SELFTEST FAIL no video asset");
    EXPECT_TRUE(QDir(temp.file("out")).isEmpty());
}

TEST_F(RunTest, FoldersItCannotUseEndTheRunAtOnceWithOneLineNamingThem) {
    test::TempDir temp;
    QDir().mkpath(temp.file("media"));
    QDir().mkpath(temp.file("out"));
    test::writeFile(temp.file("a file"), "not a folder");
    const QString media = temp.file("media"), out = temp.file("out"), file = temp.file("a file");
    // The last two rows pair a usable but empty media folder with a bad out folder. They expect
    // the out folder's message and not "no video asset", so both folders are judged before any
    // video is looked for.
    const struct {
        QString media, out;
        std::string line;
    } cases[] = {
        {temp.file("no such media"), out,
         "SELFTEST FAIL media folder " + temp.str("no such media") + ": it does not exist"},
        {file, out, "SELFTEST FAIL media folder " + temp.str("a file") + ": it is a file, not a folder"},
        {media, file, "SELFTEST FAIL out folder " + temp.str("a file") + ": it is a file, not a folder"},
        {media, temp.file("a file/out"),
         "SELFTEST FAIL out folder " + temp.str("a file/out") + ": it cannot be made: " + temp.str("a file") +
             " is a file"},
    };
    for (const auto& c : cases) {
        lines.clear();
        auto status = std::make_shared<int>(-1);
        SelfTest::run(c.media, c.out, SelfTest::standardChecks(), [status](int s) { *status = s; });
        // Before any import, base video or export: the run has ended when the call returns.
        EXPECT_EQ(*status, 1) << c.line;
        // Comparing the whole list also rules out a second, plain closing line after the one with
        // the reason.
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(QDir(media).isEmpty()) << "nothing is written anywhere";
}

TEST_F(RunTest, AMissingOutFolderIsMadeBeforeTheSetUp) {
    test::TempDir temp;
    QDir().mkpath(temp.file("media"));
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().silentMovie(), temp.file("media/a.mp4")));
    auto status = std::make_shared<int>(-1);
    // Neither "new" nor "new/out" exists, so both levels have to be made. The silent movie then
    // stops the run early, which leaves the fresh folder as the folder test left it.
    SelfTest::run(temp.file("media"), temp.file("new/out"), SelfTest::standardChecks(),
                  [status](int s) { *status = s; });
    waitUntil([&] { return *status != -1; }, 60000);
    EXPECT_EQ(lines.back(), "SELFTEST FAIL no video asset");
    EXPECT_TRUE(QFileInfo(temp.file("new/out")).isDir());
    EXPECT_TRUE(QDir(temp.file("new/out")).isEmpty()) << "the write test leaves nothing behind";
}

}  // namespace
}  // namespace qf::diagnostics
