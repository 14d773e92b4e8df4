// Drags over the column of track headers beside the timeline canvas reach
// the canvas through the window's drop router, in the canvas's coordinates.

#include <QMimeData>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/shortcuts.h"
#include "editor/document_history.h"
#include "ui/look/theme.h"
#include "app_fixture.h"
#include "magic/magic_agent.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

// Drives the main window's drop router with hand-made drag data and checks what reaches the
// timeline canvas. Each test makes a workspace, shows a window on it, lets the canvas lay out its
// rows, and turns a point on a row into window coordinates. It then calls enter, which puts up
// ghosts or a snap line, followed by perform or leave. The fixture owns the services that the
// window holds by pointer, so they have to outlive it.
class TimelineDropTargetTest : public AppFixture {
protected:
    // The base class is built first, so its clock, defaults and temporary folder are ready for
    // these members.
    TimelineDropTargetTest() : magic(clock), looks(*defaults), keys(*defaults) {
        // Keeps the agent connections inside the test's temporary folder instead of the user's
        // home.
        connections.home = temp.file("home");
        looks.resolve();
    }
    ~TimelineDropTargetTest() override {
        // The window goes first, while the services it points to and the workspace it shows still
        // exist.
        window.reset();
        Theme::setCurrent(AppTheme::dark);
    }
    MainWindow& showWindow(Workspace& ws) {
        WindowServices s;
        s.keys = &keys;
        s.themes = &looks;
        s.magic = &magic;
        s.agent = &agent;
        s.connections = &connections;
        s.defaults = defaults.get();
        window = std::make_unique<MainWindow>(ws, std::move(s));
        window->resize(1480, 900);
        window->show();
        // Showing a window only queues part of the work; its events have to run before the canvas
        // is used.
        processEvents();
        return *window;
    }

    MagicState magic;
    MagicAgent agent;
    AgentConnect connections;
    ThemeStore looks;
    ShortcutStore keys;
    // Declared after the services, so it would be destroyed before them even without the reset in
    // the destructor.
    std::unique_ptr<MainWindow> window;
};

TEST_F(TimelineDropTargetTest, ADropOnTheTrackHeadersLandsAtTheStartOfTheRow) {
    Workspace& ws = makeWorkspace();
    MainWindow& w = showWindow(ws);
    TimelineCanvas* canvas = w.root().canvas();
    ASSERT_TRUE(canvas);
    canvas->grab();  // lays the rows out
    const auto& rows = canvas->layout().rows;
    const auto v1 = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
        return r.track.id == ws.active().project().videoTracks[0].id;
    });
    ASSERT_NE(v1, rows.end());
    // The middle of the row, shifted by 26 and moved back by the scroll offset, because the rows'
    // y values do not include scrolling.
    const double y = v1->y + v1->height / 2 + 26 - ws.active().view().scrollY();
    // 100 points left of the canvas, in the header column, on V1's row.
    const QPointF at = canvas->mapTo(&w, QPointF(-100, y));

    QMimeData data;
    data.setText("quillframe:solid");
    // enter comes before perform, as in a real drag: it places the ghost that the checks below
    // look at.
    EXPECT_TRUE(w.root().drops().enter(data, at));
    EXPECT_TRUE(w.root().drops().onTimeline());
    ASSERT_EQ(canvas->ghosts.size(), 1u);
    EXPECT_EQ(canvas->ghosts[0].trackID, ws.active().project().videoTracks[0].id);
    // The point is 100 points left of the canvas, which would be a negative time; the start is
    // held at 0.
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, 0);

    // Counted just before the drop, so the check after it shows that the whole drop is a single
    // undo step.
    const std::size_t steps = ws.active().history().undoStack().size();
    EXPECT_TRUE(w.root().drops().perform(data, at));
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_EQ(ws.active().history().undoStack().size(), steps + 1);
    ASSERT_EQ(ws.active().project().clips.size(), 1u);
    EXPECT_EQ(ws.active().project().clips[0].kind, ClipKind::solid);

    // Another tab's canvas takes over the route.
    EditorModel& second = ws.newTab();
    ws.select(second);
    // The window changes to the new tab's canvas while events run, so the canvas must be fetched
    // again afterwards.
    processEvents();
    TimelineCanvas* next = w.root().canvas();
    ASSERT_TRUE(next);
    ASSERT_EQ(&next->model(), &second);
    next->grab();
    EXPECT_TRUE(w.root().drops().enter(data, next->mapTo(&w, QPointF(-100, y))));
    EXPECT_EQ(next->ghosts.size(), 1u);
    // Leaving takes the ghost away without adding a clip.
    w.root().drops().leave();
    EXPECT_TRUE(next->ghosts.empty());
}

// A library item dropped through the window just past a clip's end lands
// against it while the drop point is within the snapping reach, and where
// it was dropped beyond it.
TEST_F(TimelineDropTargetTest, ADropJustPastAClipsEndSnapsToIt) {
    Workspace& ws = makeWorkspace();
    EditorModel& m = ws.active();
    const Uuid v1 = m.project().videoTracks[0].id;
    // The clip runs from 0 to 4, so the edge to snap to is at 4.
    m.mutate([&](Project& p) { p.clips.push_back(Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 4}); });
    MainWindow& w = showWindow(ws);
    TimelineCanvas* canvas = w.root().canvas();
    ASSERT_TRUE(canvas);
    canvas->grab();
    const auto& rows = canvas->layout().rows;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.track.id == v1; });
    ASSERT_NE(row, rows.end());
    const double y = row->y + row->height / 2 + 26 - m.view().scrollY();
    struct Case {
        double past;  // points past the clip's end
        bool snaps;
    };
    // The reach ends somewhere between 7.5 and 12 points; the cases leave a gap there and do not
    // fix the exact limit.
    for (const Case& c : {Case{2, true}, Case{6, true}, Case{7.5, true}, Case{12, false}, Case{20, false}}) {
        // The distance is added after time 4 has been turned into an x, so it is in points and
        // does not depend on the zoom.
        const QPointF at = canvas->mapTo(&w, QPointF(canvas->x(4) + c.past, y));
        QMimeData data;
        data.setText("quillframe:solid");
        ASSERT_TRUE(w.root().drops().enter(data, at));
        EXPECT_EQ(canvas->snapLine.has_value(), c.snaps) << c.past << " points past";
        ASSERT_TRUE(w.root().drops().perform(data, at));
        // A copy, because the undo at the end of the loop removes the clip from the project.
        const Clip dropped = m.project().clips.get().back();
        if (c.snaps) {
            EXPECT_DOUBLE_EQ(dropped.start, 4) << c.past << " points past";
        } else {
            // Only the direction is checked here, since the exact time depends on the timeline's
            // scale.
            EXPECT_GT(dropped.start, 4) << c.past << " points past";
        }
        // Takes the dropped clip away again, so each case starts with the one clip and has no
        // extra edges to snap to.
        m.history().undo();
    }
}

}  // namespace
}  // namespace qf::test
