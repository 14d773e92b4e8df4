// The launch order with fake modes, and the one-time carry-over of the
// predecessor's settings and support folder.

#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/launch_flags.h"
#include "app/launch_modes.h"
#include "app/shortcuts.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

class FakeMode final : public LaunchMode {
public:
    FakeMode(QString name, QStringList& log, bool takes = false) : name_(std::move(name)), log_(log), takes_(takes) {}
    bool runIfRequested(const QStringList&) override {
        log_ << name_;
        return takes_;
    }

private:
    QString name_;
    QStringList& log_;
    bool takes_;
};

TEST(LaunchModesTest, ModesRunInTheirOrderAndTheBridgeStopsEverything) {
    for (bool bridged : {false, true}) {
        QStringList log;
        FakeMode bridge("bridge", log, bridged), self("selftest", log), format("format", log), updates("updates", log);
        LaunchModes modes{&bridge, [&log] { log << "carry-over"; }, &self, &format, &updates};
        const bool windows = runLaunchModes(modes, {"quillframe", "--selftest"});
        EXPECT_EQ(windows, !bridged);
        if (bridged) {
            EXPECT_EQ(log, QStringList{"bridge"});
        } else {
            EXPECT_EQ(log, (QStringList{"bridge", "carry-over", "selftest", "format", "updates"}));
        }
    }
}

TEST(LaunchModesTest, OnlyOneDeveloperModeStartsAndItsStartIsReported) {
    for (bool selfTestTakes : {false, true}) {
        QStringList log;
        FakeMode self("selftest", log, selfTestTakes), format("format", log, true), updates("updates", log);
        LaunchModes modes{nullptr, {}, &self, &format, &updates};
        bool developer = false;
        EXPECT_TRUE(runLaunchModes(modes, {"quillframe", "--selftest", "m", "o", "--format-check", "f"}, &developer));
        EXPECT_TRUE(developer);
        EXPECT_EQ(log, selfTestTakes ? QStringList({"selftest", "updates"})
                                     : QStringList({"selftest", "format", "updates"}));
    }
}

TEST(LaunchModesTest, TheStandInModesReturnAtOnce) {
    McpBridgeMode bridge;
    SelfTestMode self;
    FormatCheckMode format;
    UpdateNotifierMode updates;
    for (const QStringList& args : {QStringList{"quillframe"}, QStringList{"quillframe", "--mcp"},
                                    QStringList{"quillframe", "--selftest"}, QStringList{"quillframe", "--format-check"}}) {
        // With "--mcp" the bridge takes the process (it relays standard input
        // and ends it), so it is asked only of the others here.
        if (!args.contains("--mcp")) {
            EXPECT_FALSE(bridge.runIfRequested(args));
        }
        EXPECT_FALSE(self.runIfRequested(args));
        EXPECT_FALSE(format.runIfRequested(args));
        EXPECT_FALSE(updates.runIfRequested(args));
    }
}

// ---- the command line ------------------------------------------------------------------------

