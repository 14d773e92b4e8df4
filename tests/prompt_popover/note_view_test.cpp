// The note a Magic run leaves, on the offscreen platform: what it shows, its
// keys, that Undo takes back exactly the run's own step and is not offered
// once another step came on top, and that only web and mail links open.

#include <algorithm>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTextLayout>
#include <QVBoxLayout>

#include "editor_fixture.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_refusal.h"
#include "prompt/popover/note_view.h"
#include "ui/look/controls.h"

namespace qf::test {
namespace {

void shoot(QWidget* w, const QString& name) {
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

QStringList labels(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    return out;
}

// Records the addresses handed to the desktop.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class NoteViewTest : public EditorFixture {
protected:
    // The run's edit, committed as one step, and the note that remembers it.
    MagicAgent::Note runAndNote(EditorModel& model, const QString& text = "Made a 6 second cut.") {
        model.mutate([](Project& p) {
            for (int i = 0; i < 3; ++i)
                p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .start = i * 2.0,
                                       .duration = 2});
        });
        MagicAgent::Note note{.agent = std::nullopt, .text = text, .changed = true, .detail = "On this computer · 3s"};
        note.stepDepth = model.history().undoStack().size();
        note.stepBefore = std::make_shared<const Project>(model.history().undoStack().back());
        return note;
    }
    static void addMarker(EditorModel& model, double time, const std::string& name) {
        model.mutate([&](Project& p) {
            if (!p.markers) p.markers.emplace();
            p.markers->push_back(Marker{.time = time, .name = name});
        });
    }
    // Someone else's edit on top.
    static void anotherEdit(EditorModel& model) {
        addMarker(model, 3, "someone else's");
    }
};

TEST_F(NoteViewTest, ShowsWhoWorkedWhatItSaysAndTheButtons) {
    EditorModel& model = makeModel();
    int closes = 0;
    const MagicAgent::Note local = runAndNote(model, "Made a **6 second** cut of *3 clips*.");
    MagicNoteView view(local, model, [&] { ++closes; });
    view.show();
    QTRY_VERIFY(view.isVisible());
    EXPECT_EQ(view.width(), 340 + 28);
    EXPECT_TRUE(labels(view).contains("Local"));
    EXPECT_TRUE(labels(view).contains("On this computer · 3s"));
    EXPECT_EQ(view.message()->toPlainText(), "Made a 6 second cut of 3 clips.");
    ASSERT_NE(view.undoButton(), nullptr);
    EXPECT_EQ(view.undoButton()->title(), "Undo");
    EXPECT_EQ(view.doneButton()->title(), "Done");
    // Undo at the left, Done at the right edge of the 340-point stack.
    EXPECT_EQ(view.undoButton()->x(), 14);
    EXPECT_EQ(view.doneButton()->geometry().right() + 1, view.width() - 14);
    // The message takes the height its text needs, no scrolling.
    EXPECT_EQ(view.message()->verticalScrollBar()->maximum(), 0);
    shoot(&view, "note_local_undo.png");

    MagicAgent::Note said{.agent = MagicAgent::Kind::claude,
                          .text = "I trimmed the **intro** and added `Fade in`.\nSee [the notes](https://example.com).",
                          .changed = false,
                          .detail = ""};
    MagicNoteView claude(said, model, [&] { ++closes; });
    claude.show();
    QTRY_VERIFY(claude.isVisible());
    EXPECT_TRUE(labels(claude).contains("Claude"));
    EXPECT_EQ(labels(claude).size(), 1);  // no detail
    // A run that changed nothing: only Done, at the right edge.
    EXPECT_EQ(claude.undoButton(), nullptr);
    EXPECT_EQ(claude.doneButton()->geometry().right() + 1, claude.width() - 14);
    EXPECT_EQ(claude.message()->document()->blockCount(), 2);
    shoot(&claude, "note_claude_markdown.png");

    MagicNoteView empty(MagicAgent::Note{.agent = MagicAgent::Kind::chatgpt, .text = "", .changed = false, .detail = ""},
                        model, [] {});
    EXPECT_EQ(empty.message()->toPlainText(), "Done.");
    EXPECT_TRUE(labels(empty).contains("ChatGPT"));
    EXPECT_EQ(closes, 0);
}

