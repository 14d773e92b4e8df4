// The toolbar's export progress pill: its texts, what it shows for each state
// of a tab's exports (read through a fake), that it takes no room when nothing
// is queued, and its look in the toolbar row.

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "app/export_pill.h"
#include "app/magic_button.h"
#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "ui/look/theme.h"
#include "app/toolbar.h"
#include "app_fixture.h"
#include "export/export_queue.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "ui/export/export_list.h"

namespace qf::test {
namespace {

using namespace ExportPillLook;

// Checks the pill first through its plain functions for texts, bar width and state, then as a
// widget in a real toolbar. There a fake source holds one progress value; setting it emits a
// signal, and the pill reads the value back. The toolbar test takes one pill through empty,
// running, failed, opened and cleared, and compares its neighbours' positions on the way. Its
// steps build on each other, as widths measured early are compared again later.
TEST(ExportPillTest, StatusTextsTruncateThePercentageAndRoundTheTimeLeft) {
    struct Case {
        double progress;
        std::optional<double> left;
        const char* want;
    };
    const QString dot = QString::fromUtf8("  \u00b7  ");
    // Percentages are cut and not rounded: 0.376 gives 37% and 0.999 gives 99%, so 100% does not
    // show early. Time is rounded to whole seconds first, so 59.6 becomes 60 and reads 1:00. From
    // an hour on it has three parts: 3725 is 1 hour, 2 minutes and 5 seconds. With no estimate the
    // time is left out.
    const std::vector<Case> cases{
        {0.376, std::nullopt, "37%"},
        {0.42, 65, "42%  \u00b7  1:05 left"},
        {0.999, 59.6, "99%  \u00b7  1:00 left"},
        {0.5, 3725, "50%  \u00b7  1:02:05 left"},
        {1.0, 0, "100%  \u00b7  0:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(statusText(c.progress, c.left), QString::fromUtf8(c.want)) << c.want;
    // The full bar is 72 wide, so half is 36, but at zero a stub of 4 remains.
    EXPECT_DOUBLE_EQ(barFill(0), 4);
    EXPECT_DOUBLE_EQ(barFill(0.5), 36);
    EXPECT_DOUBLE_EQ(barFill(1), 72);
    EXPECT_EQ(waitingText(0), "");
    EXPECT_EQ(waitingText(1), "+1");
    EXPECT_EQ(waitingText(3), "+3");
    EXPECT_EQ(outcomeText(Shows::failed), "Export failed");
    EXPECT_EQ(outcomeText(Shows::done), "Exported");
}

TEST(ExportPillTest, ARunningExportOutranksOutcomesAndAFailureOutranksSuccesses) {
    // The value is never reset between checks: each step adds a state that must win over those
    // already set.
    ExportProgress p;
    p.empty = false;
    EXPECT_EQ(shows(p), Shows::nothing);
    p.anyDone = true;
    EXPECT_EQ(shows(p), Shows::done);
    p.anyFailed = true;
    EXPECT_EQ(shows(p), Shows::failed);
    p.running = 0.2;
    EXPECT_EQ(shows(p), Shows::running);
}

// holds keeps each setHoldOpen call in order, so a missing or doubled call shows.
class FakeExports : public ExportProgressSource {
public:
    ExportProgress exportProgress() const override { return now; }
    void setHoldOpen(bool hold) override { holds.push_back(hold); }
    void set(ExportProgress p) {
        // The value is stored before the signal goes out, because a listener reads it back through
        // exportProgress().
        now = p;
        emit progressChanged();
    }
    ExportProgress now;
    std::vector<bool> holds;
};

class ExportPillRowTest : public AppFixture {};

TEST_F(ExportPillRowTest, ThePillFollowsTheExportsAndTakesNoRoomWhenNothingIsQueued) {
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    ThemeStore looks(*defaults);
    looks.resolve();
    MagicState state(clock);
    MagicAgent ai;
    AgentConnect connections;
    // Points the agent connections at a folder of the test's own and not at the user's home.
    connections.home = temp.file("home");
    auto* magic = new MagicButton(state, ai, connections);
    // Declared after the stores and states, so the window and its toolbar are destroyed first,
    // while what they refer to still exists.
    QWidget host;
    fillAsToolbar(host, {900, 44});
    auto* bar = new MainToolbar(ws, keys, magic, &host);
    bar->setModel(&ws.active());
    bar->fitBar(900 + Toolbar::kMargin);
    // Positions are measured below, so the toolbar has to finish settling first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->settlePending(); }, 30000));
    bar->move(0, (44 - bar->height()) / 2);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ExportProgressPill& pill = bar->exportPill();
    EXPECT_EQ(pill.source(), &ws.active().exports()) << "the shown tab's own queue";
    // Its list is the export list of that queue.
    ASSERT_TRUE(pill.makeList);
    // The list is made without a parent here, so the test owns and deletes it.
    std::unique_ptr<QWidget> list(pill.makeList(ws.active().exports()));
    auto* shownList = dynamic_cast<ExportList*>(list.get());
    ASSERT_NE(shownList, nullptr);
    EXPECT_TRUE(shownList->rows().isEmpty());
    EXPECT_FALSE(pill.isVisible());

    FakeExports exports;
    pill.setSource(&exports);
    processEvents();
    EXPECT_FALSE(pill.isVisible());
    // With nothing queued the Magic button follows the tabs' gap directly.
    const int tabsAlone = bar->tabs().geometry().right();
    // QRect's right() is the last pixel inside, so 1 is added to reach the edge before the gap of
    // 14. The same holds for the positions below.
    EXPECT_EQ(magic->geometry().left(), tabsAlone + 1 + 14);

    ExportProgress running;
    running.empty = false;
    running.running = 0.42;
    running.timeLeft = 65;
    running.waiting = 2;
    exports.set(running);
    processEvents();
    ASSERT_TRUE(pill.isVisible());
    EXPECT_EQ(pill.height(), 28);
    EXPECT_EQ(pill.geometry().left(), bar->tabs().geometry().right() + 1 + 14) << "after the tabs' 14-point gap";
    EXPECT_EQ(magic->geometry().left(), pill.geometry().right() + 1) << "the pill sits just before the Magic button";
    const int runningWidth = pill.width();
    // Waits for the status line to fade in fully, so the saved picture shows the finished look. Of
    // the pictures only the saving is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return magic->statusLine()->fade() == 1; }, 30000));
    EXPECT_TRUE(host.grab().toImage().save(QString(QF_BUILD_DIR) + "/app_toolbar_export_pill.png"));

    ExportProgress failed;
    failed.empty = false;
    // A success is set as well, so the pill has to choose the failure; its text gives it another
    // width than the running one.
    failed.anyDone = true;
    failed.anyFailed = true;
    exports.set(failed);
    processEvents();
    EXPECT_NE(pill.width(), runningWidth);
    EXPECT_TRUE(pill.grab().toImage().save(QString(QF_BUILD_DIR) + "/app_export_pill_failed.png"));

    // A click opens the list and holds finished exports while it is open.
    int lists = 0;
    // A blank widget replaces the export list, so only the opening is counted and the fake source
    // needs no rows.
    pill.makeList = [&](ExportProgressSource&) {
        ++lists;
        return new QWidget;
    };
    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_TRUE(pill.open());
    EXPECT_EQ(lists, 1);
    // The second click closes the list and ends the hold without making another list.
    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_FALSE(pill.open());
    EXPECT_EQ(exports.holds, (std::vector<bool>{true, false}));

    // Cleared: the pill goes, and the tabs take its room back.
    exports.set(ExportProgress{});
    processEvents();
    EXPECT_FALSE(pill.isVisible());
    EXPECT_EQ(bar->tabs().geometry().right(), tabsAlone);
    // The fake was declared after the window and is destroyed before it, so the pill must let go
    // of it first.
    pill.setSource(nullptr);
}

}  // namespace
}  // namespace qf::test
