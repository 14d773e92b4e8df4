// The Edit menu's standard entries reach the widget with the keyboard focus:
// the timeline's clips (Select All, Copy, Cut, Paste, Delete, enabled as the
// timeline allows) or a text field's text.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "app/menu_bar.h"
#include "app/shortcuts.h"
#include "app_fixture.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

// Builds the real menu bar over a workspace and works its Edit menu through the actions, found by
// object name. The entries act on whichever widget has the keyboard focus, so a test calls
// build(), gives the focus to a canvas or a field, and only then triggers them. Results are read
// from the project, the selection, the shared clipboard or the field. One test changes the
// shortcut store instead and watches the entries' keys follow.
class EditMenuTest : public AppFixture {
protected:
    void build() {
        makeWorkspace();
        keys = std::make_unique<ShortcutStore>(*defaults);
        menus = std::make_unique<MenuBar>(bar, *workspace, *keys, MenuHooks{});
    }
    // Gives null until build() has run. item() and shown() use the result unchecked, so build()
    // has to come first in each test.
    QMenu* edit() const {
        for (QAction* a : bar.actions())
            if (a->menu() && a->menu()->title() == "Edit") return a->menu();
        return nullptr;
    }
    QAction* item(const QString& name) const {
        for (QAction* a : edit()->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    }
    // The entries' enabled states as the open menu shows them.
    std::map<QString, bool> shown() const {
        // The entries are enabled or disabled for the focused widget when the menu is about to
        // show, and enabled again when it hides. The states must therefore be read between the two
        // signals.
        emit edit()->aboutToShow();
        std::map<QString, bool> states;
        for (const char* name : {"cut", "copy", "paste", "delete", "selectAll"}) states[name] = item(name)->isEnabled();
        emit edit()->aboutToHide();
        return states;
    }
    void focus(QWidget& w) {
        w.show();
        w.activateWindow();
        // Qt reports a focus widget only while its window is active. This makes the window active
        // inside Qt, whatever the window system does with the request before it.
        QApplication::setActiveWindow(&w);
        w.setFocus(Qt::OtherFocusReason);
        processEvents();
    }

    // Members are destroyed in reverse order, so the menus go before the shortcut store and the
    // bar they were built on.
    QMenuBar bar;
    std::unique_ptr<ShortcutStore> keys;
    std::unique_ptr<MenuBar> menus;
};

TEST_F(EditMenuTest, StandardEntriesActOnTheTimelineWithTheFocus) {
    build();
    EditorModel& m = workspace->active();
    // The clipboard is static and outlives a test, so it is emptied here and again at the end.
    // Otherwise Paste could be enabled by clips from elsewhere.
    EditorModel::clipboard() = EditorModel::Clipboard{};
    Project p = m.project();
    // The clips overlap in time, 0 to 2 and 1 to 3, so they sit on different tracks.
    const Clip a{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 2};
    const Clip b{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 1, .duration = 2};
    m.mutate([&](Project& q) { q.clips = std::vector<Clip>{a, b}; });

    QStringList titles;
    for (QAction* action : edit()->actions()) titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles, (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    EXPECT_EQ(item("copy")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(item("selectAll")->shortcut(), QKeySequence(QKeySequence::SelectAll));
    EXPECT_TRUE(item("delete")->shortcut().isEmpty()) << "the Clip menu's Delete holds the delete keys";

    TimelineCanvas canvas(m);
    canvas.resize(800, 300);
    canvas.setFocusPolicy(Qt::StrongFocus);
    focus(canvas);
    ASSERT_EQ(QApplication::focusWidget(), &canvas);

    // Nothing is selected and nothing copied, which turns off Copy, Cut and Paste. Select All and
    // Delete stay on.
    auto states = shown();
    EXPECT_FALSE(states["copy"]);
    EXPECT_FALSE(states["cut"]);
    EXPECT_FALSE(states["paste"]);
    EXPECT_TRUE(states["selectAll"]);
    EXPECT_TRUE(states["delete"]);
    // A disabled action ignores its shortcut, so entries left off after the menu closed would
    // deafen their keys until it opened again.
    EXPECT_TRUE(item("copy")->isEnabled()) << "closed, the keys stay live";

    item("selectAll")->trigger();
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{a.id, b.id}));
    states = shown();
    EXPECT_TRUE(states["copy"]);
    EXPECT_TRUE(states["cut"]);

    m.state().setSelection({b.id});
    // Only b is selected, so a stays in the project and b is on the clipboard.
    item("cut")->trigger();
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_TRUE(shown()["paste"]);
    // The playhead moves to 4, past the end of a at 2, so the paste lands on free time and the
    // count goes from 1 to 2.
    m.transport().seek(4);
    item("paste")->trigger();
    EXPECT_EQ(m.project().clips.size(), 2u);
    item("delete")->trigger();  // the pasted clip is selected
    EXPECT_EQ(m.project().clips.size(), 1u);

    // Copy with nothing selected leaves the clipboard as it was.
    m.state().setSelection({});
    const std::size_t held = EditorModel::clipboard().clips.size();
    item("copy")->trigger();
    EXPECT_EQ(EditorModel::clipboard().clips.size(), held);
    EditorModel::clipboard() = EditorModel::Clipboard{};
}

TEST_F(EditMenuTest, AKeyGivenToACommandLeavesTheStandardEntry) {
    build();
    // The command gets the key that Copy uses. Qt treats a key held by two enabled actions as
    // ambiguous and triggers neither, so the standard entry has to give it up; Paste keeps its
    // own.
    keys->set(ShortcutAction::copyGrade, KeyCombo{"c", true});
    processEvents();
    EXPECT_TRUE(item("copy")->shortcut().isEmpty());
    EXPECT_EQ(item("paste")->shortcut(), QKeySequence(QKeySequence::Paste));
    keys->resetAll();
    processEvents();
    EXPECT_EQ(item("copy")->shortcut(), QKeySequence(QKeySequence::Copy));
}

TEST_F(EditMenuTest, StandardEntriesActOnAFieldsText) {
    build();
    EditorModel& m = workspace->active();
    m.mutate([&](Project& q) {
        // A clip is there to be selected, so a Select All that went to the timeline by mistake
        // would show.
        q.clips = std::vector<Clip>{Clip{.trackID = q.videoTracks[0].id, .kind = ClipKind::solid, .duration = 2}};
    });
    QLineEdit field("harbour");
    focus(field);
    ASSERT_EQ(QApplication::focusWidget(), &field);
    // Starts with no text selected, so the selection checked later can only come from the entry.
    field.deselect();
    const auto states = shown();
    EXPECT_TRUE(states.at("selectAll"));
    EXPECT_FALSE(states.at("delete")) << "a field has no Delete slot";
    item("selectAll")->trigger();
    EXPECT_EQ(field.selectedText(), "harbour");
    EXPECT_TRUE(m.state().selection().empty()) << "the timeline's clips are not touched";

    // With the focus nowhere the entries are off.
    field.clearFocus();
    processEvents();
    // Clearing the focus may let it pass to another widget; the entries are checked only when it
    // is really nowhere.
    if (QApplication::focusWidget() == nullptr) {
        const auto none = shown();
        EXPECT_FALSE(none.at("selectAll"));
        EXPECT_FALSE(none.at("copy"));
    }
}

}  // namespace
}  // namespace qf::test
