// The value row's thin slider: where a click lands, the double-click reset
// inside the gesture, and exactly one begin and one end per gesture. Also the
// section header's menu, link and dot.

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/small_buttons.h"

namespace qf::inspector {
namespace {

// The values imply a knob 13 points wide: 113 − 13 leaves 100 of travel. A click is measured at
// the knob's centre, so 56.5 gives (56.5 − 6.5) / 100 = 0.5, and positions within half a knob of
// either end are held to 0 or 1.
TEST(ThinSliderMathTest, TheKnobTravelsTheWidthLessItself) {
    EXPECT_DOUBLE_EQ(sliderTravel(113), 100);
    EXPECT_DOUBLE_EQ(sliderTravel(10), 1);  // never below one point
    EXPECT_DOUBLE_EQ(sliderFraction(0, 113), 0);
    EXPECT_DOUBLE_EQ(sliderFraction(6.5, 113), 0);
    EXPECT_DOUBLE_EQ(sliderFraction(56.5, 113), 0.5);
    EXPECT_DOUBLE_EQ(sliderFraction(113, 113), 1);
    // With the travel held at 1 this is (7 − 6.5) / 1 = 0.5. Without that floor a 10-point track
    // would divide by −3.
    EXPECT_DOUBLE_EQ(sliderFraction(7, 10), 0.5);
    EXPECT_DOUBLE_EQ(knobLeft(0.5, 113), 50);
    EXPECT_DOUBLE_EQ(knobLeft(2, 113), 100);  // drawn held to the ends
    const std::pair<qint64, double> last{1000, 40};
    // 200 ms and 4 points after the first click are both inside the limits, so this one counts as
    // the second.
    EXPECT_TRUE(secondClick(true, last, 1200, 44, 400));
    EXPECT_FALSE(secondClick(false, last, 1200, 44, 400));   // no reset: no double clicks
    // Exactly 400 ms later is already too late: the interval itself is excluded.
    EXPECT_FALSE(secondClick(true, last, 1400, 44, 400));    // too late
    EXPECT_FALSE(secondClick(true, last, 1200, 45, 400));    // 5 points away
    EXPECT_FALSE(secondClick(true, std::nullopt, 1200, 40, 400));
}

// A double click as the platform delivers it: press, release, press, the
// double-click event, release.
void doubleClick(QWidget* w, QPoint at) {
    // This click supplies the time and place that the next press is compared with.
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    // Sent while the second press is still held. A row that took this event for another press
    // would open a third bracket, which the expected logs below would show.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Builds one row in its own window and records its callbacks in order: the log shows how changes
// sit between begin and end, and the values show what was reported.
class ThinSliderTest : public ::testing::Test {
protected:
    // The window goes first: its rows report to the members below while they close.
    void TearDown() override { window.reset(); }
    // The row starts at the middle of its range, so −50 to 50 starts at 0. The callbacks write
    // into this fixture, which therefore has to outlive the row.
    void make(QString label, double lo, double hi, bool logarithmic = false) {
        window = std::make_unique<QWidget>();
        window->resize(300, 40);
        ParamRow::Setup s{.icon = "sun.max", .label = std::move(label), .value = (lo + hi) / 2, .lo = lo, .hi = hi,
                          .logarithmic = logarithmic,
                          .onEditing = [this](bool on) { log << (on ? "begin" : "end"); },
                          .onChange = [this](double v) {
                              log << "change";
                              values.push_back(v);
                          },
                          .labelWidth = 52};
        // The window is the row's parent and deletes it; the raw pointer is valid only while that
        // window lives.
        row = new ParamRow(std::move(s), window.get());
        row->setGeometry(0, 0, 300, ParamRow::kHeight);
        window->show();
        // Lets the events caused by showing the window run before a test sends mouse input.
        QCoreApplication::processEvents();
    }
    // The inverse of sliderFraction: half a knob in from the track's left edge, then the fraction
    // of the travel. The 52 must equal the labelWidth given in make(), or the points miss their
    // fractions. Rounding to a whole pixel is why tests that use this compare with a tolerance.
    QPoint at(double fraction) const {
        const QRectF t = trackRect(row->width(), row->height(), 52);
        return QPointF(t.left() + kKnob / 2 + fraction * sliderTravel(t.width()), t.center().y()).toPoint();
    }
    int count(const QString& what) const { return int(log.count(what)); }
    // Members are destroyed in reverse order, so without the reset in TearDown the log and the
    // values would be gone before the window and its row.
    std::unique_ptr<QWidget> window;
    ParamRow* row = nullptr;
    QStringList log;
    std::vector<double> values;
};

TEST_F(ThinSliderTest, AClickJumpsThereInOneBracket) {
    make("Contrast", -50, 50);
    const QRectF t = trackRect(row->width(), row->height(), 52);
    // 3 points in from the edge is less than half a knob, so the fraction is held to 0 and the
    // value is exactly the low end. One point from the right edge gives exactly the high end in
    // the same way.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(int(t.left()) + 3, int(t.center().y())));
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    EXPECT_DOUBLE_EQ(values.back(), -50);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(int(t.right()) - 1, int(t.center().y())));
    EXPECT_DOUBLE_EQ(values.back(), 50);
}

TEST_F(ThinSliderTest, ADragIsOneBracketWithManyChanges) {
    make("Contrast", -50, 50);
    QTest::mousePress(row, Qt::LeftButton, {}, at(0.2));
    // The moves are sent one by one while the button is down. Only a minimum number of changes is
    // checked below, so a repeated value need not be reported.
    for (double f = 0.3; f <= 0.9; f += 0.1) QTest::mouseMove(row, at(f));
    QTest::mouseRelease(row, Qt::LeftButton, {}, at(0.9));
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_GE(count("change"), 5);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    // 0.9 of the way from −50 to 50 is 40; the tolerance covers the pixel rounding.
    EXPECT_NEAR(values.back(), 40, 1);
}

TEST_F(ThinSliderTest, ADoubleClickResetsInsideItsSecondBracket) {
    make("Contrast", -50, 50);
    doubleClick(row, at(0.8));
    // First click: a change to the place; second: the value stays and the reset comes before the end.
    EXPECT_EQ(log, (QStringList{"begin", "change", "end", "begin", "change", "end"}));
    // The first click lands at −50 + 0.8 × 100 = 30. The second change is the reset value 0, not
    // another 30, so the second press itself reported no value.
    EXPECT_NEAR(values[0], 30, 1);
    EXPECT_DOUBLE_EQ(values[1], 0);
    // A third click counts as a first again.
    log.clear();
    values.clear();
    // This follows the double click at the same spot. If the reset left its click remembered, this
    // one would pair with it and report 0 instead of 30.
    QTest::mouseClick(row, Qt::LeftButton, {}, at(0.8));
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    EXPECT_NEAR(values[0], 30, 1);
}

TEST_F(ThinSliderTest, WithoutAResetQuickClicksAreOrdinary) {
    make("Grain", 5, 1000);  // an unlisted label whose range does not cross 0
    // With no reset value there is no double click either, so both clicks go through the ordinary
    // path and report the same place twice.
    EXPECT_FALSE(row->resetValue());
    EXPECT_TRUE(row->toolTip().isEmpty());
    doubleClick(row, at(0.5));
    EXPECT_EQ(log, (QStringList{"begin", "change", "end", "begin", "change", "end"}));
    EXPECT_DOUBLE_EQ(values[0], values[1]);
}

TEST_F(ThinSliderTest, ClicksApartOrDraggedAreNotADoubleClick) {
    make("Contrast", -50, 50);
    QTest::mouseClick(row, Qt::LeftButton, {}, at(0.2));
    // 8 pixels is past the 5-point limit, so the second click jumps to its own place instead of
    // resetting.
    QTest::mouseClick(row, Qt::LeftButton, {}, at(0.2) + QPoint(8, 0));
    EXPECT_EQ(count("change"), 2);
    EXPECT_NE(values[0], values[1]);
    // A second press dragged sideways by 3 points or more is an ordinary drag.
    log.clear();
    values.clear();
    QTest::mouseClick(row, Qt::LeftButton, {}, at(0.5));
    // This press is where the first click was, so by place it could be a second click; the
    // 20-pixel move that follows turns it into a drag.
    QTest::mousePress(row, Qt::LeftButton, {}, at(0.5));
    QTest::mouseMove(row, at(0.5) + QPoint(20, 0));
    QTest::mouseRelease(row, Qt::LeftButton, {}, at(0.5) + QPoint(20, 0));
    EXPECT_EQ(count("begin"), 2);
    EXPECT_EQ(count("end"), 2);
    // The middle of this range is 0, which is also the reset value. A result above 0 shows that
    // the drag moved the value and that no reset overwrote it on release.
    EXPECT_GT(values.back(), 0);
}

TEST_F(ThinSliderTest, ALogarithmicRowMeetsInTheMiddleAtTheGeometricMean) {
    make("Speed", 10, 1000, true);
    QTest::mouseClick(row, Qt::LeftButton, {}, at(0.5));
    // √(10 × 1000) = 100, whereas a linear row would give 505 here. The tolerance is wider because
    // on this scale a pixel is a ratio, not a fixed step.
    EXPECT_NEAR(values.back(), 100, 2);
    EXPECT_DOUBLE_EQ(*row->resetValue(), 100);
}

TEST(InspectorSectionTest, TheHeaderOffersItsMenuLinkAndDotByTheRules) {
    bool stored = false;
    // The callback receives true when the section folds, so the section starts open here.
    InspectorSection s("Hue/Saturation", false, [&](bool c) { stored = c; });
    EXPECT_EQ(s.shownTitle(), "HUE/SATURATION");
    s.setMarked(true);
    EXPECT_FALSE(s.dotShown());  // never while open
    // Folding reports through the callback and lets the dot set above appear.
    s.toggle();
    EXPECT_TRUE(stored);
    EXPECT_TRUE(s.dotShown());

    SectionMenu none;
    none.copyable = false;
    s.setMenu(none);
    EXPECT_FALSE(s.menuOffered());
    s.setAction("Add", [] {});
    s.show();
    // isVisibleTo asks whether the link would show if the section did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(s.link()->isVisibleTo(&s));  // folded
    s.toggle();
    EXPECT_TRUE(s.link()->isVisibleTo(&s));

    SectionMenu copyOnly;
    s.setMenu(copyOnly);
    EXPECT_TRUE(s.menuOffered());
    EXPECT_FALSE(s.menuVisible());  // until the pointer comes in
    // The section is open and the link was visible a moment ago: an offered menu takes its place,
    // even while the menu itself is still hidden.
    EXPECT_FALSE(s.link()->isVisibleTo(&s));
    const auto entries = menuEntries("Levels", copyOnly);
    ASSERT_EQ(entries.size(), 2u);  // no separator without Reset or Remove
    // Neither callback is set. Copy and Paste stay in the list, disabled, so their positions do
    // not shift.
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_FALSE(entries[1].enabled);
}

TEST(InspectorSectionTest, PasteResetAndRemovePostTheDiscardNoticeCopyDoesNot) {
    int posted = 0;
    QObject listener;
    // The notice comes from a shared object that outlives this test. The listener is the
    // connection's context, so its destruction ends the connection before the captured counter
    // goes away.
    QObject::connect(&FocusDiscard::shared(), &FocusDiscard::posted, &listener, [&] { ++posted; });
    QStringList ran;
    SectionMenu m{.copy = [&] { ran << "copy"; }, .paste = [&] { ran << "paste"; }, .copyable = true,
                  .reset = [&] { ran << "reset"; }, .resettable = true, .remove = [&] { ran << "remove"; }};
    // The order is Copy, Paste, separator, Reset, Remove, which the indices below rely on.
    const auto entries = menuEntries("Levels", m);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[2].separator);
    entries[0].action();
    EXPECT_EQ(posted, 0);
    entries[1].action();
    entries[3].action();
    entries[4].action();
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(ran, (QStringList{"copy", "paste", "reset", "remove"}));
}

TEST(SmallButtonsTest, TheRampTooltipAndTheGoToColorOrange) {
    EXPECT_EQ(rampHelp(true, std::nullopt), "Remove the speed ramp");
    EXPECT_EQ(rampHelp(false, std::nullopt), "Speed ramp: ease into and out of the speed");
    // A given text wins in both states; the ramp's own two texts are used only without one.
    EXPECT_EQ(rampHelp(true, QString("Remove the zoom")), "Remove the zoom");
    EXPECT_EQ(rampHelp(false, QString("Remove the zoom")), "Remove the zoom");
    EXPECT_EQ(goToColorOrange(true), QColor(217, 101, 15));
    EXPECT_EQ(goToColorOrange(false), QColor(255, 154, 77));
    int clicks = 0;
    RampButton ramp(false, std::nullopt, [&] { ++clicks; });
    ramp.show();
    QTest::mouseClick(&ramp, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ramp.toolTip(), "Speed ramp: ease into and out of the speed");
    TurnButton turn("rotate.left", "Rotate left 90°", [&] { ++clicks; });
    // The size holds without a layout or a show, so the button sets it itself.
    EXPECT_EQ(turn.size(), QSize(38, 24));
    EXPECT_EQ(turn.toolTip(), QString::fromUtf8("Rotate left 90°"));
}

TEST(SegmentsTest, TheChosenSegmentReportsNothingAnotherReportsItsValue) {
    QStringList picked;
    Segments s({{"0", "Green"}, {"1", "Blue"}}, "0");
    s.resize(160, 28);
    // No context object is given, so the connection lasts as long as the sender. The list is
    // declared before the widget and therefore outlives it.
    QObject::connect(&s, &PillSegments::picked, [&](const QString& v) { picked << v; });
    s.show();
    const auto rects = s.segmentRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_DOUBLE_EQ(rects[0].width(), rects[1].width());
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 2);
    QTest::mouseClick(&s, Qt::LeftButton, {}, rects[0].center().toPoint());
    EXPECT_TRUE(picked.isEmpty());
    QTest::mouseClick(&s, Qt::LeftButton, {}, rects[1].center().toPoint());
    EXPECT_EQ(picked, QStringList{"1"});
    // With a selection that is none of them, any click reports.
    Segments none({{"0", "Green"}, {"1", "Blue"}}, "x");
    // This widget is never shown, so its rectangles have to follow from its size alone.
    none.resize(160, 28);
    QObject::connect(&none, &PillSegments::picked, [&](const QString& v) { picked << v; });
    QTest::mouseClick(&none, Qt::LeftButton, {}, none.segmentRects()[0].center().toPoint());
    EXPECT_EQ(picked.back(), "0");
}