TEST(CommandLineTest, WhatEndsTheProcessBeforeAnythingStarts) {
    struct Case {
        QStringList arguments;
        bool display;
        std::optional<int> status;  // none: the program goes on
        const char* says;           // in the text printed, when it ends
    };
    const std::vector<Case> cases{
        {{"quillframe"}, true, std::nullopt, ""},
        {{"quillframe", "--help"}, false, 0, "Usage: quillframe"},
        {{"quillframe", "-h"}, true, 0, "Usage: quillframe"},
        {{"quillframe", "--open", "a.room", "--help"}, true, 0, "Usage: quillframe"},
        {{"quillframe", "--bogus"}, true, 2, "\u201C--bogus\u201D"},
        {{"quillframe", "--version", "--bogus"}, false, 2, "\u201C--bogus\u201D"},
        // Letter case and an equals sign make another flag.
        {{"quillframe", "--Open"}, true, 2, "\u201C--Open\u201D"},
        {{"quillframe", "--library-width=300"}, true, 2, "\u201C--library-width=300\u201D"},
        // Values are not flags, even when they look like one.
        {{"quillframe", "--settings-tab", "--magic"}, true, std::nullopt, ""},
        {{"quillframe", "--settings-tab", "--help"}, true, std::nullopt, ""},
        // A window asked for without a display.
        {{"quillframe"}, false, 1, "Quillframe needs a display."},
        {{"quillframe", "--settings-tab", "x"}, false, 1, "Quillframe needs a display."},
        {{"quillframe", "movie.mp4"}, false, 1, "Quillframe needs a display."},
        {{"quillframe", "--mcp", "--from", "codex"}, true, std::nullopt, ""},
        {{"quillframe", "--from", "codex"}, false, 1, "Quillframe needs a display."},
        {{"quillframe", "--dump-menu"}, false, 1, "Quillframe needs a display."},
        // The modes that need none go on.
        {{"quillframe", "--version"}, false, std::nullopt, ""},
        {{"quillframe", "--mcp", "--from", "codex"}, false, std::nullopt, ""},
        {{"quillframe", "--export", "a.room", "out.mp4", "--preset", "x"}, false, std::nullopt, ""},
        {{"quillframe", "--render-frame", "a.room", "1.5", "out.png"}, false, std::nullopt, ""},
        {{"quillframe", "--selftest", "media", "out"}, false, std::nullopt, ""},
        {{"quillframe", "--format-check", "out", "a.mp4"}, false, std::nullopt, ""},
        // A mode's name given as another flag's value starts nothing.
        {{"quillframe", "--settings-tab", "--mcp"}, false, 1, "Quillframe needs a display."},
        // A developer mode short of its arguments is passed over: with a
        // display the program starts as usual; without one it says what the
        // mode is missing instead of waiting unseen.
        {{"quillframe", "--selftest", "media"}, true, std::nullopt, ""},
        {{"quillframe", "--selftest", "media"}, false, 2, "--selftest needs MEDIA OUT"},
        {{"quillframe", "--selftest"}, false, 2, "--selftest needs MEDIA OUT"},
        {{"quillframe", "--format-check", "out"}, false, 2, "--format-check needs OUT FILE..."},
        {{"quillframe", "--bench"}, false, 2, "--bench needs FOLDER"},
        {{"quillframe", "--enhance-check"}, false, 2, "--enhance-check needs FILE [AMOUNT]"},
        // A short flag after a mode that starts changes nothing, and the
        // modes that take any number of files start with none.
        {{"quillframe", "--selftest", "media", "out", "--bench"}, false, std::nullopt, ""},
        {{"quillframe", "--bench", "--selftest", "m", "o"}, false, std::nullopt, ""},
        {{"quillframe", "--bench-files"}, false, std::nullopt, ""},
        {{"quillframe", "--reverse-bench"}, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.arguments.join(' ') + (c.display ? " (display)" : " (no display)")).toStdString());
        const auto settled = settleCommandLine(c.arguments, c.display);
        ASSERT_EQ(settled.has_value(), c.status.has_value());
        if (!settled) continue;
        EXPECT_EQ(settled->status, *c.status);
        const QString printed = settled->status == 0 ? settled->out : settled->err;
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.says))) << printed.toStdString();
        // Errors are one line on standard error; the usage goes to standard output.
        if (settled->status != 0) {
            EXPECT_TRUE(settled->out.isEmpty());
            EXPECT_EQ(settled->err.count('\n'), 1);
        }
    }
}

TEST(CommandLineTest, TheUsageHasOneLineForEachFlagAndEveryDeveloperModeIsInTheTable) {
    const QStringList lines = usageText().split('\n', Qt::SkipEmptyParts);
    for (const LaunchFlag& f : launchFlags()) {
        SCOPED_TRACE(f.name);
        const QStringList mine = lines.filter(QRegularExpression("^  " + QRegularExpression::escape(f.name) + "( |$)"));
        ASSERT_EQ(mine.size(), 1);
        EXPECT_TRUE(mine[0].endsWith(QString::fromLatin1(f.summary)));
        EXPECT_EQ(findLaunchFlag(f.name), &f);
    }
    // The developer modes run offscreen and end the process themselves.
    for (const char* mode : {"--selftest", "--format-check", "--bench", "--bench-files", "--reverse-bench", "--enhance-check"}) {
        const LaunchFlag* flag = findLaunchFlag(mode);
        ASSERT_NE(flag, nullptr) << mode;
        EXPECT_FALSE(flag->needsDisplay) << mode;
    }
}

