// The transport bar: which controls each width leaves room for, the edit
// point jumps, and every control driving a real editor model (stepping,
// play and pause, loop, full screen, typed times), the zoom menu and the
// duration text; screenshots of the bar wide and tight.

#include <QLineEdit>
#include <QTest>

#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/timeline/level_meter.h"
#include "ui/viewer/timecode_field.h"
#include "ui/viewer/transport_bar.h"
#include "viewer_widgets_fixture.h"

namespace qf::test {
namespace {

using viewer::TransportBar;
namespace transport = viewer::transport;
using Room = transport::Room;

// Shared set-up for the tests that drive a real bar. Clicks go through the widgets by object name,
// and results are read back from the model's transport or from the bar. Three clips with a gap at
// 10–12 give uneven edit points, so a jump to the wrong one shows in the playhead.
class TransportBarTest : public ViewerWidgetsTest {
protected:
    void SetUp() override {
        ViewerWidgetsTest::SetUp();
        // Clips at 0–4, 4–10 and 12–15: edit points 0, 4, 10, 12, 15.
        load({{0, 4}, {4, 6}, {12, 3}});
        bar = std::make_unique<TransportBar>(*model);
        // 1000 is past the 790 threshold, so the edit jumps, zoom, loop, meters and duration are
        // all on show. Tests that click them or read the duration without resizing rely on this
        // width.
        bar->resize(1000, static_cast<int>(TransportBar::kHeight));
        bar->show();
        settle();
    }
    void TearDown() override {
        // The bar was built on a reference to the model, so it has to go before the base class
        // tears its part down.
        bar.reset();
        ViewerWidgetsTest::TearDown();
    }
    QWidget* child(const char* name) const { return bar->findChild<QWidget*>(QString::fromLatin1(name)); }
    // False both for a name that is not found and for a hidden control. isVisibleTo asks about
    // visibility relative to the bar, so the state of the bar's own window does not matter.
    bool shows(const char* name) const {
        QWidget* w = child(name);
        return w && w->isVisibleTo(bar.get());
    }
    void click(const char* name) {
        QWidget* w = child(name);
        // A failed assertion here leaves only this helper. The calling test carries on, so its
        // later checks may fail as well.
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    void at(double t) {
        model->transport().seek(t);
        settle();
    }

    std::unique_ptr<TransportBar> bar;
};

// The room changes at 525, 630 and 790, and each threshold belongs to the larger room. 524.9 is
// still tight, so a fractional width must not be rounded up before it is compared. Regular and
// wide share text size 20.
TEST(TransportRoom, SwitchesExactlyAtItsWidths) {
    struct Case {
        double width;
        Room room;
        double textSize;
    } cases[] = {
        {0, Room::tight, 13},      {524, Room::tight, 13},    {524.9, Room::tight, 13},
        {525, Room::compact, 16},  {629, Room::compact, 16},  {630, Room::regular, 20},
        {789, Room::regular, 20},  {790, Room::wide, 20},     {1000, Room::wide, 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transport::roomFor(c.width), c.room) << c.width;
        EXPECT_EQ(transport::timeTextSize(transport::roomFor(c.width)), c.textSize) << c.width;
    }
}

// At 30 fps half a frame is 1/60 s, about 0.0167 s. A playhead 0.4 of a frame (0.0133 s) past 10
// counts as on it, so the previous jump goes to 4. At 0.6 of a frame (0.02 s) the point at 10 is
// itself the previous edit.
TEST(TransportEdits, JumpsSkipAPointWithinHalfAFrame) {
    const std::vector<double> points{0, 4, 10, 12, 15};
    struct Case {
        double playhead;
        std::optional<double> previous;
        std::optional<double> next;
    } cases[] = {
        {0, std::nullopt, 4},
        {10, 4, 12},                       // on a point: both jumps pass it
        {10 + 0.4 / 30, 4, 12},            // within half a frame counts as on it
        {10 + 0.6 / 30, 10, 12},           // past half a frame: the point is behind
        {10 - 0.6 / 30, 4, 10},
        {15, 12, std::nullopt},            // at the last point
        {20, 15, std::nullopt},            // past it
    };
    for (const auto& c : cases) {
        // Exact equality works because a jump returns one of the given points unchanged, not a
        // computed time.
        EXPECT_EQ(transport::previousEdit(points, c.playhead, 30), c.previous) << c.playhead;
        EXPECT_EQ(transport::nextEdit(points, c.playhead, 30), c.next) << c.playhead;
    }
    EXPECT_EQ(transport::nextEdit({}, 0, 30), std::nullopt);
    // An unusable rate steps nowhere rather than to an endless time.
    EXPECT_EQ(transport::stepTarget(2, 0, 1), 2);
    // One frame back at 25 fps is 0.04 s, so 2 becomes 1.96. The comparison allows for
    // floating-point rounding.
    EXPECT_DOUBLE_EQ(transport::stepTarget(2, 25, -1), 2 - 1 / 25.0);
}

TEST(TransportZoom, LabelNamesThePresetInForce) {
    EXPECT_STREQ(transport::zoomTitle(std::nullopt), "Fit");
    EXPECT_STREQ(transport::zoomTitle(0.25), "25%");
    EXPECT_STREQ(transport::zoomTitle(2.0), "200%");
    EXPECT_STREQ(transport::zoomTitle(0.75), "Fit");  // not a preset
    // The presets run Fit, 25%, 50%, 100%, 200%, with Fit held as nullopt. The menu test picks its
    // items by these same positions.
    ASSERT_EQ(transport::zooms().size(), 5u);
    EXPECT_EQ(transport::zooms()[3].value, 1.0);
}

TEST_F(TransportBarTest, EachWidthShowsItsControls) {
    struct Case {
        int width;
        bool edits, zoom, loopAndMeters, duration;
        double textSize;
    } cases[] = {
        {500, false, false, false, false, 13},
        {524, false, false, false, false, 13},
        {525, true, true, false, false, 16},
        {629, true, true, false, false, 16},
        {630, true, true, true, false, 20},
        {789, true, true, true, false, 20},
        {790, true, true, true, true, 20},
    };
    for (const auto& c : cases) {
        // One bar is resized through all the cases, so this also covers controls coming back as
        // the room grows, not just the first layout.
        bar->resize(c.width, bar->height());
        settle();
        EXPECT_EQ(bar->measuredWidth(), c.width);
        for (const char* always : {"time", "backFrame", "play", "forwardFrame", "fullScreen"})
            EXPECT_TRUE(shows(always)) << always << " at " << c.width;
        EXPECT_EQ(shows("previousEdit"), c.edits) << c.width;
        EXPECT_EQ(shows("nextEdit"), c.edits) << c.width;
        EXPECT_EQ(shows("viewerZoom"), c.zoom) << c.width;
        EXPECT_EQ(shows("loop"), c.loopAndMeters) << c.width;
        EXPECT_EQ(shows("outputMeters"), c.loopAndMeters) << c.width;
        // A hidden duration is reported as empty text, so emptiness stands for visibility here.
        EXPECT_EQ(!bar->durationShown().isEmpty(), c.duration) << c.width;
        EXPECT_EQ(bar->timeField()->textSize(), c.textSize) << c.width;

        // Nothing overlaps: the centred transport row clears both side groups.
        std::vector<QWidget*> shown;
        // Only direct children are compared, since nested widgets lie inside their parents by
        // design and their geometry uses other coordinates. Hidden ones are left out because they
        // take up no room in the row.
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(bar.get())) shown.push_back(w);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString()
                    << " at " << c.width;
    }
}

TEST_F(TransportBarTest, StepsMoveOneFrameAndPause) {
    // Stepping back from 0 would give -1/30, so the result has to be held at 0.
    click("backFrame");  // at 0: stays at 0
    EXPECT_EQ(model->transport().playhead(), 0);
    click("forwardFrame");
    EXPECT_DOUBLE_EQ(model->transport().playhead(), 1 / 30.0);
    click("forwardFrame");
    EXPECT_DOUBLE_EQ(model->transport().playhead(), 2 / 30.0);
    click("backFrame");
    EXPECT_DOUBLE_EQ(model->transport().playhead(), 1 / 30.0);

    model->transport().play();
    // Without this check the final expectation would also pass if playback had never started.
    ASSERT_TRUE(model->transport().isPlaying());
    click("forwardFrame");
    EXPECT_FALSE(model->transport().isPlaying());  // a step stops playback first
}

TEST_F(TransportBarTest, PlayButtonPlaysAndPauses) {
    viewer::PlayButton* play = bar->playButton();
    EXPECT_EQ(play->symbol(), "play.fill");
    EXPECT_EQ(play->toolTip(), "Play / Pause (Space)");
    click("play");
    ASSERT_TRUE(model->transport().isPlaying());
    // The symbol names what the next click will do: pause while playing, play while stopped.
    EXPECT_EQ(play->symbol(), "pause.fill");
    click("play");
    EXPECT_FALSE(model->transport().isPlaying());
    EXPECT_EQ(play->symbol(), "play.fill");
    // Only the circle takes the click, not the square's corners.
    QTest::mouseClick(play, Qt::LeftButton, {}, QPoint(1, 1));
    settle();
    // Playback was stopped before the corner click, so a button that took it would now be playing.
    EXPECT_FALSE(model->transport().isPlaying());
}

TEST_F(TransportBarTest, EditJumpsMoveThePlayhead) {
    click("previousEdit");  // at 0: nothing before
    EXPECT_EQ(model->transport().playhead(), 0);
    click("nextEdit");
    EXPECT_EQ(model->transport().playhead(), 4);
    click("nextEdit");
    EXPECT_EQ(model->transport().playhead(), 10);
    // Exactly on a point: the one before it, not the point itself.
    click("previousEdit");
    EXPECT_EQ(model->transport().playhead(), 4);

    // Playing with a point ahead: the jump pauses playback.
    model->transport().play();
    click("nextEdit");
    EXPECT_FALSE(model->transport().isPlaying());
    EXPECT_EQ(model->transport().playhead(), 10);

    // At the last point there is nowhere to go and playback goes on.
    at(0);
    model->transport().play();
    // The playhead takes its time from the engine on a tick, so both calls are needed to bring it
    // to 15 while playback is still running.
    lastEngine->setCurrentTime(15);
    model->transport().tick();
    ASSERT_TRUE(model->transport().isPlaying());
    const double before = model->transport().playhead();
    ASSERT_EQ(before, 15);
    click("nextEdit");
    EXPECT_TRUE(model->transport().isPlaying());
    EXPECT_EQ(model->transport().playhead(), before);
}

TEST_F(TransportBarTest, LoopAndFullScreenSwitch) {
    auto* loop = bar->findChild<IconButton*>("loop");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->toolTip(), "Loop Playback (L)");
    const bool before = model->transport().loop();
    click("loop");
    EXPECT_EQ(model->transport().loop(), !before);
    // The fallback passed here is the old value, so the check fails if the click changed the
    // transport without storing the setting.
    EXPECT_EQ(defaults->boolValue("loopPlayback", before), !before);
    click("loop");
    EXPECT_EQ(model->transport().loop(), before);

