// The Shortcuts page and its recorder: recording takes a combination from
// the command that had it and says so for six seconds; Escape, modifiers
// alone and menu keys while recording; the search; the context menu; and
// "Restore Defaults".

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/settings_rows.h"
#include "app/shortcut_settings.h"
#include "settings_fixture.h"

namespace qf::test {
namespace {

// The tests show the Shortcuts page, start a recording from a row or straight on the recorder, and
// send keys to some widget of the application. The recorder should take those keys wherever they
// go, and the counter below shows which ones got past it. Outcomes are read from the shared key
// store, the row texts, the message line and the "shortcuts" setting, which exists only while
// something differs from the defaults. Most tests use one page of their own, built on first use;
// the last hosts the page in a settings window, because it is about leaving it.
class KeyCounter : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

class ShortcutPageTest : public SettingsFixture {
protected:
    // Built on the first call and kept for the rest of the test, so state changed through `keys`
    // before that call is what the page starts with. The page works on pointers to the fixture's
    // stores and clock.
    ShortcutSettings& page() {
        if (!page_) {
            ShortcutPageServices s{&keys, defaults.get(), &clock};
            page_ = std::make_unique<ShortcutSettings>(s);
            page_->resize(600, 580);
            page_->show();
            processEvents();
        }
        return *page_;
    }
    // Runs before the fixture's own destructor, so the page goes while the stores and the clock it
    // points to still exist.
    ~ShortcutPageTest() override { page_.reset(); }
    std::unique_ptr<ShortcutSettings> page_;
};

// The flags after the key are command, shift and alt, then one more that stays false in these
// tests. Command is shown as Ctrl.
KeyCombo ctrl(const std::string& key) { return KeyCombo{key, true, false, false, false}; }

TEST_F(ShortcutPageTest, RecordingTakesTheCombinationFromTheCommandThatHadIt) {
    // The test needs Ctrl+K to belong to Split at the start. If that default changes, it stops
    // here rather than failing in confusing ways later.
    ASSERT_EQ(Shortcuts::defaults(ShortcutAction::split), std::vector<KeyCombo>{ctrl("k")});
    ShortcutSettings& p = page();
    EXPECT_EQ(p.message(), "Click a shortcut to change it. Right-click for more.");
    // There is nothing to restore until some command differs from its defaults.
    EXPECT_FALSE(p.restoreAll()->isEnabled());
    QTest::mouseClick(p.row(ShortcutAction::addDissolve), Qt::LeftButton);
    EXPECT_EQ(keys.recording(), ShortcutAction::addDissolve);
    EXPECT_EQ(p.row(ShortcutAction::addDissolve)->keyTexts(), QStringList{"Press keys…"});
    EXPECT_EQ(p.message(), "Press the new shortcut, or Esc to cancel.");
    picture(p, "settings_shortcuts_recording");

    // Typed while the search field has the focus: the key is the new shortcut, not text.
    p.searchField()->setFocus();
    QTest::keyClick(p.searchField(), Qt::Key_K, Qt::ControlModifier);
    processEvents();
    // The recorder took the press before the field could act on it, and the search stays as it
    // was.
    EXPECT_EQ(p.searchField()->text(), "");
    EXPECT_FALSE(keys.recording().has_value());
    EXPECT_EQ(keys.combos(ShortcutAction::addDissolve), std::vector<KeyCombo>{ctrl("k")});
    // A combination belongs to one command at a time. Recording it for another removes it from
    // Split, which is left with none instead of a shared key.
    EXPECT_TRUE(keys.combos(ShortcutAction::split).empty());
    ShortcutRow* split = p.row(ShortcutAction::split);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->keyTexts(), QStringList{"None"});
    EXPECT_TRUE(split->showsChangedMark());
    EXPECT_TRUE(p.restoreAll()->isEnabled());
    const QString note = "Ctrl+K was Split at Playhead's shortcut, so Split at Playhead no longer has it.";
    EXPECT_EQ(p.message(), note);
    picture(p, "settings_shortcuts_note");
    // The two steps land on either side of the six seconds, at 5.9 and 6.1. The clock is manual,
    // so the test does not wait.
    clock.advance(5.9);
    EXPECT_EQ(p.message(), note);
    clock.advance(0.2);
    EXPECT_EQ(p.message(), "Click a shortcut to change it. Right-click for more.");
}

TEST_F(ShortcutPageTest, EscapeEndsTheRecordingUnchangedAndEveryPressIsConsumed) {
    ShortcutSettings& p = page();
    // A window of its own, unrelated to the page: the recorder has to catch keys across the
    // application, not just those sent to its page.
    KeyCounter elsewhere;
    elsewhere.show();
    p.recorder().start(ShortcutAction::playPause);
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(elsewhere.presses, 0);
    EXPECT_FALSE(keys.recording().has_value());
    // Cancelling must leave no trace: no changed command, no stored setting and no note.
    EXPECT_TRUE(keys.changed().empty());
    EXPECT_FALSE(defaults->has("shortcuts"));
    EXPECT_FALSE(p.recorder().note().has_value());
    // Not recording: keys reach their widget as usual.
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(elsewhere.presses, 1);

    // A modifier alone keeps the recording waiting; Shift+A then binds.
    p.recorder().start(ShortcutAction::addMarker);
    // Shift is itself a key press. Taken as the shortcut, it would make combinations such as
    // Shift+A impossible to record.
    QTest::keyClick(&elsewhere, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(keys.recording(), ShortcutAction::addMarker);
    QTest::keyClick(&elsewhere, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(keys.combos(ShortcutAction::addMarker), (std::vector<KeyCombo>{{"a", false, true, false, false}}));
    // Still 1 from the press made while nothing was recording, so both the lone Shift and Shift+A
    // were consumed.
    EXPECT_EQ(elsewhere.presses, 1);
}

TEST_F(ShortcutPageTest, RecordingOneOfACommandsOwnCombinationsKeepsOnlyThatOne) {
    const auto defaultsOfNew = Shortcuts::defaults(ShortcutAction::new_);
    // A command may have several combinations. This one starts with two, which is what makes the
    // result below telling.
    ASSERT_EQ(defaultsOfNew, (std::vector<KeyCombo>{ctrl("n"), ctrl("t")}));
    ShortcutSettings& p = page();
    EXPECT_EQ(p.row(ShortcutAction::new_)->keyTexts(), (QStringList{"Ctrl+N", "Ctrl+T"}));
    p.row(ShortcutAction::new_)->click();
    KeyCounter target;
    QTest::keyClick(&target, Qt::Key_N, Qt::ControlModifier);
    // A recording replaces the command's whole list. Pressing Ctrl+N, which it already had,
    // therefore drops Ctrl+T, and the command counts as changed.
    EXPECT_EQ(keys.combos(ShortcutAction::new_), std::vector<KeyCombo>{ctrl("n")});
    EXPECT_TRUE(keys.isChanged(ShortcutAction::new_));
    // The note is for a combination taken from another command. Here the owner and the taker are
    // the same, so the usual hint stays.
    EXPECT_FALSE(p.recorder().note().has_value());
    EXPECT_EQ(p.message(), "Click a shortcut to change it. Right-click for more.");
}

TEST_F(ShortcutPageTest, ShiftTabIsRecordedAsTheTabKeyWithShift) {
    // Shift+Tab reaches the application as its own key, Backtab.
    struct Case {
        ShortcutAction action;
        Qt::KeyboardModifiers mods;
        KeyCombo combo;
        QString shown;
    };
    ShortcutSettings& p = page();
    KeyCounter elsewhere;
    elsewhere.show();
    for (const Case& c : std::vector<Case>{
             {ShortcutAction::addMarker, Qt::ShiftModifier, {"tab", false, true, false, false}, "Shift+Tab"},
             {ShortcutAction::previousTab, Qt::ControlModifier | Qt::ShiftModifier, {"tab", true, true, false, false},
              "Ctrl+Shift+Tab"},
             {ShortcutAction::loop, Qt::ShiftModifier | Qt::AltModifier, {"tab", false, true, true, false},
              "Alt+Shift+Tab"}}) {
        SCOPED_TRACE(c.shown.toStdString());
        p.row(c.action)->click();
        // Backtab has to be stored as "tab" with the shift flag set. Kept under its own name, it
        // would neither match the expected combination nor read as Shift+Tab in the row.
        QTest::keyClick(&elsewhere, Qt::Key_Backtab, c.mods);
        EXPECT_FALSE(keys.recording().has_value());
        EXPECT_EQ(keys.combos(c.action), std::vector<KeyCombo>{c.combo});
        EXPECT_EQ(p.row(c.action)->keyTexts(), QStringList{c.shown});
    }
    EXPECT_EQ(elsewhere.presses, 0);
}

TEST_F(ShortcutPageTest, NoMenuShortcutFiresWhileRecording) {
    ShortcutSettings& p = page();
    QWidget window;
    // Stands in for a menu command. Its application-wide context lets it fire whichever window is
    // active, which makes it the hardest kind to hold back.
    QAction menuItem(&window);
    menuItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    menuItem.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&menuItem);
    window.show();
    int fired = 0;
    QObject::connect(&menuItem, &QAction::triggered, [&] { ++fired; });
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    // Without this first press, a shortcut that never worked would pass the test as well.
    ASSERT_EQ(fired, 1) << "the menu key works while nothing records";
    p.recorder().start(ShortcutAction::loop);
    // Qt matches shortcuts before it delivers the key press to a widget, so the recorder has to
    // step in ahead of that. The count staying at 1 and Ctrl+J being bound show that it did.
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(keys.combos(ShortcutAction::loop), std::vector<KeyCombo>{ctrl("j")});
}

TEST_F(ShortcutPageTest, TheSearchFindsTitlesAndKeys) {
    // Reduces the sections to pairs that can be compared. An empty optional stands for the
    // skimming choice, which is a row of the page but not a command.
    auto rowsOf = [&](const QString& search) {
        std::vector<std::pair<Shortcuts::Group, std::vector<std::optional<ShortcutAction>>>> out;
        for (const auto& s : ShortcutSearch::sections(search, keys)) out.emplace_back(s.group, s.rows);
        return out;
    };
    // Everything, the skimming row directly under Play / Pause.
    const auto all = rowsOf("");
    ASSERT_EQ(all.size(), 8u);
    // All eight groups appear, in the order of their enum values.
    for (int g = 0; g < 8; ++g) EXPECT_EQ(int(all[g].first), g);
    const auto& playback = all[3].second;
    ASSERT_GE(playback.size(), 2u);
    EXPECT_EQ(playback[0], ShortcutAction::playPause);
    EXPECT_EQ(playback[1], std::nullopt);

    // The search rule written out a second time, to check results against: a command matches when
    // its title or one of its combinations, as displayed, contains the text in any case.
    auto contains = [&](ShortcutAction a, const QString& q) {
        if (QString(Shortcuts::title(a)).toLower().contains(q)) return true;
        for (const KeyCombo& c : keys.combos(a))
            if (c.display().toLower().contains(q)) return true;
        return false;
    };
    struct Case {
        QString search;
        QString query;
        bool skim;
    };
    // The search text is trimmed and lower-cased first, so "  SPACE " behaves as "space". The last
    // field says whether the skimming row should be found too.
    for (const Case& c : std::vector<Case>{{"  SPACE ", "space", true}, {"head", "head", false}, {"\tskimming", "skimming", true}}) {
        const auto found = rowsOf(c.search);
        bool sawSkim = false;
        int commands = 0;
        for (const auto& [group, rows] : found) {
            // A group without matches must be left out, not returned as an empty section.
            EXPECT_FALSE(rows.empty());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (!rows[i]) {
                    sawSkim = true;
                    EXPECT_EQ(group, Shortcuts::Group::playback);
                    continue;
                }
                ++commands;
                EXPECT_TRUE(contains(*rows[i], c.query)) << Shortcuts::title(*rows[i]);
            }
        }
        EXPECT_EQ(sawSkim, c.skim) << c.search.toStdString();
        // The checks inside the loop pass trivially when nothing is found, so at least one command
        // is required.
        EXPECT_GT(commands, 0) << c.search.toStdString();
    }
    const auto space = rowsOf("  SPACE ");
    const auto pb = std::find_if(space.begin(), space.end(), [](const auto& s) { return s.first == Shortcuts::Group::playback; });
    ASSERT_NE(pb, space.end());
    EXPECT_EQ(pb->second[0], ShortcutAction::playPause);
    EXPECT_EQ(pb->second[1], std::nullopt);

    const auto skimming = rowsOf("skimming");
    // The word finds two things in different groups: the choice row under Playback, and the
    // command of that name under View.
    ASSERT_EQ(skimming.size(), 2u);
    EXPECT_EQ(skimming[0].first, Shortcuts::Group::playback);
    EXPECT_EQ(skimming[0].second, std::vector<std::optional<ShortcutAction>>{std::nullopt});
    EXPECT_EQ(skimming[1].first, Shortcuts::Group::view);
    EXPECT_EQ(skimming[1].second, std::vector<std::optional<ShortcutAction>>{ShortcutAction::skimming});

    const auto head = rowsOf("head");
    bool sawRipple = false;
    for (const auto& [group, rows] : head)
        for (const auto& r : rows) sawRipple = sawRipple || r == ShortcutAction::rippleTrimStart;
    EXPECT_TRUE(sawRipple);
    EXPECT_TRUE(rowsOf("nothing like this").empty());

    // The page shows the same sections.
    ShortcutSettings& p = page();
    p.searchField()->setText("skimming");
    EXPECT_EQ(p.headings(), (QStringList{"Playback", "View"}));
    // Two headings but one shortcut row: the skimming choice is a separate control and is not
    // counted in rows().
    ASSERT_EQ(p.rows().size(), 1u);
    ASSERT_NE(p.skimChoice(), nullptr);
    EXPECT_EQ(p.skimChoice()->selection(), "true");
}

TEST_F(ShortcutPageTest, TheContextMenuRemovesAndRestoresOneCommand) {
    EXPECT_EQ(ShortcutSearch::restoreDefaultTitle(ShortcutAction::selectTool), "Restore Default (V, A)");
    ShortcutSettings& p = page();
    // A new menu is made on each call, so its items reflect the present state. It has no parent,
    // so the unique_ptr is its only owner.
    auto items = [&](ShortcutAction a) {
        std::unique_ptr<QMenu> menu(p.row(a)->makeMenu(nullptr));
        std::vector<std::pair<QString, bool>> out;
        for (QAction* act : menu->actions()) out.emplace_back(act->text(), act->isEnabled());
        return out;
    };
    // Triggers an item without opening the menu: 0 changes, 1 removes and 2 restores the default.
    auto choose = [&](ShortcutAction a, int index) {
        std::unique_ptr<QMenu> menu(p.row(a)->makeMenu(nullptr));
        menu->actions()[index]->trigger();
        processEvents();
    };
    EXPECT_EQ(items(ShortcutAction::split), (std::vector<std::pair<QString, bool>>{
                                                {"Change Shortcut", true},
                                                {"Remove Shortcut", true},
                                                {"Restore Default (Ctrl+K)", false}}));
    choose(ShortcutAction::split, 1);
    EXPECT_EQ(p.row(ShortcutAction::split)->keyTexts(), QStringList{"None"});
    EXPECT_TRUE(p.row(ShortcutAction::split)->showsChangedMark());
    // Once the command has no combination there is nothing left to remove, and restoring becomes
    // possible: the two items swap their enabled states.
    EXPECT_EQ(items(ShortcutAction::split)[1].second, false);
    EXPECT_EQ(items(ShortcutAction::split)[2].second, true);
    EXPECT_TRUE(p.restoreAll()->isEnabled());
    EXPECT_TRUE(defaults->has("shortcuts"));
    choose(ShortcutAction::split, 2);
    EXPECT_EQ(p.row(ShortcutAction::split)->keyTexts(), QStringList{"Ctrl+K"});
    EXPECT_FALSE(p.row(ShortcutAction::split)->showsChangedMark());
    EXPECT_FALSE(defaults->has("shortcuts")) << "nothing changed: the setting goes";

    // "Restore Defaults" during a recording ends it and drops every change.
    choose(ShortcutAction::split, 1);
    // Two changed commands and a recording in progress, so that the button has to undo all of it
    // at once.
    choose(ShortcutAction::undo, 1);
    p.row(ShortcutAction::redo)->click();
    QTest::mouseClick(p.restoreAll(), Qt::LeftButton);
    processEvents();
    EXPECT_FALSE(keys.recording().has_value());
    EXPECT_TRUE(keys.changed().empty());
    EXPECT_FALSE(defaults->has("shortcuts"));
    EXPECT_FALSE(p.restoreAll()->isEnabled());
}

TEST_F(ShortcutPageTest, LeavingThePageEndsTheRecording) {
    defaults->set("settingsTab", "shortcuts");
    SettingsWindow& w = openSettings();
    auto* shortcuts = qobject_cast<ShortcutSettings*>(w.page());
    ASSERT_NE(shortcuts, nullptr);
    picture(w, "settings_shortcuts");
    shortcuts->row(ShortcutAction::split)->click();
    ASSERT_TRUE(keys.recording().has_value());
    // Switching tabs replaces the page, so `shortcuts` must not be used after this. The recording
    // is kept in `keys`, which outlives the page, so it has to be ended explicitly.
    w.choose(SettingsTab::general);
    processEvents();
    EXPECT_FALSE(keys.recording().has_value());
    KeyCounter target;
    QTest::keyClick(&target, Qt::Key_X);
    // The key arrives, which shows that the recorder no longer takes presses once its page is
    // gone.
    EXPECT_EQ(target.presses, 1);
    EXPECT_TRUE(keys.changed().empty());

    // Closing the window during a recording ends it too.
    w.choose(SettingsTab::shortcuts);
    processEvents();
    // Coming back builds another page, so its rows have to be looked up there.
    auto* again = qobject_cast<ShortcutSettings*>(w.page());
    ASSERT_NE(again, nullptr);
    again->row(ShortcutAction::undo)->click();
    ASSERT_TRUE(keys.recording().has_value());
    // Closing hides the window but does not destroy it, so this path can't rely on the page going
    // away to end the recording.
    w.close();
    processEvents();
    EXPECT_FALSE(keys.recording().has_value());
    QTest::keyClick(&target, Qt::Key_Y);
    EXPECT_EQ(target.presses, 2);
}

}  // namespace
}  // namespace qf::test
