// The canvas's pointer outside the move: the press in the ruler (scrubbing,
// markers), the Cut tool's blade, selection by click and Shift-click, the
// gain line's double click, empty space, hover cursors and skimming, wheel
// scrolling and zooming, paging during playback, the overlays near the
// edges, the keyboard focus; and the arithmetic behind them.

#include <cmath>

#include <QFile>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QVBoxLayout>

#include "canvas_driver.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "render/composition/caption_layout.h"
#include "support/media_fixtures.h"
#include "ui/timeline/pointer_rules.h"
#include "ui/timeline/timeline_helpers.h"

namespace qf::test {
namespace {

class PointerTest : public CanvasDriver {
protected:
    // A solid on V1 (1…3 s), a linked picture and sound on V1/A1 (4…6 s), a
    // marker at 7 s.
    void makeCut() {
        solid = clipOn(v(0), ClipKind::solid, 1, 2);
        const Uuid link = Uuid::random();
        picture = Clip{.trackID = v(0), .kind = ClipKind::video, .assetID = Uuid::random(), .start = 4,
                       .duration = 2, .linkID = link};
        sound = Clip{.trackID = a(0), .kind = ClipKind::audio, .assetID = picture.assetID, .start = 4,
                     .duration = 2, .gainDB = -6, .linkID = link};
        Project p = m->project();
        p.clips = std::vector<Clip>{solid, picture, sound};
        p.markers = std::vector<Marker>{Marker{.time = 7, .name = "Here"}};
        setProject(*m, p);
        if (canvas) redraw();
    }
    Clip solid, picture, sound;
};

TEST_F(PointerTest, TheRulerScrubsGrabsThePlayheadAndHoldsAtZero) {
    makeCut();
    show();
    const std::size_t before = steps();
    // Away from markers: the playhead jumps there and follows the drag.
    press(QPointF(xAt(2.5), 12));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::scrub);
    EXPECT_NEAR(m->transport().playhead(), 2.5, 1e-9);
    ASSERT_TRUE(canvas->scrubReadout);
    dragTo(QPointF(xAt(2.2), 12));
    EXPECT_NEAR(m->transport().playhead(), 2.2, 1.0 / 60);
    // Onto the solid's end (3 s): snapped.
    dragTo(QPointF(xAt(3) + 4, 12));
    EXPECT_DOUBLE_EQ(m->transport().playhead(), 3);
    ASSERT_TRUE(canvas->lastScrubSnap);
    EXPECT_DOUBLE_EQ(*canvas->lastScrubSnap, 3);
    dragTo(QPointF(xAt(3.5), 12));
    EXPECT_FALSE(canvas->lastScrubSnap);
    // Left of 0: held at 0.
    dragTo(QPointF(-40, 12));
    EXPECT_DOUBLE_EQ(m->transport().playhead(), 0);
    release(QPointF(-40, 12));
    EXPECT_FALSE(canvas->scrubReadout);
    EXPECT_EQ(steps(), before);

    // A press within 6 points of the playhead grabs it even over a marker.
    m->transport().seek(7);
    redraw();
    press(QPointF(xAt(7) + 5, 12));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::scrub);
    release(QPointF(xAt(7) + 5, 12));
    // Away from the playhead the marker's flag is grabbed; a click opens its panel.
    m->transport().seek(0);
    redraw();
    press(QPointF(xAt(7) + 3, 12));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::marker);
    release(QPointF(xAt(7) + 3, 12));
    ASSERT_TRUE(m->state().editingMarker());
    EXPECT_EQ(*m->state().editingMarker(), m->project().markerList().front().id);
    EXPECT_EQ(steps(), before);
}

