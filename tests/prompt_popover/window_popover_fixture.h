#pragma once

// The popover fixture with the shell's offscreen window around it and the
// real Local run: the window, its Magic button, the popover's form and note,
// and a clean shared Magic state before and after each test.

#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>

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
    // Steps the manual clock at 60 Hz with the event loop until `ready`; the
    // analyses run on workers in real time, so each step lets them breathe.
    bool runUntil(const std::function<bool()>& ready, double realSeconds = 90) {
        QElapsedTimer real;
        real.start();
        while (!ready() && real.elapsed() < realSeconds * 1000) {
            clock.advance(1.0 / 60);
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return ready();
    }
    // Imports `files` and waits until every item of the library is open.
    void importAndOpen(EditorModel& model, const QStringList& files) {
        bool done = false;
        model.library().importFiles(files, false, [&](std::vector<MediaAsset>) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }, 60)) << "the import";
        ASSERT_TRUE(runUntil([&] {
            for (const MediaAsset& a : model.project().assets)
                if (model.library().media().isOffline(a)) return false;
            return true;
        }, 60)) << "the media opening";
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
