// The keyboard dispatch, driven by synthetic key presses on real windows:
// what it takes as a command, what it leaves to text fields and menus, and
// that a key it takes never also fires a menu entry.

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/key_commands.h"
#include "app/shortcuts.h"
#include "app_fixture.h"
#include "editor/editor_state.h"
#include "editor/transport.h"

namespace qf::test {
namespace {

// Sends key presses through an application-wide event filter and checks which side reacts. The
// filter sees a press before the focused widget does; a key it takes runs a command on the active
// tab's model, and a key it lets through can reach the text field or trigger a menu entry. Menu
// entries here only count their firings, so a changed model points to the dispatch and a raised
// counter to the menu. Both depend on the right window being active and the right widget having
// focus, which each test arranges before it presses. The last two tests also call the dispatch
// directly, without the filter.
class KeyCommandsTest : public AppFixture {
protected:
    // Order matters: the dispatch is built from the workspace and the shortcut store, and it has
    // to be installed on the application before the first press. The window is shown last, with
    // its menu entries in place, and focus starts on the canvas so that plain keys count as
    // commands and not as typing.
    void SetUp() override {
        ws = &makeWorkspace();
        keys = std::make_unique<ShortcutStore>(*defaults);
        commands = std::make_unique<KeyCommands>(*ws, *keys);
        qApp->installEventFilter(commands.get());

        window = std::make_unique<QWidget>();
        window->setObjectName("main");
        window->resize(400, 300);
        canvas = new QWidget(window.get());
        canvas->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(window.get());
        field->move(0, 200);
        commands->setTimelineCanvas(canvas);
        // Menu entries carry the first combination of their command.
        for (ShortcutAction a : {ShortcutAction::new_, ShortcutAction::save, ShortcutAction::importMedia,
                                 ShortcutAction::snapping, ShortcutAction::skimming}) {
            // The entry belongs to the window and goes with it. An action's shortcut works by
            // default only while its window is active, so these entries stay silent when another
            // window is in front. The combination is read once, here: a later rebinding in the
            // store does not reach the entry.
            auto* item = new QAction(window.get());
            item->setShortcut(*keys->menu(a));
            QObject::connect(item, &QAction::triggered, [this, a] { ++menuFired[a]; });
            window->addAction(item);
        }
        showActive(*window);
        canvas->setFocus();
    }
    // The filter comes off first, so events sent while the window closes no longer reach the
    // dispatch. The canvas, the field and the menu entries are the window's children and are
    // deleted with it.
    void TearDown() override {
        qApp->removeEventFilter(commands.get());
        window.reset();
    }
    // Waits until the window is really active, since activation is only a request to the desktop.
    // A failed assertion in here returns from this helper alone; the calling test carries on,
    // marked as failed.
    static void showActive(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // A press as the user makes it: to the focused widget, else the window.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    }
    EditorModel& model() { return ws->active(); }
    // An action that never fired has no entry yet; looking it up creates one holding 0, so the
    // result can be compared directly.
    int fired(ShortcutAction a) { return menuFired[a]; }

    Workspace* ws = nullptr;
    // The dispatch is given this store by reference, so the store is declared first and outlives
    // it.
    std::unique_ptr<ShortcutStore> keys;
    std::unique_ptr<KeyCommands> commands;
    std::unique_ptr<QWidget> window;
    QWidget* canvas = nullptr;
    QLineEdit* field = nullptr;
    std::map<ShortcutAction, int> menuFired;
};

TEST_F(KeyCommandsTest, PlainKeysRunCommandsInTheEditorAndNeverAlsoTheMenu) {
    // The starting value is read, not assumed, because S toggles: the test asks for a change,
    // whichever way the setting began.
    const bool snapping = model().state().snapping();
    press(Qt::Key_S);
    EXPECT_NE(model().state().snapping(), snapping);
    EXPECT_EQ(fired(ShortcutAction::snapping), 0);

    press(Qt::Key_C);
    EXPECT_EQ(model().state().tool(), Tool::cut);
    press(Qt::Key_L);
    EXPECT_TRUE(model().transport().loop());
    press(Qt::Key_Q);  // a key nothing is bound to: passed on, nothing happens
    EXPECT_EQ(model().state().tool(), Tool::cut);
}

TEST_F(KeyCommandsTest, TextIsAltTNotSuperTAndBothDeleteKeysDelete) {
    press(Qt::Key_T, Qt::MetaModifier);
    EXPECT_TRUE(model().project().clips.empty()) << "the Super key is the desktop's";
    press(Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(model().project().clips.size(), 1u);
    EXPECT_EQ(model().project().clips[0].kind, ClipKind::text);

    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        addClip(model());
        model().state().setSelection({model().project().clips.back().id});
        // Counted after the new clip is in and selected, so the comparison sees only what the key
        // removes. In the first round the text clip is there too and must survive: just the
        // selected clip goes.
        const std::size_t before = model().project().clips.size();
        press(key);
        EXPECT_EQ(model().project().clips.size(), before - 1) << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(KeyCommandsTest, TypingInAFieldInsertsTheLetterAndCommandKeysStillReachTheMenus) {
    field->setFocus();
    const bool snapping = model().state().snapping();
    press(Qt::Key_S);
    EXPECT_EQ(field->text(), "s");
    EXPECT_EQ(model().state().snapping(), snapping);
    EXPECT_EQ(fired(ShortcutAction::snapping), 0);
    // The same letter with Ctrl is a command even while the field has focus: the save entry fires
    // once, and the field still holds the single "s" typed before.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired(ShortcutAction::save), 1);
    EXPECT_EQ(field->text(), "s");
}

TEST_F(KeyCommandsTest, AFirstCommandComboIsTheMenusAndALaterOneIsPerformedHere) {
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fired(ShortcutAction::new_), 1);
    EXPECT_EQ(ws->tabs().size(), 1u) << "the menu entry (a counter here) runs it, not the dispatch";
    // Ctrl+T is a further combination for the same command, and no menu entry carries it. If the
    // dispatch left it alone nothing would happen, so it opens the tab itself: the counter stays
    // at 1 while the tabs go from 1 to 2.
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(fired(ShortcutAction::new_), 1);
    EXPECT_EQ(ws->tabs().size(), 2u);
}

TEST_F(KeyCommandsTest, ShiftTabBoundToACommandRunsIt) {
    // Shift+Tab reaches the application as its own key, Backtab.
    keys->set(ShortcutAction::addMarker, KeyCombo{"tab", false, true});
    // The marker list may be absent altogether, which counts as zero.
    const auto markers = [this] { return model().project().markers ? model().project().markers->size() : 0u; };
    ASSERT_EQ(markers(), 0u);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(markers(), 1u);

    // The first combination of a menu command: its menu entry runs it.
    keys->set(ShortcutAction::save, KeyCombo{"tab", true, true});
    // A fresh entry is needed because the one made in SetUp still carries the combination save had
    // before the rebinding. This one reads the store after the change and keeps its own counter.
    auto* item = new QAction(window.get());
    item->setShortcut(*keys->menu(ShortcutAction::save));
    int saves = 0;
    QObject::connect(item, &QAction::triggered, [&saves] { ++saves; });
    window->addAction(item);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves, 1);
}

TEST_F(KeyCommandsTest, CommandDigitsSwitchPagesUnlessBoundOrBlocked) {
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(model().state().page(), EditorPage::color);
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(model().state().page(), EditorPage::text);
    // Neither digit may move the page, so it must still be the text page that Ctrl+3 opened.
    press(Qt::Key_5, Qt::ControlModifier);
    press(Qt::Key_0, Qt::ControlModifier);  // zoom to fit, never a page
    EXPECT_EQ(model().state().page(), EditorPage::text);

    field->setFocus();
    field->setText("abc");
    // Unlike a plain letter, a page digit works from inside a text field, and it takes the focus
    // away from the field as it switches.
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(model().state().page(), EditorPage::cut);
    EXPECT_FALSE(field->hasFocus()) << "the field's edit ends";

    // A user binding of Ctrl+2 wins.
    keys->set(ShortcutAction::loop, KeyCombo{.key = "2", .command = true});
    // The page is cut at this point, so a switch to colour would show; instead the loop turns on
    // and the page stays.
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(model().state().page(), EditorPage::cut);
    EXPECT_TRUE(model().transport().loop());

    bool running = true;
    // The hook refers to a local variable, so it may only be called while this test's body runs.
    // With it answering true, Ctrl+3 must leave the cut page showing.
    commands->magicRunning = [&running] { return running; };
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(model().state().page(), EditorPage::cut);
}

TEST_F(KeyCommandsTest, TheExportPageTakesOnlyFileAndTabKeys) {
    model().state().setPage(EditorPage::exportPage);
    // The spy has to exist before the press, as it records only signals sent after it was made.
    // Space on this page asks for the export preview through that signal and leaves the timeline's
    // transport stopped.
    QSignalSpy toggles(commands.get(), &KeyCommands::exportPreviewToggle);
    press(Qt::Key_Space);
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_FALSE(model().transport().isPlaying());

    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired(ShortcutAction::save), 1);
    // Zero firings show that the key was taken and not merely ignored: had it been passed on, the
    // import entry in this window would have counted it.
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(fired(ShortcutAction::importMedia), 0) << "import is swallowed on the export page";
    const bool snapping = model().state().snapping();
    press(Qt::Key_S);
    EXPECT_EQ(model().state().snapping(), snapping);
    EXPECT_EQ(fired(ShortcutAction::snapping), 0);