TEST_F(PointerTest, TheBladeCutsOnTheGridAtThePlayheadAndNotAtTheEnds) {
    makeCut();
    m->state().setTool(Tool::cut);
    show();
    // Inside the solid, away from targets: the nearest frame (30 fps).
    press(QPointF(xAt(1.514), rowY(v(0))));
    release(QPointF(xAt(1.514), rowY(v(0))));
    ASSERT_EQ(clipsOnTrack(*m, v(0)).size(), 3u);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, v(0))[1].start, std::round(1.514 * 30) / 30);
    m->history().undo();

    // Within 6 points of the playhead: exactly at the playhead.
    placePlayhead(*m, 2.3456);
    redraw();
    press(QPointF(xAt(2.3456) + 4, rowY(v(0))));
    release(QPointF(xAt(2.3456) + 4, rowY(v(0))));
    ASSERT_EQ(clipsOnTrack(*m, v(0)).size(), 3u);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, v(0))[1].start, 2.3456);
    m->history().undo();
    redraw();

    // The blade over a linked picture cuts its sound too, as one step.
    const std::size_t before = steps();
    press(QPointF(xAt(5), rowY(v(0))));
    release(QPointF(xAt(5), rowY(v(0))));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clipsOnTrack(*m, a(0)).size(), 2u);
    m->history().undo();
    redraw();

    // At an end (on the grid at the clip's start): nothing.
    press(QPointF(xAt(1) + 0.4, rowY(v(0))));
    release(QPointF(xAt(1) + 0.4, rowY(v(0))));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(canvas->cursor().shape(), Cursors::cut().shape());
}

TEST_F(PointerTest, ClicksSelectWithPartnersAndShiftTogglesWithoutADrag) {
    makeCut();
    show();
    press(at(5, v(0)));
    release(at(5, v(0)));
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{picture.id, sound.id}));
    // Shift on the solid adds it; Shift on the picture removes the pair.
    press(at(2, v(0)), Qt::ShiftModifier);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    release(at(2, v(0)), Qt::ShiftModifier);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{solid.id, picture.id, sound.id}));
    press(at(5, v(0)), Qt::ShiftModifier);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    release(at(5, v(0)), Qt::ShiftModifier);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{solid.id}));

    // Empty space: without Shift the selection goes and a rubber band starts
    // on nothing; with Shift it stays as the band's base.
    const QPointF empty = at(9, v(1));
    press(empty, Qt::ShiftModifier);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::marquee);
    EXPECT_EQ(canvas->drag.base, (std::set<Uuid>{solid.id}));
    release(empty, Qt::ShiftModifier);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{solid.id}));
    press(empty);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::marquee);
    EXPECT_TRUE(canvas->drag.base.empty());
    EXPECT_TRUE(m->state().selection().empty());
    EXPECT_DOUBLE_EQ(canvas->drag.origin.x(), empty.x() + m->view().scrollX());
    release(empty);

    // A right press starts nothing and changes nothing.
    m->state().setSelection({solid.id});
    press(at(5, v(0)), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    release(at(5, v(0)), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{solid.id}));
}

TEST_F(PointerTest, EdgesFadesAndTheGainLineStartTheirGestures) {
    makeCut();
    show();
    const QRectF pic = *canvas->rect(clip(picture.id));
    // The right edge of the picture: a trim of the picture and its sound.
    press(QPointF(pic.right() - 1, pic.center().y()));
    ASSERT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::trim);
    EXPECT_FALSE(canvas->drag.left);
    EXPECT_EQ(canvas->drag.originals.size(), 2u);
    release(QPointF(pic.right() - 1, pic.center().y()));

    // The gain line of the sound: a gain drag from its fraction of the height.
    const QRectF snd = *canvas->rect(clip(sound.id));
    const double y = timeline::gainLineY(-6, snd);
    press(QPointF(snd.center().x(), y));
    ASSERT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::gain);
    EXPECT_DOUBLE_EQ(canvas->drag.startNorm, 0.3 + 6.0 / 60 * 0.62);
    EXPECT_DOUBLE_EQ(canvas->drag.height, snd.height());
    release(QPointF(snd.center().x(), y));

    // A double click on it: 0 dB, one undo step.
    const std::size_t before = steps();
    doubleClick(QPointF(snd.center().x(), y));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(sound.id).gainDB, 0);
    m->history().undo();
    EXPECT_DOUBLE_EQ(clip(sound.id).gainDB, -6);
}

