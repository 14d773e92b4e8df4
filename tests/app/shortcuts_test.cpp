// The shortcut table: defaults, rebinding, the menu key rule, the typed-key
// rule, and the stored form of the user's changes.

#include <map>

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/shortcuts.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using A = ShortcutAction;

// Checks the shortcut table at three levels: the built-in defaults of Shortcuts, the KeyCombo made
// from a Qt key press, and the ShortcutStore that lays the user's changes over the defaults. A
// combination is a key name with four flags, which k() takes in the order command, shift, option,
// control. A store reads its changes from Defaults when it is built and writes them back when a
// binding is set, so stores built on one fixture share what is stored. Clashes are found by
// comparing key sequences as portable text.
KeyCombo k(const char* key, bool command = false, bool shift = false, bool option = false, bool control = false) {
    return KeyCombo{key, command, shift, option, control};
}

// GoogleTest builds a new fixture for each test, so no Defaults object carries over from one test
// to another.
class ShortcutsTest : public ::testing::Test {
protected:
    ShortcutsTest() : defaults(temp.file("defaults.json")) {}
    // Reads the changes back past the store, straight from Defaults: nullopt when nothing is
    // stored, otherwise the parsed text. The value is a string that holds JSON, not nested JSON,
    // so it is parsed a second time here.
    std::optional<nlohmann::json> stored() const {
        auto v = defaults.value("shortcuts");
        if (!v) return std::nullopt;
        EXPECT_TRUE(v->is_string());
        return nlohmann::json::parse(v->get<std::string>());
    }
    // Must stay above defaults: members are built in declaration order, and the constructor asks
    // temp for the path that defaults opens. Destruction runs the other way, so defaults goes
    // first.
    TempDir temp;
    Defaults defaults;
};

TEST_F(ShortcutsTest, TheTableHoldsFortyNineActionsWithTheirDefaults) {
    ASSERT_EQ(Shortcuts::allActions().size(), 49u);
    // The enumerators new_, delete_ and export_ carry an underscore because the bare words are C++
    // keywords; the raw value, which is also the key in the stored JSON, has none.
    EXPECT_EQ(Shortcuts::rawValue(A::new_), "new");
    EXPECT_EQ(Shortcuts::rawValue(A::delete_), "delete");
    EXPECT_EQ(Shortcuts::rawValue(A::audioScrubbing), "audioScrubbing");
    EXPECT_EQ(Shortcuts::fromRawValue("export"), A::export_);
    EXPECT_EQ(Shortcuts::fromRawValue("Export"), std::nullopt);
    EXPECT_STREQ(Shortcuts::title(A::rippleTrimStart), "Ripple Trim Start to Playhead");
    EXPECT_STREQ(Shortcuts::groupName(Shortcuts::group(A::sticky)), "View");
    // Vector equality makes the order part of the check. It matters because a menu shows one
    // combination: delete_ lists forwardDelete first, and its menu key is Delete, not Backspace.
    EXPECT_EQ(Shortcuts::defaults(A::new_), (std::vector<KeyCombo>{k("n", true), k("t", true)}));
    EXPECT_EQ(Shortcuts::defaults(A::zoomToFit), (std::vector<KeyCombo>{k("0", true), k("z", false, true), k("\\")}));
    EXPECT_EQ(Shortcuts::defaults(A::addText), (std::vector<KeyCombo>{k("t", false, false, true)}));
    EXPECT_EQ(Shortcuts::defaults(A::delete_), (std::vector<KeyCombo>{k("forwardDelete"), k("delete")}));
    EXPECT_EQ(Shortcuts::defaults(A::copyProperties), (std::vector<KeyCombo>{k("c", true, false, true)}));
    // The defaults share no combination.
    ShortcutStore store(defaults);
    // Looks each default up in reverse. If two actions shared a combination, the store could name
    // only one of them and the check would fail for the other.
    for (A a : Shortcuts::allActions())
        for (const auto& c : Shortcuts::defaults(a)) EXPECT_EQ(store.action(c), a) << c.key;
}