    press(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(model().state().page(), EditorPage::cut);
}

TEST_F(KeyCommandsTest, EscapeLeavesTheInnermostMode) {
    addClip(model());
    const Uuid clip = model().project().clips.front().id;
    model().state().setSelection({clip});
    model().state().setTool(Tool::cut);

    // The cut tool and a selection are both set, so one press shows which of them Escape gives up
    // on this page: the tool returns to move and the clip stays selected.
    model().state().setPage(EditorPage::color);
    press(Qt::Key_Escape);
    EXPECT_EQ(model().state().tool(), Tool::move);
    EXPECT_EQ(model().state().selection().size(), 1u) << "the colour page keeps the selection";

    model().state().setPage(EditorPage::cut);
    // Subject picking is the inner mode here, so the first Escape ends only that and the selection
    // survives it.
    model().state().setSubjectPicking(clip);
    press(Qt::Key_Escape);
    EXPECT_FALSE(model().state().subjectPicking());
    EXPECT_EQ(model().state().selection().size(), 1u);

    // The tool went back to move at the first Escape, so it is set again to show that, with no
    // picking under way, one press clears the selection and resets the tool together.
    model().state().setTool(Tool::cut);
    press(Qt::Key_Escape);
    EXPECT_TRUE(model().state().selection().empty());
    EXPECT_EQ(model().state().tool(), Tool::move);
}

TEST_F(KeyCommandsTest, OtherWindowsGetTheirTypedKeysAndNothingPassesDuringRecordingOrAShow) {
    QWidget settings;
    settings.setObjectName("settings");
    auto* item = new QAction(&settings);
    item->setShortcut(*keys->menu(ShortcutAction::skimming));
    int settingsMenu = 0;
    QObject::connect(item, &QAction::triggered, [&settingsMenu] { ++settingsMenu; });
    settings.addAction(item);
    showActive(settings);
    const bool skimming = model().state().skimming();
    // Neither side may act: the model's skimming stays as it was, and this window's own entry for
    // the same key does not fire either.
    press(Qt::Key_K);
    EXPECT_EQ(model().state().skimming(), skimming);
    EXPECT_EQ(settingsMenu, 0) << "a typed key goes to the window, not a menu entry";
    settings.hide();

    showActive(*window);
    canvas->setFocus();
    // While a shortcut is being recorded the dispatch steps aside, so S reaches the menu entry
    // that it normally keeps from firing.
    keys->setRecording(ShortcutAction::loop);
    press(Qt::Key_S);
    EXPECT_EQ(fired(ShortcutAction::snapping), 1) << "passed on untouched";
    // Recording has to end before the next check; otherwise the loop could stay off for that
    // reason and the show would prove nothing.
    keys->setRecording(std::nullopt);

    commands->magicShowPlaying = [] { return true; };
    press(Qt::Key_L);
    EXPECT_FALSE(model().transport().loop());
}

TEST_F(KeyCommandsTest, ASheetOverTheEditorOrAPanelGetsTypedKeysAndNoWindowPassesEverything) {
    // Calls the dispatch directly to see its verdict, which a real press would hide. Unmodified
    // letters carry their lower-case text as a keyboard would send it, so Key_K arrives with "k";
    // other keys and modified ones carry none.
    const auto route = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods, key >= Qt::Key_A && key <= Qt::Key_Z && !mods
                                                         ? QString(QChar(key).toLower())
                                                         : QString());
        return commands->handle(event, model());
    };
    using Route = KeyCommands::Route;
    EXPECT_EQ(route(Qt::Key_K), Route::consume) << "the editor takes its plain key";

