// The window root's answers to the shown tab: the export page and its
// dimmed editor, the agents settings, the "Import" alert, a Magic run taking
// over, the toolbar row, and pictures of the whole window.

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/magic_button.h"
#include "app/main_window.h"
#include "app/page_bar.h"
#include "app/quillframe_alert.h"
#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/look/theme.h"
#include "app/toolbar.h"
#include "app_fixture.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_agent.h"
#include "magic/magic_anchors.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "app/window_layout.h"
#include "ui/export/export_sheet.h"
#include "ui/export/preview_player.h"
#include "ui/inspector/inspector_view.h"
#include "ui/library/library_view.h"
#include "ui/library/text_library.h"
#include "ui/viewer/luma_scope.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

class WindowRootTest : public AppFixture {
protected:
    WindowRootTest() : magic(clock), looks(*defaults), keys(*defaults) {
        connections.home = temp.file("home");
        looks.resolve();
    }
    MainWindow& showWindow(Workspace& ws) {
        makeWindow(ws);
        window->show();
        processEvents();
        return *window;
    }
    MainWindow& makeWindow(Workspace& ws) {
        WindowServices s;
        s.keys = &keys;
        s.themes = &looks;
        s.magic = &magic;
        s.agent = &agent;
        s.connections = &connections;
        s.defaults = defaults.get();
        s.openSettings = [this] { ++settingsOpened; };
        s.makeExportSheet = makeExportSheet;
        window = std::make_unique<MainWindow>(ws, std::move(s));
        return *window;
    }
    ~WindowRootTest() override {
        window.reset();
        Theme::setCurrent(AppTheme::dark);  // the look every other test starts from
    }

    MagicState magic;
    MagicAgent agent;
    AgentConnect connections;
    ThemeStore looks;
    ShortcutStore keys;
    int settingsOpened = 0;
    std::function<QWidget*(EditorModel&)> makeExportSheet;
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowRootTest, TheExportRequestOpensTheExportPageOverADimmedEditor) {
    Workspace& ws = makeWorkspace();
    WindowRoot& root = showWindow(ws).root();
    EditorModel& m = ws.active();
    ASSERT_TRUE(root.libraryArea()->isVisible());

    QTest::mouseClick(root.toolbar().exportButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(m.state().page(), EditorPage::exportPage);
    EXPECT_FALSE(m.state().showExport());
    for (QWidget* area : {root.libraryArea(), root.viewerArea(), root.inspectorArea()}) {
        EXPECT_FALSE(area->isVisible());
        EXPECT_FALSE(area->isEnabled());
    }
    EXPECT_TRUE(root.pageBar().isVisible());
    m.state().setPage(EditorPage::cut);
    processEvents();
    EXPECT_TRUE(root.viewerArea()->isVisible());
    EXPECT_TRUE(root.viewerArea()->isEnabled());

    // A request made while its tab slept is answered when the tab is shown.
    EditorModel& second = ws.newTab();
    ws.select(m);
    processEvents();
    second.state().setShowExport(true);
    ws.select(second);
    processEvents();
    EXPECT_EQ(second.state().page(), EditorPage::exportPage);
    EXPECT_FALSE(second.state().showExport());
}

TEST_F(WindowRootTest, TheExportDialogIsMadeAfreshEachTimeTheExportPageOpens) {
    std::vector<EditorModel*> madeFor;
    makeExportSheet = [&](EditorModel& model) {
        madeFor.push_back(&model);
        auto* sheet = new QWidget;
        sheet->setObjectName("sheet");
        sheet->setMinimumSize(640, 520);
        return sheet;
    };
    Workspace& ws = makeWorkspace();
    WindowRoot& root = showWindow(ws).root();
    EditorModel& m = ws.active();
    EXPECT_EQ(root.exportSheet(), nullptr);
    m.state().setShowExport(true);
    processEvents();
    QPointer<QWidget> first = root.exportSheet();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(madeFor, std::vector<EditorModel*>{&m});
    // Centred over the editor, whose page bar stays free below it.
    const QRectF frame = root.editorFrame();
    const QPointF centre = QRectF(first->mapTo(root.window(), QPoint(0, 0)), first->size()).center();
    EXPECT_NEAR(centre.x(), frame.center().x(), 1);
    EXPECT_NEAR(centre.y(), frame.top() + (frame.height() - 46) / 2, 1);

    // Leaving the page discards the dialog and its state; coming back makes a new one.
    m.state().setPage(EditorPage::cut);
    processEvents();
    EXPECT_EQ(root.exportSheet(), nullptr);
    m.state().setPage(EditorPage::exportPage);
    processEvents();
    ASSERT_NE(root.exportSheet(), nullptr);
    EXPECT_EQ(madeFor.size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 30000)) << "the old dialog is gone";

    // Another tab shown on the export page gets a dialog of its own.
    EditorModel& other = ws.newTab();
    other.state().setPage(EditorPage::exportPage);
    processEvents();
    ASSERT_NE(root.exportSheet(), nullptr);
    EXPECT_EQ(madeFor.back(), &other);
}

