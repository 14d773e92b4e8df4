// The chain's interface blocks: the theme switch and the names it refuses,
// the time display toggled four times, the library's right click on its
// header and on its list, the fade-curve menu, the settings window from the
// agents request, the two queued exports and the full-screen viewer.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/shortcuts.h"
#include "chain_fixture.h"
#include "editor/editor_state.h"
#include "export/export_queue.h"
#include "magic/magic_agent.h"
#include "magic/magic_anchors.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "ui/library/library_view.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

// Closes every popup menu that opens, noting its items and where it opened.
class MenuWatch {
public:
    // The timer runs on real time, not on the test's clock. It therefore also fires inside the
    // event loop of a popup that blocks its caller, and can close the menu from there.
    MenuWatch() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QStringList items;
            // Separators and items without text are left out. A ticked item gets " *" after its
            // trimmed text, so a ticked Exponential is noted as "Exponential *".
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->text().isEmpty()) items << a->text().trimmed() + (a->isChecked() ? " *" : "");
            // Items and position are read before close() and appended together, so the same index
            // in both lists belongs to the same menu.
            menus << items;
            places << menu->pos();
            menu->close();
        });
        timer_.start();
    }
    QList<QStringList> menus;
    QList<QPoint> places;

private:
    // Declared last, so it is destroyed before the two lists its lambda writes to.
    QTimer timer_;
};

// Notes which widgets were asked for a context menu.
class ContextMenuWatch : public QObject {
public:
    // A filter on the application sees the events of every widget, so a test needn't know
    // beforehand which one the click will hit.
    ContextMenuWatch() { qApp->installEventFilter(this); }
    ~ContextMenuWatch() override { qApp->removeEventFilter(this); }
    // QPointer turns null if a widget dies before the test looks at it.
    std::vector<QPointer<QObject>> asked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An event that a widget ignores is passed on to its parent and noted again, so the first
        // entry is the widget that was hit first. Returning false lets the event go on to open the
        // menu.
        if (event->type() == QEvent::ContextMenu) asked.emplace_back(watched);
        return false;
    }
};

// Runs chain blocks against this fixture's own theme store and agent. The window gets the same
// objects, so a test can start a block and then read its effect from the members, the defaults or
// the window.
class InterfaceScenariosTest : public ChainFixture {
protected:
    InterfaceScenariosTest() : magic(clock), looks(*defaults), keys(*defaults) {
        connections.home = temp.file("home");
        looks.resolve();
    }
    // The window goes before the theme is put back, so no live window sees that change, and while
    // the members it points to still exist.
    ~InterfaceScenariosTest() override {
        window.reset();
        Theme::setCurrent(AppTheme::dark);  // the look every other test starts from
    }
    scenarios::ChainServices services() {
        scenarios::ChainServices s = standIns();
        s.themes = &looks;
        s.agent = &agent;
        return s;
    }
    MainWindow& showWindow(Workspace& ws) {
        WindowServices s;
        s.keys = &keys;
        s.themes = &looks;
        s.magic = &magic;
        s.agent = &agent;
        s.connections = &connections;
        s.defaults = defaults.get();
        // Counts the request instead of opening a settings window.
        s.openSettings = [this] { ++settingsOpened; };
        window = std::make_unique<MainWindow>(ws, std::move(s));
        window->resize(kMainDefaultWidth, kMainDefaultHeight);
        window->show();
        processEvents();
        return *window;
    }
    // Nothing here starts playback, so the playhead stays at 2.0 however far a test advances the
    // clock.
    EditorModel& pausedAt2() {
        EditorModel& m = makeModel();
        m.history().load(projectWithClips(3), std::nullopt, false);
        clock.advance(1);
        m.transport().seek(2);
        return m;
    }

    MagicState magic;
    MagicAgent agent;
    AgentConnect connections;
    ThemeStore looks;
    ShortcutStore keys;
    int settingsOpened = 0;
    // Declared last because it holds pointers to the members above.
    std::unique_ptr<MainWindow> window;
};