    // A sheet on the editor window: it gets typed menu keys, and Ctrl+2 is no
    // page switch while it is attached.
    QDialog sheet(window.get());
    sheet.setWindowModality(Qt::WindowModal);
    showActive(sheet);
    EXPECT_EQ(route(Qt::Key_K), Route::type);
    EXPECT_EQ(route(Qt::Key_2, Qt::ControlModifier), Route::pass);
    EXPECT_EQ(model().state().page(), EditorPage::cut);
    sheet.hide();
    showActive(*window);
    canvas->setFocus();
    // The same key that passed under the sheet is taken once the sheet is gone, so it was the
    // sheet that blocked it.
    EXPECT_EQ(route(Qt::Key_2, Qt::ControlModifier), Route::consume);
    EXPECT_EQ(model().state().page(), EditorPage::color);
    model().state().setPage(EditorPage::cut);

    // A floating panel of the editor counts as another window.
    QWidget panel(nullptr, Qt::Tool);
    showActive(panel);
    EXPECT_EQ(route(Qt::Key_K), Route::type);
    EXPECT_EQ(route(Qt::Key_Space), Route::pass) << "keys that are no typed menu key go their way";
    panel.hide();

    // No key window at all: every key passes.
    window->hide();
    // Losing the active window is reported by the desktop some time after the hide, so the test
    // waits for it; asking too early would still find the editor active.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 30000));
    // Read again at this point because the K taken at the start of the test works on this very
    // setting.
    const bool skimming = model().state().skimming();
    EXPECT_EQ(route(Qt::Key_K), Route::pass);
    EXPECT_EQ(route(Qt::Key_Escape), Route::pass);
    EXPECT_EQ(model().state().skimming(), skimming);
}

TEST_F(KeyCommandsTest, StepsAndZoomsKeepTheirTolerances) {
    EditorModel& m = model();
    addClip(m);
    addClip(m);  // edit points 0, 2, 4
    const double frame = 1.0 / m.project().fps;
    // At 30 frames a second a frame is about 0.0333 s, so the playhead stands near 2.0133.
    // Stepping back from there lands on 0, since 2 counts as the point it is already on.
    m.transport().seek(2 + 0.4 * frame);
    commands->perform(ShortcutAction::previousEdit, m);
    EXPECT_NEAR(m.transport().playhead(), 0, 1e-9) << "within half a frame of 2 is not before it";
    commands->perform(ShortcutAction::nextEdit, m);
    EXPECT_NEAR(m.transport().playhead(), 2, 1e-9);
    commands->perform(ShortcutAction::goToEnd, m);
    EXPECT_NEAR(m.transport().playhead(), 4, 1e-9);
    commands->perform(ShortcutAction::stepBack, m);
    EXPECT_NEAR(m.transport().playhead(), 4 - frame, 1e-6);

    const double pps = m.view().pps();
    commands->perform(ShortcutAction::zoomIn, m);
    // Zooming in multiplies the scale by 1.4 and zooming out divides by the same factor: 100 would
    // go to 140 and back to 100.
    EXPECT_NEAR(m.view().pps(), pps * 1.4, 1e-9);
    commands->perform(ShortcutAction::zoomOut, m);
    EXPECT_NEAR(m.view().pps(), pps, 1e-9);
}

}  // namespace
}  // namespace qf::test