TEST_F(ShortcutsTest, NoDefaultUsesTheSuperKeyOrClashes) {
    // What else answers keys in the editor, and what Linux desktops take for
    // themselves before the window sees the key.
    struct Fixed {
        const char* what;
        QKeySequence keys;
        std::optional<A> sameCommand;  // a fixed key that runs a command of the table
    };
    // Qt resolves the standard keys for the running platform. One without a binding there gives an
    // empty sequence, whose count() of 0 makes the loop below pass over it.
    const std::vector<Fixed> fixed = {
        {"Cut", QKeySequence(QKeySequence::Cut), std::nullopt},
        {"Copy", QKeySequence(QKeySequence::Copy), std::nullopt},
        {"Paste", QKeySequence(QKeySequence::Paste), std::nullopt},
        {"Select All", QKeySequence(QKeySequence::SelectAll), std::nullopt},
        {"Quit", QKeySequence(QKeySequence::Quit), std::nullopt},
        {"Settings", QKeySequence(QKeySequence::Preferences), std::nullopt},
        {"the media list's Import", QKeySequence(Qt::CTRL | Qt::Key_I), A::importMedia},
        {"page 1", QKeySequence(Qt::CTRL | Qt::Key_1), std::nullopt},
        {"page 2", QKeySequence(Qt::CTRL | Qt::Key_2), std::nullopt},
        {"page 3", QKeySequence(Qt::CTRL | Qt::Key_3), std::nullopt},
        {"page 4", QKeySequence(Qt::CTRL | Qt::Key_4), std::nullopt},
        {"desktop: terminal", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), std::nullopt},
        {"desktop: lock screen", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), std::nullopt},
        {"desktop: log out", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Delete), std::nullopt},
        {"desktop: switch windows", QKeySequence(Qt::ALT | Qt::Key_Tab), std::nullopt},
        {"desktop: workspace left", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), std::nullopt},
        {"desktop: workspace right", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right), std::nullopt},
        {"desktop: workspace up", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), std::nullopt},
        {"desktop: workspace down", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down), std::nullopt},
    };
    std::map<std::string, A> owner;  // every default combination, as its key sequence
    for (A a : Shortcuts::allActions()) {
        const auto& list = Shortcuts::defaults(a);
        // An ASSERT, so a failure here or on the missing sequence below ends the test before the
        // optional is dereferenced.
        ASSERT_FALSE(list.empty()) << Shortcuts::rawValue(a);
        for (const KeyCombo& c : list) {
            EXPECT_FALSE(c.control) << Shortcuts::rawValue(a) << " uses the Super key";
            const auto seq = c.keySequence();
            ASSERT_TRUE(seq) << Shortcuts::rawValue(a) << " " << c.key;
            EXPECT_FALSE((*seq)[0].keyboardModifiers().testFlag(Qt::MetaModifier)) << Shortcuts::rawValue(a);
            const std::string text = seq->toString(QKeySequence::PortableText).toStdString();
            // emplace keeps the first owner and reports fresh as false when the text is already
            // present. The check then accepts a repeat by the same action and fails on a second
            // action.
            const auto [it, fresh] = owner.emplace(text, a);
            EXPECT_TRUE(fresh || it->second == a) << text << " is both " << Shortcuts::rawValue(it->second)
                                                  << " and " << Shortcuts::rawValue(a);
        }
    }
    for (const Fixed& f : fixed) {
        for (int i = 0; i < f.keys.count(); ++i) {
            // Rebuilds a sequence from the single chord so that its text has the same form as the
            // keys of owner.
            const std::string text = QKeySequence(f.keys[i]).toString(QKeySequence::PortableText).toStdString();
            const auto it = owner.find(text);
            if (it == owner.end()) continue;
            EXPECT_EQ(f.sameCommand, it->second) << text << " is " << f.what << " and " << Shortcuts::rawValue(it->second);
        }
    }
    // The delete command's menu names the Delete key; Backspace still deletes.
    ShortcutStore store(defaults);
    EXPECT_EQ(store.menu(A::delete_)->toString(QKeySequence::NativeText),
              QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText));
    // Qt's Backspace becomes the key name "delete", while Qt's Delete becomes "forwardDelete".
    // Both must reach the same action, with Shift turning it into the ripple form.
    EXPECT_EQ(store.action(*KeyCombo::fromKey(Qt::Key_Backspace, Qt::NoModifier)), A::delete_);
    EXPECT_EQ(store.action(*KeyCombo::fromKey(Qt::Key_Backspace, Qt::ShiftModifier)), A::rippleDelete);
}

