// The menu bar: entries enabled by the active model's predicates, key
// equivalents from the shortcut table, switches bound to the tab in front,
// and the dump of the whole bar.

#include <future>

#include <QDir>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/menu_bar.h"
#include "app/shortcuts.h"
#include "app_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/saved_document.h"
#include "editor/timeline_view_state.h"

namespace qf::test {
namespace {

// These tests put a menu bar over a workspace and a shortcut store, look entries up by menu title
// and object name, and check their text, key, enabled and checked state. A test changes the model,
// the store or the tab in front, lets the event loop run through settleMenus, then looks the entry
// up afresh rather than keeping a QAction across a rebuild. Triggering an entry goes the other
// way: the test reads the model or a recorded hook call to see what the command did.
class MenuTest : public AppFixture {
protected:
    // Called by the tests rather than from SetUp, because some need hooks of their own and put the
    // bar together themselves. The workspace and the store come first, since both are dereferenced
    // to make the MenuBar.
    void build() {
        makeWorkspace();
        keys = std::make_unique<ShortcutStore>(*defaults);
        menus = std::make_unique<MenuBar>(bar, *workspace, *keys, MenuHooks{});
    }
    QMenu* menu(const QString& title) const {
        for (QAction* a : bar.actions())
            if (a->menu() && a->menu()->title() == title) return a->menu();
        return nullptr;
    }
    // Searches only the direct entries of one menu, so an entry inside a submenu is not found. A
    // missing menu and a missing entry both give null; callers that dereference the result at once
    // rely on the entry being there.
    QAction* item(const QString& menuTitle, const QString& name) const {
        QMenu* m = menu(menuTitle);
        if (!m) return nullptr;
        for (QAction* a : m->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    }
    // Lets the coalesced rebuild run.
    void settleMenus() { processEvents(); }

    // Members are destroyed in reverse order, so the MenuBar goes before the store and the bar it
    // was built on. Keep this order.
    QMenuBar bar;
    std::unique_ptr<ShortcutStore> keys;
    std::unique_ptr<MenuBar> menus;
};

TEST_F(MenuTest, TheBarHoldsItsEightMenusInOrder) {
    build();
    QStringList titles;
    for (QAction* a : bar.actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Quillframe", "File", "Edit", "Clip", "Mark", "View", "Window", "Help"}));
    // Separators become "-", so one comparison covers the entries, their order and their grouping.
    const auto texts = [this](const QString& title) {
        QStringList out;
        for (QAction* a : menu(title)->actions()) out << (a->isSeparator() ? "-" : a->text());
        return out;
    };
    EXPECT_EQ(texts("File"), (QStringList{"New", "Open…", "Open Recent", "-", "Save", "Save As…", "-",
                                          "Import Media…", "Export…", "-", "Close"}));
    // About and the update check under Help; the program's menu keeps Settings and Quit.
    EXPECT_EQ(texts("Quillframe"), (QStringList{"Settings…", "-", "Quit Quillframe"}));
    EXPECT_EQ(texts("Help"), (QStringList{"Check for Updates…", "-", "About Quillframe"}));
    EXPECT_EQ(item("Quillframe", "showSettings")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The Help menu as it opens, for a person to look at.
    QMenu* help = menu("Help");
    // popup() returns at once, unlike exec(), so events have to run before the menu is checked and
    // grabbed.
    help->popup(QPoint(40, 40));
    processEvents();
    ASSERT_TRUE(help->isVisible());
    QDir().mkpath(QString(QF_BUILD_DIR) + "/screenshots");
    EXPECT_TRUE(help->grab().save(QString(QF_BUILD_DIR) + "/screenshots/menu_help.png"));
    help->hide();
    // actions() counts separators too, so the total is 28; a new entry or group in Clip changes
    // it.
    EXPECT_EQ(menu("Clip")->actions().size(), 23 + 5);  // 23 entries, 5 separators
    EXPECT_EQ(item("File", "save")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(item("Clip", "evenOutLevels")->shortcut().isEmpty());
    EXPECT_EQ(item("Clip", "deleteSelected")->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(MenuTest, HelpRunsAboutAndTheUpdateCheckAndCtrlCommaTheSettings) {
    makeWorkspace();
    keys = std::make_unique<ShortcutStore>(*defaults);
    QStringList ran;
    // The hooks capture the local list by reference while menus is a fixture member that outlives
    // it, so entries may be triggered only inside the test body.
    MenuHooks hooks;
    hooks.about = [&] { ran << "about"; };
    hooks.checkForUpdates = [&] { ran << "updates"; };
    hooks.settings = [&] { ran << "settings"; };
    menus = std::make_unique<MenuBar>(bar, *workspace, *keys, hooks);
    item("Help", "showAbout")->trigger();
    item("Help", "checkForUpdates")->trigger();
    item("Quillframe", "showSettings")->trigger();
    EXPECT_EQ(ran, (QStringList{"about", "updates", "settings"}));
    EXPECT_EQ(item("Quillframe", "showAbout"), nullptr) << "About moved to Help";
}

TEST_F(MenuTest, EntriesFollowTheActiveModelsPredicates) {
    build();
    EditorModel& m = workspace->active();
    // An empty project.
    EXPECT_FALSE(item("Mark", "clearRange")->isEnabled());
    EXPECT_FALSE(item("Mark", "clearMarkers")->isEnabled());
    EXPECT_FALSE(item("Clip", "duplicateSelection")->isEnabled());
    EXPECT_FALSE(item("Clip", "deleteSelected")->isEnabled());
    EXPECT_TRUE(item("Clip", "addText")->isEnabled());
    EXPECT_TRUE(item("Clip", "addSolid")->isEnabled());
    EXPECT_FALSE(item("Window", "nextTab")->isEnabled());
    QMenu* recent = nullptr;
    // The submenu is found by having a menu at all; the dump test shows that Open Recent carries
    // no object name to search for.
    for (QAction* a : menu("File")->actions())
        if (a->menu()) recent = a->menu();
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->actions().size(), 1);  // only "Clear Menu", disabled, no separator
    EXPECT_FALSE(recent->actions().front()->isEnabled());
    EXPECT_EQ(item("Clip", "captionsFromMenu")->text(), "Add Captions");

    // Changes of the model reach the menus through the workspace alone.
    addClip(m);
    // Each change feeds a different entry: the selection enables Duplicate, the in point Clear
    // Range, the marker Clear Markers. One settle afterwards covers all three.
    m.state().setSelection({m.project().clips[0].id});
    m.setInPoint();
    m.addMarker();
    settleMenus();
    EXPECT_TRUE(item("Mark", "clearRange")->isEnabled());
    EXPECT_TRUE(item("Mark", "clearMarkers")->isEnabled());
    EXPECT_TRUE(item("Clip", "duplicateSelection")->isEnabled());
    // These two are compared with the model's own answer instead of a fixed value, so the test
    // holds whichever way the predicate decides for this clip.
    EXPECT_EQ(item("Clip", "deleteSelected")->isEnabled(), m.canDeleteSelected());
    EXPECT_EQ(item("Clip", "copyGrade")->isEnabled(), m.canCopyGrade());

    // Choosing an entry acts on the active model.
    item("Mark", "clearRange")->trigger();
    // The command changes the model at once, but the entry's enabled state follows only after the
    // menus settle, hence the two separate checks.
    EXPECT_FALSE(m.project().inPoint.has_value());
    settleMenus();
    EXPECT_FALSE(item("Mark", "clearRange")->isEnabled());
}

TEST_F(MenuTest, SwitchesAndTabEntriesFollowTheTabInFront) {
    build();
    EditorModel& first = workspace->active();
    first.state().setSnapping(true);
    EditorModel& second = workspace->newTab();
    clock.runDue();
    second.state().setSnapping(false);
    settleMenus();
    EXPECT_TRUE(item("Window", "nextTab")->isEnabled());
    EXPECT_FALSE(item("View", "snapping")->isChecked());
    item("View", "snapping")->trigger();
    EXPECT_TRUE(second.state().snapping());
    settleMenus();
    // Sets the tabs apart again, first on and second off. Without this both would be on, and the
    // check after selecting the first would pass even if the switch were still bound to the
    // second.
    second.state().setSnapping(false);
    workspace->select(first);
    settleMenus();
    EXPECT_TRUE(item("View", "snapping")->isChecked());

    // With the last tab in front, Next wraps to the first.
    workspace->select(second);
    settleMenus();
    item("Window", "nextTab")->trigger();
    EXPECT_EQ(&workspace->active(), &first);

    // Zoom steps multiply the scale as it is when chosen.
    const double pps = first.view().pps();
    settleMenus();
    // No settle between the two steps. With a step factor f the scale goes from pps to pps * f and
    // back to pps; if zooming out started from a scale remembered earlier, it would end at pps /
    // f.
    item("View", "zoomIn")->trigger();
    item("View", "zoomOut")->trigger();
    EXPECT_NEAR(first.view().pps(), pps, 1e-9);
}

TEST_F(MenuTest, RebindingShowsAtOnceAndNoEntryKeepsAKeyOfItsOwn) {
    build();
    // Ctrl+W belongs to Close by default, so giving it to Save must take it away there; one key
    // never stays on two commands.
    keys->set(ShortcutAction::save, KeyCombo{"w", true});
    settleMenus();
    EXPECT_EQ(item("File", "save")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(item("File", "closeActive")->shortcut().isEmpty());  // Close lost its key
    keys->resetAll();
    settleMenus();
    EXPECT_EQ(item("File", "closeActive")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
}

TEST_F(MenuTest, AKeyTheUserGaveToACommandLeavesTheSettingsAndQuitEntries) {
    makeWorkspace();
    keys = std::make_unique<ShortcutStore>(*defaults);
    std::map<QString, int> ran;
    MenuHooks hooks;
    hooks.settings = [&] { ++ran["showSettings"]; };
    hooks.quit = [&] { ++ran["quit"]; };
    // A real, active window is needed because the key press below has to travel through Qt's
    // shortcut handling. Qt runs neither of two actions that share a key, so the old entry must
    // give its key up.
    QMainWindow window;
    window.resize(600, 400);
    MenuBar windowMenus(*window.menuBar(), *workspace, *keys, hooks);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto entry = [&](const char* name) -> QAction* {
        for (QAction* top : window.menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->objectName() == name) return a;
        return nullptr;
    };
    const auto markers = [this] {
        // The marker list is optional; a project without one counts as zero markers.
        const auto& list = workspace->active().project().markers;
        return list ? list->size() : 0u;
    };
    struct Case {
        const char* entry;
        QKeySequence sequence;
    };
    // Quit has the desktop's key, which some platforms leave out.
    for (const Case& c : {Case{"showSettings", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
                          Case{"quit", QKeySequence(QKeySequence::Quit)}}) {
        // An empty sequence has no first key to read below, so that case is skipped.
        if (c.sequence.isEmpty()) continue;
        SCOPED_TRACE(c.entry);
        const QKeySequence& sequence = c.sequence;
        const Qt::Key key = sequence[0].key();
        const Qt::KeyboardModifiers mods = sequence[0].keyboardModifiers();
        ASSERT_EQ(entry(c.entry)->shortcut(), sequence);
        keys->set(ShortcutAction::addMarker, *KeyCombo::fromKey(key, mods));
        settleMenus();
        EXPECT_TRUE(entry(c.entry)->shortcut().isEmpty());
        EXPECT_EQ(entry("addMarker")->shortcut(), sequence);
        const std::size_t before = markers();
        QTest::keyClick(&window, key, mods);
        processEvents();
        EXPECT_EQ(markers(), before + 1) << "the key runs the command it was given to";
        EXPECT_EQ(ran[c.entry], 0);
        // Restores the defaults so that the next case starts with its entry holding its own key
        // again.
        keys->resetAll();
        settleMenus();
        EXPECT_EQ(entry(c.entry)->shortcut(), sequence);
    }
}

// File > Save of a project that has its file makes the file's text and
// writes it in the background, so a long cut no longer holds the window for
// seconds; the document is clean once the write lands, and a change made
// meanwhile stays to be saved. A file that cannot be written says so.
TEST_F(MenuTest, SaveWritesAProjectWithAFileInTheBackground) {
    build();
    EditorModel& m = workspace->active();
    const QString path = temp.file("Cut.room");
    addClip(m);
    ASSERT_TRUE(m.history().saveForTest(path));
    // Reads the clip count from the disk, not the model; an unreadable file counts as zero.
    const auto clipsIn = [&] {
        const auto bytes = readWholeFile(path);
        return bytes ? SavedDocument::decode(*bytes).project.clips.size() : std::size_t(0);
    };
    ASSERT_EQ(clipsIn(), 1u);

    // The first pass goes from one clip in the file to two. The second saves three while a fourth
    // is added in memory, so the file ends with three and the document stays dirty.
    for (const bool editMeanwhile : {false, true}) {
        SCOPED_TRACE(editMeanwhile ? "an edit while it writes" : "no edit while it writes");
        addClip(m);
        const std::size_t clips = m.project().clips.size();
        ASSERT_TRUE(m.history().isDirty());
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        // Occupies the autosave queue until the promise is set, so the save's write has to wait
        // behind it and the file can be checked while the save is in flight. The future is shared
        // so that the lambda can be copied.
        EditorModelTestAccess::autosaveQueue(m).async([held] { held.wait(); });
        item("File", "save")->trigger();
        EXPECT_EQ(clipsIn(), clips - 1) << "written on the main loop";
        EXPECT_TRUE(m.history().saveInFlight());
        if (editMeanwhile) addClip(m);
        // Must come before finishAutosaveWrites, which would otherwise wait on the held job for
        // ever.
        release.set_value();
        m.history().finishAutosaveWrites();
        EXPECT_EQ(clipsIn(), clips);
        EXPECT_FALSE(m.history().saveInFlight());
        EXPECT_EQ(m.history().isDirty(), editMeanwhile);
        EXPECT_EQ(m.history().fileURL(), std::optional<QString>(path));
    }

    // The folder the file is in goes: the save fails and says so.
    const QString gone = temp.file("gone/Cut.room");
    QDir().mkpath(temp.file("gone"));
    // Moves the document to a file in this folder while it still exists, so that removing the
    // folder makes only the next save fail.
    ASSERT_TRUE(m.history().saveForTest(gone));
    addClip(m);
    QDir(temp.file("gone")).removeRecursively();
    item("File", "save")->trigger();
    m.history().finishAutosaveWrites();
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(m.library().importError(), std::optional<QString>("Couldn't save to Cut.room."));
}

TEST_F(MenuTest, TheDumpListsEveryMenuAndItem) {
    build();
    const QStringList lines = dumpMenu(bar);
    // A menu's line has one space after MENU and an entry's has four, so the pattern counts menus
    // alone.
    EXPECT_EQ(lines.filter(QRegularExpression("^MENU \\S")).size(), 8);
    EXPECT_TRUE(lines.contains("MENU File"));
    EXPECT_TRUE(lines.contains("MENU Help"));
    // The modifier is printed as its number: Ctrl is 67108864, giving "[s 67108864]". An entry
    // without a key shows an empty key and 0.
    EXPECT_TRUE(lines.contains(QString("MENU    Save [s %1] save").arg(unsigned(Qt::ControlModifier))));
    EXPECT_TRUE(lines.contains("MENU    Clear All Markers [ 0] clearMarkers (off)"));
    EXPECT_TRUE(lines.contains("MENU    Open Recent [ 0] -"));
    // Five spaces: the four of the indent, an empty text, then the one before the bracket.
    EXPECT_TRUE(lines.contains("MENU     [ 0] -"));  // a separator
}

TEST(MenuTidyTest, NoSeparatorAtEitherEndOrTwiceInARow) {
    QMenu menu;
    menu.addSeparator();
    menu.addAction("a");
    menu.addSeparator();
    menu.addSeparator();
    menu.addSeparator();
    menu.addAction("b");
    menu.addSeparator();
    // The seven actions "- a - - - b -" shrink to three: the outer separators go and the run in
    // the middle becomes one.
    tidyMenu(menu);
    QStringList seen;
    for (QAction* a : menu.actions()) seen << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(seen, (QStringList{"a", "-", "b"}));
}

}  // namespace
}  // namespace qf::test