TEST_F(WindowRootTest, TheExportPageTakesTheWholeEditingAreaAboveThePageBar) {
    makeExportSheet = [](EditorModel& model) { return new ExportSheet(model); };
    Workspace& ws = makeWorkspace();
    WindowRoot& root = showWindow(ws).root();
    ws.active().state().setShowExport(true);
    processEvents();
    auto* sheet = qobject_cast<ExportSheet*>(root.exportSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    const int top = static_cast<int>(root.editorFrame().top() - root.mapTo(root.window(), QPoint(0, 0)).y());
    EXPECT_EQ(sheet->geometry(),
              QRect(0, top, root.width(), root.height() - top - static_cast<int>(WindowLayout::kPageBarHeight)));
    EXPECT_TRUE(sheet->player().isReady() || ws.active().project().duration() <= 0);
    ws.active().state().setPage(EditorPage::cut);
    processEvents();
    EXPECT_EQ(root.exportSheet(), nullptr);
}

TEST_F(WindowRootTest, MagicFindsTheButtonTheLibraryAndTheInspectorOnScreen) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    WindowRoot& root = w.root();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto inWindow = [&](QWidget* v) { return QRect(v->mapTo(&w, QPoint(0, 0)), v->size()); };
    EXPECT_EQ(MagicAnchors::rect("library"), inWindow(root.libraryArea()));
    EXPECT_EQ(MagicAnchors::rect("inspector"), inWindow(root.inspectorArea()));
    EXPECT_EQ(MagicAnchors::rect("magicButton"), inWindow(root.toolbar().magicButton()->capsule()));
    // On the export page the library is hidden: Magic does not aim at it.
    ws.active().state().setPage(EditorPage::exportPage);
    processEvents();
    EXPECT_EQ(MagicAnchors::rect("library"), std::nullopt);
    EXPECT_EQ(MagicAnchors::rect(""), std::nullopt);
    ws.active().state().setPage(EditorPage::cut);
    processEvents();
    EXPECT_NE(MagicAnchors::rect("library"), std::nullopt);
    // A window that went away leaves no stale rectangle.
    window.reset();
    EXPECT_EQ(MagicAnchors::rect("inspector"), std::nullopt);
}

TEST_F(WindowRootTest, TheAgentsRequestOpensTheSettingsOnTheMagicTabEachTime) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    for (int i = 1; i <= 2; ++i) {
        ws.active().state().setShowAgents(true);
        EXPECT_EQ(settingsOpened, i);
        EXPECT_FALSE(ws.active().state().showAgents());
        EXPECT_EQ(defaults->stringValue("settingsTab"), "magic");
    }
    EXPECT_EQ(WindowRoot::agentsSettingsTab({"quillframe", "--settings-tab", "general"}), "general");
    EXPECT_EQ(WindowRoot::agentsSettingsTab({"quillframe", "--settings-tab"}), "magic");
}

TEST_F(WindowRootTest, TheImportAlertShowsEachErrorAndOkClearsIt) {
    Workspace& ws = makeWorkspace();
    WindowRoot& root = showWindow(ws).root();
    EditorModel& m = ws.active();
    for (const QString& error : {QString("Couldn't open Cut.room"), QString("Couldn't open Trailer.room")}) {
        m.library().setImportError(error);
        processEvents();
        QuillframeAlert* alert = root.importAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), "Import");
        EXPECT_EQ(alert->informativeText(), error);
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons()[0]->text(), "OK");
        QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
        processEvents();
        EXPECT_EQ(m.library().importError(), std::nullopt);
        EXPECT_EQ(root.importAlert(), nullptr);
    }
}