// Setting a combination replaces the action's whole list and removes that combination from
// whichever action held it. The return value names the action that lost it, or is empty if none
// did.
TEST_F(ShortcutsTest, BindingTakesTheComboFromItsOwner) {
    struct Case {
        A action;
        KeyCombo combo;
        std::optional<A> lost;
        std::optional<A> loser;
        std::vector<KeyCombo> loserLeft;
    };
    // Ctrl+T leaves new_ with Ctrl+N; Ctrl+D was the sole key of addDissolve, which ends with
    // none; "=" already belongs to zoomIn, so nobody loses it, but zoomIn's other combinations go.
    const std::vector<Case> cases = {
        {A::nextTab, k("t", true), A::new_, A::new_, {k("n", true)}},
        {A::split, k("d", true), A::addDissolve, A::addDissolve, {}},
        {A::zoomIn, k("="), std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        ShortcutStore store(defaults);
        // Every pass shares one Defaults, so the bindings stored by the previous case would be
        // loaded again without this reset.
        store.resetAll();
        EXPECT_EQ(store.set(c.action, c.combo), c.lost);
        EXPECT_EQ(store.combos(c.action), std::vector<KeyCombo>{c.combo});
        if (c.loser) {
            EXPECT_TRUE(store.isChanged(*c.loser));
            EXPECT_EQ(store.combos(*c.loser), c.loserLeft);
            // An action left with no combination has no menu key either.
            EXPECT_EQ(store.menu(*c.loser).has_value(), !c.loserLeft.empty());
        }
    }
}

TEST_F(ShortcutsTest, MenuKeysLookupsAndTypedKeys) {
    ShortcutStore store(defaults);
    // Both actions do have defaults, as every action must, yet the menu shows no key for them.
    EXPECT_FALSE(store.menu(A::playPause));
    EXPECT_FALSE(store.menu(A::previousEdit));
    EXPECT_EQ(store.menu(A::loop), QKeySequence(Qt::Key_L));
    EXPECT_EQ(store.menu(A::delete_), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(store.menu(A::rippleDelete), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(store.menu(A::saveAs), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(store.menu(A::addText), QKeySequence(Qt::ALT | Qt::Key_T));
    EXPECT_EQ(store.menu(A::copyProperties), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    EXPECT_EQ(store.action(k("+", false, true)), A::zoomIn);
    EXPECT_EQ(store.action(k("=")), A::zoomIn);
    EXPECT_EQ(store.action(k("j")), std::nullopt);

    // A typed menu key is a combination that is shown in a menu and is pressed without Ctrl, so it
    // could also be text. Shift alone does not exempt it: Shift+X counts, Ctrl+S does not.
    EXPECT_TRUE(store.isTypedMenuKey(k("q")));   // rippleTrimStart
    EXPECT_FALSE(store.isTypedMenuKey(k("l")));  // loop: a playback key
    EXPECT_FALSE(store.isTypedMenuKey(k("=")));  // only zoomIn's second combination
    EXPECT_FALSE(store.isTypedMenuKey(k("s", true)));
    EXPECT_TRUE(store.isTypedMenuKey(k("x", false, true)));  // clearInOut
    // "delete" is the Backspace key here, so the displayed text must name Backspace.
    const KeyCombo shiftDelete{"delete", false, true};
    EXPECT_EQ(shiftDelete.display(), QKeySequence(Qt::SHIFT | Qt::Key_Backspace).toString(QKeySequence::NativeText));
}

TEST_F(ShortcutsTest, KeyPressesBecomeCombosExceptEscape) {
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Escape, Qt::NoModifier), std::nullopt);
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Escape, Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Z, Qt::ShiftModifier), k("z", false, true));
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Backspace, Qt::NoModifier), k("delete"));
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Delete, Qt::NoModifier), k("forwardDelete"));
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Left, Qt::ShiftModifier), k("left", false, true));
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Tab, Qt::NoModifier), k("tab"));
    // Qt reports Shift+Tab as its own key, Backtab. It must fold into "tab" with shift set, or a
    // binding stored as "tab" would not match the press.
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Backtab, Qt::ShiftModifier), k("tab", false, true));
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), k("tab", true, true));
    // Shows the whole modifier mapping: Ctrl sets command, Alt sets option, Meta sets control, and
    // shift stays false.
    EXPECT_EQ(KeyCombo::fromKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
              k("k", true, false, true, true));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(KeyCombo::fromEvent(esc), std::nullopt);
    // Every binding made of a key press can be shown in a menu.
    EXPECT_TRUE(KeyCombo::fromKey(Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier)->keySequence());
    // A combination can hold a key name that has no Qt key; keySequence() is then empty, so
    // callers must test it before use.
    EXPECT_FALSE((KeyCombo{"pageLeft"}).keySequence());
}

