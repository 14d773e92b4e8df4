// The timeline panel over a real editor model: where its parts sit, wheel
// and pinch over the header column reaching the canvas, and the two bars
// driven with the pointer (scroll, zoom, row height, highlight), which change
// the view and never the project. A sample project with real media is
// painted to the build folder's screenshots/ for a look.

#include <QDir>
#include <QElapsedTimer>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QThread>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "commands_fixture.h"
#include "editor/timeline_view_state.h"
#include "support/media_fixtures.h"
#include "ui/timeline/clip_look.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_helpers.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/track_headers.h"
#include "ui/timeline/zoom_bars.h"

namespace qf::test {
namespace {

// Records the wheel and pinch events a widget receives.
class Recorder : public QObject {
public:
    struct Seen {
        QEvent::Type type;
        QPointF position;
        QPoint angleDelta;
        double value = 0;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* w = static_cast<QWheelEvent*>(event);
            seen.push_back({event->type(), w->position(), w->angleDelta()});
        } else if (event->type() == QEvent::NativeGesture) {
            auto* g = static_cast<QNativeGestureEvent*>(event);
            seen.push_back({event->type(), g->position(), {}, g->value()});
        }
        return false;
    }
};

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPointF at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void dragTo(QWidget* w, QPointF at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void hoverAt(QWidget* w, QPointF at) { mouse(w, QEvent::MouseMove, at, Qt::NoButton); }
void release(QWidget* w, QPointF at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

class PanelFixture : public CommandsFixture {
protected:
    void TearDown() override {
        panel.reset();
        QCoreApplication::processEvents();
    }
    TimelinePanel& show(EditorModel& m, int width = 1200, int height = 420) {
        panel = std::make_unique<TimelinePanel>(m);
        panel->resize(width, height);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
    // Three video and three audio tracks, clips over the first 40 s.
    void putTracks() {
        Project p = model().project();
        while (p.videoTracks.size() < 3) p.addTrack(TrackKind::video);
        while (p.audioTracks.size() < 3) p.addTrack(TrackKind::audio);
        p.clips = std::vector<Clip>{clipOn(p.videoTracks[0].id, ClipKind::solid, 0, 25),
                   clipOn(p.audioTracks[0].id, ClipKind::solid, 20, 20)};
        setProject(model(), p);
    }

    std::unique_ptr<TimelinePanel> panel;
};

TEST_F(PanelFixture, PartsSitWhereTheLayoutPutsThem) {
    TimelinePanel& p = show(model());
    ASSERT_NE(p.headers(), nullptr);
    EXPECT_EQ(p.toolbar()->geometry(), QRect(0, 0, 1200, 44));
    // The band under the toolbar and its hairline: headers, hairline, canvas, row bar.
    const QRect headers(p.headers()->mapTo(&p, QPoint(0, 0)), p.headers()->size());
    const QRect canvas(p.canvas()->mapTo(&p, QPoint(0, 0)), p.canvas()->size());
    const QRect rowBar(p.rowBar()->mapTo(&p, QPoint(0, 0)), p.rowBar()->size());
    const QRect zoomBar(p.zoomBar()->mapTo(&p, QPoint(0, 0)), p.zoomBar()->size());
    const QRect corner(p.corner()->mapTo(&p, QPoint(0, 0)), p.corner()->size());
    EXPECT_EQ(headers, QRect(0, 45, 176, 420 - 45));
    EXPECT_EQ(canvas, QRect(177, 45, 1200 - 177 - 15, 420 - 45 - 15));
    EXPECT_EQ(rowBar, QRect(canvas.right() + 1, 45, 15, canvas.height()));
    // The zoom bar is exactly as wide as the canvas, so its length maps the same time span.
    EXPECT_EQ(zoomBar, QRect(177, canvas.bottom() + 1, canvas.width(), 15));
    EXPECT_EQ(corner, QRect(rowBar.left(), zoomBar.top(), 15, 15));
    // The canvas reports its size to the view state the bars read.
    EXPECT_DOUBLE_EQ(model().view().viewWidth(), canvas.width());
    EXPECT_DOUBLE_EQ(model().view().viewHeight(), canvas.height());
}

TEST_F(PanelFixture, WheelAndPinchOverTheHeaderColumnReachTheCanvas) {
    TimelinePanel& p = show(model());
    Recorder canvasSeen;
    p.canvas()->installEventFilter(&canvasSeen);
    auto* inner = new QWidget(p.headers());  // a header inside the column
    inner->setGeometry(10, 100, 100, 40);

    const QPointF at(40, 120);
    QWheelEvent wheel(at, p.headers()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.headers(), &wheel);
    ASSERT_EQ(canvasSeen.seen.size(), 1u);
    EXPECT_EQ(canvasSeen.seen[0].angleDelta, QPoint(0, -120));
    // At the canvas's left edge, at the same height.
    EXPECT_EQ(canvasSeen.seen[0].position, QPointF(0, 120));

    // From a widget inside the column too.
    QWheelEvent onInner(QPointF(5, 5), inner->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(120, 0), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(inner, &onInner);
    ASSERT_EQ(canvasSeen.seen.size(), 2u);
    EXPECT_EQ(canvasSeen.seen[1].angleDelta, QPoint(120, 0));
    EXPECT_EQ(canvasSeen.seen[1].position, QPointF(0, 105));

    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at,
                              p.headers()->mapTo(p.window(), at), p.headers()->mapToGlobal(at), 0.25, QPointF());
    QCoreApplication::sendEvent(p.headers(), &pinch);
    ASSERT_EQ(canvasSeen.seen.size(), 3u);
    EXPECT_EQ(canvasSeen.seen[2].type, QEvent::NativeGesture);
    EXPECT_DOUBLE_EQ(canvasSeen.seen[2].value, 0.25);

    // Elsewhere (the toolbar) nothing is handed on.
    QWheelEvent overBar(QPointF(5, 5), p.toolbar()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.toolbar(), &overBar);
    EXPECT_EQ(canvasSeen.seen.size(), 3u);
}

TEST_F(PanelFixture, ZoomBarScrollsFromTheMiddleAndZoomsFromTheEnds) {
    putTracks();  // 40 s: a world of 62 s
    TimelinePanel& p = show(model());
    ZoomScrollBar* bar = p.zoomBar();
    EditorModel& m = model();
    const double W = bar->width();
    const double world = bars::zoomWorld(40);
    m.view().setView(100.0, 500.0, std::nullopt, std::nullopt);
    const std::size_t steps = m.history().undoStack().size();
    bars::Thumb t = bar->thumb();
    EXPECT_NEAR(t.start, W * 5 / world, 1e-9);
    EXPECT_NEAR(t.length, W * m.view().viewWidth() / 100 / world, 1e-9);

    // The middle: the thumb follows the pointer, the zoom stays.
    const double y = 7;
    press(bar, {t.start + t.length / 2, y});
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    dragTo(bar, {t.start + t.length / 2 + 40, y});
    EXPECT_DOUBLE_EQ(m.view().pps(), 100);
    EXPECT_NEAR(m.view().scrollX(), 500 + 40 / W * world * 100, 1e-9);
    // Leaving the bar mid-drag keeps the highlight.
    leave(bar);
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    release(bar, {t.start + t.length / 2 + 40, y});
    EXPECT_FALSE(bar->drag());
    EXPECT_FALSE(bar->hot());

    // The trailing end: zooms out, with the playhead off screen about the centre.
    m.view().setView(100.0, 500.0, std::nullopt, std::nullopt);
    t = bar->thumb();
    const double end = t.start + t.length - 2;
    press(bar, {end, y});
    EXPECT_EQ(bar->hot(), bars::kTrailingEnd);
    dragTo(bar, {end + 30, y});
    const bars::ZoomChange want = bars::zoomEndDrag(bars::kTrailingEnd, 30, W, world, m.view().viewWidth(), 100, 500, 1);
    EXPECT_NEAR(m.view().pps(), want.pps, 1e-9);
    EXPECT_NEAR(m.view().scrollX(), want.scrollX, 1e-6);
    EXPECT_LT(m.view().pps(), 100);
    // The thumb lands where the grips' shared arithmetic puts it.
    const auto span = gripDrag(bars::kTrailingEnd, t.start, t.start + t.length, 30, W,
                               W * m.view().viewWidth() / bars::kMaxPPS / world, W, 1);
    EXPECT_NEAR(bar->thumb().start, span.first, 1e-6);
    EXPECT_NEAR(bar->thumb().start + bar->thumb().length, span.second, 1e-6);
    // Each step comes from the press, not the step before: back to the start, back to the zoom.
    dragTo(bar, {end, y});
    EXPECT_NEAR(m.view().pps(), 100, 1e-9);
    EXPECT_NEAR(m.view().scrollX(), 500, 1e-6);
    release(bar, {end, y});

    // A press outside the thumb centres it on the press, then drags its middle.
    t = bar->thumb();
    const double far = std::min(W - t.length / 2 - 5, t.start + t.length + 200);
    press(bar, {far, y});
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    EXPECT_NEAR(bar->thumb().start + bar->thumb().length / 2, far, 1e-6);
    release(bar, {far, y});

    // The whole world on screen: the thumb fills the bar and a middle drag changes nothing.
    m.view().setView(0.0, 0.0, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(m.view().pps(), m.view().minPPS());
    t = bar->thumb();
    EXPECT_NEAR(t.start, 0, 1e-9);
    EXPECT_NEAR(t.length, W, 1e-9);
    press(bar, {W / 2, y});
    dragTo(bar, {W / 2 + 60, y});
    EXPECT_DOUBLE_EQ(m.view().scrollX(), 0);
    release(bar, {W / 2 + 60, y});

    // View changes only: no undo step, the project untouched.
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(PanelFixture, ZoomBarHoverLightsThePartUnderThePointer) {
    putTracks();
    TimelinePanel& p = show(model());
    ZoomScrollBar* bar = p.zoomBar();
    model().view().setView(100.0, 500.0, std::nullopt, std::nullopt);
    const bars::Thumb t = bar->thumb();
    hoverAt(bar, {t.start + 1, 7});
    EXPECT_EQ(bar->hot(), bars::kLeadingEnd);
    hoverAt(bar, {t.start - 1, 7});  // 1 point before the thumb still counts
    EXPECT_EQ(bar->hot(), bars::kLeadingEnd);
    hoverAt(bar, {t.start + t.length / 2, 7});
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    hoverAt(bar, {t.start + t.length + 10, 7});
    EXPECT_FALSE(bar->hot());
    hoverAt(bar, {t.start + t.length - 1, 7});
    EXPECT_EQ(bar->hot(), bars::kTrailingEnd);
    // The lit grip's ring is brighter than the other's.
    const QImage img = bar->grab().toImage();
    const int ringY = bar->height() / 2;
    const QColor lit = img.pixelColor(static_cast<int>(t.start + t.length) - 2, ringY);
    const QColor unlit = img.pixelColor(static_cast<int>(t.start) + 1, ringY);
    EXPECT_GT(lit.lightness(), unlit.lightness() + 20);
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/timeline_zoom_bar_hot.png"));
    leave(bar);
    EXPECT_FALSE(bar->hot());
}

TEST_F(PanelFixture, RowBarEndDragMakesRowsTallerAroundTheMiddleRow) {
    putTracks();
    TimelinePanel& p = show(model(), 1200, 520);
    RowScaleBar* bar = p.rowBar();
    EditorModel& m = model();
    m.view().setView(std::nullopt, std::nullopt, std::nullopt, 40.0);
    m.view().centerRows();
    const std::size_t steps = m.history().undoStack().size();
    const double visible = m.view().rowsVisible();
    const auto anchor = m.view().rowAnchor(m.view().scrollY() + visible / 2);
    bars::Thumb t = bar->thumb();
    ASSERT_GT(t.length, 40);

    // The bottom end up: a shorter thumb, taller rows.
    const double bottom = bars::kRuler + t.start + t.length - 2;
    press(bar, {7, bottom});
    EXPECT_EQ(bar->hot(), bars::kTrailingEnd);
    dragTo(bar, {7, bottom - 15});
    const double h = m.view().rowHeight();
    EXPECT_GT(h, 40);
    EXPECT_EQ(h, std::round(h));
    EXPECT_LT(bar->thumb().length, t.length);
    // The content that was in the middle of the visible rows stays there.
    EXPECT_NEAR(anchor.first + h * anchor.second - visible / 2, m.view().scrollY(), 1e-6);
    release(bar, {7, bottom - 15});

    // A tiny drag that rounds to the same height changes nothing.
    const double scroll = m.view().scrollY();
    t = bar->thumb();
    const double top = bars::kRuler + t.start + 2;
    press(bar, {7, top});
    EXPECT_EQ(bar->hot(), bars::kLeadingEnd);
    dragTo(bar, {7, top + 0.01});
    EXPECT_EQ(m.view().rowHeight(), h);
    EXPECT_EQ(m.view().scrollY(), scroll);
    release(bar, {7, top + 0.01});

    // The middle scrolls by the rows world's share.
    t = bar->thumb();
    const double middle = bars::kRuler + t.start + t.length / 2;
    const double world = m.view().rowsWorld();
    const double track = bar->height() - bars::kRuler;
    press(bar, {7, middle});
    dragTo(bar, {7, middle + 10});
    EXPECT_NEAR(m.view().scrollY(),
                std::clamp(scroll + 10 / track * world, m.view().minScrollY(), m.view().maxScrollY()), 1e-9);
    release(bar, {7, middle + 10});
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(PanelFixture, RowBarTrackStartsBelowTheRuler) {
    putTracks();
    TimelinePanel& p = show(model());
    RowScaleBar* bar = p.rowBar();
    const bars::Thumb t = bar->thumb();
    hoverAt(bar, {7, bars::kRuler + t.start + t.length / 2});
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    // A press in the ruler band above the track centres the thumb as far up as it goes.
    press(bar, {7, 2});
    EXPECT_EQ(bar->hot(), bars::kMiddle);
    EXPECT_NEAR(model().view().scrollY(), model().view().minScrollY(), 1e-9);
    release(bar, {7, 2});
}

// The sample project, with real media, in the whole panel.
class PanelShotFixture : public PanelFixture {
protected:
    void waitFor(const std::function<bool()>& ready, const char* what) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_TRUE(ready()) << what << " never came";
    }
};

TEST_F(PanelShotFixture, ScreenshotOfThePanelOverASampleProject) {
    auto& fx = MediaFixtures::shared();
    const QString movie = fx.make("timeline-pattern.mp4",
                                  {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8", "-f", "lavfi",
                                   "-i", "sine=frequency=330:duration=8", "-shortest", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p", "-c:a", "aac"});
    QFile::copy(movie, temp.file("Harbour.mp4"));
    models.push_back(std::make_unique<EditorModel>("", false, environment(&fakeTranscripts)));
    clock.runDue();
    EditorModel& m = *models.back();
    bool done = false;
    m.library().importFiles({temp.file("Harbour.mp4")}, false, [&](std::vector<MediaAsset>) { done = true; });
    waitFor(
        [&] { return done && m.project().assets.size() == 1 && !m.library().media().isOffline(m.project().assets[0]); },
        "the import");
    Project p = m.project();
    const MediaAsset asset = p.assets[0];
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id;
    const Uuid link = Uuid::random();
    Clip title{.trackID = v2, .kind = ClipKind::text, .start = 1, .duration = 3};
    title.text.string = "Opening title";
    p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 8,
                    .linkID = link},
               Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = asset.id, .start = 0, .duration = 8,
                    .linkID = link},
               title,
               Clip{.trackID = v1, .kind = ClipKind::solid, .start = 8, .duration = 3, .color = RGBA{0.2, 0.4, 0.9, 1}}};
    p.inPoint = 1.5;
    p.outPoint = 9;
    p.audioTracks.at(0).gainDB = -3;
    setProject(m, p);
    m.state().setSelection({title.id});
    TimelinePanel& panel = show(m, 1280, 460);
    m.view().setView(90.0, 0.0, std::nullopt, 62.0);
    m.view().centerRows();
    m.transport().seek(2.5);
    // Wait for the film strip of the movie clip and the waveform of its sound.
    const timeline::PictureSource source = timeline::PictureSource::of(m.library().media());
    waitFor([&] {
        panel.canvas()->markNeedsDisplay();
        panel.canvas()->grab();
        if (!m.library().media().waveform(m.project().clips[1])) return false;
        const Clip& c = m.project().clips[0];
        const auto r = panel.canvas()->rect(c);
        if (!r) return false;
        const QRectF body = timeline::clipBody(*r);
        for (const auto& tile : timeline::FilmStrip::plan(c, asset, body, body, m.view().pps()).tiles)
            if (!source.madeThumbnail(asset.id, tile.time)) return false;
        return true;
    }, "the pictures");
    for (const auto& handler : m.transport().tickHandlers()) handler();
    for (int i = 0; i < 4; ++i) {
        clock.runDue();
        QCoreApplication::processEvents();
    }
    panel.canvas()->markNeedsDisplay();
    const QImage img = panel.grab().toImage();
    ASSERT_EQ(img.size(), QSize(1280, 460));
    // The toolbar's panel colour, the corner square, and the readout present.
    EXPECT_EQ(img.pixelColor(640, 40).rgb(), Theme::panel().rgb());
    EXPECT_EQ(img.pixelColor(1275, 455).rgb(), Theme::panel().rgb());
    EXPECT_NE(panel.toolbar()->rangeReadout(), nullptr);
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/timeline_panel.png"));
}

}  // namespace
}  // namespace qf::test
