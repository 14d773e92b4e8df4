#pragma once

// The popover fixture with the shell's offscreen window around it and the
// real Local run: the window, its Magic button, the popover's form and note,
// and a clean shared Magic state before and after each test.

#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QThread>

#include "app/magic_button.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "edit_reading.h"
#include "magic/local/road/local_magic.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "media/media_store.h"
#include "prompt/popover/ideas_menu.h"
#include "prompt/popover/magic_popover.h"
#include "prompt/popover/note_view.h"
#include "prompt/popover/prompt_box.h"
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
        // The tab a test chose is not the next test's first tab.
        shared.setTab(MagicAgent::Tab::claude);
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
    // The library item imported from `file` (its file name).
    const MediaAsset& asset(EditorModel& model, const QString& file) {
        for (const MediaAsset& a : model.project().assets)
            if (QFileInfo(QString::fromStdString(a.path)).fileName() == file) return a;
        ADD_FAILURE() << file.toStdString() << " is not in the library";
        static const MediaAsset none;
        return none;
    }
    // The request left one undo step, and undoing it brings back the clips it found.
    void expectOneUndoRestores(EditorModel& model, std::size_t steps, const Project& before, const std::string& note) {
        EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
    // Only the made talk, beach, city and photo on V1, with their sound on A1:
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    void layTalkBeachCityPhoto(EditorModel& model, Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 4);
        placeShot(p, asset(model, "city.mp4"), 9, 4);
        placeShot(p, asset(model, "photo.png"), 13, 3);
    }
    // Runs a request through the Local run's entry until its note, which is
    // returned; no alert may come up instead.
    std::string ask(EditorModel& model, const std::string& request) {
        MagicAgent::shared().setNote(std::nullopt);
        const std::size_t alerts = presenter.alerts.size();
        LocalMagic::run(QString::fromStdString(request), model);
        EXPECT_TRUE(runUntil([&] { return MagicAgent::shared().note().has_value() || presenter.alerts.size() > alerts; },
                             180))
            << "the run ends in a note: " << request;
        runUntil([] { return !MagicState::shared().busy() && !MagicShow::current(); }, 10);
        EXPECT_EQ(presenter.alerts.size(), alerts) << request;
        const auto note = MagicAgent::shared().note();
        return note ? note->text.toStdString() : std::string();
    }
    // Waits for the whole transcript of a file's sound.
    std::optional<Transcript> heard(EditorModel& model, const MediaAsset& a) {
        const auto url = model.library().media().soundURL(a.id);
        if (!url) return std::nullopt;
        model.transcripts().make(*url, true);
        std::optional<Transcript> out;
        bool answered = false;
        // The limit is on the fixture clock, which runs ahead of real time.
        model.transcripts().ready(*url, 36000, &model, [&](std::optional<Transcript> t) {
            out = std::move(t);
            answered = true;
        });
        runUntil([&] { return answered; }, 240);
        return out;
    }

    // Opens the popover on the Local tab and puts the idea's request in the
    // box: through the Ideas menu when the menu lists it, else typed.
    void askIdea(const Idea& idea, bool listed) {
        MagicAgent::shared().setNote(std::nullopt);
        processEvents();
        click(button().capsule());
        MagicPopover* f = form();
        ASSERT_NE(f, nullptr) << "the click opens the request form";
        if (!f->tabs()->tab(MagicAgent::Tab::local)->on()) click(f->tabs()->tab(MagicAgent::Tab::local));
        f = form();
        ASSERT_NE(f->promptBox(), nullptr) << "the Local tab takes requests";
        if (listed) {
            ASSERT_NE(f->ideas(), nullptr);
            f->ideas()->open();
            processEvents();  // the menu up, as it is before anyone picks from it
            QAction* pick = nullptr;
            for (QAction* a : f->ideas()->menu()->actions())
                if (a->text() == idea.name) pick = a;
            ASSERT_NE(pick, nullptr) << idea.name.toStdString() << " is in the menu";
            pick->trigger();
            f->ideas()->menu()->close();
            processEvents();
        } else {
            QTest::keyClicks(f->promptBox()->field(), idea.prompt);
            processEvents();
            clock.runDue();
            processEvents();
        }
        ASSERT_EQ(MagicAgent::shared().prompt(), idea.prompt);
        // The form as it is now: picking from the menu may have rebuilt it.
        f = form();
        ASSERT_NE(f, nullptr) << "the request form is still open";
        click(f->button("Make it"));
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
