// The popover in the shell's offscreen window with the real Local run: media
// made at test time, the Magic button clicked, a mention picked by keyboard,
// tabs switched, "Make it" on the Local tab making the best cut as one undo
// step, the note with Undo, and requests typed on the Local tab going
// through the particular planners or ending in a note that says what Local
// can't do, or that it found nothing to do.

#include <QElapsedTimer>
#include <QPainter>
#include <QTextBrowser>
#include <QThread>
#include <gtest/gtest.h>

#include "app/magic_button.h"
#include "app/page_bar.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "prompt/popover/mention_field.h"
#include "prompt/popover/note_view.h"
#include "prompt/popover/prompt_box.h"
#include "magic/show/thinking_overlay.h"
#include "media/media_store.h"
#include "window_popover_fixture.h"
#include "support/media_fixtures.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

using Tab = MagicAgent::Tab;

class PopoverEndToEnd : public WindowPopoverFixture {
protected:
    // The field reports what was typed on the next turn of the editor's loop.
    void afterKeys() {
        processEvents();
        clock.runDue();
        processEvents();
    }



    // Moves the highlight with Down to the first choice whose name starts
    // with `name`, then takes it with Return.
    void pickByKeys(PromptBox& box, const QString& name) {
        const auto choices = box.choices();
        int wanted = -1;
        for (std::size_t i = 0; i < choices.size() && wanted < 0; ++i)
            if (choices[i].name.startsWith(name)) wanted = static_cast<int>(i);
        ASSERT_GE(wanted, 0) << name.toStdString() << " is offered";
        for (int guard = 0; box.picked() != wanted && guard < 40; ++guard) {
            QTest::keyClick(box.field(), Qt::Key_Down);
            afterKeys();
        }
        ASSERT_EQ(box.picked(), wanted);
        QTest::keyClick(box.field(), Qt::Key_Return);
        afterKeys();
    }

    // Two movies with tone and a song with a beat.
    static QStringList library() {
        MediaFixtures& f = MediaFixtures::shared();
        QStringList files;
        const char* patterns[] = {"testsrc2", "smptebars"};
        const char* names[] = {"Beach.mp4", "Dunes.mp4"};
        for (int i = 0; i < 2; ++i) {
            const QString picture = QString("%1=size=320x180:rate=30:duration=6").arg(patterns[i]);
            files << f.make(names[i], {"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                       QString("sine=frequency=%1:duration=6").arg(330 + 110 * i), "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest"});
        }
        files << f.make("Song.wav", {"-f", "lavfi", "-i",
                                     "aevalsrc=if(lt(mod(t\\,0.5)\\,0.04)\\,0.8*sin(2*PI*1200*t)\\,0.05*sin(2*PI*110*t)):"
                                     "s=44100:d=20",
                                     "-ac", "1"});
        return files;
    }

    // Opens the popover from the button, on the Local tab.
    MagicPopover& openOnLocal() {
        click(button().capsule());
        MagicPopover* f = form();
        EXPECT_NE(f, nullptr) << "the click opens the request form";
        if (f->tabs()->tab(Tab::local)) click(f->tabs()->tab(Tab::local));
        return *form();
    }

};

TEST_F(PopoverEndToEnd, AMentionByKeyboardThenTheBestCutAsOneStepWithItsNoteAndUndo) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, library());
    ASSERT_EQ(model.project().assets.size(), 3u);
    ASSERT_TRUE(model.project().clips.empty());
    const Project empty = model.project();
    const std::size_t steps = model.history().undoStack().size();