TEST_F(NoteViewTest, ReturnEscapeAndDoneCloseSpacePlaysAndPauses) {
    EditorModel& model = makeModel();
    const MagicAgent::Note note = runAndNote(model);
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        int closes = 0;
        MagicNoteView view(note, model, [&] { ++closes; });
        QTest::keyClick(&view, static_cast<Qt::Key>(key));
        EXPECT_EQ(closes, 1) << key;
    }
    int closes = 0;
    MagicNoteView view(note, model, [&] { ++closes; });
    view.show();
    QTRY_VERIFY(view.isVisible());
    QTest::mouseClick(view.doneButton(), Qt::LeftButton, Qt::NoModifier, view.doneButton()->rect().center());
    EXPECT_EQ(closes, 1);
    // Closing is all Done does: the run's edit stays.
    EXPECT_EQ(model.project().clips.size(), 3u);

    closes = 0;
    ASSERT_FALSE(model.transport().isPlaying());
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(model.transport().isPlaying());
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(model.transport().isPlaying());
    // The window's shortcuts don't take the note's keys from it.
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &override);
        EXPECT_TRUE(override.isAccepted()) << key;
    }
    // The copy keys copy what is selected of the message.
    QTextCursor all(view.message()->document());
    all.select(QTextCursor::Document);
    view.message()->setTextCursor(all);
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Made a 6 second cut.");
    // With a modifier Space is not the playback key.
    QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(model.transport().isPlaying());
    EXPECT_EQ(closes, 0);
}

TEST_F(NoteViewTest, UndoTakesBackExactlyTheRunsStep) {
    EditorModel& model = makeModel();
    addMarker(model, 1, "before the run");
    const Project beforeRun = model.project();
    const std::size_t stepsBefore = model.history().undoStack().size();
    const MagicAgent::Note note = runAndNote(model);
    ASSERT_EQ(model.project().clips.size(), 3u);

    bool closed = false;
    auto* view = new MagicNoteView(note, model, [&] { closed = true; });
    view->show();
    QTRY_VERIFY(view->isVisible());
    ASSERT_NE(view->undoButton(), nullptr);
    QTest::mouseClick(view->undoButton(), Qt::LeftButton, Qt::NoModifier, view->undoButton()->rect().center());
    EXPECT_TRUE(closed);
    EXPECT_EQ(model.project(), beforeRun);
    EXPECT_EQ(model.history().undoStack().size(), stepsBefore);
    // The marker's step, older than the run, is still there.
    ASSERT_TRUE(model.project().markers.has_value());
    EXPECT_EQ(model.project().markers->size(), 1u);
    delete view;
}

TEST_F(NoteViewTest, UndoIsNotOfferedOnceAnotherStepCameOnTop) {
    EditorModel& model = makeModel();
    const MagicAgent::Note note = runAndNote(model);
    EXPECT_TRUE(NoteLook::offersUndo(note, model));

    // Another edit on top.
    anotherEdit(model);
    EXPECT_FALSE(NoteLook::offersUndo(note, model));
    EXPECT_EQ(MagicNoteView(note, model, [] {}).undoButton(), nullptr);

    // Both undone: the run's step is gone, nothing to offer.
    model.history().undo();
    model.history().undo();
    EXPECT_FALSE(NoteLook::offersUndo(note, model));

    // A note that remembers no step, or a run that changed nothing: no Undo.
    MagicAgent::Note unknown{.agent = MagicAgent::Kind::claude, .text = "Done", .changed = true, .detail = ""};
    EXPECT_FALSE(NoteLook::offersUndo(unknown, model));
    MagicAgent::Note unchanged = runAndNote(model);
    unchanged.changed = false;
    EXPECT_FALSE(NoteLook::offersUndo(unchanged, model));
}

