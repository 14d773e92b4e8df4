// The launch order with fake modes, and the one-time carry-over of the
// predecessor's settings and support folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        EXPECT_FALSE(bridge.runIfRequested(args));
        EXPECT_FALSE(self.runIfRequested(args));
        EXPECT_FALSE(format.runIfRequested(args));
        EXPECT_FALSE(updates.runIfRequested(args));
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