TEST_F(PointerTest, HoverSetsCursorsAndSkimsUntilAPress) {
    makeCut();
    m->state().setSkimming(true);
    show();
    const QRectF r = *canvas->rect(clip(solid.id));
    hoverTo(QPointF(r.left() + 1, r.center().y()));
    ASSERT_TRUE(canvas->hover);
    EXPECT_EQ(canvas->hover->zone, timeline::Zone::left);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
    hoverTo(r.center());
    EXPECT_EQ(canvas->hover->zone, timeline::Zone::body);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(m->transport().skimTime());
    EXPECT_NEAR(*m->transport().skimTime(), 2, 1.0 / 30);
    EXPECT_TRUE(canvas->skimView().isVisible());
    // On the ruler: no hover, the arrow, but skimming goes on.
    hoverTo(QPointF(xAt(4.5), 10));
    EXPECT_FALSE(canvas->hover);
    EXPECT_NEAR(*m->transport().skimTime(), 4.5, 1.0 / 30);
    // A press ends skimming.
    press(at(8, v(1)));
    release(at(8, v(1)));
    EXPECT_FALSE(m->transport().skimTime());
    // Leaving the canvas ends hover and skimming.
    hoverTo(r.center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas.get(), &leave);
    EXPECT_FALSE(canvas->hover);
    EXPECT_FALSE(m->transport().skimTime());
}

TEST_F(PointerTest, TheExportPageEndsHoverAndSkimming) {
    makeCut();
    m->state().setSkimming(true);
    show();
    hoverTo(canvas->rect(clip(solid.id))->center());
    ASSERT_TRUE(canvas->hover);
    ASSERT_TRUE(m->transport().skimTime());
    m->state().setPage(EditorPage::exportPage);
    EXPECT_FALSE(canvas->hover);
    EXPECT_FALSE(m->transport().skimTime());
    // Moving over the clips while locked highlights nothing.
    hoverTo(canvas->rect(clip(solid.id))->center() + QPointF(5, 0));
    EXPECT_FALSE(canvas->hover);
    EXPECT_FALSE(m->transport().skimTime());
}

TEST_F(PointerTest, TheWheelScrollsOneAxisAndZoomsWithAltOrCtrl) {
    makeCut();
    show(1200, 200);
    m->view().setView(std::nullopt, 500.0, std::nullopt, std::nullopt);
    // A mouse wheel without a sideways part scrolls sideways, 12 points a line.
    wheel(QPoint(0, -120));
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 512);
    wheel(QPoint(0, 240));
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 488);
    // A mostly vertical trackpad swipe scrolls only vertically.
    const double y0 = m->view().scrollY();
    wheel(QPoint(0, -120), QPoint(2, -20));
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 488);
    EXPECT_NE(m->view().scrollY(), y0);
    // Ctrl or Alt zooms: one line down scales by e^(−0.096).
    for (Qt::KeyboardModifier key : {Qt::ControlModifier, Qt::AltModifier}) {
        m->view().setView(100.0, std::nullopt, std::nullopt, std::nullopt);
        wheel(QPoint(0, -120), QPoint(), key);
        EXPECT_NEAR(m->view().pps(), 100 * std::exp(-0.096), 1e-9);
    }
}

TEST_F(PointerTest, PlaybackPagesTheViewAndOverlaysShowJustBeyondTheEdges) {
    makeCut();
    show();
    TimelineCanvas& c = *canvas;
    // The playhead 20 points before the right edge while playing: a page.
    placePlayhead(*m, (1200 - 20) / 100.0);
    m->transport().setIsPlaying(true);
    c.tick();
    m->transport().setIsPlaying(false);
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 1180 - 48);
    EXPECT_DOUBLE_EQ(c.x(m->transport().playhead()), 48);
    // Not playing: no paging.
    m->view().setView(std::nullopt, 0.0, std::nullopt, std::nullopt);
    c.tick();
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 0);
    // The playhead overlay up to 16 points outside; hidden beyond.
    placePlayhead(*m, 12.14);
    c.tick();
    EXPECT_TRUE(c.playheadView().isVisible());
    placePlayhead(*m, 12.2);
    c.tick();
    EXPECT_FALSE(c.playheadView().isVisible());
}

