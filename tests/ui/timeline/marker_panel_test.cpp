// The marker panel in its popover at a marker of the canvas: opened, moved
// and closed as the model's marker being edited changes, and its edits
// (rename, tint, delete, a row of the list), each one undo step.

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "canvas_edit_fixture.h"
#include "model/project.h"
#include "platform/core/defaults.h"
#include "ui/timeline/marker_panel.h"

namespace qf::test {
namespace {

// ---- the arithmetic ------------------------------------------------------------------------

TEST(MarkerPanelMaths, ListSizesAndOrder) {
    // Rows are 28 points high and the list stops growing at seven: 2 × 28 = 56, 7 × 28 = 196, and
    // eight rows stay at 196 and scroll instead.
    EXPECT_DOUBLE_EQ(timeline::markerListHeight(2), 56);
    EXPECT_DOUBLE_EQ(timeline::markerListHeight(7), 196);
    EXPECT_DOUBLE_EQ(timeline::markerListHeight(8), 196);
    EXPECT_FALSE(timeline::markerListScrolls(7));
    EXPECT_TRUE(timeline::markerListScrolls(8));

    const Marker late{.time = 3, .name = "late"}, first{.time = 1, .name = "first"}, second{.time = 1, .name = "second"};
    const auto sorted = timeline::markersByTime({late, first, second});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].name, "first");  // equal times keep their stored order
    EXPECT_EQ(sorted[1].name, "second");
    EXPECT_EQ(sorted[2].name, "late");
}

TEST(MarkerPanelMaths, TextsAndAnchor) {
    QStringList helps;
    for (const Marker::Tint t : timeline::markerTints()) helps << timeline::tintHelp(t);
    EXPECT_EQ(helps, (QStringList{"White", "Yellow", "Green", "Blue", "Purple", "Red"}));
    // At 30 fps the half second is 15 frames, so the same time ends in .50 in the simple style and
    // in :15 as timecode.
    EXPECT_EQ(timeline::markerTimeText(61.5, 30, TimeStyle::simple), "1:01.50");
    EXPECT_EQ(timeline::markerTimeText(61.5, 30, TimeStyle::timecode), "00:01:01:15");
    // The anchor's left edge is held between 4 and the width less 4, so a marker scrolled out of a
    // 500-point view still gives the popover a place at the nearer side: −20 becomes 4 and 900
    // becomes 496.
    EXPECT_EQ(timeline::markerPopoverAnchor(-20, 500), QRectF(4, 0, 8, 26));
    EXPECT_EQ(timeline::markerPopoverAnchor(250, 500), QRectF(250, 0, 8, 26));
    EXPECT_EQ(timeline::markerPopoverAnchor(900, 500), QRectF(496, 0, 8, 26));
}

// ---- the panel on the canvas ---------------------------------------------------------------

class MarkerPanelTest : public CanvasEditFixture {
protected:
    // Replaces the marker list in a copy of the project and sets that copy as a whole. It also
    // works while a popover is open, as the scrolling test does.
    void withMarkers(std::vector<Marker> markers) {
        Project p = m->project();
        p.markers = markers;
        setProject(*m, p);
    }
    // Null when the canvas has no popover, which the tests use to check that one is open.
    MarkerPopover* popover() const { return qobject_cast<MarkerPopover*>(canvas->markerPopover()); }
    // Needs an open popover, since it dereferences the pointer unchecked; call open() first.
    MarkerPanel& panel() const { return popover()->panel(); }
    // Goes through the editor state and not through the canvas, so it exercises the path by which
    // the canvas notices the marker being edited. The popover is looked for after settle(), once
    // that change has been handled.
    void open(const Uuid& id) {
        m->state().setEditingMarker(id);
        settle();
        ASSERT_TRUE(popover());
        ASSERT_TRUE(popover()->isVisible());
    }
    // Null when the project has no marker list or the id is not in it. Tests look the marker up
    // again after each edit and don't keep the pointer, because an edit may replace the list it
    // points into.
    const Marker* markerByID(const Uuid& id) const {
        if (!m->project().markers) return nullptr;
        for (const Marker& k : *m->project().markers)
            if (k.id == id) return &k;
        return nullptr;
    }
    // The two markers lie 4.5 s apart, so a popover that moves from one to the other visibly
    // changes its position.
    Marker intro{.time = 2, .name = "Intro", .tint = Marker::Tint::red};
    Marker chorus{.time = 6.5, .name = "Chorus", .tint = Marker::Tint::blue};
};