TEST_F(ShortcutsTest, OnlyChangesAreStoredAsJson) {
    {
        ShortcutStore store(defaults);
        EXPECT_FALSE(stored());  // a fresh installation stores nothing
        // One call changes two actions, since Ctrl+T is taken from new_. That is why two entries
        // are expected in the JSON below.
        store.set(A::nextTab, k("t", true));
    }
    auto json = stored();
    ASSERT_TRUE(json);
    ASSERT_EQ(json->size(), 2u);
    EXPECT_EQ((*json)["nextTab"], nlohmann::json::parse(
                                      R"([{"key":"t","command":true,"shift":false,"option":false,"control":false}])"));
    EXPECT_EQ((*json)["new"].size(), 1u);
    // Compact text.
    EXPECT_EQ(defaults.value("shortcuts")->get<std::string>().find(' '), std::string::npos);

    // A second store on the same Defaults stands in for a restart: it must rebuild both changes
    // from the stored text alone.
    ShortcutStore again(defaults);
    EXPECT_EQ(again.combos(A::nextTab), std::vector<KeyCombo>{k("t", true)});
    EXPECT_EQ(again.combos(A::new_), std::vector<KeyCombo>{k("n", true)});
    EXPECT_FALSE(again.isChanged(A::save));
    again.resetAll();
    // Resetting removes the key itself instead of storing an empty object, which returns Defaults
    // to the state of a fresh installation.
    EXPECT_FALSE(defaults.has("shortcuts"));
}

TEST_F(ShortcutsTest, StoredValuesThatDoNotReadAreIgnored) {
    struct Case {
        // Given as a string that holds JSON text, the form the store writes. The bare object in
        // the list is the wrong type on purpose.
        nlohmann::json stored;
        bool loadsSave;
    };
    const std::vector<Case> cases = {
        // One combination without "control": nothing loads.
        {std::string(R"({"save":[{"key":"w","command":true,"shift":false,"option":false}]})"), false},
        {std::string(R"({"save":[{"key":"w","command":"yes","shift":false,"option":false,"control":false}]})"), false},
        {std::string("not json"), false},
        {nlohmann::json::object(), false},  // not data at all
        // An action that no longer exists is dropped; the rest loads.
        {std::string(R"({"goneAction":[],"save":[{"key":"w","command":true,"shift":false,"option":false,"control":false}]})"),
         true},
    };
    for (const auto& c : cases) {
        defaults.set("shortcuts", c.stored);
        ShortcutStore store(defaults);
        EXPECT_EQ(store.isChanged(A::save), c.loadsSave) << c.stored.dump();
        // The size is 1 in the last case because goneAction is not counted, and 0 in the others
        // because one unreadable entry rejects the whole text.
        EXPECT_EQ(store.changed().size(), c.loadsSave ? 1u : 0u);
        // Loading must not write back. Otherwise the entry for goneAction would vanish just by
        // opening the store.
        EXPECT_EQ(defaults.value("shortcuts"), c.stored);  // untouched until the next change
    }
}

}  // namespace
}  // namespace qf::test
