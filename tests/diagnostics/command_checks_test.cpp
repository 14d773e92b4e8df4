// The editor-command checks' own parts: a grip drag that lands wrong is
// reported with where it landed, caption pixels are read top-down in the
// right channels, a borrowed setting goes back as it was, also when the
// shortcut check changes it on the way, and the properties check leaves the
// import the next check goes on from.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "diagnostics/command_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "editor/editor_model.h"
#include "platform/core/defaults.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

TEST(CommandChecks, AGripDragThatLandsElsewhereIsReportedWithItsEnds) {
    // The squeezed drag stops at the minimum length around the old centre.
    EXPECT_FALSE(gripFailure(2, 100, 200, -500, 140, 160, "end grip squeezed to minimum"));
    EXPECT_FALSE(gripFailure(2, 100, 200, 500, 0, 400, "end grip past the bar"));
    // An expectation off by more than 0.01 names the case and both ends.
    EXPECT_EQ(gripFailure(0, 100, 200, -30, 70, 229.98, "start grip, both free"),
              "GRIP FAIL start grip, both free: 70.0 230.0");
    EXPECT_EQ(gripFailure(2, 0, 200, 30, 0.02, 230, "end grip, start at end of bar"),
              "GRIP FAIL end grip, start at end of bar: 0.0 230.0");
}

TEST(CommandChecks, CaptionPixelsAreCountedFromTheTopInTheirOwnChannels) {
    image::Frame frame = image::Frame::zeros(1280, 720, image::PixelFormat::bgra8);
    const auto paint = [&](int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                std::uint8_t* px = frame.row(y) + 4 * x;
                px[0] = b, px[1] = g, px[2] = r, px[3] = 255;
            }
    };
    // 0.78 of 720 from the top is row 561.6; the band reaches 60 rows either side.
    paint(600, 540, 30, 9, 255, 255, 255);  // white in the band: 10 × 3 samples
    paint(300, 600, 15, 6, 255, 210, 40);   // the lit word's yellow: 5 × 2 samples
    paint(300, 501, 3, 1, 255, 255, 255);   // row 501 is 60.6 rows above the centre: elsewhere
    paint(900, 159, 3, 3, 255, 205, 40);    // where a bottom-up reading would put the band: ignored
    paint(1, 540, 1, 1, 255, 255, 255);     // between the sampled columns
    paint(60, 570, 3, 3, 40, 210, 255);     // blue-ish: red and blue swapped from the yellow
    const CaptionPixels n = countCaptionPixels(frame);
    EXPECT_EQ(n.white, 30);
    EXPECT_EQ(n.yellow, 10);
    EXPECT_EQ(n.elsewhere, 1);
}

class BorrowedSettings : public ::testing::Test {
protected:
    BorrowedSettings() : previous_(Defaults::shared().filePath()) {
        Defaults::shared().setFilePath(temp_.file("defaults.json"));
        setLogSinkForTesting([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~BorrowedSettings() override {
        setLogSinkForTesting({});
        Defaults::shared().setFilePath(previous_);
    }

    // Runs the family's entry of that name alone.
    void runCheck(const std::string& name, std::shared_ptr<SelfTestRun> run = std::make_shared<SelfTestRun>()) {
        CheckTable all;
        addCommandChecks(all);
        CheckTable one;
        for (const CheckEntry& e : all.entries())
            if (e.name == name) one.add(e);
        ASSERT_EQ(one.entries().size(), 1u);
        auto status = std::make_shared<int>(-1);
        SelfTest::runChecks(run, one, [status](int s) { *status = s; });
        waitUntil([&] { return *status != -1; }, 60000);
    }

    test::TempDir temp_;
    QString previous_;
    std::vector<std::string> lines;
};

TEST_F(BorrowedSettings, ASettingGoesBackAsItWasOrStaysAbsent) {
    Defaults& d = Defaults::shared();
    d.set("speechLanguage", "de_DE");
    {
        SettingAside aside(d, "speechLanguage");
        EXPECT_FALSE(d.has("speechLanguage"));
        d.set("speechLanguage", "vi_VN");
    }
    EXPECT_EQ(d.stringValue("speechLanguage"), "de_DE");

    d.remove("speechLanguage");
    {
        SettingAside aside(d, "speechLanguage");
        d.set("speechLanguage", "");  // empty is a value of its own, not absence
    }
    EXPECT_FALSE(d.has("speechLanguage"));
}

TEST_F(BorrowedSettings, TheShortcutCheckPassesOverTheUsersOwnTableAndLeavesIt) {
    // The user moved Save to Ctrl+Alt+S; the check starts from the defaults all the same.
    const std::string own = R"({"save":[{"key":"s","command":true,"shift":false,"option":true,"control":false}]})";
    Defaults::shared().set("shortcuts", own);
    runCheck("SHORTCUTS");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "SHORTCUTS OK find=true move=true steal=true saved=true reset=true menu=true");
    EXPECT_EQ(Defaults::shared().stringValue("shortcuts"), own);
    Defaults::shared().reload();  // what is on disk, too
    EXPECT_EQ(Defaults::shared().stringValue("shortcuts"), own);
}

TEST_F(BorrowedSettings, WithoutASpanishModelTheLanguageCheckSaysSoInsteadOfProvingEnglish) {
    const auto installed = Transcripts::supportedLanguages();
    if (installed.empty()) GTEST_SKIP() << "no speech model is installed";
    ASSERT_TRUE(std::none_of(installed.begin(), installed.end(), [](const std::string& l) { return l.rfind("es", 0) == 0; }))
        << "this machine has a Spanish model; the check then reads it";
    Defaults::shared().set("speechLanguage", "de_DE");
    runCheck("SPEECH LANGUAGE");
    ASSERT_EQ(lines.size(), 2u);
    std::string names;
    for (const auto& l : installed) names += (names.empty() ? "" : ", ") + l;
    EXPECT_EQ(lines.front(), "SPEECH LANGUAGE SKIP needs a Spanish speech model (installed: " + names + ")");
    EXPECT_EQ(lines.back(), "SELFTEST OK") << "a skip leaves the verdict alone";
    EXPECT_EQ(Defaults::shared().stringValue("speechLanguage"), "de_DE");
}

class PropertiesCheck : public BorrowedSettings {};

TEST_F(PropertiesCheck, LeavesTheImportOfAClipOnTheRunForTheNextCheck) {
    QDir().mkpath(temp_.file("media"));
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().h264(), temp_.file("media/a_clip.mp4")));
    auto run = std::make_shared<SelfTestRun>();
    run->mediaDir = temp_.file("media");
    runCheck("PROPERTIES", run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "PROPERTIES OK copy=true paste=true undo=true reset=true remove=true");
    ASSERT_TRUE(run->clipImport);
    EXPECT_EQ(run->clipImport->path, temp_.file("media/a_clip.mp4"));
    ASSERT_EQ(run->clipImport->assets.size(), 1u);
    ASSERT_TRUE(run->clipImport->model);
    const Project& p = run->clipImport->model->project();
    EXPECT_TRUE(p.settingsLocked);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.fps, 30);
    // The model's library holds what the import answered with.
    ASSERT_EQ(p.assets.size(), 1u);
    EXPECT_EQ(p.assets[0].id, run->clipImport->assets[0].id);
}

}  // namespace
}  // namespace qf::diagnostics
