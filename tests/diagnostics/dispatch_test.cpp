// Which developer mode an argument list starts, and that one process runs
// at most one of them.

#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include "app/launch_modes.h"
#include "diagnostics/dispatch.h"
#include "diagnostics/log.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

// Expected texts go through pathArgument too, so the rows hold in whatever folder the tests run.
// The format check test pins what it does: "x/../y.mov" becomes y.mov in the current folder.
QString abs(const QString& p) { return pathArgument(p); }

// What the self-test dispatcher starts, as a short text.
QString chosen(const QStringList& arguments) {
    // The mode comes back as an optional variant. "none" can't be confused with a mode, since each
    // visited branch writes its own word and a space first.
    const auto mode = developerMode(arguments);
    if (!mode) return "none";
    return std::visit(
        [](const auto& m) -> QString {
            using M = std::decay_t<decltype(m)>;
            // The last else takes whatever type is left, so a new mode without mediaDir and outDir
            // stops the build here instead of being reported as a self-test.
            if constexpr (std::is_same_v<M, BenchMode>) return "bench " + m.folder;
            else if constexpr (std::is_same_v<M, BenchFilesMode>) return "files " + m.files.join(",");
            else if constexpr (std::is_same_v<M, ReverseBenchMode>) return "reverse " + m.files.join(",");
            else if constexpr (std::is_same_v<M, EnhanceCheckMode>) return "enhance " + m.file + " " + QString::number(m.amount);
            else return "selftest " + m.mediaDir + " " + m.outDir;
        },
        *mode);
}

// The order of the search decides, not the place in the list: in "--selftest --bench o" the
// self-test has its two words as well, yet bench wins. With "--bench" last and nothing after it,
// the search goes on to the self-test. An amount that is absent or no number becomes 100.
TEST(DispatchTest, TheFlagsAreSearchedInTheirOrderAndNeedTheirArguments) {
    const std::pair<QStringList, QString> cases[] = {
        {{"quillframe"}, "none"},
        {{}, "none"},
        {{"quillframe", "--selftest", "m", "o", "--bench"}, "selftest " + abs("m") + " " + abs("o")},
        {{"quillframe", "--bench", "x", "--selftest", "m", "o"}, "bench " + abs("x")},
        {{"quillframe", "--bench-files"}, "files "},
        {{"quillframe", "--reverse-bench"}, "reverse "},
        {{"quillframe", "--reverse-bench", "a.mov", "b.mov"}, "reverse " + abs("a.mov") + "," + abs("b.mov")},
        {{"quillframe", "--enhance-check", "f.wav", "loud"}, "enhance " + abs("f.wav") + " 100"},
        {{"quillframe", "--enhance-check", "f.wav", "40"}, "enhance " + abs("f.wav") + " 40"},
        {{"quillframe", "--enhance-check", "f.wav"}, "enhance " + abs("f.wav") + " 100"},
        {{"quillframe", "--enhance-check"}, "none"},
        {{"quillframe", "--enhance-check", "f.wav", "nan"}, "enhance " + abs("f.wav") + " 100"},
        {{"quillframe", "--selftest", "m"}, "none"},
        // Whole arguments only: no other case, no joined value, no single dash.
        {{"quillframe", "--SELFTEST", "m", "o"}, "none"},
        {{"quillframe", "--selftest=m", "o", "p"}, "none"},
        {{"quillframe", "-selftest", "m", "o"}, "none"},
        // "--bench-files" is never taken for "--bench".
        {{"quillframe", "--bench-files", "a.mov"}, "files " + abs("a.mov")},
        // Another flag after one is taken as a path all the same.
        {{"quillframe", "--selftest", "--bench", "o"}, "bench " + abs("o")},
        {{"quillframe", "--selftest", "m", "--verbose"}, "selftest " + abs("m") + " " + abs("--verbose")},
    };
    for (const auto& [arguments, expected] : cases) EXPECT_EQ(chosen(arguments), expected) << arguments.join(" ").toStdString();
}