TEST_F(WindowRootTest, AMagicRunSwitchesToTheCutPageAndLocksThePanels) {
    Workspace& ws = makeWorkspace();
    WindowRoot& root = showWindow(ws).root();
    EditorModel& m = ws.active();
    m.state().setPage(EditorPage::color);
    processEvents();
    magic.setStage(QString("Looking"));
    EXPECT_EQ(m.state().page(), EditorPage::cut);
    EXPECT_TRUE(root.panelsLocked());
    EXPECT_TRUE(root.viewerArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(root.pageBar().testAttribute(Qt::WA_TransparentForMouseEvents));
    // A later stage of the same run leaves the page the user picked alone.
    m.state().setPage(EditorPage::text);
    magic.setStage(QString("Thinking"));
    EXPECT_EQ(m.state().page(), EditorPage::text);
    magic.setStage(std::nullopt);
    EXPECT_FALSE(root.panelsLocked());
    EXPECT_FALSE(root.viewerArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WindowRootTest, TheToolbarRowHoldsTheTabsTheMagicButtonAndExport) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    MainToolbar& bar = w.root().toolbar();
    EXPECT_EQ(bar.barWidth(), 1376) << "the default window needs no change";
    EXPECT_EQ(bar.width(), 1376);
    EXPECT_TRUE(bar.magicButton()->isVisible());
    EXPECT_LT(bar.tabs().geometry().right(), bar.magicButton()->x());
    EXPECT_EQ(bar.exportButton()->x(), bar.magicButton()->geometry().right() + 1 + 8);
    EXPECT_EQ(bar.exportButton()->toolTip(), Toolbar::exportTooltip(keys));
    EXPECT_EQ(bar.exportButton()->geometry().right(), bar.width() - 1) << "Export ends the row";

    defaults->set("magicEnabled", false);
    ws.newTab();  // a new editor area reads the setting again
    processEvents();
    EXPECT_FALSE(bar.magicButton()->isVisible());
    EXPECT_EQ(bar.exportButton()->geometry().right(), bar.width() - 1);
}

TEST_F(WindowRootTest, TheWindowIsSavedAsPicturesInADarkAndALightLook) {
    Workspace& ws = makeWorkspace();
    addClip(ws.active());
    ws.newTab();
    MainWindow& w = showWindow(ws);
    const QImage dark = w.grab().toImage();
    EXPECT_TRUE(dark.save(QString(QF_BUILD_DIR) + "/app_window_dark.png"));
    looks.setTheme(AppTheme::light);
    processEvents();
    const QImage light = w.grab().toImage();
    EXPECT_TRUE(light.save(QString(QF_BUILD_DIR) + "/app_window_light.png"));
    // The toolbar takes the look's panel colour, the editor its background.
    EXPECT_EQ(light.pixelColor(4, 4), colorOf(0xF4F4F2));
    EXPECT_EQ(dark.pixelColor(4, 4), colorOf(0x111111));
    // Around the picture (its 16-point inset), the viewer shows the background.
    const QPoint viewer = w.root().viewerArea()->mapTo(&w, QPoint(8, w.root().viewerArea()->height() / 2));
    EXPECT_EQ(light.pixelColor(viewer), colorOf(0xE3E3E0));
    w.root().pageBar().setState(&ws.active().state());
    ws.active().state().setPage(EditorPage::color);
    processEvents();
    EXPECT_TRUE(w.grab().toImage().save(QString(QF_BUILD_DIR) + "/app_window_light_color.png"));
}

// The inspector column shows the tab on screen and follows tab switches.
TEST_F(WindowRootTest, TheInspectorColumnShowsTheTabOnScreen) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    w.resize(1480, 900);
    processEvents();

    auto* inspector = w.root().inspectorArea()->findChild<inspector::InspectorView*>();
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->model(), &ws.active());
    EXPECT_EQ(inspector->titleText(), "Sequence");
    EXPECT_EQ(inspector->width(), 320);

    EditorModel& second = ws.newTab();
    ws.select(second);
    processEvents();
    EXPECT_EQ(inspector->model(), &second);
}

