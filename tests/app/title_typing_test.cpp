// A title's words typed into the inspector's text box of the whole window
// reach the viewer's picture key by key, on a real playback engine in real
// time, and the burst of typing becomes one undo step.

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include "app/main_window.h"
#include "app_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "media/frame_image.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "support/media_fixtures.h"
#include "ui/inspector/caption_field.h"
#include "ui/viewer/preview_surface.h"
#include "ui/viewer/preview_view.h"

namespace qf::test {
namespace {

class TitleTypingTest : public AppFixture {
protected:
    ~TitleTypingTest() override {
        window.reset();
        workspace.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WorkerPool::shared().waitForIdle();
    }
    // The window on the main loop's own timers with a real engine, its sound
    // on the null output.
    MainWindow& showWindow() {
        EditorEnvironment env = environment(&transcripts);
        env.scheduler = nullptr;
        env.launchTask = [](EditorModel&) {};
        env.makeEngine = [] {
            return std::make_unique<PlaybackEngine>(
                std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr), nullptr);
        };
        workspace = std::make_unique<Workspace>(env);
        window = std::make_unique<MainWindow>(*workspace);
        window->resize(1280, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    static bool waitFor(const std::function<bool()>& ready, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return ready();
    }
    static QString shotPath(const QString& name) { return QString(QF_BUILD_DIR) + "/" + name; }

    std::unique_ptr<MainWindow> window;
};

// Typed on the Cut page's inspector and on the Text page's, over a movie.
class TitleTypingOnPage : public TitleTypingTest, public ::testing::WithParamInterface<EditorPage> {};

TEST_P(TitleTypingOnPage, WordsTypedInTheInspectorShowInTheViewerKeyByKey) {
    const QString movie = MediaFixtures::shared().make(
        "title-typing-under.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4", "-c:v", "libx264",
                                   "-pix_fmt", "yuv420p"});
    MainWindow& w = showWindow();
    EditorModel& m = workspace->active();
    bool imported = false;
    std::vector<MediaAsset> assets;
    m.library().importFiles({movie}, false, [&](std::vector<MediaAsset> a) {
        assets = std::move(a);
        imported = true;
    });
    ASSERT_TRUE(waitFor([&] { return imported; })) << "the import";
    ASSERT_EQ(assets.size(), 1u);
    m.mutate([&](Project& p) {
        p.width = 640;
        p.height = 360;
        p.fps = 30;
        p.clips = std::vector<Clip>{Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video,
                                         .assetID = assets[0].id, .start = 0, .duration = 4}};
    });
    // The Titles list's main title, added at the playhead above the movie.
    m.transport().seek(0);
    m.addTitle(EditorModel::TitlePreset::title);
    ASSERT_EQ(m.project().clips.get().back().kind, ClipKind::text);
    const Uuid id = m.project().clips.get().back().id;
    m.state().setPage(GetParam());
    m.state().setSelection({id});
    m.transport().seek(1);

    auto* viewer = w.findChild<viewer::PreviewView*>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitFor([&] { return viewer->surface().shown() != nullptr; })) << "no frame on the surface";
    // The timeline takes the keys once as the window first shows; the
    // person then clicks into the title's text box.
    QThread::msleep(500);
    QCoreApplication::processEvents();
    inspector::TitleTextBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = w.findChild<inspector::TitleTextBox*>("titleWords")) != nullptr; }))
        << "the inspector shows no title text box";
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->viewport()->rect().center());
    ASSERT_TRUE(waitFor([&] { return box->hasFocus(); }));
    const std::size_t steps = m.history().undoStack().size();

    QTest::keySequence(box, QKeySequence::SelectAll);
    const QString words = "Hello";
    QImage before = frameImage(viewer->surface().shown());
    for (qsizetype n = 1; n <= words.size(); ++n) {
        QTest::keyClick(box, words.at(n - 1).toLatin1());
        // The picture changes before the next key, while the box keeps the keys. How
        // fast it follows is the playback bench's to measure, not this test's.
        ASSERT_TRUE(waitFor([&] { return frameImage(viewer->surface().shown()) != before; }))
            << "the viewer still shows \"" << words.left(n - 1).toStdString() << "\" after typing \""
            << words.left(n).toStdString() << "\"";
        before = frameImage(viewer->surface().shown());
        EXPECT_TRUE(box->hasFocus());
        if (n == 3) {
            EXPECT_TRUE(w.grab().save(
                shotPath(QString("app_title_typed_in_inspector_%1.png").arg(static_cast<int>(GetParam())))));
        }
    }
    EXPECT_EQ(m.project().clips.get().back().text.string, "Hello");
    // Waiting on the picture between keys can outlast the pause that ends a
    // burst on a busy machine, so the words typed key by key settle into one
    // step or more; a burst typed without a pause is one step that takes every
    // word of it back.
    ASSERT_TRUE(waitFor([&] { return m.history().undoStack().size() > steps; }));
    ASSERT_TRUE(waitFor([&] { return !m.history().livePending(); }));
    const std::size_t settled = m.history().undoStack().size();
    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keyClicks(box, "Bye now");
    EXPECT_EQ(m.project().clips.get().back().text.string, "Bye now");
    ASSERT_TRUE(waitFor([&] { return m.history().undoStack().size() == settled + 1; }));
    m.history().undo();
    EXPECT_EQ(m.project().clips.get().back().text.string, "Hello");
}

INSTANTIATE_TEST_SUITE_P(Pages, TitleTypingOnPage, ::testing::Values(EditorPage::cut, EditorPage::text));

}  // namespace
}  // namespace qf::test
