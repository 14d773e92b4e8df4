// The main window's size and place between launches: the record kept in the
// settings, where a kept frame goes on the screens that are there, and a
// real relaunch of the program that brings the window back where it was.

#include <csignal>
#include <functional>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/window_frame.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

TEST(WindowFrameTest, TheRecordReadsBackAndAMalformedOneIsNone) {
    const WindowFrame frame{QRect(140, 90, 1200, 760), true};
    EXPECT_EQ(frameFromRecord(frameRecord(frame)), frame);
    EXPECT_EQ(frameFromRecord(Json{{"x", -1900}, {"y", 20}, {"width", 1100}, {"height", 700}}),
              (WindowFrame{QRect(-1900, 20, 1100, 700), false}));
    for (const Json& bad : {Json(), Json("1200x760"), Json{{"x", 1}, {"y", 2}, {"width", 300}},
                            Json{{"x", 1}, {"y", 2}, {"width", 300}, {"height", "700"}},
                            Json{{"x", 1}, {"y", 2}, {"width", 0}, {"height", 700}},
                            Json{{"x", 1.5}, {"y", 2}, {"width", 300}, {"height", 700}}})
        EXPECT_FALSE(frameFromRecord(bad)) << bad.dump();
}

TEST(WindowFrameTest, AKeptFrameGoesOnAScreenThatIsThere) {
    const QRect laptop(0, 0, 1920, 1050);          // primary, less its panel
    const QRect monitor(1920, 0, 2560, 1440);      // to the right
    const QSize minimum(1080, 680);
    struct Case {
        const char* what;
        QRect stored;
        std::vector<QRect> screens;
        QRect placed;
    };
    const std::vector<Case> cases{
        {"inside its screen: unchanged", QRect(140, 90, 1200, 760), {laptop, monitor}, QRect(140, 90, 1200, 760)},
        {"on the second screen: stays there", QRect(2200, 300, 1400, 900), {laptop, monitor},
         QRect(2200, 300, 1400, 900)},
        {"its screen unplugged: onto the primary one", QRect(2200, 300, 1400, 900), {laptop},
         QRect(520, 150, 1400, 900)},
        {"hanging off the bottom right: moved in", QRect(1000, 600, 1200, 760), {laptop},
         QRect(720, 290, 1200, 760)},
        {"above and left of the screen: moved in", QRect(-300, -50, 1200, 760), {laptop}, QRect(0, 0, 1200, 760)},
        {"larger than the screen: shrunk to it", QRect(10, 10, 2400, 1300), {laptop}, QRect(0, 0, 1920, 1050)},
        {"never below the window's minimum", QRect(10, 10, 1280, 700), {QRect(0, 0, 1024, 600)},
         QRect(0, 0, 1080, 680)},
    };
    for (const Case& c : cases) EXPECT_EQ(placeOnScreens(c.stored, c.screens, minimum), c.placed) << c.what;
}

// ---- the real program, twice -------------------------------------------------------------

class RelaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One large screen, so the frames used here fit on it as they are.
        screens_ = temp_.file("screens.json");
        writeFile(screens_, R"({"screens":[{"name":"desk","x":0,"y":0,"width":2560,"height":1440,"logicalDpi":96}]})");
        // A user who has started the program before (no first-launch filling of the screen).
        writeFile(settingsPath(), R"({"filledScreenOnFirstLaunch":true})");
    }
    QString settingsPath() const { return temp_.file("config/Quillframe/defaults.json"); }
    Json settings() const {
        QFile f(settingsPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }

    // Starts the program, waits until its window is up (its menus are printed
    // after the launch), then ends it as a logout would, which quits as Quit does.
    void launchAndQuit(const QStringList& extra) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens_);
        env.insert("XDG_CONFIG_HOME", temp_.file("config"));
        env.insert("XDG_DATA_HOME", temp_.file("data"));
        env.insert("XDG_RUNTIME_DIR", temp_.path());
        env.insert("HOME", temp_.file("home"));
        program.setProcessEnvironment(env);
        program.start(QF_APP_EXECUTABLE, QStringList{"--dump-menu"} + extra);
        ASSERT_TRUE(program.waitForStarted(60'000));
        QByteArray err;
        QDeadlineTimer deadline(180'000);
        while (!err.contains("MENU Window") && program.state() == QProcess::Running && !deadline.hasExpired()) {
            program.waitForReadyRead(200);
            err += program.readAllStandardError();
        }
        ASSERT_TRUE(err.contains("MENU Window")) << err.toStdString();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(120'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    }

    TempDir temp_;
    QString screens_;
};

TEST_F(RelaunchTest, TheWindowComesBackAtTheSizeAndPlaceItHad) {
    // The first run's window is put somewhere of the user's choosing (Qt's
    // own geometry option stands in for the window manager).
    launchAndQuit({"-qwindowgeometry", "1210x770+140+90"});
    const auto first = frameFromRecord(settings()[kWindowFrameKey]);
    ASSERT_TRUE(first) << settings().dump();
    EXPECT_EQ(first->rect.size(), QSize(1210, 770));
    EXPECT_FALSE(first->maximized);

    // The second run is given nothing and ends where the first one was.
    launchAndQuit({});
    const auto second = frameFromRecord(settings()[kWindowFrameKey]);
    ASSERT_TRUE(second) << settings().dump();
    EXPECT_EQ(second->rect, first->rect);
    EXPECT_NE(second->rect.size(), QSize(1480, 940));  // not the new window's size
}

}  // namespace
}  // namespace qf::test
