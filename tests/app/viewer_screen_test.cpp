// The viewer's full screen: entering twice must not forget how the window
// was before the first entry.

#include <QTest>

#include "app/main_window.h"
#include "app_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

class ViewerScreenTest : public AppFixture {};

TEST_F(ViewerScreenTest, EnteringTwiceKeepsTheSavedWindowState) {
    Workspace& ws = makeWorkspace();
    MainWindow window(ws);
    window.setGeometry(40, 50, 1200, 800);
    window.show();
    processEvents();
    const QRect before = window.geometry();

    window.enterViewerScreen();
    processEvents();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    window.enterViewerScreen();  // again, while already on the whole screen
    processEvents();
    window.exitViewerScreen();
    processEvents();
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.geometry().size(), before.size());

    window.exitViewerScreen();  // nothing to leave: nothing changes
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

TEST_F(ViewerScreenTest, TheToolbarGoesWhileTheViewerIsAloneAndLeavingTheFullScreenEndsIt) {
    Workspace& ws = makeWorkspace();
    MainWindow window(ws);
    window.setGeometry(40, 50, 1200, 800);
    window.show();
    processEvents();
    EXPECT_TRUE(window.root().toolbarShown());
    window.enterViewerScreen();
    processEvents();
    EXPECT_FALSE(window.root().toolbarShown());
    EXPECT_EQ(window.root().editorFrame().top(), window.root().mapTo(&window, QPoint(0, 0)).y());
    window.exitViewerScreen();
    processEvents();
    EXPECT_TRUE(window.root().toolbarShown());

    // The window system ends its full screen (its own keys) while the viewer
    // is alone: the model leaves the viewer-only view too.
    EditorModel& m = ws.active();
    window.enterViewerScreen();
    processEvents();
    EditorModelTestAccess::setViewerOnly(m, true);
    window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    processEvents();
    EXPECT_FALSE(m.state().viewerOnly());
}

}  // namespace
}  // namespace qf::test