    // The button opens the form; no tab was chosen before, so it is Claude's.
    click(button().capsule());
    MagicPopover* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->tabs()->tab(Tab::claude)->on());
    EXPECT_EQ(button().popover()->width(), 380) << "the host adds nothing around the form";
    picture(*button().popover(), "magic_popover_window_claude");
    click(f->tabs()->tab(Tab::local));
    PromptBox* box = form()->promptBox();
    ASSERT_NE(box, nullptr);

    // "@" opens the choices; the keys pick a file.
    QTest::keyClicks(box->field(), "@");
    afterKeys();
    ASSERT_TRUE(box->listShowing());
    // Down to the files' category, Return into it, down to the file, Return.
    pickByKeys(*box, "media:");
    ASSERT_TRUE(box->listShowing()) << "a category leads on to its list";
    picture(*button().popover(), "magic_popover_window_mention");
    pickByKeys(*box, "Beach");
    EXPECT_FALSE(box->listShowing());
    const QString typed = MagicAgent::shared().prompt();
    EXPECT_TRUE(typed.startsWith("@") && typed.contains("Beach")) << typed.toStdString();
    EXPECT_TRUE(typed.endsWith(" ")) << "a chosen file is followed by a space";
    EXPECT_NE(button().popover(), nullptr) << "Return took the choice; it sent nothing";

    // Another tab and back: the text stays.
    click(form()->tabs()->tab(Tab::chatgpt));
    EXPECT_EQ(MagicAgent::shared().prompt(), typed);
    click(form()->tabs()->tab(Tab::local));
    EXPECT_EQ(MagicAgent::shared().prompt(), typed);
    EXPECT_EQ(form()->promptBox()->text(), typed);

    // An empty box asks for the best cut.
    box = form()->promptBox();
    QTest::keyClick(box->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->field(), Qt::Key_Backspace);
    afterKeys();
    ASSERT_EQ(MagicAgent::shared().prompt(), "");
    click(form()->button("Make it"));
    EXPECT_EQ(button().popover(), nullptr) << "the popover goes as the run starts";

    ASSERT_TRUE(runUntil([&] { return noteView() != nullptr; })) << "the run's note comes back in the popover";
    EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "the best cut is one undo step";
    EXPECT_FALSE(model.project().clips.empty());
    EXPECT_FALSE(model.project().magicHistory && !model.project().magicHistory->empty())
        << "an empty request is not remembered";
    MagicNoteView* note = noteView();
    EXPECT_TRUE(note->message()->toPlainText().startsWith("Made a ")) << note->message()->toPlainText().toStdString();
    ASSERT_NE(note->undoButton(), nullptr);
    EXPECT_TRUE(note->undoButton()->isVisibleTo(note));
    picture(*button().popover(), "magic_popover_window_note");

    click(note->undoButton());
    processEvents();
    EXPECT_TRUE(model.project().clips.empty()) << "Undo takes the cut back";
    EXPECT_EQ(model.project().clips, empty.clips);
    EXPECT_EQ(MagicAgent::shared().note(), std::nullopt);
    EXPECT_EQ(button().popover(), nullptr);
}

// The window with the popover drawn where it shows, for the screenshots.
TEST_F(PopoverEndToEnd, PressEscToCancelKeepsOffThePageTabs) {
    Workspace& ws = makeWorkspace();
    EditorModel& model = ws.active();
    EditorModelTestAccess::assign(model, projectWithClips(2));
    MainWindow& w = showWindow(ws);
    defaults->set("magicShowWork", true);
    QPointer<show::ThinkingOverlay> o =
        dynamic_cast<show::ThinkingOverlay*>(MagicThinking::begin(model, "Local", QColor(Qt::white)));
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(runUntil([&] { return o->now() > 1.1; }, 30));
    auto* bar = w.findChild<PageBar*>();
    ASSERT_NE(bar, nullptr);
    const QRectF hint = o->hintFrame();
    const QRectF tabs(bar->mapTo(&w, QPoint(0, 0)), bar->size());
    EXPECT_FALSE(hint.intersects(tabs)) << hint.bottom() << " reaches the tabs at " << tabs.top();
    EXPECT_NEAR(hint.center().x(), w.width() / 2.0, 1) << "still centred";
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/thinking_hint_above_page_tabs.png"));
    o->cancel();
    processEvents();
}

TEST_F(PopoverEndToEnd, ATitleRequestOnTheLocalTabGoesThroughItsPlanner) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, library());
    model.mutate([](Project& p) {
        const MediaAsset& a = p.assets[0];
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id, .start = 0,
                               .duration = 6});
    });
    const std::size_t steps = model.history().undoStack().size();
    MagicPopover& f = openOnLocal();
    QTest::keyClicks(f.promptBox()->field(), "add a title at the end");
    afterKeys();
    click(form()->button("Make it"));
    ASSERT_TRUE(runUntil([&] { return MagicAgent::shared().note().has_value(); }, 30));
    int titles = 0;
    for (const Clip& c : model.project().clips) titles += c.kind == ClipKind::text;
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(model.history().undoStack().size(), steps + 1);
    ASSERT_TRUE(model.project().magicHistory.has_value());
    EXPECT_EQ((*model.project().magicHistory)[0].text, "add a title at the end");
    EXPECT_EQ((*model.project().magicHistory)[0].tab, "local");
    EXPECT_TRUE(MagicAgent::shared().note()->changed);
}

TEST_F(PopoverEndToEnd, ARequestLocalCantDoEndsInANoteThatSaysSoAndMakesNoEdit) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, library());
    const Project before = model.project();
    MagicPopover& f = openOnLocal();
    QTest::keyClicks(f.promptBox()->field(), "remove the background noise from the dog");
    afterKeys();
    click(form()->button("Make it"));
    ASSERT_TRUE(runUntil([&] { return MagicAgent::shared().note().has_value(); }, 30));
    EXPECT_TRUE(presenter.alerts.empty()) << "a note, not an alert";
    EXPECT_FALSE(MagicAgent::shared().note()->changed);
    EXPECT_TRUE(MagicAgent::shared().note()->text.startsWith("Local can't remove the background noise"))
        << MagicAgent::shared().note()->text.toStdString();
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(model.project().clips, before.clips);
}