// The timeline area holds the canvas of the tab on screen; another tab gets
// a canvas of its own, and the key dispatch still finds the editor window.
TEST_F(WindowRootTest, TheTimelineAreaHoldsTheCanvasOfTheTabOnScreen) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    w.resize(1480, 900);
    processEvents();

    TimelineCanvas* canvas = w.root().canvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(&canvas->model(), &ws.active());
    // Inside the tab's timeline panel, between the header column (176 and a
    // hairline) and the row-scale bar (15).
    ASSERT_TRUE(w.root().timelinePanel());
    EXPECT_EQ(w.root().timelinePanel()->parentWidget(), w.root().timelineCanvas());
    EXPECT_EQ(w.root().timelinePanel()->canvas(), canvas);
    EXPECT_EQ(canvas->width(), w.root().timelineCanvas()->width() - 176 - 1 - 15);
    EXPECT_GT(canvas->height(), 100);
    EXPECT_EQ(canvas->window(), &w);
    EXPECT_EQ(TimelineCanvas::current(), canvas);
    // The canvas reports its size to the tab's view state.
    EXPECT_DOUBLE_EQ(ws.active().view().viewWidth(), canvas->width());

    EditorModel& second = ws.newTab();
    ws.select(second);
    processEvents();
    ASSERT_TRUE(w.root().canvas());
    EXPECT_EQ(&w.root().canvas()->model(), &second);
    EXPECT_EQ(w.root().timelineCanvas()->findChildren<TimelineCanvas*>().size(), 1);
    EXPECT_EQ(w.root().timelineCanvas()->findChildren<TimelinePanel*>().size(), 1);
}

// The library column shows the media library of the tab on screen, and the
// titles library on the text page; coming back, the media library starts afresh.
TEST_F(WindowRootTest, TheLibraryColumnShowsMediaOrTitlesByPage) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    w.resize(1480, 900);
    processEvents();

    auto* media = w.root().libraryArea()->findChild<library::LibraryView*>();
    auto* titles = w.root().libraryArea()->findChild<library::TextLibrary*>();
    ASSERT_TRUE(media);
    ASSERT_TRUE(titles);
    EXPECT_EQ(media->model(), &ws.active());
    EXPECT_TRUE(media->isVisible());
    EXPECT_FALSE(titles->isVisible());
    EXPECT_EQ(media->width(), w.root().libraryArea()->width());
    media->setSearch("beach");

    ws.active().state().setPage(EditorPage::text);
    processEvents();
    EXPECT_FALSE(media->isVisible());
    EXPECT_TRUE(titles->isVisible());
    EXPECT_EQ(titles->model(), &ws.active());
    ws.active().state().setPage(EditorPage::cut);
    processEvents();
    EXPECT_TRUE(media->isVisible());
    EXPECT_EQ(media->search(), "") << "made anew when the column comes back";

    EditorModel& second = ws.newTab();
    ws.select(second);
    processEvents();
    EXPECT_EQ(media->model(), &second);
    EXPECT_EQ(titles->model(), &second);
}

// The small luma scope sits below the media library; the colour page shows
// the large one alone at the top of the column; the text page shows none.
TEST_F(WindowRootTest, TheLibraryColumnShowsTheLumaScopeByPage) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    w.resize(1480, 900);
    processEvents();
    QWidget* column = w.root().libraryArea();
    auto scopes = [&] {
        viewer::LumaScopeView* small = nullptr;
        viewer::LumaScopeView* large = nullptr;
        for (auto* s : column->findChildren<viewer::LumaScopeView*>()) (s->large() ? large : small) = s;
        return std::pair{small, large};
    };
    auto* media = column->findChild<library::LibraryView*>();
    auto [small, large] = scopes();
    ASSERT_TRUE(small);
    ASSERT_TRUE(large);
    EXPECT_EQ(small->model(), &ws.active());
    EXPECT_TRUE(small->isVisible());
    EXPECT_FALSE(large->isVisible());
    EXPECT_EQ(small->width(), column->width());
    EXPECT_EQ(small->geometry().bottom(), column->rect().bottom());
    EXPECT_LT(media->geometry().bottom(), small->geometry().top());

    ws.active().state().setPage(EditorPage::color);
    processEvents();
    EXPECT_FALSE(media->isVisible());
    EXPECT_FALSE(small->isVisible());
    EXPECT_TRUE(large->isVisible());
    EXPECT_LE(large->geometry().top(), 2);
    EXPECT_LE(large->height(), 354);

    ws.active().state().setPage(EditorPage::text);
    processEvents();
    EXPECT_FALSE(small->isVisible());
    EXPECT_FALSE(large->isVisible());

    // Another tab gets panels of its own.
    ws.active().state().setPage(EditorPage::cut);
    EditorModel& second = ws.newTab();
    ws.select(second);
    processEvents();
    auto [small2, large2] = scopes();
    ASSERT_TRUE(small2);
    EXPECT_EQ(small2->model(), &second);
    EXPECT_EQ(large2->model(), &second);
    EXPECT_TRUE(small2->isVisible());
    EXPECT_EQ(column->findChildren<viewer::LumaScopeView*>().size(), 2);
}