TEST(DispatchTest, TheFormatCheckNeedsAnOutFolderAndOneFile) {
    EXPECT_FALSE(formatCheckMode({"quillframe", "--format-check", "out"}));
    EXPECT_FALSE(formatCheckMode({"quillframe", "--format-check"}));
    const auto run = formatCheckMode({"quillframe", "--format-check", "out", "a.mov", "b.wav"});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->outDir, abs("out"));
    EXPECT_EQ(run->files, (QStringList{abs("a.mov"), abs("b.wav")}));
    EXPECT_EQ(abs("x/../y.mov"), QDir::current().absoluteFilePath("y.mov"));
}

// The hooks ask the real parsers but only note their name, so no mode does its work here.
TEST(DispatchTest, OneDeveloperModePerProcess) {
    QStringList started;
    DeveloperModeHooks& hooks = developerModeHooks();
    // A copy, not a reference: the hooks are shared by the process, and the lambdas below hold the
    // local list, so the old ones must go back before the test ends.
    const DeveloperModeHooks saved = hooks;
    hooks.selfTest = [&](const QStringList& a) {
        // False means the launch was not taken and the next mode gets its turn; the second row
        // reaches the format check that way.
        if (!developerMode(a)) return false;
        started << "selftest";
        return true;
    };
    hooks.formatCheck = [&](const QStringList& a) {
        if (!formatCheckMode(a)) return false;
        started << "format";
        return true;
    };
    SelfTestMode self;
    FormatCheckMode format;
    LaunchModes modes{nullptr, {}, &self, &format, nullptr};
    // The third row is the one that satisfies both parsers, so it shows that a taken launch keeps
    // the second mode from starting. In the first row the format check has a folder but no file.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"quillframe", "--selftest", "M", "O", "--format-check", "F"}, {"selftest"}},
        {{"quillframe", "--format-check", "O", "f.mov"}, {"format"}},
        {{"quillframe", "--selftest", "M", "--format-check", "O", "f.mov"}, {"selftest"}},  // "--format-check" is O's media folder
        {{"quillframe", "--selftest", "M"}, {}},
    };
    for (const auto& [arguments, expected] : cases) {
        started.clear();
        // Reset for each row, so a true left by an earlier row can't pass for this one's answer.
        bool developer = false;
        // True also for the row that starts nothing; whether a developer mode ran is told by the
        // flag alone.
        EXPECT_TRUE(runLaunchModes(modes, arguments, &developer));
        EXPECT_EQ(started, expected) << arguments.join(" ").toStdString();
        EXPECT_EQ(developer, !expected.isEmpty());
    }
    hooks = saved;
}

Q_LOGGING_CATEGORY(lcRenderHere, "render")

// What a piece of code writes on standard error while it runs.
std::string standardErrorOf(const std::function<void()>& work, const QString& file) {
    // Text still buffered belongs to the old target and has to leave before the descriptor is
    // switched.
    std::fflush(stderr);
    // Keeps the real standard error open under another number, to be put back after the work.
    const int saved = ::dup(STDERR_FILENO);
    const int into = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(into, STDERR_FILENO);
    ::close(into);
    work();
    // Without this flush, text buffered during the work would come out on the restored standard
    // error and be lacking in the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The fallback word equals no expected output, so a capture that can't be read fails the
    // comparison.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("unreadable");
}

TEST(DeveloperModeOutput, LogMessagesGoToTheLogAndOnlyTheModesLinesToStandardError) {
    test::TempDir temp;
    const QString log = temp.file("state/Quillframe/developer-modes.log");
    const std::string err = standardErrorOf(
        [&] {
            sendMessagesToLog(log);
            qCInfo(lcRenderHere) << "skipped a layer";
            // Sent without a category of its own; "speech: " is part of the message, whereas
            // "render: " above comes from the category's name.
            qWarning("speech: no model");
            SelfTest::log("UPSCALE OK edge=2");
            // Done inside the captured work, so the message handling is back to normal before
            // standard error is.
            stopSendingMessagesToLog();
        },
        temp.file("stderr"));
    // Compared whole: one stray log message on standard error would fail it.
    EXPECT_EQ(err, "UPSCALE OK edge=2\n");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(kept.contains("render: skipped a layer\n")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("speech: no model\n")) << kept.toStdString();
    EXPECT_FALSE(kept.contains("UPSCALE")) << kept.toStdString();
    // Only the end is compared, as the folders before it depend on the machine.
    EXPECT_TRUE(developerLogPath().endsWith("/Quillframe/developer-modes.log"));
}

}  // namespace
}  // namespace qf::diagnostics