TEST_F(PointerTest, TheTimelineTakesTheFocusBackFromATextField) {
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    box->addWidget(field);
    auto* owned = new TimelineCanvas(*m, &window);
    box->addWidget(owned);
    window.resize(800, 400);
    window.show();
    window.activateWindow();
    field->setFocus();
    QCoreApplication::processEvents();
    waitFor([&] { return owned->hasFocus() || window.focusWidget() == owned; }, "the focus");
}

TEST_F(PointerTest, ThePinchZooms) {
    makeCut();
    show();
    const QPointF p(600, 200);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, p,
                              canvas->mapTo(canvas->window(), p), canvas->mapToGlobal(p), 0.25, QPointF(), 0);
    QApplication::sendEvent(canvas.get(), &pinch);
    EXPECT_DOUBLE_EQ(m->view().pps(), 125);
}

// Caption blocks are picked with either tool: a click selects one, Shift
// adds or removes, a double click opens its words for editing.
TEST_F(PointerTest, CaptionBlocksArePickedInTheirLane) {
    const QString tone = MediaFixtures::shared().make(
        "pointer-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=220:duration=6", "-c:a", "pcm_s16le"});
    QFile::copy(tone, temp.file("Voice.wav"));
    bool done = false;
    m->library().importFiles({temp.file("Voice.wav")}, false, [&](std::vector<MediaAsset>) { done = true; });
    waitFor([&] { return done; }, "the import");
    waitFor([&] { return m->project().assets.size() == 1 && !m->library().media().isOffline(m->project().assets[0]); },
            "the media opening");
    const MediaAsset voiceAsset = m->project().assets[0];
    const auto url = m->library().media().soundURL(voiceAsset.id);
    ASSERT_TRUE(url);
    Transcript t;
    t.language = "en-US";
    // Two phrases: a long pause splits them.
    t.words = {{0.2, 0.6, "the"}, {0.7, 1.1, "tide"}, {1.2, 1.6, "came."}, {3.5, 3.9, "then"}, {4.0, 4.5, "it"},
               {4.6, 5.0, "went."}};
    fakeTranscripts.give(*url, t);
    Project p = m->project();
    Clip voice{.trackID = a(0), .kind = ClipKind::audio, .assetID = voiceAsset.id, .start = 0, .duration = 6};
    voice.captioned = true;
    p.clips = std::vector<Clip>{voice, clipOn(v(0), ClipKind::solid, 0, 6)};
    p.captions = CaptionTrack{};
    setProject(*m, p);
    m->state().setTool(Tool::cut);
    show();
    const std::vector<CaptionBlock> blocks = m->captionBlocks();
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_TRUE(canvas->layout().captionY);
    const double laneY = *canvas->layout().captionY + 26 - m->view().scrollY() + 15;
    const auto middleOf = [&](const CaptionBlock& b) { return QPointF(xAt((b.start + b.end) / 2), laneY); };

    press(middleOf(blocks[0]));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::captionMarquee);
    release(middleOf(blocks[0]));
    EXPECT_EQ(m->state().captionSelection(), (std::set<std::string>{blocks[0].id()}));
    EXPECT_EQ(clipsOnTrack(*m, v(0)).size(), 1u);  // the blade cut nothing
    press(middleOf(blocks[1]), Qt::ShiftModifier);
    release(middleOf(blocks[1]), Qt::ShiftModifier);
    EXPECT_EQ(m->state().captionSelection(), (std::set<std::string>{blocks[0].id(), blocks[1].id()}));
    press(middleOf(blocks[0]), Qt::ShiftModifier);
    release(middleOf(blocks[0]), Qt::ShiftModifier);
    EXPECT_EQ(m->state().captionSelection(), (std::set<std::string>{blocks[1].id()}));

    // A double click: that block alone, the playhead at its middle, its words open.
    doubleClick(middleOf(blocks[0]));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    EXPECT_EQ(m->state().captionSelection(), (std::set<std::string>{blocks[0].id()}));
    EXPECT_EQ(m->state().captionEditRequest(), blocks[0].id());
    EXPECT_NEAR(m->transport().playhead(), (blocks[0].start + blocks[0].end) / 2, 1.0 / 30);

    // Between blocks without Shift: nothing stays picked.
    press(QPointF(xAt((blocks[0].end + blocks[1].start) / 2), laneY));
    release(QPointF(xAt((blocks[0].end + blocks[1].start) / 2), laneY));
    EXPECT_TRUE(m->state().captionSelection().empty());
}