TEST(BilingualLabelTest, OneSeparatorMakesTwoLines) {
    // A thin space followed by a left-to-right mark, so an ordinary space in a label does not
    // split it.
    const QString sep = QString(QChar(0x2009)) + QChar(0x200E);
    EXPECT_EQ(bilingualParts("Exposure"), QStringList{"Exposure"});
    EXPECT_EQ(bilingualParts("Belichtung" + sep + "Exposure"), (QStringList{"Belichtung", "Exposure"}));
    // Two separators are ambiguous, so the whole text stays one part, with the separators still in
    // it.
    const QString twice = "a" + sep + "b" + sep + "c";
    EXPECT_EQ(bilingualParts(twice), QStringList{twice});
}

TEST(FrameSizeMathTest, SidesAreReadConstrainedAndStepped) {
    // Anything but plain digits is dropped, which is why the minus sign vanishes too. No digits,
    // or a number too large to hold, gives no value.
    EXPECT_EQ(readSideNumber("1,280 px"), 1280);
    EXPECT_EQ(readSideNumber("-720"), 720);
    EXPECT_FALSE(readSideNumber(""));
    EXPECT_FALSE(readSideNumber("px"));
    EXPECT_FALSE(readSideNumber(QString::fromUtf8("١٢٣")));  // numeric, but not plain digits
    EXPECT_FALSE(readSideNumber("99999999999999999999999"));
    EXPECT_EQ(constrainSide(7), 16);
    // Odd sides go down to the even number below; the result stays within 16 to 8192.
    EXPECT_EQ(constrainSide(1921), 1920);
    EXPECT_EQ(constrainSide(99999), 8192);
    // A step is 2, or 20 with Shift, and lands on an even number: 1081 goes to 1082. Without a
    // readable number the step starts from the fallback side, 1920 + 2 = 1922.
    EXPECT_EQ(steppedSide(1081, 1920, true, false), 1082);
    EXPECT_EQ(steppedSide(1080, 1920, true, true), 1100);
    EXPECT_EQ(steppedSide(std::nullopt, 1920, true, false), 1922);
    EXPECT_EQ(steppedSide(16, 1920, false, false), 16);
    EXPECT_EQ(steppedSide(8192, 1920, true, false), 8192);
}

