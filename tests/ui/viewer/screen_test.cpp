// The full-screen viewer on a plain window: the window system's full screen
// with the toolbar hidden, and back to exactly the frame and state before.

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/viewer/viewer_screen.h"

namespace qf::viewer {
namespace {

class ViewerScreenWindow : public ::testing::Test {
protected:
    ViewerScreen screen;  // a fresh set of saved state per test
    QWidget window;
    std::vector<bool> toolbar;
    ViewerScreen::ToolbarSwitch bar = [this](bool shown) { toolbar.push_back(shown); };

    void SetUp() override {
        window.setGeometry(60, 70, 900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ViewerScreenWindow, EnteringFillsTheScreenAndLeavingRestoresTheWindow) {
    const QRect before = window.geometry();
    screen.enter(window, bar);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isFullScreen());
    ASSERT_TRUE(screen.before());
    EXPECT_EQ(screen.before()->frame, before);
    EXPECT_EQ(toolbar, std::vector<bool>{false});
    // Entering again keeps the state of the first entry.
    screen.enter(window, bar);
    EXPECT_EQ(screen.before()->frame, before);
    screen.exit(window, bar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), before);
    EXPECT_FALSE(screen.before());
    EXPECT_EQ(toolbar.back(), true);
}

TEST_F(ViewerScreenWindow, AWindowAlreadyFullScreenOnlyLosesAndRegainsItsToolbar) {
    window.showFullScreen();
    QCoreApplication::processEvents();
    screen.enter(window, bar);
    EXPECT_FALSE(screen.before());
    EXPECT_EQ(toolbar, std::vector<bool>{false});
    screen.exit(window, bar);
    EXPECT_TRUE(window.isFullScreen());  // the window system's own full screen stays
    EXPECT_EQ(toolbar, (std::vector<bool>{false, true}));
}

TEST_F(ViewerScreenWindow, LeavingWithoutEnteringOnlyShowsTheToolbar) {
    const QRect before = window.geometry();
    screen.exit(window, bar);
    EXPECT_EQ(window.geometry(), before);
    EXPECT_EQ(toolbar, std::vector<bool>{true});
}

}  // namespace
}  // namespace qf::viewer