TEST_F(MarkerPanelTest, OpensAtTheMarkerWithItsNameTimeAndTint) {
    withMarkers({intro});
    show();
    open(intro.id);
    EXPECT_EQ(panel().id(), intro.id);
    EXPECT_EQ(panel().nameField().text(), "Intro");
    // The expected text uses the project's frame rate and the current time style, so the check
    // holds whichever style is set.
    EXPECT_EQ(panel().timeText(), timeline::markerTimeText(2, m->project().fps, currentTimeStyle(Defaults::shared())));
    EXPECT_EQ(panel().width(), 270);
    // One marker: no list.
    EXPECT_FALSE(panel().list());
    // Above the flag at x 200, centred on it.
    const QPoint flag = canvas->mapToGlobal(QPoint(204, 0));
    // The anchor is 8 points wide and starts at the marker's x, so its middle is 200 + 4 = 204.
    EXPECT_NEAR(popover()->geometry().center().x(), flag.x(), 2);
    // Either side of the 26-point anchor band is accepted, above or below, as long as the popover
    // does not cover the flag.
    EXPECT_TRUE(popover()->geometry().bottom() < flag.y() || popover()->geometry().top() >= flag.y() + 26);
    // The tint help texts, the red one ringed.
    QStringList helps;
    for (QWidget* s : panel().swatches()) helps << s->toolTip();
    EXPECT_EQ(helps, (QStringList{"White", "Yellow", "Green", "Blue", "Purple", "Red"}));
    EXPECT_EQ(panel().deleteButton().toolTip(), "Delete Marker");
    // The name field has the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), &panel().nameField());
    popover()->grab().save(shotPath("timeline-marker-panel.png"));
}

TEST_F(MarkerPanelTest, TypingRenamesAtOnceAsOneStepAndReturnCloses) {
    withMarkers({intro});
    show();
    open(intro.id);
    const std::size_t steps = m->history().undoStack().size();
    QLineEdit& field = panel().nameField();
    // With the old name selected, the first key replaces it and the text ends as "Verse", not
    // "IntroVerse".
    field.selectAll();
    QTest::keyClicks(&field, "Verse");
    EXPECT_EQ(markerByID(intro.id)->name, "Verse");  // on the timeline at once
    // Five keystrokes become one undo step once the typing has paused, so the clock is moved on
    // before the steps are counted. A single undo then goes straight back to "Intro", with no
    // half-typed name between.
    clock.advance(1);  // the edits pause
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    m->history().undo();
    EXPECT_EQ(markerByID(intro.id)->name, "Intro");

    QTest::keyClick(&field, Qt::Key_Return);
    settle();
    EXPECT_FALSE(m->state().editingMarker());
    EXPECT_FALSE(canvas->markerPopover());
}

TEST_F(MarkerPanelTest, TintAndDelete) {
    withMarkers({intro, chorus});
    show();
    open(intro.id);
    std::size_t steps = m->history().undoStack().size();
    QTest::mouseClick(panel().swatches()[2], Qt::LeftButton);  // green
    EXPECT_EQ(markerByID(intro.id)->tint, Marker::Tint::green);
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);

    // Counted afresh so that the deletion is measured apart from the tint change. Deleting must
    // also end the editing and close the popover, while the other marker stays.
    steps = m->history().undoStack().size();
    QTest::mouseClick(&panel().deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(markerByID(intro.id));
    EXPECT_TRUE(markerByID(chorus.id));
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    EXPECT_FALSE(m->state().editingMarker());
    EXPECT_FALSE(canvas->markerPopover());
}

TEST_F(MarkerPanelTest, TheListJumpsToAMarkerInTheSamePopover) {
    // Shares its time with chorus and is stored after it, so the rows can show that equal times
    // keep the stored order.
    Marker same{.time = 6.5, .name = "Also at 6.5"};
    withMarkers({chorus, intro, same});
    show();
    open(intro.id);
    ASSERT_TRUE(panel().list());
    EXPECT_EQ(panel().list()->height(), 3 * 28);
    EXPECT_EQ(panel().list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto rows = panel().rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->marker().id, intro.id);
    EXPECT_EQ(rows[1]->marker().id, chorus.id);  // same time: stored order
    EXPECT_EQ(rows[2]->marker().id, same.id);
    EXPECT_TRUE(rows[0]->current());
    EXPECT_FALSE(rows[1]->current());
    popover()->grab().save(shotPath("timeline-marker-panel-list.png"));

    // Kept to compare addresses: jumping to another marker must reuse this popover, not close it
    // and open a new one.
    QWidget* before = popover();
    const std::size_t steps = m->history().undoStack().size();
    // A row click moves both the edited marker and the playhead, but it is navigation, so the undo
    // stack must not grow.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(m->state().editingMarker(), chorus.id);
    EXPECT_DOUBLE_EQ(m->transport().playhead(), 6.5);
    ASSERT_EQ(popover(), before);
    EXPECT_EQ(panel().id(), chorus.id);
    EXPECT_EQ(panel().nameField().text(), "Chorus");
    // The rows are fetched again here, since the ones read earlier belong to the panel as it
    // showed the other marker.
    EXPECT_TRUE(panel().rows().at(1)->current());
    EXPECT_EQ(m->history().undoStack().size(), steps);  // no edit

    // Set from elsewhere while open: the same popover moves to that marker.
    const int x = popover()->geometry().center().x();
    m->state().setEditingMarker(intro.id);
    settle();
    ASSERT_EQ(popover(), before);
    EXPECT_EQ(panel().nameField().text(), "Intro");
    EXPECT_NE(popover()->geometry().center().x(), x);
}

