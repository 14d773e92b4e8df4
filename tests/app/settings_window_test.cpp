// The settings window: which page the stored tab opens, the tab strip, the
// General page's controls and what they store, the speech-language row, and
// that a change on a page shows at once in the open editor window.

#include <QComboBox>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "app/general_settings.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/settings_rows.h"
#include "app/shortcut_settings.h"
#include "app/theme_preview.h"
#include "app/toolbar.h"
#include "editor/editor_state.h"
#include "magic/magic_agent.h"
#include "magic/magic_state.h"
#include "settings_fixture.h"
#include "ui/library/library_view.h"

namespace qf::test {
namespace {

// These tests drive a real SettingsWindow with simulated clicks and key presses, then check both
// what the page shows and what landed in the fixture's `defaults`. The settings store is the
// shared state: a click writes a key, and the window, its pages and any open editor window follow
// the write. Calls to processEvents between an action and its check let queued updates and
// rebuilds arrive. A tab or look change replaces the page, so widgets must be fetched again
// afterwards. Tests with an editor window build a Workspace and an EditorWindowParts first,
// because the window keeps pointers into them.
class SettingsWindowTest : public SettingsFixture {
protected:
    // Needs an open settings window that is on the General tab. It looks the page up on each call,
    // so it stays right after a rebuild, when a reference kept from earlier would dangle.
    GeneralSettings& general() {
        auto* page = qobject_cast<GeneralSettings*>(settingsWindow->page());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Clicks the middle of the segment's own rectangle, so the control's real hit testing takes
    // part. The index counts from 0: 1 is the second segment.
    static void clickSegment(SegmentedChoice& choice, int index) {
        QTest::mouseClick(&choice, Qt::LeftButton, {}, choice.segmentRects()[index].center().toPoint());
    }

    // What an editor window needs besides its workspace, alive as long as it.
    struct EditorWindowParts {
        // The magic state runs on the fixture's manual clock, and the connections' home is a path
        // in the fixture's temporary folder, apart from the user's own home.
        explicit EditorWindowParts(SettingsWindowTest& t) : test(t), magic(t.clock) {
            connections.home = t.temp.file("home");
        }
        // The result holds plain pointers into these parts and into the fixture. Declare the parts
        // before the MainWindow, so that the window is destroyed first.
        WindowServices services() {
            WindowServices s;
            s.keys = &test.keys;
            s.themes = &test.looks;
            s.magic = &magic;
            s.agent = &agent;
            s.connections = &connections;
            s.defaults = test.defaults.get();
            return s;
        }
        SettingsWindowTest& test;
        MagicState magic;
        MagicAgent agent;
        AgentConnect connections;
    };
};

TEST_F(SettingsWindowTest, TheStoredTabChoosesThePage) {
    struct Case {
        std::optional<std::string> stored;
        SettingsTab page;
    };
    // Keys match by exact case: "general" opens General, while "General" is unknown and falls back
    // to Shortcuts, as does having no stored key at all. "appearance" is a second key for the
    // General page.
    for (const Case& c : std::vector<Case>{{std::nullopt, SettingsTab::shortcuts},
                                           {"appearance", SettingsTab::general},
                                           {"general", SettingsTab::general},
                                           {"magic", SettingsTab::magic},
                                           {"shortcuts", SettingsTab::shortcuts},
                                           {"General", SettingsTab::shortcuts},
                                           {"", SettingsTab::shortcuts}}) {
        // The store lives through the whole loop, so the case without a value has to remove the
        // key rather than rely on its being absent.
        if (c.stored)
            defaults->set("settingsTab", *c.stored);
        else
            defaults->remove("settingsTab");
        // Each round builds a new window, which then replaces the one from the round before. The
        // stored tab is therefore read from scratch each time.
        SettingsWindow& w = openSettings();
        EXPECT_EQ(w.tab(), c.page) << c.stored.value_or("(none)");
        // Opening the window never rewrites what was stored.
        if (c.stored) {
            EXPECT_EQ(defaults->stringValue("settingsTab"), *c.stored);
        }
    }
    // The same fallback asked of the mapping itself, with no window involved.
    EXPECT_EQ(SettingsTabs::fromStored(std::nullopt), SettingsTab::shortcuts);
}

TEST_F(SettingsWindowTest, TheWindowIsFixedInSizeAndTheTabButtonsStoreTheirKey) {
    // An unknown key on purpose: the window has to show Shortcuts, yet the stored text must still
    // read "General" until someone clicks a tab.
    defaults->set("settingsTab", "General");
    SettingsWindow& w = openSettings();
    EXPECT_EQ(w.size(), QSize(600, 640));
    EXPECT_EQ(w.windowTitle(), "Settings");
    ASSERT_NE(qobject_cast<ShortcutSettings*>(w.page()), nullptr);
    EXPECT_EQ(defaults->stringValue("settingsTab"), "General") << "left alone until a click";
    EXPECT_TRUE(w.tabButton(SettingsTab::shortcuts)->selected());
    // The selected tab carries a faint highlight of 0.1. One that is neither selected nor under
    // the pointer has none.
    EXPECT_DOUBLE_EQ(w.tabButton(SettingsTab::shortcuts)->highlight(), 0.1);
    EXPECT_DOUBLE_EQ(w.tabButton(SettingsTab::magic)->highlight(), 0.0);

    // The click has two effects to check: the tab's key is stored in its lower-case form, and the
    // window shows the matching page.
    QTest::mouseClick(w.tabButton(SettingsTab::magic), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(defaults->stringValue("settingsTab"), "magic");
    EXPECT_EQ(w.tab(), SettingsTab::magic);
    EXPECT_NE(qobject_cast<MagicSettings*>(w.page()), nullptr);
    EXPECT_TRUE(w.tabButton(SettingsTab::magic)->selected());
    EXPECT_FALSE(w.tabButton(SettingsTab::shortcuts)->selected());
    processEvents();
    picture(w, "settings_magic");

    // A new look builds the content again in its colours, on the same page.
    looks.setTheme(AppTheme::light);
    processEvents();
    // The rebuild must not lose the place: the page comes from the stored tab, which is still
    // "magic". The button is asked for again because the old content has been replaced.
    EXPECT_EQ(w.tab(), SettingsTab::magic);
    EXPECT_TRUE(w.tabButton(SettingsTab::magic)->selected());
    for (int i = 0; i < 5; ++i) processEvents();
    picture(w, "settings_magic_light");

    // A write from anywhere switches the open window.
    defaults->set("settingsTab", "general");
    // No button was clicked here. The window switches because it follows the stored value, so
    // other code can change the page by writing the key alone.
    processEvents();
    EXPECT_NE(qobject_cast<GeneralSettings*>(w.page()), nullptr);
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowUnlessAShortcutIsBeingRecorded) {
    defaults->set("settingsTab", "shortcuts");
    SettingsWindow& w = openSettings();
    auto* page = qobject_cast<ShortcutSettings*>(w.page());
    ASSERT_NE(page, nullptr);
    // While a shortcut is recorded the recorder takes Escape; the window stays.
    page->recorder().start(ShortcutAction::save);
    // The key is sent to the window, not to the recorder, which still gets it first. One press
    // therefore ends the recording and leaves the window open; closing takes a second press.
    QTest::keyClick(&w, Qt::Key_Escape);
    processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(keys.recording().has_value());

    // From the search field, from the window itself, and on another page.
    page->searchField()->setFocus();
    // A focused text field must not swallow Escape, or the window could not be closed while
    // someone is searching.
    QTest::keyClick(page->searchField(), Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(w.isVisible());
    // Closing only hides the window. The object and its page live on, so it can be shown again
    // without calling openSettings.
    w.show();
    processEvents();
    // This click replaces the Shortcuts page, so `page` must not be used from here on.
    QTest::mouseClick(w.tabButton(SettingsTab::general), Qt::LeftButton);
    processEvents();
    QTest::keyClick(&w, Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(w.isVisible());
    // Escape with a modifier is some other key.
    w.show();
    processEvents();
    QTest::keyClick(&w, Qt::Key_Escape, Qt::ShiftModifier);
    processEvents();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SettingsWindowTest, TheCloseCommandsKeyClosesTheWindowLikeEscape) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // Modifiers have to match exactly. W alone is a letter for the search field, and adding Shift
    // to Ctrl+W makes a different combination, so neither closes the window.
    const std::vector<Case> cases = {{"Escape", Qt::Key_Escape, Qt::NoModifier, true},
                                     {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
                                     {"W alone", Qt::Key_W, Qt::NoModifier, false},
                                     {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false}};
    defaults->set("settingsTab", "shortcuts");
    SettingsWindow& w = openSettings();
    auto* page = qobject_cast<ShortcutSettings*>(w.page());
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        // From the window itself and from the search field, which types letters but not these keys.
        for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(page->searchField())}) {
            // A closing key hides the window, so it is shown again before each of the eight
            // presses (four keys, two targets). Without this, a case that should leave it open
            // would start from a hidden window.
            w.show();
            processEvents();
            target->setFocus();
            QTest::keyClick(target, c.key, c.modifiers);
            processEvents();
            EXPECT_EQ(!w.isVisible(), c.closes) << c.name << " in " << target->metaObject()->className();
        }
    }
    // The Close command given another key: that key closes the window.
    keys.set(ShortcutAction::closeTab, KeyCombo{.key = "k", .command = true, .shift = true});
    w.show();
    processEvents();
    // The window asks the shared key store for the Close command's current combination. Once that
    // is Ctrl+Shift+K, Ctrl+W has to stop working, which a fixed Ctrl+W in the window would fail.
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
    processEvents();
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    processEvents();
    EXPECT_FALSE(w.isVisible());
}

TEST(SettingsPlacement, CentredOverTheMainWindowAndKeptOnTheScreen) {
    const QRect screen(0, 0, 1920, 1050);
    const QSize frame(600, 640);
    struct Case {
        const char* name;
        QRect main;
        QPoint at;
    };
    // The frame is centred on the main window, then moved inside the screen. First case: x = 200 +
    // 700 - 300 = 600 and y = 100 + 450 - 320 = 230. Second case: x would be 1900, but the frame
    // must end at 1920, so it becomes 1320. Third case: y would be -520 and becomes 0. With no
    // main window, the spare space is halved: (1920 - 600) / 2 = 660 and (1050 - 640) / 2 = 205.
    const std::vector<Case> cases = {
        {"over the window", QRect(200, 100, 1400, 900), QPoint(600, 230)},
        {"a window off the right edge", QRect(1500, 100, 1400, 900), QPoint(1320, 230)},
        {"a window above the top", QRect(100, -600, 1000, 800), QPoint(300, 0)},
        {"no main window: the screen's middle", QRect(), QPoint(660, 205)},
    };
    // When the frame is larger than the screen, both edges can't fit and the top-left one wins. In
    // the check below, centring gives x = 250 - 300 = -50, and the result is 0 rather than the
    // -100 that would align the right edges.
    for (const Case& c : cases) EXPECT_EQ(settingsPlacement(c.main, frame, screen), c.at) << c.name;
    // A screen smaller than the window: its top-left corner stays on screen.
    EXPECT_EQ(settingsPlacement(QRect(0, 0, 500, 500), frame, QRect(0, 0, 500, 500)), QPoint(0, 0));
}

TEST_F(SettingsWindowTest, CtrlCommaOpensTheWindowCentredOverTheMainWindow) {
    Workspace& ws = makeWorkspace();
    EditorWindowParts parts(*this);
    MainWindow window(ws, parts.services());
    window.setGeometry(120, 80, 1280, 800);
    MenuHooks hooks;  // as the application wires it
    // The window is created on first use and kept. Later calls only present it again, so its
    // position has to be worked out on each call and not just at creation.
    hooks.settings = [this, &window] {
        if (!settingsWindow) settingsWindow = std::make_unique<SettingsWindow>(services());
        settingsWindow->present(&window);
    };
    MenuBar menus(*window.menuBar(), ws, keys, hooks);
    window.show();
    // Qt delivers a window's menu shortcuts only while that window is active, so without this the
    // key press below could go unanswered.
    QApplication::setActiveWindow(&window);
    processEvents();
    ASSERT_EQ(settingsWindow, nullptr);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    processEvents();
    ASSERT_NE(settingsWindow, nullptr) << "Ctrl+, opens the settings";
    EXPECT_TRUE(settingsWindow->isVisible());
    // Where the rule puts it on this screen (the test's screen is small: the
    // window is held inside it).
    const QRect area = window.screen()->availableGeometry();
    const QRect main = window.frameGeometry();
    const QSize frame = settingsWindow->frameGeometry().size();
    EXPECT_EQ(settingsWindow->frameGeometry().topLeft(), settingsPlacement(main, frame, area));

    // The picture: the main window with the settings window where it opens
    // on a 1920 × 1080 screen, centred over it.
    const QPoint at = settingsPlacement(main, frame, QRect(0, 0, 1920, 1080));
    // On the larger screen nothing needs to be moved inside, so the two centres must coincide.
    // With undecorated frames, `at` is (120 + 640 - 300, 80 + 400 - 320) = (460, 160).
    EXPECT_EQ(QRect(at, frame).center(), main.center());
    QImage shot(main.size(), QImage::Format_ARGB32);
    shot.fill(Qt::black);
    {
        // The inner block ends the painter before the image is saved. Positions are screen
        // coordinates, so main's top-left is subtracted to get places within the image.
        QPainter p(&shot);
        p.drawPixmap(QPoint(0, 0), window.grab());
        p.drawPixmap(at - main.topLeft(), settingsWindow->grab());
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(QRect(at - main.topLeft(), frame));
    }
    QDir().mkpath(QString(QF_BUILD_DIR) + "/screenshots");
    EXPECT_TRUE(shot.save(QString(QF_BUILD_DIR) + "/screenshots/settings_over_main_window.png"));

    // Closed with Ctrl+W and opened again after the main window moved: over its new place.
    QTest::keyClick(settingsWindow.get(), Qt::Key_W, Qt::ControlModifier);
    processEvents();
    EXPECT_FALSE(settingsWindow->isVisible());
    window.move(20, 10);
    processEvents();
    // Calls the hook directly, on the hidden but still existing window. It must land over the main
    // window's new place, not return to where it was closed. `frame` can be reused because the
    // settings window's size is fixed.
    hooks.settings();
    processEvents();
    EXPECT_EQ(settingsWindow->frameGeometry().topLeft(),
              settingsPlacement(window.frameGeometry(), frame, area));
    // The fixture owns the settings window and would outlive the locals. Resetting it here
    // destroys it while the main window it was presented over still exists.
    settingsWindow.reset();
}

TEST_F(SettingsWindowTest, TheAgentsRequestOpensTheTabNamedOnTheCommandLine) {
    // Nothing in this test writes "settingsTab", and openSettings is given no tab. Without the
    // argument the window would open on Shortcuts, so General proves that the argument got
    // through.
    Workspace& ws = makeWorkspace({"quillframe", "--settings-tab", "general"});
    EditorWindowParts parts(*this);
    WindowServices s = parts.services();
    s.openSettings = [this] { openSettings(); };
    MainWindow window(ws, std::move(s));
    window.show();
    processEvents();
    // Setting this flag is how an editor asks for the settings. The main window answers through
    // its openSettings hook and clears the flag, so a later request counts as a change again.
    ws.active().state().setShowAgents(true);
    processEvents();
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_EQ(settingsWindow->tab(), SettingsTab::general);
    EXPECT_FALSE(ws.active().state().showAgents());
    settingsWindow.reset();
}

TEST_F(SettingsWindowTest, TheGeneralPageStartsFromTheDefaultsAndStoresEachChange) {
    defaults->set("settingsTab", "general");
    SettingsWindow& w = openSettings();
    // This reference is good only until a theme is picked, which rebuilds the page. The theme
    // checks further down call general() again for that reason.
    GeneralSettings& page = general();
    EXPECT_EQ(page.mediaChoice()->selection(), "thumbnails");
    EXPECT_EQ(page.timeChoice()->selection(), "timecode");
    EXPECT_TRUE(page.autosaveSwitch()->isChecked());
    EXPECT_EQ(page.autosaveRow()->detailText(), "Saved projects save themselves as you edit.");
    EXPECT_FALSE(page.fcpxmlSwitch()->isChecked());
    EXPECT_EQ(page.speechRow()->menu()->currentText(), "Automatic");
    // An assertion, because the tiles are picked by index later: 0 is auto and 3 is amber.
    ASSERT_EQ(page.themeTiles().size(), 5u);
    for (ThemeChoice* tile : page.themeTiles()) EXPECT_EQ(tile->selected(), tile->theme() == AppTheme::dark);
    picture(w, "settings_general");

    QTest::mouseClick(page.autosaveSwitch(), Qt::LeftButton);
    EXPECT_EQ(page.autosaveRow()->detailText(), "Projects change only when you save (Ctrl+S).");
    // Autosave is on when nothing is stored, so turning it off has to store an explicit false;
    // removing the key would turn it back on. The assertion also guards the dereference on the
    // next line.
    ASSERT_TRUE(defaults->value("autosave").has_value());
    EXPECT_EQ(*defaults->value("autosave"), false);

    clickSegment(*page.timeChoice(), 1);
    EXPECT_EQ(defaults->stringValue("timeStyle"), "simple");
    // The theme store picks up the time style from the same setting, with no separate call to it.
    EXPECT_EQ(looks.timeStyle(), TimeStyle::simple);
    clickSegment(*page.mediaChoice(), 1);
    EXPECT_EQ(defaults->stringValue("mediaLayout"), "list");
    QTest::mouseClick(page.fcpxmlSwitch(), Qt::LeftButton);
    EXPECT_EQ(*defaults->value("fcpxmlExportEnabled"), true);

    // Picking amber rebuilds the window in amber's colours with only that tile chosen.
    QTest::mouseClick(general().themeTiles()[3], Qt::LeftButton);
    // The window is rebuilt while these events run. The tiles clicked before are gone, hence the
    // new call to general() for the loop.
    processEvents();
    EXPECT_EQ(defaults->stringValue("appearance"), "amber");
    for (ThemeChoice* tile : general().themeTiles()) EXPECT_EQ(tile->selected(), tile->theme() == AppTheme::amber);
    picture(w, "settings_general_amber");
    QTest::mouseClick(general().themeTiles()[0], Qt::LeftButton);
    processEvents();
    EXPECT_EQ(defaults->stringValue("appearance"), "auto");
    for (ThemeChoice* tile : general().themeTiles()) EXPECT_EQ(tile->selected(), tile->theme() == AppTheme::auto_);
}

TEST_F(SettingsWindowTest, PickingAutoMovesTheRingEvenWhenTheLookStaysTheSame) {
    defaults->set("settingsTab", "general");
    openSettings();
    // The look auto resolves to here, chosen by name first.
    const AppTheme same = AppThemes::systemIsDark() ? AppTheme::dark : AppTheme::light;
    // Chosen from the system's own look, so that the test holds on dark and light desktops alike.
    looks.setTheme(same);
    processEvents();
    QTest::mouseClick(general().themeTiles()[0], Qt::LeftButton);
    processEvents();
    // The colours are the same before and after, so no change of look can be relied on to redraw
    // the page. The ring has to follow the stored choice, which did change.
    EXPECT_EQ(looks.resolved(), same);
    EXPECT_EQ(defaults->stringValue("appearance"), "auto");
    for (ThemeChoice* tile : general().themeTiles()) EXPECT_EQ(tile->selected(), tile->theme() == AppTheme::auto_);
    // Picking it again changes nothing.
    QTest::mouseClick(general().themeTiles()[0], Qt::LeftButton);
    EXPECT_EQ(defaults->stringValue("appearance"), "auto");
}

TEST_F(SettingsWindowTest, TheSpeechRowNamesWhatCantBeTranscribed) {
    // Language names and sorting depend on the default locale, which belongs to the whole process.
    // It is kept here and put back at the end for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    preferred = {"en", "cy", "en-GB"};
    defaults->set("settingsTab", "general");
    openSettings();
    SpeechLanguageRow& row = *general().speechRow();
    // Matching is by language, not region: the supported en_US covers both "en" and "en-GB", which
    // leaves only "cy".
    EXPECT_EQ(row.unavailableNames(), QStringList{"Welsh"});
    EXPECT_EQ(row.row()->detailText(),
              "Automatic uses this computer's language (English). Welsh can't be transcribed on this computer.");
    // The menu: Automatic, a divider, then the supported languages.
    ASSERT_EQ(row.menu()->count(), 3);
    // The divider counts as an item, so Automatic is 0, the divider 1 and the first language 2.
    EXPECT_EQ(row.menu()->itemData(2).toString(), "en_US");

    row.menu()->setCurrentIndex(2);
    EXPECT_EQ(defaults->stringValue("speechLanguage"), "en_US");
    EXPECT_TRUE(row.row()->detailText().startsWith("Captions and search hear speech in this language. "));
    row.menu()->setCurrentIndex(0);
    EXPECT_EQ(defaults->stringValue("speechLanguage"), "");
    QLocale::setDefault(before);
}

// Also covers the report of unavailable languages: "en-US" and "en" share the name English and are
// listed once, and "xx-unknown" has no name and is left out.
TEST(SpeechLanguages, SortingKeepsEqualNamesInTheirOrder) {
    using L = SpeechLanguages::Language;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Case is ignored, so "alpha" comes before "Beta". The two entries called "Same" keep their
    // input order, b then a; breaking the tie by id would swap them.
    const auto sorted = SpeechLanguages::sorted({{"b", "Same"}, {"c", "alpha"}, {"a", "Same"}, {"d", "Beta"}});
    QStringList ids;
    for (const L& l : sorted) ids << l.id;
    EXPECT_EQ(ids, (QStringList{"c", "d", "b", "a"}));
    // Nothing supported: every named preferred language is reported once.
    EXPECT_EQ(SpeechLanguages::unavailable({}, {"en-US", "xx-unknown", "cy", "en"}), (QStringList{"English", "Welsh"}));
    // With no unavailable languages, the second sentence is dropped altogether.
    EXPECT_EQ(SpeechLanguages::detail("", "English", {}), "Automatic uses this computer's language (English).");
    QLocale::setDefault(before);
}

TEST_F(SettingsWindowTest, AChangeOnAPageShowsAtOnceInTheOpenEditorWindow) {
    Workspace& ws = makeWorkspace();
    EditorWindowParts parts(*this);
    WindowServices s = parts.services();
    MainWindow window(ws, std::move(s));
    window.show();
    processEvents();
    // Everything below depends on the editor and the settings window sharing one store. With
    // separate stores no change could cross over.
    ASSERT_EQ(&ws.active().defaults(), defaults.get());
    auto* library = window.root().libraryArea()->findChild<library::LibraryView*>();
    ASSERT_NE(library, nullptr);
    // The starting states are asserted so that the later checks show a real change, not a value
    // that was there already.
    ASSERT_EQ(library->layout(), library::MediaLayout::thumbnails);
    ASSERT_TRUE(window.root().toolbar().magicEnabled());

    defaults->set("settingsTab", "general");
    openSettings();
    clickSegment(*general().mediaChoice(), 1);
    processEvents();
    EXPECT_EQ(library->layout(), library::MediaLayout::list);

    // Turns the page of the window that is already open; the write takes the place of a click on
    // the tab.
    defaults->set("settingsTab", "magic");
    processEvents();
    auto* magicPage = qobject_cast<MagicSettings*>(settingsWindow->page());
    ASSERT_NE(magicPage, nullptr);
    QTest::mouseClick(magicPage->enableRow()->toggle(), Qt::LeftButton);
    processEvents();
    EXPECT_FALSE(window.root().toolbar().magicEnabled());
    // The fallback is true, so reading false proves that the switch stored a value.
    EXPECT_FALSE(defaults->boolValue("magicEnabled", true));
    settingsWindow.reset();
}

}  // namespace
}  // namespace qf::test