// Words the reader finds nothing in: nonsense, punctuation alone, other
// languages, signs. Each run ends in a note that names the request back (or
// says that Local reads English), with what Local can change; no edit, no
// undo step, no alert.
TEST_F(PopoverEndToEnd, ARequestWithNothingToDoSaysSoPlainlyAndMakesNoEdit) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, library());
    model.mutate([](Project& p) {
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[0].id,
                               .start = 0, .duration = 6});
    });
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();
    const QString canDo =
        " It can change the length, the pace, the look, the music, the frame shape (vertical, square), and which "
        "files to use or take out, by name. For anything that needs understanding what's in your shots, use Claude "
        "or ChatGPT.";
    const auto namedBack = [&canDo](const QString& words) {
        return "Local didn't find a change it can make in \u201C" + words + "\u201D, so it left your video as it was." +
               canDo;
    };
    const QString english =
        "Local reads requests in English, so it left your video as it was. Try asking in English, for example "
        "\u201Cmake it 30 seconds and warmer\u201D." + canDo;
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("asdf qwerty zxcv"), namedBack("asdf qwerty zxcv")},
        {QStringLiteral("blorp the snargle, wibbly"), namedBack("blorp the snargle, wibbly")},
        {QStringLiteral("..."), namedBack("...")},
        {QStringLiteral("  -- ! --  "), namedBack("-- ! --")},
        {QStringLiteral("hazlo más cálido"), english},
        {QStringLiteral("mach es schneller bitte"), english},
        {QStringLiteral("音楽を追加"), english},
        {QStringLiteral("\U0001F3AC\U0001F3AC"), namedBack("\U0001F3AC\U0001F3AC")},
    };
    for (const auto& [request, said] : cases) {
        SCOPED_TRACE(request.toStdString());
        MagicAgent::shared().setNote(std::nullopt);
        MagicPopover& f = openOnLocal();
        ASSERT_NE(f.promptBox(), nullptr);
        f.promptBox()->setText(request);
        afterKeys();
        ASSERT_EQ(MagicAgent::shared().prompt(), request);
        QTest::keyClick(f.promptBox()->field(), Qt::Key_Return);
        ASSERT_TRUE(runUntil([&] { return MagicAgent::shared().note().has_value(); }, 30));
        EXPECT_TRUE(presenter.alerts.empty()) << presenter.alerts.back().text.toStdString();
        EXPECT_EQ(MagicAgent::shared().note()->text, said);
        EXPECT_FALSE(MagicAgent::shared().note()->changed);
        EXPECT_FALSE(MagicState::shared().busy());
        EXPECT_EQ(model.project().clips, before.clips);
        EXPECT_EQ(model.project().assets, before.assets);
        EXPECT_EQ(model.history().undoStack().size(), steps);
    }
    ASSERT_NE(button().popover(), nullptr);
    picture(*button().popover(), "local_found_nothing_note");
}

// A library with nothing to cut pictures from, a song on the timeline:
// every request that goes to the whole-cut show ends, with a note and the
// thinking overlay gone, and no edit is made.
TEST_F(PopoverEndToEnd, WithOnlySoundInTheLibraryACutRequestEndsInANote) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, {library().last()});
    ASSERT_EQ(model.project().assets.size(), 1u);
    // The song on the timeline, so Magic can be asked.
    model.mutate([](Project& p) {
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = p.assets[0].id,
                               .start = 0, .duration = 10});
    });
    const Project before = model.project();
    // `said`: the note's text, where the request leaves only one thing to say.
    struct Case {
        const char* request;
        const char* said;
    } cases[] = {
        {"make it better", "Magic couldn't find anything to make a cut from."},
        {"tidy it up", "Magic couldn't find anything to make a cut from."},
        {"Make a calm 60 second cut.", "Magic couldn't find anything to make a cut from."},
        {"give it the warm film look", "Magic couldn't find anything to make a cut from."},
        // Warmer colours are of the shots there: with none, the note says so.
        {"make it warmer", "There are no shots on the timeline to change."},
    };
    for (const auto& [request, expected] : cases) {
        SCOPED_TRACE(request);
        MagicAgent::shared().setNote(std::nullopt);
        MagicPopover& f = openOnLocal();
        ASSERT_NE(f.promptBox(), nullptr);
        QTest::keyClicks(f.promptBox()->field(), request);
        afterKeys();
        QTest::keyClick(f.promptBox()->field(), Qt::Key_Return);
        ASSERT_TRUE(runUntil([&] { return MagicAgent::shared().note().has_value(); }, 30)) << "the run ends";
        if (expected) {
            EXPECT_EQ(MagicAgent::shared().note()->text, expected);
        }
        EXPECT_FALSE(MagicAgent::shared().note()->changed);
        EXPECT_TRUE(runUntil([] { return !MagicThinking::current(); }, 10)) << "the overlay goes";
        EXPECT_FALSE(MagicState::shared().busy());
        EXPECT_EQ(model.project().clips, before.clips);
    }
}

}  // namespace
}  // namespace qf::test
