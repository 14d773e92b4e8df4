#pragma once

// The popover fixture with the shell's offscreen window around it and the
// real Local run: the window, its Magic button, the popover's form and note,
// and a clean shared Magic state before and after each test.

#include <memory>
#include <optional>

#include <QTest>

#include "app/magic_button.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "magic/magic_show.h"
#include "prompt/popover/note_view.h"
#include "popover_fixture.h"
#include "ui/look/theme.h"

namespace qf::test {

class WindowPopoverFixture : public PopoverFixture {
protected:
    WindowPopoverFixture() : looks(*defaults), keys(*defaults) {
        looks.resolve();
        useRealLocalRun();
        MagicAgent::shared().setPrompt({});
        MagicAgent::shared().setNote(std::nullopt);
        MagicAgent::shared().setAsking(false);
        // The plan lands as one step at once rather than being played.
        defaults->set("magicShowWork", false);
    }
    ~WindowPopoverFixture() override {
        MagicShow::stopAll();
        MagicAgent& shared = MagicAgent::shared();
        shared.setAsking(false);
        shared.setNote(std::nullopt);
        shared.setPrompt({});
        window.reset();
        processEvents();
        Theme::setCurrent(AppTheme::dark);
    }

    MainWindow& showWindow(Workspace& ws) {
        WindowServices s;
        s.keys = &keys;
        s.themes = &looks;
        s.defaults = defaults.get();
        s.openSettings = [] {};
        window = std::make_unique<MainWindow>(ws, std::move(s));
        window->resize(1280, 800);
        window->show();
        processEvents();
        return *window;
    }
    MagicButton& button() { return *window->root().toolbar().magicButton(); }
    MagicPopover* form() {
        QWidget* pop = button().popover();
        return pop ? pop->findChild<MagicPopover*>() : nullptr;
    }
    MagicNoteView* noteView() {
        QWidget* pop = button().popover();
        return pop ? pop->findChild<MagicNoteView*>() : nullptr;
    }
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        processEvents();
    }

    ThemeStore looks;
    ShortcutStore keys;
    std::unique_ptr<MainWindow> window;
};

}  // namespace qf::test