// A fresh window shows the toolbar row at the width it keeps from its very
// first picture: nothing in the row shifts once the window is on screen.
TEST_F(WindowRootTest, AFreshWindowLaysOutItsToolbarRightFromTheFirstPicture) {
    struct Case {
        QSize size;
        AppTheme look;
        const char* name;
    };
    const Case cases[] = {
        {{1080, 680}, AppTheme::dark, "1080_dark"},   {{1080, 680}, AppTheme::light, "1080_light"},
        {{1480, 940}, AppTheme::dark, "1480_dark"},   {{1480, 940}, AppTheme::light, "1480_light"},
        {{1920, 1200}, AppTheme::dark, "1920_dark"},  {{1920, 1200}, AppTheme::light, "1920_light"},
    };
    Workspace& ws = makeWorkspace();
    addClip(ws.active());
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        looks.setTheme(c.look);
        MainWindow& w = makeWindow(ws);
        w.resize(c.size);
        w.show();
        // What the first picture shows, before any later turn of the event loop.
        MainToolbar& bar = w.root().toolbar();
        const double wanted = std::max(c.size.width() - Toolbar::kMargin, Toolbar::kFloor);
        EXPECT_EQ(bar.barWidth(), wanted);
        EXPECT_FALSE(bar.settlePending()) << "nothing left to shift";
        QWidget* capsule = bar.magicButton()->capsule();
        const QPoint first = capsule->mapTo(&w, QPoint(0, 0));
        const QPoint exportFirst = bar.exportButton()->mapTo(&w, QPoint(0, 0));
        EXPECT_TRUE(w.grab().toImage().save(dir + "/toolbar_first_" + c.name + ".png"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.settlePending(); }, 30000));
        processEvents();
        EXPECT_EQ(capsule->mapTo(&w, QPoint(0, 0)), first);
        EXPECT_EQ(bar.exportButton()->mapTo(&w, QPoint(0, 0)), exportFirst);
        // The row is centred in the toolbar and ends with Export.
        EXPECT_EQ(bar.exportButton()->mapTo(&w, QPoint(bar.exportButton()->width(), 0)).x(),
                  static_cast<int>(std::round((c.size.width() - wanted) / 2 + wanted)));
        EXPECT_TRUE(w.grab().toImage().save(dir + "/toolbar_settled_" + c.name + ".png"));
        window.reset();
    }
}

// The popover stays under the Magic button when the button moves inside the
// window, as it does when the toolbar row takes its new width after a resize.
TEST_F(WindowRootTest, TheMagicPopoverStaysUnderTheButtonAsTheRowMoves) {
    struct Case {
        int from, to;
        const char* name;
    };
    // Large growth waits for the row; narrowing drops it to its floor first.
    const Case cases[] = {{1480, 1700, "growing"}, {1480, 1180, "narrowing"}, {1080, 1480, "growing from the least"}};
    Workspace& ws = makeWorkspace();
    addClip(ws.active());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& w = makeWindow(ws);
        w.resize(c.from, 900);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        MainToolbar& bar = w.root().toolbar();
        MagicButton& button = *bar.magicButton();
        agent.setAsking(true);
        processEvents();
        ASSERT_NE(button.popover(), nullptr);
        const QPoint capsuleBefore = button.capsule()->mapToGlobal(QPoint(0, 0));

        w.resize(c.to, 900);
        processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.settlePending(); }, 30000));
        processEvents();
        ASSERT_NE(button.capsule()->mapToGlobal(QPoint(0, 0)), capsuleBefore) << "the button moved";
        ASSERT_NE(button.popover(), nullptr);
        const QPoint carried = button.popover()->pos();

        // Where the popover opens for the button as it now lies.
        agent.setAsking(false);
        processEvents();
        agent.setAsking(true);
        processEvents();
        ASSERT_NE(button.popover(), nullptr);
        EXPECT_EQ(carried, button.popover()->pos());
        agent.setAsking(false);
        processEvents();
        window.reset();
    }
}

}  // namespace
}  // namespace qf::test