TEST_F(InterfaceScenariosTest, ThemeNamesAreRawValuesAndAnyOtherIsSkippedWithoutAWait) {
    looks.setTheme(AppTheme::dark);
    EditorModel& m = makeModel();
    for (const char* name : {"purple", "Dark", "Grey", ""}) {
        SCOPED_TRACE(name);
        // Without the reset, the 0.0 of the previous name would satisfy the check below.
        finishedAt.reset();
        run(m, {"--switch-theme", name}, services());
        clock.runDue();
        // Finished at 0.0 with the clock standing still: a refused name costs no wait. "Dark" and
        // "Grey" show that the case of the letters counts.
        EXPECT_EQ(finishedAt, 0.0);
        EXPECT_EQ(looks.theme(), AppTheme::dark);
    }
    // A known name is applied after 2 s. The export flag behind it adds no time, so the chain also
    // ends at 2.0.
    run(m, {"--switch-theme", "grey", "--show-export"}, services());
    clock.advance(1.99);
    EXPECT_EQ(looks.theme(), AppTheme::dark);
    clock.advance(0.01);
    EXPECT_EQ(looks.theme(), AppTheme::grey);
    EXPECT_EQ(defaults->stringValue("appearance"), "grey");
    EXPECT_NEAR(finishedAt.value_or(-1), 2.0, 1e-9);
}

TEST_F(InterfaceScenariosTest, ToggleTimeWhilePausedWritesFourAlternatingLinesAndEndsOnTheStartingStyle) {
    for (const char* stored : {"timecode", "simple"}) {
        SCOPED_TRACE(stored);
        defaults->set("timeStyle", stored);
        // Built after the style is stored, since the fixture's own store already exists by then.
        // The chain points to this local store, so the clock must carry the block to its end
        // before the loop pass is over.
        ThemeStore store(*defaults);
        scenarios::ChainServices s = services();
        s.themes = &store;
        EditorModel& m = pausedAt2();
        lines.clear();
        run(m, {"--toggle-time"}, s);
        clock.advance(1.0);
        EXPECT_NE(QString::fromLatin1(store.timeStyle().storedValue()), stored);  // switched at once
        clock.advance(30);
        const QString samples = " playhead 2.0 -> [2.0, 2.0, 2.0, 2.0, 2.0, 2.0]";
        const QString other = QString(stored) == "simple" ? "timecode" : "simple";
        // Four toggles are an even number, so the last line names the stored style again: from
        // "simple" the lines read timecode, simple, timecode, simple.
        EXPECT_EQ(lines, (QStringList{"TOGGLE TIME " + other + samples, "TOGGLE TIME " + QString(stored) + samples,
                                      "TOGGLE TIME " + other + samples, "TOGGLE TIME " + QString(stored) + samples}));
        EXPECT_EQ(store.timeStyle().storedValue(), stored);
        EXPECT_EQ(defaults->stringValue("timeStyle"), stored);
        // Four passes of a 1 s wait and six 50 ms samples.
        EXPECT_NEAR(finishedAt.value_or(-1), 4 * 1.3, 1e-9);
    }
}

TEST_F(InterfaceScenariosTest, TheClickPointsLieOnTheHeaderAboveTheListAndNearTheListsBottom) {
    const QRect list(10, 100, 200, 400);  // top-down window coordinates
    // 70 is 60 right of the list's left edge and 78 is 22 above its top. For the list, 110 is the
    // middle of its width and 470 is 30 above its lower edge at 500.
    EXPECT_EQ(scenarios::mediaMenuPoint(list, "header"), QPoint(70, 78));
    EXPECT_EQ(scenarios::mediaMenuPoint(list, "list"), QPoint(110, 470));
    EXPECT_EQ(scenarios::mediaMenuPoint(list, "Header"), QPoint(110, 470));  // any other word means the list
}

TEST_F(InterfaceScenariosTest, MediaMenuOpensTheHeadersMenuAndTheListsMenu) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* library = w.findChild<library::LibraryView*>();
    ASSERT_NE(library, nullptr);
    // The block needs this anchor; without it the block is skipped, as the next test shows.
    ASSERT_TRUE(MagicAnchors::rect("libraryList"));
    QWidget* header = library->headerLabel()->parentWidget();
    auto* list = library->findChild<QAbstractScrollArea*>();
    ASSERT_NE(list, nullptr);
    for (const char* place : {"header", "list"}) {
        SCOPED_TRACE(place);
        // Both watches are new in each pass, so the first entries belong to this place's click.
        MenuWatch menus;
        ContextMenuWatch asked;
        finishedAt.reset();
        run(ws.active(), {"--media-menu", place}, services());
        clock.advance(1.99);
        processEvents();
        EXPECT_TRUE(asked.asked.empty());
        clock.advance(0.01);
        EXPECT_NEAR(finishedAt.value_or(-1), 2.0, 1e-9);  // the click arrives after the block
        // Waits in real time while the test's clock stands, because the click is delivered through
        // the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!menus.menus.isEmpty(), 10000);
        EXPECT_TRUE(menus.menus[0].contains("Add Text")) << menus.menus[0].join(", ").toStdString();
        ASSERT_FALSE(asked.asked.empty());
        QWidget* target = qobject_cast<QWidget*>(asked.asked.front().data());
        ASSERT_NE(target, nullptr);
        QWidget* owner = QString(place) == "header" ? header : list;
        // The click may land on a child, such as the viewport of the scroll area, so a descendant
        // of the expected widget counts too.
        EXPECT_TRUE(target == owner || owner->isAncestorOf(target)) << target->metaObject()->className();
    }
}