    shell.viewerWindow = true;
    EXPECT_EQ(child("fullScreen")->toolTip(), "Full Screen Viewer (F)");
    click("fullScreen");
    // The two full screen buttons swap places with this state: entering hides one and shows the
    // other, and leaving reverses it.
    EXPECT_TRUE(model->state().viewerOnly());
    EXPECT_FALSE(shows("fullScreen"));
    ASSERT_TRUE(shows("exitFullScreen"));
    EXPECT_EQ(child("exitFullScreen")->toolTip(), "Exit Full Screen (F or Esc)");
    click("exitFullScreen");
    EXPECT_FALSE(model->state().viewerOnly());
    EXPECT_TRUE(shows("fullScreen"));
}

TEST_F(TransportBarTest, TypedTimeJumpsThePlayhead) {
    viewer::LiveTimecodeField* field = bar->timeField();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(12, 13));
    ASSERT_TRUE(field->editing());
    field->editor()->setText("00:00:05:07");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    settle();
    // Frame 7 after 5 s at 30 fps is frame 157, about 5.233 s. Read back as a timecode, 157 is 5
    // whole seconds and 7 frames, which is the text expected below.
    EXPECT_DOUBLE_EQ(model->transport().playhead(), 5 + 7 / 30.0);
    // The field follows the clock as the model ticks.
    model->transport().tick();
    settle();
    EXPECT_EQ(field->displayText(), "00:00:05:07");
}