TEST_F(NoteViewTest, UndoPressedAfterAnotherStepCameOnTopOnlyCloses) {
    EditorModel& model = makeModel();
    const MagicAgent::Note note = runAndNote(model);
    int closes = 0;
    MagicNoteView view(note, model, [&] { ++closes; });
    view.show();
    QTRY_VERIFY(view.isVisible());
    ASSERT_NE(view.undoButton(), nullptr);
    anotherEdit(model);
    const Project now = model.project();
    QTest::mouseClick(view.undoButton(), Qt::LeftButton, Qt::NoModifier, view.undoButton()->rect().center());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model.project(), now);

    // The run undone and a different edit made in its place: the same number
    // of steps over the same snapshot, but not the run's step.
    const MagicAgent::Note second = runAndNote(model);
    MagicNoteView again(second, model, [&] { ++closes; });
    ASSERT_NE(again.undoButton(), nullptr);
    model.history().undo();
    addMarker(model, 2, "other");
    ASSERT_EQ(model.history().undoStack().size(), *second.stepDepth);
    const Project other = model.project();
    again.show();
    QTRY_VERIFY(again.isVisible());
    QTest::mouseClick(again.undoButton(), Qt::LeftButton, Qt::NoModifier, again.undoButton()->rect().center());
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(model.project(), other);
}

TEST_F(NoteViewTest, OnlyWebAndMailLinksOpen) {
    EditorModel& model = makeModel();
    OpenedLinks opened;
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    MagicAgent::Note note{.agent = MagicAgent::Kind::chatgpt,
                          .text = "[guide](https://example.com/guide) [secret](file:///etc/passwd)",
                          .changed = false,
                          .detail = ""};
    MagicNoteView view(note, model, [] {});
    // The file link is no link at all: its words are plain text.
    int anchors = 0;
    for (QTextBlock b = view.message()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) {
                ++anchors;
                EXPECT_EQ(it.fragment().text(), "guide");
            }
    EXPECT_EQ(anchors, 1);
    // Whatever a click reports, only the allowed schemes reach the desktop.
    emit view.message()->anchorClicked(QUrl("file:///etc/passwd"));
    emit view.message()->anchorClicked(QUrl("javascript:alert(1)"));
    emit view.message()->anchorClicked(QUrl("https://example.com/guide"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl("https://example.com/guide"));
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript"}) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(NoteViewTest, ATextItCannotReadIsShownAsWritten) {
    EditorModel& model = makeModel();
    // Far longer than any note: read plain, every mark kept.
    QString text;
    for (int i = 0; i < 2000; ++i) text += "[*a ";
    text += "**done**";
    ASSERT_FALSE(InlineMarkdown::parse(text).has_value());
    MagicNoteView view(MagicAgent::Note{.agent = MagicAgent::Kind::claude, .text = text, .changed = false, .detail = ""},
                       model, [] {});
    EXPECT_EQ(view.message()->toPlainText(), text);
}

TEST_F(NoteViewTest, TheHostsFactoryMakesTheNote) {
    EditorModel& model = makeModel();
    int closes = 0;
    std::unique_ptr<QWidget> w(makeNoteView(MagicAgent::Note{}, model, [&] { ++closes; }));
    auto* view = qobject_cast<MagicNoteView*>(w.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->message()->toPlainText(), "Done.");
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

// A refusal naming back some 2,000 characters of asks.
QString longRefusal() {
    std::string request;
    for (int i = 1; request.size() < 2000; ++i)
        request += "add a sparkle effect to the dog in shot " + std::to_string(i) + ", ";
    const LocalBrain::Shows none = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };
    return LocalMagic::refusalNote(request, LocalBrain::recipe(request, {}, {}, true, false, none).cannotDo);
}

// The whole note and its Done inside the window's inside, in screen terms.
void expectInside(const MagicNoteView& view, const QWidget& window) {
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect note(view.mapToGlobal(QPoint(0, 0)), view.size());
    const QRect done(view.doneButton()->mapToGlobal(QPoint(0, 0)), view.doneButton()->size());
    EXPECT_TRUE(inside.contains(note)) << note.bottom() << " past " << inside.bottom();
    EXPECT_TRUE(inside.contains(done));
}

TEST_F(NoteViewTest, ALongNoteScrollsInsideTheWindowAndFollowsItsSize) {
    EditorModel& model = makeModel();
    const QString text = longRefusal();
    ASSERT_GE(text.size(), 2000);
    QWidget window;
    window.resize(900, 560);
    auto* view = new MagicNoteView(MagicAgent::Note{.text = text, .changed = false, .detail = "On this computer"},
                                   model, [] {}, &window);
    view->move(520, 48);
    window.show();
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY(view->message()->verticalScrollBar()->maximum() > 0);
    expectInside(*view, window);
    // Scrolled to its end, the message shows the last of the text.
    view->message()->verticalScrollBar()->setValue(view->message()->verticalScrollBar()->maximum());
    // No line of the scrolling text reaches the scroll bar beside it.
    QTRY_VERIFY(view->message()->verticalScrollBar()->isVisible());
    double widest = 0;
    for (QTextBlock b = view->message()->document()->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            widest = std::max(widest, b.layout()->lineAt(i).naturalTextWidth());
    EXPECT_LE(widest, view->message()->viewport()->width() - 4) << "viewport " << view->message()->viewport()->width();
    shoot(&window, "note_long_refusal.png");

    // A smaller window: the note shrinks with it, Done still in view.
    window.resize(900, 360);
    QTRY_VERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size())
                    .contains(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())));
    expectInside(*view, window);
    shoot(&window, "note_long_refusal_small.png");
    // Room again: the message grows back.
    const int small = view->message()->height();
    window.resize(900, 700);
    QTRY_VERIFY(view->message()->height() > small);
    expectInside(*view, window);

    // A short note keeps its own height.
    MagicNoteView shortNote(MagicAgent::Note{.text = "Made an 8-second cut.", .changed = false}, model, [] {});
    shortNote.setParent(&window);
    shortNote.move(20, 48);
    shortNote.show();
    QTRY_VERIFY(shortNote.isVisible());
    EXPECT_EQ(shortNote.message()->verticalScrollBar()->maximum(), 0);
    shortNote.setParent(nullptr);
}