// ---- the arithmetic ------------------------------------------------------------------------

TEST(PointerRules, WheelSteps) {
    struct Case {
        timeline::WheelStep step;
        double h, v;
    };
    for (const Case& c : std::vector<Case>{{{0, -1, false}, -12, 0},
                                           {{0.5, -1, false}, 0, -12},
                                           {{2, 1, false}, 24, 0},
                                           {{3, -20, true}, 0, -20},
                                           {{-8, 8, true}, -8, 0},
                                           // Shift: the rows, by the wheel's larger part
                                           {{0, -1, false, true}, 0, -12},
                                           {{2, 0, false, true}, 0, 24},
                                           {{-8, 3, true, true}, 0, -8}}) {
        const timeline::ScrollMove m = timeline::wheelScroll(c.step);
        EXPECT_DOUBLE_EQ(m.h, c.h) << c.step.dx << " " << c.step.dy;
        EXPECT_DOUBLE_EQ(m.v, c.v) << c.step.dx << " " << c.step.dy;
    }
    EXPECT_DOUBLE_EQ(timeline::wheelZoomFactor({0, -1, false}), std::exp(-0.096));
    EXPECT_DOUBLE_EQ(timeline::wheelZoomFactor({0, 10, true}), std::exp(0.12));
}

TEST_F(PointerTest, BackFromTheViewerAloneThePlayheadIsInView) {
    makeCut();
    show();
    Project p = m->project();
    p.clips = std::vector<Clip>{solid, picture, sound, clipOn(v(0), ClipKind::solid, 8, 60)};
    setProject(*m, p);
    redraw();
    // The viewer alone: the layout takes the timeline's width away, and the
    // playhead moves on meanwhile (a seek in the viewer, or playback).
    m->state().setViewerOnly(true);
    canvas->resize(0, 420);
    settle();
    m->transport().seek(40);
    settle();
    m->state().setViewerOnly(false);
    settle();  // not yet sized: nothing moves
    EXPECT_DOUBLE_EQ(m->view().scrollX(), 0);
    canvas->resize(1200, 420);
    settle();
    EXPECT_GE(xAt(40), 0);
    EXPECT_LE(xAt(40), 1200 - 28);
    // A playhead already in view stays where it is on screen.
    const double scroll = m->view().scrollX();
    m->transport().seek(41);
    m->state().setViewerOnly(true);
    m->state().setViewerOnly(false);
    settle();
    EXPECT_DOUBLE_EQ(m->view().scrollX(), scroll);
}

TEST(PointerRules, BladeGainAndPaging) {
    // Half a frame at 25 fps is 0.02 s.
    EXPECT_FALSE(timeline::bladeCut(1.019, 1, 2, 25));
    EXPECT_TRUE(timeline::bladeCut(1.021, 1, 2, 25));
    EXPECT_FALSE(timeline::bladeCut(2.981, 1, 2, 25));
    EXPECT_DOUBLE_EQ(*timeline::bladeCut(2.5, 1, 2, 25), 2.5);

    EXPECT_DOUBLE_EQ(timeline::gainNorm(12), 0.1);
    EXPECT_DOUBLE_EQ(timeline::gainNorm(0), 0.3);
    EXPECT_DOUBLE_EQ(timeline::gainNorm(-60), 0.92);

    EXPECT_FALSE(timeline::pagedScrollX(10, 100, 1100, 1200, true));
    EXPECT_DOUBLE_EQ(*timeline::pagedScrollX(10, 100, 1173, 1200, true), 952);
    EXPECT_DOUBLE_EQ(*timeline::pagedScrollX(10, 100, -1, 1200, true), 952);
    EXPECT_FALSE(timeline::pagedScrollX(10, 100, -1, 1200, false));
}

}  // namespace
}  // namespace qf::test