TEST_F(TransportBarTest, ZoomMenuReportsPicks) {
    viewer::ZoomMenuButton* menu = bar->zoomMenu();
    EXPECT_EQ(menu->title(), "Fit");
    EXPECT_EQ(menu->toolTip(), "Viewer zoom");
    std::vector<std::optional<double>> picks;
    QObject::connect(bar.get(), &TransportBar::zoomPicked, [&](std::optional<double> z) { picks.push_back(z); });
    const QList<QAction*> items = menu->menu()->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), "Fit");
    EXPECT_EQ(items[4]->text(), "200%");
    items[2]->trigger();
    items[0]->trigger();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0], 0.5);
    EXPECT_EQ(picks[1], std::nullopt);
    // The bar shows what the viewer holds, not what was picked.
    EXPECT_EQ(menu->title(), "Fit");
    // The title changes through setZoom, which takes the zoom in force. 0.75 matches no preset, so
    // the label falls back to Fit instead of keeping 50%.
    bar->setZoom(0.5);
    EXPECT_EQ(menu->title(), "50%");
    bar->setZoom(0.75);
    EXPECT_EQ(menu->title(), "Fit");
}

TEST_F(TransportBarTest, DurationFollowsTheTimeStyle) {
    // The duration is the end of the last clip, 12 + 3 = 15 s. Nothing is settled between a style
    // change and the next read, so the text must be current at once.
    EXPECT_EQ(bar->durationShown(), "/ 00:00:15:00");
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    EXPECT_EQ(bar->durationShown(), "/ 0:15.00");
    ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
    load({{0, 1.5}}, 24);
    // 1.5 s at 24 fps is 36 frames, or one second and 12 frames. At the earlier 30 fps it would
    // read 15 frames, so this also shows that the new rate is used.
    EXPECT_EQ(bar->durationShown(), "/ 00:00:01:12");
    load({});
    EXPECT_EQ(bar->durationShown(), "/ 00:00:00:00");
}