TEST_F(InterfaceScenariosTest, MediaMenuWithoutTheLibraryOnScreenIsSkippedBeforeItsWait) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    ws.active().state().setPage(EditorPage::exportPage);  // the export page hides the library
    processEvents();
    ASSERT_FALSE(MagicAnchors::rect("libraryList"));
    run(ws.active(), {"--media-menu", "list", "--toggle-time"}, services());
    // 1.3 s is one pass of the time toggle. Had the menu block taken its 2 s first, there would be
    // no line yet.
    clock.advance(1.3);
    EXPECT_EQ(lines.size(), 1);  // the next block started at once
    w.hide();
}

TEST_F(InterfaceScenariosTest, TheCurveMenuPopsUpWithItsTickedCurveAndTheChainGoesOnWhenItCloses) {
    EditorModel& m = makeModel();
    // Must exist before the menu opens: the popup holds up the clock.advance() that opens it until
    // something closes it.
    MenuWatch menus;
    run(m, {"--curve-menu", "--viewer-fullscreen"}, services());
    clock.advance(0.49);
    EXPECT_TRUE(menus.menus.isEmpty());
    clock.advance(0.01);  // the menu runs until the watch closes it
    ASSERT_EQ(menus.menus.size(), 1);
    EXPECT_EQ(menus.menus[0], (QStringList{"Linear", "Exponential *", "Logarithmic", "S-Curve"}));
    // The menu is closed, but the full-screen block still has its 0.3 s to go, which makes 0.5 +
    // 0.3 = 0.8 in all.
    EXPECT_FALSE(finishedAt);
    clock.advance(0.3);
    EXPECT_NEAR(finishedAt.value_or(-1), 0.8, 1e-9);
}

TEST_F(InterfaceScenariosTest, TheAgentsRequestOpensTheSettingsOnMagicOrOnTheNamedTab) {
    const struct {
        QStringList args;
        const char* tab;
    } cases[] = {
        {{"--show-agents"}, "magic"},
        {{"--show-agents", "--settings-tab", "general"}, "general"},
        {{"--show-agents", "--settings-tab"}, "magic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        settingsOpened = 0;
        // The workspace gets the arguments with a program name in front, while run() gets them
        // without it.
        Workspace& ws = makeWorkspace(QStringList{"quillframe"} + c.args);
        showWindow(ws);
        run(ws.active(), c.args, services());
        clock.runDue();
        processEvents();
        EXPECT_EQ(settingsOpened, 1);
        EXPECT_EQ(defaults->stringValue("settingsTab"), c.tab);
        // The request is used up once the settings have been asked for.
        EXPECT_FALSE(ws.active().state().showAgents());
        // The window was built on the workspace, so it has to go first.
        window.reset();
        workspace.reset();
        processEvents();
    }
}

TEST_F(InterfaceScenariosTest, QueueExportsAddsTheMovieAndTheSoundInTurn) {
    EditorModel& m = makeModel();
    m.history().load(projectWithClips(1), std::nullopt, false);
    run(m, {"--queue-exports", temp.path()}, services());
    clock.runDue();
    EXPECT_EQ(finishedAt, 0.0);
    const auto& items = m.exports().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].url, temp.str("queued_4k.mp4"));
    EXPECT_EQ(items[0].settings.format, ExportSettings::Format::mp4);
    EXPECT_EQ(items[0].settings.height, 2160);
    EXPECT_EQ(items[0].settings.codec, ExportSettings::Codec::hevc);
    EXPECT_EQ(items[1].url, temp.str("queued.wav"));
    // Both expected settings start from the defaults and change just the named fields. Comparing
    // whole objects then also catches a field the block set without need.
    ExportSettings wav;
    wav.format = ExportSettings::Format::wav;
    EXPECT_EQ(items[1].settings, wav);
    ExportSettings movie = wav;
    movie.format = ExportSettings::Format::mp4;
    movie.height = 2160;
    movie.codec = ExportSettings::Codec::hevc;
    EXPECT_EQ(items[0].settings, movie);  // everything else at the defaults
    EXPECT_EQ(items[0].project, m.project());
}

}  // namespace
}  // namespace qf::test
