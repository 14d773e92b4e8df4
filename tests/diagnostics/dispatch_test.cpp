// Which developer mode an argument list starts, and that one process runs
// at most one of them.

#include <QDir>
#include <gtest/gtest.h>

#include "app/launch_modes.h"
#include "diagnostics/dispatch.h"

namespace qf::diagnostics {
namespace {

QString abs(const QString& p) { return pathArgument(p); }

// What the self-test dispatcher starts, as a short text.
QString chosen(const QStringList& arguments) {
    const auto mode = developerMode(arguments);
    if (!mode) return "none";
    return std::visit(
        [](const auto& m) -> QString {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, BenchMode>) return "bench " + m.folder;
            else if constexpr (std::is_same_v<M, BenchFilesMode>) return "files " + m.files.join(",");
            else if constexpr (std::is_same_v<M, ReverseBenchMode>) return "reverse " + m.files.join(",");
            else if constexpr (std::is_same_v<M, EnhanceCheckMode>) return "enhance " + m.file + " " + QString::number(m.amount);
            else return "selftest " + m.mediaDir + " " + m.outDir;
        },
        *mode);
}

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

TEST(DispatchTest, OneDeveloperModePerProcess) {
    QStringList started;
    DeveloperModeHooks& hooks = developerModeHooks();
    const DeveloperModeHooks saved = hooks;
    hooks.selfTest = [&](const QStringList& a) {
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
    const std::pair<QStringList, QStringList> cases[] = {
        {{"quillframe", "--selftest", "M", "O", "--format-check", "F"}, {"selftest"}},
        {{"quillframe", "--format-check", "O", "f.mov"}, {"format"}},
        {{"quillframe", "--selftest", "M", "--format-check", "O", "f.mov"}, {"selftest"}},  // "--format-check" is O's media folder
        {{"quillframe", "--selftest", "M"}, {}},
    };
    for (const auto& [arguments, expected] : cases) {
        started.clear();
        bool developer = false;
        EXPECT_TRUE(runLaunchModes(modes, arguments, &developer));
        EXPECT_EQ(started, expected) << arguments.join(" ").toStdString();
        EXPECT_EQ(developer, !expected.isEmpty());
    }
    hooks = saved;
}

}  // namespace
}  // namespace qf::diagnostics