class CarryOverTest : public ::testing::Test {
protected:
    CarryOverPlaces places() const { return {temp.file("config"), temp.file("data")}; }
    QString ours() const { return temp.file("config/Quillframe/defaults.json"); }
    QString theirs() const { return temp.file("config/Marrowgate/defaults.json"); }
    static nlohmann::json read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return nlohmann::json::parse(f.readAll().toStdString());
    }
    TempDir temp;
};

TEST_F(CarryOverTest, ThePredecessorsSettingsBecomeOursOnce) {
    const nlohmann::json old = {{"autosave", false},
                                {"appearance", "amber"},
                                {"shortcuts", R"({"save":[{"key":"w","command":true,"shift":false,"option":false,"control":false}]})"}};
    writeFile(theirs(), QByteArray::fromStdString(old.dump()));
    carryOverFromPredecessor(places());
    EXPECT_EQ(read(ours()), old);
    // The shortcut table then loads the carried-over change.
    Defaults defaults(ours());
    ShortcutStore store(defaults);
    EXPECT_EQ(store.combos(ShortcutAction::save), (std::vector<KeyCombo>{KeyCombo{"w", true}}));

    // Later starts leave our settings alone, even when they change.
    defaults.set("appearance", "light");
    carryOverFromPredecessor(places());
    EXPECT_EQ(read(ours())["appearance"], "light");
}

TEST_F(CarryOverTest, SettingsOfOurOwnAreNeverReplaced) {
    writeFile(theirs(), R"({"appearance":"amber"})");
    for (const QByteArray& own : {QByteArray(R"({"appearance":"grey"})"), QByteArray("not json")}) {
        writeFile(ours(), own);
        carryOverFromPredecessor(places());
        QFile f(ours());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), own);
    }
    // An empty settings file of ours counts as none.
    writeFile(ours(), "{}");
    carryOverFromPredecessor(places());
    EXPECT_EQ(read(ours())["appearance"], "amber");
}

TEST_F(CarryOverTest, TheSupportFolderMovesAndItsRecoveryFileIsRenamed) {
    writeFile(temp.file("data/Marrowgate/Recovery/Untitled.gatepak"), "work");
    writeFile(temp.file("data/Marrowgate/Scrub/a.strip"), "strip");
    carryOverFromPredecessor(places());
    EXPECT_FALSE(QFileInfo::exists(temp.file("data/Marrowgate")));
    EXPECT_TRUE(QFileInfo::exists(temp.file("data/Quillframe/Recovery/Untitled.room")));
    EXPECT_FALSE(QFileInfo::exists(temp.file("data/Quillframe/Recovery/Untitled.gatepak")));
    EXPECT_TRUE(QFileInfo::exists(temp.file("data/Quillframe/Scrub/a.strip")));

    // A second start, or a predecessor folder reappearing beside ours: nothing moves.
    writeFile(temp.file("data/Marrowgate/Recovery/Untitled.gatepak"), "newer");
    carryOverFromPredecessor(places());
    EXPECT_TRUE(QFileInfo::exists(temp.file("data/Marrowgate/Recovery/Untitled.gatepak")));
    QFile kept(temp.file("data/Quillframe/Recovery/Untitled.room"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "work");
}

TEST_F(CarryOverTest, NothingToCarryLeavesNothingBehind) {
    carryOverFromPredecessor(places());
    EXPECT_FALSE(QFileInfo::exists(ours()));
    EXPECT_FALSE(QFileInfo::exists(temp.file("data/Quillframe")));
}

}  // namespace
}  // namespace qf::test
