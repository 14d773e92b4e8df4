// The window root hosts the inspector in its inspector column, showing the
// tab on screen and following tab switches.

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app/theme.h"
#include "app_fixture.h"
#include "magic/magic_agent.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "ui/inspector/inspector_view.h"

namespace qf::test {
namespace {

// Builds a real main window over a one-tab workspace, finds the inspector inside the root's
// inspector area and checks its model, title and width before and after a tab switch. The window
// borrows its services from the fixture by pointer, so it is declared after them and is destroyed
// first.
class InspectorHostTest : public AppFixture {
protected:
    InspectorHostTest() : magic(clock), looks(*defaults), keys(*defaults) {
        connections.home = temp.file("home");
        looks.resolve();
    }
    // The window goes before the theme is put back, so no live widget is around for the change;
    // the current theme is static and would otherwise carry over into later tests.
    ~InspectorHostTest() override {
        window.reset();
        Theme::setCurrent(AppTheme::dark);
    }

    MagicState magic;
    MagicAgent agent;
    AgentConnect connections;
    ThemeStore looks;
    ShortcutStore keys;
    std::unique_ptr<MainWindow> window;
};

TEST_F(InspectorHostTest, TheInspectorColumnShowsTheTabOnScreen) {
    Workspace& ws = makeWorkspace();
    WindowServices s;
    s.keys = &keys;
    s.themes = &looks;
    s.magic = &magic;
    s.agent = &agent;
    s.connections = &connections;
    s.defaults = defaults.get();
    window = std::make_unique<MainWindow>(ws, std::move(s));
    window->resize(1480, 900);
    window->show();
    processEvents();

    auto* inspector = window->root().inspectorArea()->findChild<inspector::InspectorView*>();
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->model(), &ws.active());
    EXPECT_EQ(inspector->titleText(), "Sequence");
    EXPECT_EQ(inspector->width(), 320);

    EditorModel& second = ws.newTab();
    ws.select(second);
    processEvents();
    // The pointer found before the switch is used again: the same view must move to the new tab's
    // model, not be replaced by another view.
    EXPECT_EQ(inspector->model(), &second);
}

}  // namespace
}  // namespace qf::test
