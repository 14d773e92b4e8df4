// The main window's sizes and a screenshot of it, the language switch of the
// settings window, and `--dump-menu` from the real program.

#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/shortcuts.h"
#include "ui/look/theme.h"
#include "ui/inspector/color_deck.h"
#include "app_fixture.h"

namespace qf::test {
namespace {

// Exercises the window in process and the program from outside. The tests on this fixture build a
// window or a language switch over the fixture's workspace, defaults and presenter, drive it with
// state changes or clicks, and then compare widgets, pixels and stored settings. The last test
// takes no fixture: it runs the built executable as a child process and compares what it prints.
class WindowTest : public AppFixture {};

TEST_F(WindowTest, TheMainWindowHasItsSizesAndIsSavedAsAPicture) {
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    MainWindow window(ws);
    MenuBar menus(*window.menuBar(), ws, keys, MenuHooks{});
    ThemeStore looks(*defaults);
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Quillframe");
    // Read before show(), so these are the sizes the window is built with, not what a platform
    // made of them.
    EXPECT_EQ(window.minimumSize(), QSize(1080, 680));
    EXPECT_EQ(window.size(), QSize(1480, 940));
    window.show();
    looks.resolve();  // the dark look, as a fresh installation starts
    processEvents();
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(QString(QF_BUILD_DIR) + "/app_main_window.png"));
    // The viewer area shows the look's background around the picture, the
    // toolbar the panel colour.
    QWidget* area = window.root().viewerArea();
    // Eight points in from the left edge, at half height, the sample falls beside the picture.
    // Widget points serve directly as image pixels, which holds at a device pixel ratio of 1.
    const QPoint viewer = area->mapTo(&window, QPoint(8, area->height() / 2));
    EXPECT_EQ(shot.pixelColor(viewer), Theme::bg());
    EXPECT_EQ(shot.pixelColor(window.centralWidget()->mapTo(&window, QPoint(700, 20))), Theme::panel());
}

TEST_F(WindowTest, TheColourPageShowsItsPanelAlongTheBottom) {
    Workspace& ws = makeWorkspace();
    MainWindow window(ws);
    ThemeStore looks(*defaults);
    window.show();
    looks.resolve();
    ws.active().state().setPage(EditorPage::color);
    processEvents();
    processEvents();
    auto* deck = window.findChild<inspector::ColorDeck*>();
    ASSERT_TRUE(deck);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(deck->model(), &ws.active());
    EXPECT_EQ(deck->height(), inspector::ColorDeck::kHeight);
    EXPECT_EQ(deck->width(), window.centralWidget()->width());
    // Nothing under the playhead of an empty project: the panel says so.
    EXPECT_TRUE(deck->messageShown());
    // Saving an image does not create missing folders, so the folder must exist first.
    QDir().mkpath(QString(QF_BUILD_DIR) + "/screenshots");
    EXPECT_TRUE(window.grab().save(QString(QF_BUILD_DIR) + "/screenshots/app_color_page.png"));
    ws.active().state().setPage(EditorPage::cut);
    processEvents();
    // The same deck is asked again: leaving the page hides it and must not delete it, or this
    // pointer would dangle.
    EXPECT_FALSE(deck->isVisible());
}

TEST_F(WindowTest, TheLanguageIsStoredAndTheReopenOfferedOnce) {
    struct Case {
        nlohmann::json stored;
        AppLanguage current;
    };
    // The first supported entry wins: "fr" is passed over for "en", and "ar-SA" counts as Arabic.
    // An empty list, or a plain string where a list belongs, falls back to the system language.
    for (const auto& c : std::vector<Case>{{nlohmann::json::array({"fr", "en"}), AppLanguage::en},
                                           {nlohmann::json::array({"ar-SA"}), AppLanguage::ar},
                                           {nlohmann::json::array(), AppLanguage::system},
                                           {nlohmann::json("ar"), AppLanguage::system}}) {
        defaults->set("AppleLanguages", c.stored);
        EXPECT_EQ(AppLanguages::current(*defaults), c.current) << c.stored.dump();
    }
    // The last case left a plain string stored; the switch below starts with no stored choice.
    defaults->remove("AppleLanguages");

    int relaunches = 0;
    LanguageSwitch languages(*defaults, presenter, [&] { ++relaunches; }, false);
    languages.resize(languages.sizeHint());
    languages.show();
    auto rects = languages.pills().buttonRects();
    // A fatal check, since click() indexes these rectangles without a bounds test.
    ASSERT_EQ(rects.size(), 3u);
    auto click = [&](std::size_t i) {
        QTest::mouseClick(&languages.pills(), Qt::LeftButton, {}, rects[i].center().toPoint());
    };
    click(0);  // "System" is already chosen: nothing asked
    EXPECT_TRUE(presenter.alerts.empty());
    // The answer is queued before the click, because the click itself raises the question.
    presenter.alertAnswers.push_back(kSecondButton);  // Later
    click(2);
    // Putting off the reopening still stores the choice; only the relaunch is skipped.
    EXPECT_EQ(defaults->value("AppleLanguages"), nlohmann::json::array({"ar"}));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Reopen Quillframe to change the language?");
    EXPECT_EQ(relaunches, 0);
    presenter.alertAnswers.push_back(kFirstButton);  // Reopen Now
    click(0);
    // Going back to "System" removes the key instead of storing an empty list.
    EXPECT_FALSE(defaults->has("AppleLanguages"));
    EXPECT_EQ(relaunches, 1);

    LanguageSwitch compact(*defaults, presenter, nullptr, true);
    EXPECT_EQ(compact.pills().buttonRects().size(), 2u);
}

TEST(ProgramTest, DumpMenuPrintsTheBarAfterLaunch) {
    // Declared before the process, so the folder outlives it even when a failed ASSERT returns
    // early.
    TempDir temp;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", temp.file("config"));
    env.insert("XDG_DATA_HOME", temp.file("data"));
    env.insert("XDG_RUNTIME_DIR", temp.path());
    program.setProcessEnvironment(env);
    // The waits are only deadlines for a program that hangs: on a busy machine
    // starting the program and printing its menus can take many seconds.
    program.start(QF_APP_EXECUTABLE, {"--dump-menu"});
    ASSERT_TRUE(program.waitForStarted(120000));
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    // Ends at the marker text, at the program's exit or after 180 seconds, whichever comes first.
    // Output can arrive in pieces, so each round adds to the text and searches all of it.
    while (!err.contains("Minimize") && program.state() == QProcess::Running && waited.elapsed() < 180000) {
        program.waitForReadyRead(200);
        err += program.readAllStandardError();
    }
    err += program.readAllStandardError();
    program.kill();
    program.waitForFinished(120000);
    // Keeps only the menu lines, as other messages may share standard error. The checks below
    // match whole lines, spaces included.
    const QStringList lines = QString::fromUtf8(err).split('\n').filter(QRegularExpression("^MENU"));
    EXPECT_TRUE(lines.contains("MENU Quillframe")) << err.toStdString();
    EXPECT_TRUE(lines.contains("MENU Window"));
    EXPECT_TRUE(lines.contains("MENU    Add Marker [m 0] addMarker"));
    // Qt::ShiftModifier is 0x02000000, so the key part reads [x 33554432].
    EXPECT_TRUE(lines.contains("MENU    Clear In and Out [x " + QString::number(unsigned(Qt::ShiftModifier)) +
                               "] clearRange (off)"));
    // The settings the program kept stay its own.
    EXPECT_TRUE(QDir(temp.file("config/Quillframe")).exists());

    // Runs in the test's own environment, without the settings made for the first process.
    QProcess version;
    version.start(QF_APP_EXECUTABLE, {"--version"});
    ASSERT_TRUE(version.waitForFinished(180000));
    EXPECT_EQ(version.readAllStandardOutput().trimmed(), "Quillframe 0.1.0");
}

}  // namespace
}  // namespace qf::test