TEST_F(MarkerPanelTest, ListHeightsAndScrolling) {
    std::vector<Marker> markers;
    for (int i = 0; i < 8; ++i) markers.push_back(Marker{.time = 1.0 + i, .name = "M" + std::to_string(i)});
    // Seven markers are the most that fit without a scroll bar; the eighth is added below while
    // the popover is open. The first marker keeps its id in both lists, so it stays the one being
    // edited.
    withMarkers({markers.begin(), markers.begin() + 7});
    show();
    open(markers[0].id);
    EXPECT_EQ(panel().list()->height(), 196);
    EXPECT_EQ(panel().list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    withMarkers(markers);
    settle();
    // The list is asked for again after the change before its height is read. Its height stays
    // 196, yet rows() still gives eight, including the one scrolled out of view.
    ASSERT_TRUE(panel().list());
    EXPECT_EQ(panel().list()->height(), 196);
    EXPECT_EQ(panel().list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(panel().rows().size(), 8u);
    popover()->grab().save(shotPath("timeline-marker-panel-scroll.png"));
}

TEST_F(MarkerPanelTest, TheLightLook) {
    Theme::setCurrent(AppTheme::light);
    withMarkers({intro, chorus});
    show();
    open(chorus.id);
    popover()->grab().save(shotPath("timeline-marker-panel-light.png"));
    // Theme::panel() is read while the light look is still current; after the next line it would
    // give the dark colour.
    EXPECT_EQ(popover()->grab().toImage().pixelColor(3, 3), Theme::panel());
    Theme::setCurrent(AppTheme::dark);
}

TEST_F(MarkerPanelTest, ClosingOtherwiseClearsTheMarkerAndFocusesTheCanvas) {
    withMarkers({intro});
    show();
    // A widget has keyboard focus only in the active window, so the canvas window is activated
    // first for the focus check after closing.
    canvas->activateWindow();
    open(intro.id);
    popover()->close();
    settle();
    EXPECT_FALSE(m->state().editingMarker());
    EXPECT_FALSE(canvas->markerPopover());
    EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(canvas->hasFocus());
    // Esc closes it too.
    open(intro.id);
    // The marker was cleared by the first close, so setting the same id again opens a popover for
    // the second way of closing.
    QTest::keyClick(popover(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(m->state().editingMarker());
    EXPECT_FALSE(canvas->markerPopover());
}

TEST_F(MarkerPanelTest, AMarkerGoneElsewhereIsNoLongerEdited) {
    withMarkers({intro, chorus});
    show();
    open(intro.id);
    // Removed by another road (an agent, an undo) while the panel is up.
    m->mutate([&](Project& p) { p.markers = std::vector<Marker>{chorus}; });
    settle();
    // The popover stays up without its marker: the time goes blank and marker() is null, but the
    // name field keeps its last text.
    ASSERT_TRUE(popover());
    EXPECT_EQ(panel().timeText(), "");
    EXPECT_FALSE(panel().marker());
    EXPECT_EQ(panel().nameField().text(), "Intro");
    // Taken after the removal, so the comparison below covers just what typing and the tint click
    // do.
    const Project before = m->project();
    QTest::keyClicks(&panel().nameField(), "x");
    QTest::mouseClick(panel().swatches()[0], Qt::LeftButton);
    // Lets a rename that waits for a pause in typing come through before the projects are
    // compared; without it a late edit would go unnoticed.
    clock.advance(1);
    EXPECT_TRUE(m->project() == before);
}

}  // namespace
}  // namespace qf::test
