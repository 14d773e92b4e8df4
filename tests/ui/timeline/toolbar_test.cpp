// The timeline toolbar and its range readout over a real editor model: the
// tool keys, Split and Delete, the five switches and Zoom to Fit act on the
// model; the readout shows and clears the in/out range in the user's time
// style. The bar is written to the build folder's screenshots/ for a look.

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "commands_fixture.h"
#include "editor/timeline_view_state.h"
#include "ui/timeline/range_readout.h"
#include "ui/timeline/timeline_toolbar.h"

namespace qf::test {
namespace {

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

class ToolbarFixture : public CommandsFixture {
protected:
    void SetUp() override { ThemeStore::shared().setTimeStyle(TimeStyle::timecode); }
    void TearDown() override {
        bar.reset();
        ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
    }

    TimelineToolbar& show(int width = 1100) {
        bar = std::make_unique<TimelineToolbar>(model());
        bar->resize(width, 44);
        bar->show();
        QCoreApplication::processEvents();
        return *bar;
    }
    // A project of one 30 fps video track with a clip 0 … 10 s.
    void putClip() {
        Project p = model().project();
        p.clips = std::vector<Clip>{clipOn(p.videoTracks[0].id, ClipKind::solid, 0, 10)};
        setProject(model(), p);
    }
    void setRange(std::optional<double> in, std::optional<double> out) {
        model().mutate([&](Project& p) {
            p.inPoint = in;
            p.outPoint = out;
        });
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TimelineToolbar> bar;
};

TEST_F(ToolbarFixture, ExactlyOneToolKeyIsOnAndAClickSetsTheTool) {
    TimelineToolbar& t = show();
    EXPECT_TRUE(t.selectKey()->on());
    EXPECT_FALSE(t.cutKey()->on());
    click(t.cutKey());
    EXPECT_EQ(model().state().tool(), Tool::cut);
    EXPECT_FALSE(t.selectKey()->on());
    EXPECT_TRUE(t.cutKey()->on());
    // Clicking the current tool sets the same value again.
    click(t.cutKey());
    EXPECT_EQ(model().state().tool(), Tool::cut);
    model().state().setTool(Tool::move);  // from elsewhere (a key)
    EXPECT_TRUE(t.selectKey()->on());
    EXPECT_FALSE(t.cutKey()->on());
    EXPECT_EQ(t.selectKey()->toolTip(), "Select (V or A)");
    EXPECT_EQ(t.cutKey()->size(), QSize(30, 24));
}

TEST_F(ToolbarFixture, DeleteIsEnabledOnlyWithASelectionAndSplitAlways) {
    putClip();
    TimelineToolbar& t = show();
    const std::size_t steps = model().history().undoStack().size();
    // Nothing selected: drawn disabled, and a click does nothing.
    EXPECT_FALSE(t.deleteButton()->isEnabled());
    click(t.deleteButton());
    EXPECT_EQ(model().project().clips.size(), 1u);
    EXPECT_EQ(model().history().undoStack().size(), steps);
    // Captions alone leave it disabled.
    model().state().setCaptionSelection({"x@0"});
    EXPECT_FALSE(t.deleteButton()->isEnabled());
    // Split is never disabled: over no clip it finds nothing to split.
    EXPECT_TRUE(t.splitButton()->isEnabled());
    model().transport().seek(12);
    click(t.splitButton());
    EXPECT_EQ(model().history().undoStack().size(), steps);
    // Over the clip it splits, one step.
    model().transport().seek(4);
    click(t.splitButton());
    EXPECT_EQ(model().project().clips.size(), 2u);
    EXPECT_EQ(model().history().undoStack().size(), steps + 1);
    // A selected clip enables Delete, which removes it as one step.
    model().state().setSelection({model().project().clips[0].id});
    EXPECT_TRUE(t.deleteButton()->isEnabled());
    click(t.deleteButton());
    EXPECT_EQ(model().project().clips.size(), 1u);
    EXPECT_EQ(model().history().undoStack().size(), steps + 2);
    EXPECT_FALSE(t.deleteButton()->isEnabled());
    EXPECT_EQ(t.splitButton()->toolTip(), "Split at Playhead (Ctrl+K)");
}

TEST_F(ToolbarFixture, DeleteWithOnlyALibraryItemSelectedRemovesIt) {
    Project p = model().project();
    MediaAsset a;
    a.name = "Unused";
    a.kind = MediaKind::audio;
    a.path = "/nowhere/unused.wav";
    p.assets.push_back(a);
    setProject(model(), p);
    TimelineToolbar& t = show();
    EXPECT_FALSE(t.deleteButton()->isEnabled());
    model().state().setMediaSelection({a.id});
    EXPECT_TRUE(t.deleteButton()->isEnabled());
    click(t.deleteButton());
    EXPECT_TRUE(model().project().assets.empty());
}

TEST_F(ToolbarFixture, SwitchChipsFlipTheEditorSettingsAndStoreThem) {
    TimelineToolbar& t = show();
    struct Chip {
        ToggleChip* chip;
        std::function<bool()> value;
        const char* key;  // the user default it is stored under, if any
    };
    EditorModel& m = model();
    const std::vector<Chip> chips = {
        {t.stripChip(), [&] { return m.state().thumbnails(); }, "thumbnails"},
        {t.snapChip(), [&] { return m.state().snapping(); }, nullptr},
        {t.stickyChip(), [&] { return m.state().sticky(); }, "stickyEdges"},
        {t.skimChip(), [&] { return m.state().skimming(); }, nullptr},
        {t.audioChip(), [&] { return m.state().audioScrub(); }, nullptr},
    };
    const std::size_t steps = m.history().undoStack().size();
    for (const Chip& c : chips) {
        const bool before = c.value();
        EXPECT_EQ(c.chip->on(), before) << c.chip->title().toStdString();
        click(c.chip);
        EXPECT_EQ(c.value(), !before) << c.chip->title().toStdString();
        EXPECT_EQ(c.chip->on(), !before) << c.chip->title().toStdString();
        if (c.key) {
            EXPECT_EQ(m.defaults().boolValue(c.key, before), !before) << c.key;
        }
        click(c.chip);
        EXPECT_EQ(c.value(), before) << c.chip->title().toStdString();
    }
    // Settings, not edits.
    EXPECT_EQ(m.history().undoStack().size(), steps);
    EXPECT_EQ(t.audioChip()->toolTip(),
              "Audio Scrubbing (Shift+S): hear sound while dragging the playhead or skimming");
}

TEST_F(ToolbarFixture, ChipAndActionColoursFollowOnAndHover) {
    // On: dim to full text; off: dim at 0.2, rising to 0.6 on hover.
    EXPECT_EQ(toolbar::chipTextColor(true, 0), Theme::textDim());
    EXPECT_EQ(toolbar::chipTextColor(true, 1), Theme::text());
    EXPECT_NEAR(toolbar::chipTextColor(false, 0).alphaF(), 0.2, 0.01);
    EXPECT_NEAR(toolbar::chipTextColor(false, 1).alphaF(), 0.6, 0.01);
    EXPECT_EQ(toolbar::chipTextColor(false, 1).rgb(), Theme::textDim().rgb());
    EXPECT_EQ(toolbar::actionTextColor(0), Theme::textDim());
    EXPECT_EQ(toolbar::actionTextColor(1), Theme::text());
    EXPECT_DOUBLE_EQ(toolbar::actionOpacity(false), 0.4);
    EXPECT_DOUBLE_EQ(toolbar::actionOpacity(true), 1);
}

TEST_F(ToolbarFixture, ZoomToFitFitsTheCutWithoutAnUndoStep) {
    putClip();
    TimelineToolbar& t = show();
    model().view().setView(300.0, 50.0, std::nullopt, std::nullopt);
    const std::size_t steps = model().history().undoStack().size();
    click(t.zoomToFitButton());
    EXPECT_DOUBLE_EQ(model().view().pps(), (model().view().viewWidth() - 80) / 10);
    EXPECT_DOUBLE_EQ(model().view().scrollX(), 0);
    EXPECT_EQ(model().history().undoStack().size(), steps);
    EXPECT_EQ(t.zoomToFitButton()->size(), QSize(28, 28));
}

TEST_F(ToolbarFixture, RangeReadoutComesAndGoesWithTheRangePoints) {
    putClip();
    TimelineToolbar& t = show();
    EXPECT_EQ(t.rangeReadout(), nullptr);
    const int chipsAt = t.stripChip()->x();
    setRange(2, std::nullopt);
    ASSERT_NE(t.rangeReadout(), nullptr);
    QCoreApplication::processEvents();
    // It sits after Delete with 8 + 4 points between them.
    const QRect readout = t.rangeReadout()->geometry().translated(t.rangeReadout()->parentWidget()->pos());
    EXPECT_EQ(readout.left() - t.deleteButton()->geometry().right() - 1, 12);
    EXPECT_EQ(readout.height(), 24);
    setRange(std::nullopt, std::nullopt);
    EXPECT_EQ(t.rangeReadout(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.stripChip()->x(), chipsAt);
}

class ReadoutFixture : public ToolbarFixture {
protected:
    RangeReadout& readout() {
        if (!bar) show();
        EXPECT_NE(bar->rangeReadout(), nullptr);
        return *bar->rangeReadout();
    }
};

TEST_F(ReadoutFixture, LengthTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {9.94, "9.9s"},   {9.96, "10.0s"}, {0, "0.0s"},       {10.4, "10s"},         {10.5, "11s"},
        {59.6, "60s"},    {60, "1:00"},    {75, "1:15"},      {3725, "1:02:05"},     {3599.6, "1:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(RangeReadout::length(c.seconds), c.text) << c.seconds;
    EXPECT_FALSE(RangeReadout::length(std::nan("")).isEmpty());
}

TEST_F(ReadoutFixture, PointsShowTheirTimesAndTheLengthOfTheRange) {
    putClip();  // 10 s at 30 fps
    // Only an out point: the in point shows 0, the length runs from 0.
    setRange(std::nullopt, 4.5);
    RangeReadout& r = readout();
    EXPECT_EQ(r.inButton()->timeText(), "00:00:00:00");
    EXPECT_EQ(r.outButton()->timeText(), "00:00:04:15");
    EXPECT_EQ(r.lengthText(), QString::fromUtf8("\u00B7 4.5s"));
    // Only an in point: the out point shows the duration.
    setRange(2, std::nullopt);
    EXPECT_EQ(r.inButton()->timeText(), "00:00:02:00");
    EXPECT_EQ(r.outButton()->timeText(), "00:00:10:00");
    EXPECT_EQ(r.lengthText(), QString::fromUtf8("\u00B7 8.0s"));
    // In later than out: each point its own time, the length their distance.
    setRange(7, 3);
    EXPECT_EQ(r.inButton()->timeText(), "00:00:07:00");
    EXPECT_EQ(r.outButton()->timeText(), "00:00:03:00");
    EXPECT_EQ(r.lengthText(), QString::fromUtf8("\u00B7 4.0s"));
    // Closer than a frame: both points, no length.
    setRange(5, 5.01);
    EXPECT_TRUE(r.lengthText().isEmpty());
    EXPECT_EQ(r.outButton()->timeText(), "00:00:05:00");
    // The time style switches both times at once, with no project change.
    setRange(2, 6.25);
    const std::size_t steps = model().history().undoStack().size();
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    EXPECT_EQ(r.inButton()->timeText(), "0:02.00");
    EXPECT_EQ(r.outButton()->timeText(), "0:06.25");
    EXPECT_EQ(model().history().undoStack().size(), steps);
    EXPECT_EQ(r.inButton()->toolTip(), "Go to In (I sets it)");
    EXPECT_EQ(r.outButton()->toolTip(), "Go to Out (O sets it)");
    EXPECT_EQ(r.clearButton()->toolTip(), "Clear In and Out (Shift+X)");
}

TEST_F(ReadoutFixture, PointsSeekAndTheCrossClearsBothAsOneStep) {
    putClip();
    setRange(2.01, 6.5);
    RangeReadout& r = readout();
    click(r.inButton());
    EXPECT_DOUBLE_EQ(model().transport().playhead(), 2.0);  // on the frame grid
    click(r.outButton());
    EXPECT_DOUBLE_EQ(model().transport().playhead(), 6.5);
    const std::size_t steps = model().history().undoStack().size();
    click(r.clearButton());
    EXPECT_FALSE(model().project().inPoint);
    EXPECT_FALSE(model().project().outPoint);
    EXPECT_EQ(model().history().undoStack().size(), steps + 1);
    EXPECT_EQ(bar->rangeReadout(), nullptr);
    model().history().undo();
    EXPECT_EQ(model().project().inPoint, 2.01);
    EXPECT_EQ(model().project().outPoint, 6.5);
}

TEST_F(ToolbarFixture, Screenshot) {
    putClip();
    model().state().setSelection({model().project().clips[0].id});
    setRange(2, 6.5);
    TimelineToolbar& t = show(1100);
    const QImage img = t.grab().toImage();
    // The bar's panel colour under the chips' row, and the tool plate's bg colour.
    EXPECT_EQ(img.pixelColor(600, 40).rgb(), Theme::panel().rgb());
    const QPoint plate = t.selectKey()->parentWidget()->geometry().topLeft() + QPoint(1, 14);
    EXPECT_EQ(img.pixelColor(plate).rgb(), Theme::bg().rgb());
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/timeline_toolbar.png"));

    // The light look: the same bar in its colours.
    const AppTheme was = Theme::current();
    Theme::setCurrent(AppTheme::light);
    const QImage light = t.grab().toImage();
    Theme::setCurrent(was);
    EXPECT_EQ(light.pixelColor(600, 40).rgb(), colorOf(Palette::of(AppTheme::light).panel).rgb());
    EXPECT_TRUE(light.save(dir + "/timeline_toolbar_light.png"));
}

}  // namespace
}  // namespace qf::test