TEST_F(NoteViewTest, ANoteInAPopupFitsTheWindowUnderIt) {
    EditorModel& model = makeModel();
    QWidget window;
    window.resize(800, 420);
    window.show();
    QTRY_VERIFY(window.isVisible());
    auto* pop = new QWidget(&window, Qt::Popup);
    auto* box = new QVBoxLayout(pop);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new MagicNoteView(MagicAgent::Note{.text = longRefusal(), .changed = false}, model, [] {}, pop);
    box->addWidget(view);
    pop->adjustSize();
    pop->move(window.mapToGlobal(QPoint(300, 40)));
    pop->show();
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY(view->message()->verticalScrollBar()->maximum() > 0);
    expectInside(*view, window);
    EXPECT_TRUE(QRect(window.mapToGlobal(QPoint(0, 0)), window.size())
                    .contains(QRect(pop->mapToGlobal(QPoint(0, 0)), pop->size())));
}

TEST(NoteLookTest, TheMessageTakesItsTextsHeightOrTheRoomThereIs) {
    struct Case {
        double text;
        int room, height;
    };
    const std::vector<Case> cases{
        {40.2, 400, 41},   // fits: the whole text
        {900, 400, 400},   // too long: the room, scrolling
        {900, 10, NoteLook::kLeastMessageHeight},  // no room: still a few lines
        {900, -50, NoteLook::kLeastMessageHeight},
        {20, 10, 20},      // a short text needs no more than itself
        {0, 300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteLook::messageHeight(c.text, c.room), c.height) << c.text << " " << c.room;
}

}  // namespace
}  // namespace qf::test

#include "note_view_test.moc"