TEST_F(TransportBarTest, OutputMetersShowTheProgramsSides) {
    auto meters = bar->findChildren<LevelMeter*>();
    ASSERT_EQ(meters.size(), 2);
    EXPECT_EQ(child("outputMeters")->toolTip(), "Output level, left and right");
    EXPECT_EQ(child("outputMeters")->height(), 24);
    EXPECT_EQ(meters[0]->width(), 4);
    // Left edges are compared, so the gap of 6 is one meter's width plus the space. Its positive
    // sign also puts the first meter on the left.
    EXPECT_EQ(meters[1]->x() - meters[0]->x(), 6);  // 4 wide, 2 apart
}

TEST_F(TransportBarTest, Screenshots) {
    load({{0, 4}, {4, 6}, {12, 3}});
    model->transport().seek(5.5);
    model->transport().tick();
    // The loop button appears from 630 up, so its switched-on look is seen only in the wide and
    // playing pictures.
    model->transport().setLoop(true);
    bar->resize(1000, bar->height());
    // The resize has to be settled before the picture is taken, so that the layout for the new
    // width is the one drawn.
    settle();
    const QImage wide = shoot(*bar, "transport_bar_wide.png");
    // The play button's disc is drawn in the text colour at the bar's centre.
    const QColor centre = wide.pixelColor(wide.width() / 2 - 2 * 10, wide.height() / 2);
    EXPECT_GT(centre.lightness(), 150);
    // 600 falls in the compact room (525 to 629), 480 below in the tight one, and 900 in the wide
    // one again.
    bar->resize(600, bar->height());
    settle();
    shoot(*bar, "transport_bar_compact.png");
    bar->resize(480, bar->height());
    settle();
    shoot(*bar, "transport_bar_tight.png");
    model->transport().play();
    bar->resize(900, bar->height());
    settle();
    shoot(*bar, "transport_bar_playing.png");
}

}  // namespace
}  // namespace qf::test