TEST(FrameSizeFieldsTest, ReturnEscapeAndArrowsApplyBySize) {
    std::vector<std::pair<int, int>> applied;
    QWidget window;
    auto* fields = new FrameSizeFields(1920, 1080, [&](int w, int h) { applied.push_back({w, h}); }, &window);
    fields->setGeometry(0, 0, 200, 30);
    window.show();
    window.activateWindow();
    // Focus changes are delivered only to an active window, and the steps below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    fields->widthField()->setFocus();
    QCoreApplication::processEvents();
    fields->widthField()->setText("1280");
    QTest::keyClick(fields->widthField(), Qt::Key_Return);
    ASSERT_FALSE(applied.empty());
    // Return applies both sides, taking the untouched height from the other field.
    EXPECT_EQ(applied.front(), std::make_pair(1280, 1080));
    applied.clear();
    // Escape throws the typing away.
    fields->widthField()->setFocus();
    fields->widthField()->setText("640");
    QTest::keyClick(fields->widthField(), Qt::Key_Escape);
    EXPECT_TRUE(applied.empty());
    // The text goes back to the size given at construction, not to the 1280 applied above, because
    // this callback never hands the new size back to the fields.
    EXPECT_EQ(fields->widthField()->text(), "1920");
    // Up steps on the even grid and applies; Shift makes it ten times.
    fields->widthField()->setFocus();
    QCoreApplication::processEvents();
    fields->widthField()->setText("1081");
    QTest::keyClick(fields->widthField(), Qt::Key_Up);
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back(), std::make_pair(1082, 1080));
    EXPECT_EQ(fields->widthField()->text(), "1082");
    fields->widthField()->setText("1080");
    QTest::keyClick(fields->widthField(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(applied.back(), std::make_pair(1100, 1080));
    // Tab to the other field applies nothing yet.
    applied.clear();
    fields->widthField()->setText("1500");
    fields->heightField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(applied.empty());
    // Now focus leaves both fields, and the size typed before the move is applied exactly once.
    fields->heightField()->clearFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back(), std::make_pair(1500, 1080));
}

}  // namespace
}  // namespace qf::inspector
