// What a command just made comes into view: captions made from the clip menu
// on a project whose rows overflow the canvas end with the caption lane
// shown, once; Shift with a mouse wheel scrolls the rows.

#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include "canvas_edit_fixture.h"
#include "editor/editor_state.h"
#include "editor/timeline_layout.h"
#include "speech/transcripts.h"

namespace qf::test {
namespace {

class RevealTest : public CanvasEditFixture {
protected:
    // Four more video tracks: the rows no longer fit a canvas 300 high.
    void overflowRows() {
        m->mutate([](Project& p) {
            for (int i = 0; i < 4; ++i) p.addTrack(TrackKind::video);
        });
    }
    void wheel(QPoint angle, Qt::KeyboardModifiers mods) {
        const QPointF p(600, 150);
        QWheelEvent e(p, canvas->mapToGlobal(p), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.get(), &e);
        settle();
    }
    // Whether the caption lane lies wholly inside the canvas below the ruler.
    bool captionLaneShown() const {
        const auto y = canvas->layout().captionY;
        if (!y) return false;
        const double top = *y + 26 - m->view().scrollY();
        return top >= 26 && top + TimelineLayout::kCaptionSpace <= canvas->height();
    }
};

TEST_F(RevealTest, CaptionsMadeFromTheClipMenuEndWithTheirLaneInView) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    const MediaAsset& movie = asset("Harbour");
    const Uuid link = Uuid::random();
    putClips({Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4, .linkID = link},
              Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4,
                   .linkID = link}});
    overflowRows();
    show(1200, 300);
    // Scrolled down to the sound, as a user working on it would be: its row
    // at the bottom of the canvas, the rows above it out of sight.
    const auto sound = canvas->layout().band(a1);
    ASSERT_TRUE(sound);
    m->view().setView(std::nullopt, std::nullopt, sound->first + sound->second + 10 - (canvas->height() - 26),
                      std::nullopt);
    settle();
    ASSERT_FALSE(captionLaneShown());
    const QPointF onSound(200, rowY(a1));
    ASSERT_GT(onSound.y(), 26);
    ASSERT_LT(onSound.y(), canvas->height());

    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, onSound.toPoint());
    QContextMenuEvent press(QContextMenuEvent::Mouse, onSound.toPoint(), canvas->mapToGlobal(onSound.toPoint()));
    QCoreApplication::sendEvent(canvas.get(), &press);
    QCoreApplication::processEvents();
    QMenu* menu = nullptr;
    for (QMenu* shown : canvas->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (shown->isVisible()) menu = shown;
    ASSERT_TRUE(menu) << "no clip menu";
    QAction* add = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Add Captions") add = a;
    ASSERT_TRUE(add && add->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(add).center());
    settle();

    ASSERT_TRUE(m->project().captions) << "the captions were made";
    EXPECT_TRUE(captionLaneShown()) << "scrollY " << m->view().scrollY();
    canvas->grab().save(shotPath("timeline-captions-revealed.png"));

    // Shown once, not held there: Shift and the wheel take the rows down again.
    const double y = m->view().scrollY();
    wheel(QPoint(0, -120 * 6), Qt::ShiftModifier);
    EXPECT_GT(m->view().scrollY(), y);
    EXPECT_FALSE(captionLaneShown());
}

TEST_F(RevealTest, ShiftWithTheWheelScrollsTheRowsAndAltOrCtrlStillZoom) {
    overflowRows();
    show(1200, 300);
    m->view().setView(100.0, 300.0, m->view().centeredScrollY(), std::nullopt);
    settle();
    const double x = m->view().scrollX();
    const double y = m->view().scrollY();
    // One notch down: the rows move up 12 points, nothing moves sideways.
    wheel(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(m->view().scrollY(), y + 12);
    EXPECT_DOUBLE_EQ(m->view().scrollX(), x);
    // A wheel Shift turned sideways scrolls the rows just the same.
    wheel(QPoint(120, 0), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(m->view().scrollY(), y);
    EXPECT_DOUBLE_EQ(m->view().scrollX(), x);
    // Without Shift the wheel still goes sideways; with Ctrl or Alt it zooms.
    wheel(QPoint(0, -120), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(m->view().scrollX(), x + 12);
    EXPECT_DOUBLE_EQ(m->view().scrollY(), y);
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                                       Qt::KeyboardModifiers(Qt::AltModifier)}) {
        m->view().setView(100.0, std::nullopt, std::nullopt, std::nullopt);
        wheel(QPoint(0, -120), mods);
        EXPECT_NEAR(m->view().pps(), 100 * std::exp(-0.096), 1e-9);
        EXPECT_DOUBLE_EQ(m->view().scrollY(), y);
    }
}

}  // namespace
}  // namespace qf::test
