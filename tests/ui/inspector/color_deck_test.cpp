// The colour page's panel: the wheel and level-line maths, the slider
// stores (white-balance normalisation included), the actions column, the
// gesture brackets that make each drag one undo step, following the
// playhead, and a screenshot.

#include <algorithm>
#include <map>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "inspector_fixture.h"
#include "ui/inspector/color_deck.h"
#include "ui/inspector/color_wheel.h"
#include "ui/inspector/inspector_controls.h"

namespace qf::test {
namespace {

using namespace qf::inspector;

// ---- pure maths -------------------------------------------------------------------------------------

TEST(ColorWheelMathTest, APuckDragRoundsHoldsToTheRimAndRestsAtTheCentre) {
    // A 132-point wheel reaches 58 points from its centre (66, 66).
    EXPECT_EQ(wheelRadius(132), 58);
    // Positions are in the disc's own coordinates, with y growing downwards, so a puck below the
    // centre has a positive y.
    struct Case {
        double px, py;
        WheelPoint want;
    };
    const Case cases[] = {
        {500, 66, {1, 0}},                  // far outside to the right: on the rim
        {66 - 300, 66 + 300, {-0.71, 0.71}},  // lower left at 45°
        {66 + 29, 66, {0.5, 0}},
        {66 + 58 * 0.123, 66 - 58 * 0.5, {0.12, -0.5}},
        {66 + 58 * 0.125, 66, {0.13, 0}},  // halves away from zero
        {66 - 58 * 0.125, 66, {-0.13, 0}},
        {66 + 58 * 0.05, 66 + 58 * 0.03, {0, 0}},  // d = 0.058: the centre detent
        {66 + 58 * 0.061, 66, {0.06, 0}},
    };
    // The offset from the centre is divided by the radius: 95 gives 29 / 58 = 0.5. Beyond the rim
    // the direction is kept and the length cut to 1, so the lower left case gives 0.7071 on each
    // axis, stored as 0.71. The detent looks at the distance, not at each axis: 0.05 and 0.03
    // together are still too near, while 0.061 counts and is stored as 0.06.
    for (const Case& c : cases) {
        const WheelPoint p = wheelPointAt(c.px, c.py, 132);
        EXPECT_NEAR(p.x, c.want.x, 1e-12) << c.px << "," << c.py;
        EXPECT_NEAR(p.y, c.want.y, 1e-12) << c.px << "," << c.py;
    }
    // The way back from a stored point: 66 + 58 * 1 = 124. A y of 2 gives 66 + 2 * 58 = 182, past
    // the rim, because drawing does not apply the drag's limit.
    EXPECT_EQ(puckCentre({1, 0}, 132), QPointF(124, 66));
    // A stored point beyond the disc is drawn where it says.
    EXPECT_EQ(puckCentre({0, 2}, 132), QPointF(66, 182));
}

// The line is 66 points long with zero at 33, so a level is (x - 33) / 33 * 100, rounded and then
// held to -100 to 100. At 49.5 that is 16.5 / 33, or 50.
TEST(ColorWheelMathTest, TheLevelLineHasEndsADetentAndWholeSteps) {
    struct Case {
        double x, level;
    };
    const Case cases[] = {
        {0, -100}, {66, 100}, {-40, -100}, {200, 100}, {33, 0},
        {33.66, 0},   // +2 falls into the detent
        {32.34, 0},   // and −2
        {33.99, 3},   // +3 can be reached
        {32.01, -3},
        {49.5, 50},
        {33 + 0.165 * 33, 17},  // 16.5 rounds away from zero
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(levelAt(c.x), c.level) << c.x;
    EXPECT_DOUBLE_EQ(levelMarker(-100), 0);
    EXPECT_DOUBLE_EQ(levelMarker(0), 33);
    EXPECT_DOUBLE_EQ(levelMarker(100), 66);
    // The marker is the plain inverse, 33 + 200 / 100 * 33 = 99; the limits belong to dragging
    // alone.
    EXPECT_DOUBLE_EQ(levelMarker(200), 99);  // drawn beyond the end, not clamped
}

// The flag makes a zero level show as "0" where it would otherwise give no text. Fractions are cut
// towards zero, not rounded: -7.9 reads "-7", and 0.4 reads "+0" because it is not at rest and
// keeps its sign.
TEST(ColorWheelMathTest, TheReadoutIsSignedWholeAndAbsentAtRest) {
    EXPECT_FALSE(levelReadout(0, false));
    EXPECT_EQ(levelReadout(0, true), "0");
    EXPECT_EQ(levelReadout(37, false), "+37");
    EXPECT_EQ(levelReadout(-12, true), "-12");
    EXPECT_EQ(levelReadout(0.4, false), "+0");
    EXPECT_EQ(levelReadout(-7.9, false), "-7");
}

// Neutral is 6500 kelvin and a tint of 0, and both are stored as empty optionals, so an untouched
// grade and one moved back to neutral compare equal. Each setter rounds and limits its own value,
// then tidies the other one too.
TEST(ColorDeckMathTest, WhiteBalanceIsStoredNeutralAsAbsentValues) {
    struct Case {
        std::optional<double> kelvin, tint;  // before
        bool setsKelvin;
        double v;
        std::optional<double> wantKelvin, wantTint;
    };
    // Kelvin goes to tens within 2000 to 15000, so 6506 becomes 6510 and 2004 becomes 2000. Tint
    // goes to whole numbers within -100 to 100, halves away from zero.
    const Case cases[] = {
        {{}, {}, true, 6503, {}, {}},            // rounds to 6500: neutral
        {{}, {}, true, 6506, 6510, {}},
        {{}, {}, true, 2004, 2000, {}},
        {{}, {}, true, 20000, 15000, {}},
        {{}, {}, true, 1000, 2000, {}},
        {{}, 0.3, true, 5000, 5000, {}},         // a stray light tint is dropped
        {{}, -140, true, 5000, 5000, -100},      // and a wild one held
        {6502, {}, false, 10, {}, 10},           // moving Tint drops a near-neutral kelvin
        {6502.0, {}, false, 0.4, {}, {}},
        {{}, {}, false, -140, {}, -100},
        {20000, {}, false, 12.5, 15000, 13},     // the kelvin is held, not rounded
        {4321, {}, false, -12.5, 4321, -13},
    };
    for (const Case& c : cases) {
        ColorGrade g;
        // The fields are filled directly, not through the setters, so a case can start from values
        // the setters would not have stored, such as 6502 or a tint of -140.
        g.kelvin = c.kelvin;
        g.lightTint = c.tint;
        if (c.setsKelvin)
            setKelvin(g, c.v);
        else
            setLightTint(g, c.v);
        // These compare optionals, so an empty one does not match a stored 6500 or 0.
        EXPECT_EQ(g.kelvin, c.wantKelvin) << c.v;
        EXPECT_EQ(g.lightTint, c.wantTint) << c.v;
    }
}

// Exposure is kept to hundredths, contrast and saturation to whole numbers. Halves go away from
// zero on both sides: -0.005 becomes -0.01 and -12.5 becomes -13.
TEST(ColorDeckMathTest, SlidersStoreTheirGridsAndTexts) {
    ColorGrade g;
    setExposure(g, 1.234);
    EXPECT_DOUBLE_EQ(g.exposure, 1.23);
    setExposure(g, -0.005);
    EXPECT_DOUBLE_EQ(g.exposure, -0.01);
    setContrast(g, 12.5);
    EXPECT_EQ(g.contrast, 13);
    setContrast(g, -12.5);
    EXPECT_EQ(g.contrast, -13);
    setSaturation(g, 99.4);
    EXPECT_EQ(g.saturation, 99);
    EXPECT_EQ(exposureSliderText(0), "+0.00");
    EXPECT_EQ(exposureSliderText(-1.25), "-1.25");
    EXPECT_EQ(exposureSliderText(1.23), "+1.23");
    EXPECT_EQ(kelvinText(6500), "6500K");
    // The text rounds to a whole kelvin by itself, so a value that never went through the setter
    // still reads cleanly.
    EXPECT_EQ(kelvinText(6499.5), "6500K");
}

// A step does not add to the value but goes to the next multiple of the step in that direction:
// 1.25 goes up to 1.3 and down to 1.2. A big step uses a grid ten times as coarse, so 1.25 goes to
// 2 and 105 goes down to 100. A value already on the grid moves a full step.
TEST(ParamRowMathTest, ArrowStepsGoToTheNextGridPointThatWay) {
    struct Case {
        double base, step;
        bool up, big;
        double lo, hi, want;
    };
    const Case cases[] = {
        {1.25, 0.1, true, false, -10, 10, 1.3},
        {1.25, 0.1, false, false, -10, 10, 1.2},
        {1.3, 0.1, true, false, -10, 10, 1.4},
        {1.3, 0.1, false, false, -10, 10, 1.2},
        {1.25, 0.1, true, true, -10, 10, 2},
        {100, 1, true, false, 0, 1000, 101},
        {100, 1, true, true, 0, 1000, 110},
        {105, 1, false, true, 0, 1000, 100},
        {6500, 50, true, false, 2000, 15000, 6550},
        {6520, 50, false, false, 2000, 15000, 6500},
        {15000, 50, true, false, 2000, 15000, 15000},  // held to the range
        {-0.05, 0.1, true, false, -2, 2, 0},
        {-0.05, 0.1, false, false, -2, 2, -0.1},
        {0.3, 0.1, true, false, -2, 2, 0.4},  // 0.30000000000000004 stays on the grid
    };
    // 0.3 / 0.1 comes out just below 3 in floating point, so a plain floor plus one would land on
    // 0.3 again and the key would seem dead. The last case guards that.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nudged(c.base, c.step, c.up, c.big, c.lo, c.hi), c.want)
            << c.base << (c.up ? " up" : " down") << (c.big ? " big" : "");
    // The step follows from how the value is written: no decimals step by 1, a decimal point steps
    // by 0.1.
    EXPECT_EQ(derivedStep("100%"), 1);
    EXPECT_EQ(derivedStep("0.5s"), 0.1);
}

// A comma counts as the decimal point and the typographic minus as a plain one; units and spaces
// fall out, so " 6 500 K" is 6500. What is left must be one number: an empty rest or a second
// point gives no value, not zero.
TEST(ParamRowMathTest, TypedTextKeepsOnlyDigitsPointsAndMinus) {
    EXPECT_EQ(parseTyped("1,5", -10, 10), 1.5);
    EXPECT_EQ(parseTyped(QString::fromUtf8("−3"), -10, 10), -3);
    EXPECT_EQ(parseTyped("150%", 0, 1000), 150);
    EXPECT_EQ(parseTyped(" 6 500 K", 2000, 15000), 6500);
    EXPECT_FALSE(parseTyped("K", 0, 1));
    EXPECT_FALSE(parseTyped("1.2.3", 0, 10));
    EXPECT_FALSE(parseTyped("", 0, 10));
}

TEST(ArrowStepsTest, OnlyPlainOrShiftedUpAndDownStep) {
    using S = ArrowSteps;
    EXPECT_TRUE(S::stepFor(Qt::Key_Up, Qt::NoModifier)->up);
    EXPECT_FALSE(S::stepFor(Qt::Key_Up, Qt::NoModifier)->big);
    EXPECT_FALSE(S::stepFor(Qt::Key_Down, Qt::NoModifier)->up);
    EXPECT_TRUE(S::stepFor(Qt::Key_Up, Qt::ShiftModifier)->big);
    // Qt on macOS sets the keypad modifier for the ordinary arrow keys, so refusing it would
    // switch the steps off there.
    EXPECT_TRUE(S::stepFor(Qt::Key_Down, Qt::KeypadModifier));
    EXPECT_FALSE(S::stepFor(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_FALSE(S::stepFor(Qt::Key_Down, Qt::AltModifier));
    // Shift does not rescue a combination that also holds another modifier.
    EXPECT_FALSE(S::stepFor(Qt::Key_Up, Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_FALSE(S::stepFor(Qt::Key_Left, Qt::NoModifier));
    EXPECT_FALSE(S::stepFor(Qt::Key_Right, Qt::NoModifier));
}

// ---- the wheel and the level line as widgets -----------------------------------------------------------

// A double click as the platform delivers it: press, release, press, the
// double-click event, release.
void doubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The event lives on the stack, so it is sent and handled right here; posting it would hand
    // its ownership to the event queue.
    QCoreApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Records what a control reports, in order.
struct Calls {
    // The log keeps the order across all three callbacks, which the separate value lists cannot
    // show.
    QStringList log;
    std::vector<WheelPoint> points;
    std::vector<double> levels;
    int ends = 0;
};

// The callbacks hold a reference to calls, so it must outlive the wheel. The tests declare it
// first, and locals are destroyed in reverse order.
std::unique_ptr<ColorWheel> recordingWheel(Calls& calls) {
    auto w = std::make_unique<ColorWheel>(
        "Shadows",
        [&](WheelPoint p) {
            calls.points.push_back(p);
            calls.log << "point";
        },
        [&](double v) {
            calls.levels.push_back(v);
            calls.log << "level";
        },
        [&] {
            ++calls.ends;
            calls.log << "end";
        },
        132);
    w->show();
    return w;
}

TEST(ColorWheelTest, ADragReportsPointsThenExactlyOneEnd) {
    Calls calls;
    auto wheel = recordingWheel(calls);
    QWidget* disc = wheel->disc();
    // With a wheel of 132 the centre is at (66, 66), so the press is on the puck's rest position
    // and the first move is a single point long.
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(66, 66));
    QTest::mouseMove(disc, QPoint(67, 66));  // under 2 points: no drag yet
    EXPECT_TRUE(calls.log.isEmpty());
    QTest::mouseMove(disc, QPoint(95, 66));
    QTest::mouseMove(disc, QPoint(300, 66));
    QTest::mouseRelease(disc, Qt::LeftButton, {}, QPoint(300, 66));
    // The release reports no point of its own: two moves past the threshold give two points, at 29
    // / 58 = 0.5 and on the rim, and then the end.
    EXPECT_EQ(calls.log, (QStringList{"point", "point", "end"}));
    EXPECT_EQ(calls.points.back(), (WheelPoint{1, 0}));
    EXPECT_EQ(calls.points.front(), (WheelPoint{0.5, 0}));

    // A press without movement reports nothing; a double click resets the point alone.
    calls = {};
    QTest::mouseClick(disc, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_TRUE(calls.log.isEmpty());
    doubleClick(disc, QPoint(80, 80));
    // The clicks inside the double click do not move, so they add nothing to the log; the point
    // and the end both come from the reset.
    EXPECT_EQ(calls.log, (QStringList{"point", "end"}));
    EXPECT_EQ(calls.points.back(), WheelPoint{});
    EXPECT_TRUE(calls.levels.empty());
    // Outside the disc (the square's corner) nothing starts.
    calls = {};
    // (2, 2) is about 90 points from the centre, outside the radius of 58. The move then enters
    // the disc, yet a drag is decided at the press, so it still reports nothing.
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(disc, QPoint(40, 40));
    QTest::mouseRelease(disc, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(calls.log.isEmpty()) << calls.log.join(",").toStdString();
}

TEST(ColorWheelTest, TheLevelLineCountsAPressAndResetsOnADoubleClick) {
    Calls calls;
    auto wheel = recordingWheel(calls);
    // The point starts off centre, so a reset of the line that also touched the wheel would have
    // something to change.
    wheel->setValues({0.3, 0.1}, 0);
    LevelLine* line = wheel->levelLine();
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(0, 7));
    // Unlike the disc, the line sets its value on the press itself, without waiting for movement:
    // x = 0 is -100 at once.
    EXPECT_EQ(calls.levels.back(), -100);
    EXPECT_TRUE(line->dragging());
    QTest::mouseMove(line, QPoint(66, 7));
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(66, 7));
    EXPECT_FALSE(line->dragging());
    EXPECT_EQ(calls.log, (QStringList{"level", "level", "end"}));
    EXPECT_EQ(calls.levels.back(), 100);

    calls = {};
    doubleClick(line, QPoint(50, 7));
    // Each press is first a short drag; the reset ends it.
    ASSERT_GE(calls.log.size(), 2) << calls.log.join(",").toStdString();
    EXPECT_EQ(calls.log[calls.log.size() - 2], "level");
    EXPECT_EQ(calls.log.back(), "end");
    EXPECT_EQ(calls.levels.back(), 0);
    // Counts the runs of values: one begins at a level that is first in the log or follows an end.
    // For "level, end, level, level, end" that is two runs and two ends. An unmatched run would
    // leave an undo step open.
    int begins = 0;
    for (qsizetype i = 0; i < calls.log.size(); ++i)
        if (calls.log[i] == "level" && (i == 0 || calls.log[i - 1] == "end")) ++begins;
    EXPECT_EQ(begins, calls.ends);  // every value run is closed by one end
    EXPECT_TRUE(calls.points.empty());  // the wheel's point is kept
}

// The caption looks at the point and the level together, the readout at the level alone. A moved
// point with a level of 0 therefore lights the caption and still shows no number.
TEST(ColorWheelTest, TheCaptionDimsOnlyWhenNothingIsChanged) {
    Calls calls;
    auto wheel = recordingWheel(calls);
    EXPECT_TRUE(wheel->titleDim());
    EXPECT_EQ(wheel->readoutText(), "");
    wheel->setValues({}, -12);
    EXPECT_FALSE(wheel->titleDim());
    EXPECT_EQ(wheel->readoutText(), "-12");
    wheel->setValues({0.2, 0}, 0);
    EXPECT_FALSE(wheel->titleDim());
    EXPECT_EQ(wheel->readoutText(), "");
}

// ---- the value row's typing and arrow keys ------------------------------------------------------------------

class ParamRowKeysTest : public ::testing::Test {
protected:
    // The window goes first: its rows report to the members below while they close.
    void TearDown() override { window.reset(); }
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(340, 40);
        // No step is given here; with two decimals in the format the arrow keys below move by 0.1.
        // The log tells whether each change sits between its begin and end, which is what makes it
        // one undo step for an owner.
        ParamRow::Setup s{.icon = "sun.max", .label = "Exposure", .value = 1.25, .lo = -2, .hi = 2,
                          .format = [](double v) { return QString::asprintf("%+.2f", v); },
                          .onEditing = [this](bool on) { log << (on ? "begin" : "end"); },
                          .onChange = [this](double v) {
                              log << "change";
                              values.push_back(v);
                          }};
        // The window owns the row and deletes it, so the raw pointer is good only until TearDown.
        row = new ParamRow(std::move(s), window.get());
        row->setGeometry(0, 0, 340, ParamRow::kHeight);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void focusField() {
        row->field()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(row->field()->hasFocus());
    }
    std::unique_ptr<QWidget> window;
    ParamRow* row = nullptr;
    QStringList log;
    std::vector<double> values;
};

TEST_F(ParamRowKeysTest, ArrowsStepOnlyWhileTheFieldHasFocus) {
    row->field()->clearFocus();  // the window gave it the focus when it came up
    QCoreApplication::processEvents();
    // The key goes to the window and not to the field, to show that the row does not listen
    // window-wide.
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_TRUE(log.isEmpty());
    focusField();
    EXPECT_TRUE(row->arrows()->isActive());
    QTest::keyClick(row->field(), Qt::Key_Up);
    // One key press is a complete gesture, so every arrow step can be undone by itself.
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    EXPECT_DOUBLE_EQ(values.back(), 1.3);
    // The row's own step rewrites the field even while it has the focus; a value set from outside
    // does not.
    EXPECT_EQ(row->field()->text(), "+1.30");
    QTest::keyClick(row->field(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(values.back(), 1);  // 1.3 steps down to the next whole one
    // Ctrl+Up passes by; Left and Right are never taken.
    log.clear();
    QTest::keyClick(row->field(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(row->field(), Qt::Key_Left);
    EXPECT_TRUE(log.isEmpty());
    // A step after typing starts from the typed number.
    row->field()->setText("0.75");
    // QLineEdit::setText clears the modified flag, so a test that stands in for typing has to
    // raise it again.
    row->field()->setModified(true);  // as typing leaves it
    QTest::keyClick(row->field(), Qt::Key_Up);
    // The step starts from the 0.75 in the field, not from the row's last value of 1: the next
    // tenth up is 0.8.
    EXPECT_DOUBLE_EQ(values.back(), 0.8);
    row->field()->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->arrows()->isActive());
    log.clear();
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ParamRowKeysTest, EscapeAndTheDiscardNoticeDropTheTyping) {
    focusField();
    row->field()->setText("1.9");
    row->field()->setModified(true);
    QTest::keyClick(row->field(), Qt::Key_Escape);
    EXPECT_FALSE(row->field()->hasFocus());
    // Not even a begin may be logged, or dropping the text would leave an empty undo step behind.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(row->field()->text(), "+1.25");

    focusField();
    row->field()->setText("-1");
    row->field()->setModified(true);
    // The notice reaches a field that was not sent any key, and ends its focus like Escape does.
    // It has to mark the text as dropped before the focus goes, since losing the focus otherwise
    // commits.
    FocusDiscard::post();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(row->field()->hasFocus());
    EXPECT_EQ(row->field()->text(), "+1.25");

    // Return applies it once; a text equal to the shown one applies nothing.
    focusField();
    row->field()->setText("1,5");
    QTest::keyClick(row->field(), Qt::Key_Return);
    // Return both applies the text and gives up the focus, and losing the focus must not apply it
    // a second time. A doubled commit would show here as six entries.
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    EXPECT_DOUBLE_EQ(values.back(), 1.5);
    log.clear();
    focusField();
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_TRUE(log.isEmpty());
    // Focus lost with a number typed commits it.
    focusField();
    row->field()->setText("9");
    row->field()->setModified(true);
    row->field()->clearFocus();
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    // Typed numbers are held to the row's range of -2 to 2, so 9 ends up as 2.
    EXPECT_DOUBLE_EQ(values.back(), 2);
}

// Losing the focus commits typed text, not merely whatever text is shown. Otherwise the stale
// "+1.25" would be written over the -0.5 that came in meanwhile.
TEST_F(ParamRowKeysTest, AFieldThatOnlyHoldsTheFocusKeepsAValueSetMeanwhile) {
    focusField();
    row->setValue(-0.5);  // from the owner, say a paste
    EXPECT_EQ(row->field()->text(), "+1.25");  // the field is not rewritten while it has the focus
    row->field()->clearFocus();
    EXPECT_TRUE(log.isEmpty());  // nothing typed: nothing applied over it
    EXPECT_EQ(row->field()->text(), "-0.50");
}

TEST_F(ParamRowKeysTest, APressOnTheSliderEndsTheFieldsFocusWithoutUndoingIt) {
    focusField();
    const QRectF t = trackRect(row->width(), row->height(), 52);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(int(t.left()) + 2, int(t.center().y())));
    EXPECT_FALSE(row->field()->hasFocus());
    // The three entries belong to the slider's press. If the field committed as it lost the focus,
    // a second run would appear and the slider's value could be overwritten.
    EXPECT_EQ(log, (QStringList{"begin", "change", "end"}));
    EXPECT_DOUBLE_EQ(values.back(), -2);
    EXPECT_EQ(row->field()->text(), "-2.00");
}

TEST(FourWayArrowTest, TheHeadsMeetAtTheHotSpot) {
    const QImage image = fourWayArrowImage(1);
    ASSERT_EQ(image.size(), QSize(24, 24));
    // Black fill inside each head, nothing at the crossing itself.
    EXPECT_EQ(qAlpha(image.pixel(12, 12)), 0);
    EXPECT_LT(qGray(image.pixel(12, 5)), 60);   // up
    EXPECT_LT(qGray(image.pixel(12, 18)), 60);  // down
    EXPECT_LT(qGray(image.pixel(5, 12)), 60);   // left
    EXPECT_LT(qGray(image.pixel(18, 12)), 60);  // right
    // A fully transparent pixel can also have a grey value of 0, so the darkness checks alone
    // would pass on an empty image; the alpha shows that the head is really drawn.
    EXPECT_GT(qAlpha(image.pixel(12, 5)), 200);
    EXPECT_EQ(fourWayArrowCursor().hotSpot(), QPoint(12, 12));
}

// ---- the panel on an editor model ---------------------------------------------------------------------------

class ColorDeckTest : public InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        deck = std::make_unique<ColorDeck>();
        deck->resize(1300, ColorDeck::kHeight);
        deck->setModel(model);
    }
    void TearDown() override {
        // The deck goes first, and the event loop then gets a turn while the fixture still stands,
        // so work left in the queue does not run after the model is torn down.
        deck.reset();
        QCoreApplication::processEvents();
        InspectorFixture::TearDown();
    }
    // The turn of the event loop lets updates queued by the new selection arrive before the test
    // reads the panel.
    void select(std::set<Uuid> ids) {
        model->state().setSelection(std::move(ids));
        QCoreApplication::processEvents();
    }
    void shoot(const QString& name) {
        deck->show();
        QCoreApplication::processEvents();
        // Without this a text cursor or focus frame could end up in the picture and differ from
        // run to run.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QCoreApplication::processEvents();
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(deck->grab().save(dir + "/" + name));
    }
    std::unique_ptr<ColorDeck> deck;
};

// The sound clip is selected too but does not count, as it cannot be graded. The values come from
// the first clip, while the buttons look at all of them: video2's grade alone enables Before /
// After and Reset color. Copy Grade needs a single clip, and works even for one without a grade.
TEST_F(ColorDeckTest, TwoClipsShowTheFirstGradeAndTheirCount) {
    change(video2, [](Clip& c) { c.grade = gradeOf(1); });
    select({video.id, video2.id, sound.id});
    EXPECT_EQ(deck->clips().size(), 2u);
    EXPECT_EQ(deck->titleText(), "2 clips");
    EXPECT_EQ(deck->row("Exposure")->valueText(), "+0.00");  // the first clip has none
    EXPECT_TRUE(deck->button("Before / After")->isEnabled());
    EXPECT_FALSE(deck->button("Copy Grade")->isEnabled());
    EXPECT_TRUE(deck->button("Reset color")->isEnabled());
    EXPECT_FALSE(deck->messageShown());

    select({video.id});
    EXPECT_EQ(deck->titleText(), "Beach.mov");
    EXPECT_TRUE(deck->button("Copy Grade")->isEnabled());
    EXPECT_FALSE(deck->button("Before / After")->isEnabled());
    EXPECT_FALSE(deck->button("Reset color")->isEnabled());
}

TEST_F(ColorDeckTest, ALongNameEndsInAnEllipsisInsideTheActionsColumn) {
    const QString longName = QString::fromUtf8("000 Ein sehr langer Name für eine Aufnahme am Hafen — 港の夜明け 0");
    Project p = model->project();
    p.assets.mutateWhere([](const MediaAsset& a) { return a.name == "Beach.mov"; },
                         [&](MediaAsset& a) { a.name = longName.toStdString(); });
    EditorModelTestAccess::assign(*model, p);
    select({video.id});
    deck->show();
    QCoreApplication::processEvents();
    // The deck reports the whole name; the shortening happens in the label when it is drawn.
    EXPECT_EQ(deck->titleText(), longName);
    OneLineLabel* title = nullptr;
    for (OneLineLabel* l : deck->findChildren<OneLineLabel*>())
        if (l->text() == longName) title = l;
    ASSERT_TRUE(title);
    const QString shown = title->shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // With the ellipsis taken off, the rest must be an unbroken start of the name, so nothing is
    // cut from the middle.
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_LE(title->x() + title->width(), ColorDeck::kActionsWidth);
}

TEST_F(ColorDeckTest, NothingToGradeDimsThePanelWithItsMessage) {
    select({solid.id, title.id});
    EXPECT_TRUE(deck->messageShown());
    EXPECT_EQ(deck->titleText(), "");
    // isEnabledTo leaves the deck's own state out, so these checks show that the controls are
    // disabled inside it and not merely along with the whole panel.
    EXPECT_FALSE(deck->button("Before / After")->isEnabledTo(deck.get()));
    EXPECT_FALSE(deck->row("Exposure")->isEnabledTo(deck.get()));
    shoot("color_deck_empty.png");
}

TEST_F(ColorDeckTest, BeforeAfterSwitchesAllGradesTogether) {
    change(video, [](Clip& c) { c.grade = gradeOf(1); });
    change(video2, [](Clip& c) { c.grade = gradeOf(0.5, 0, true); });
    select({video.id, video2.id, image.id});
    // One switched-off grade is enough to light the button. The click then gives all grades the
    // same state instead of flipping each one: a flip would have turned video off just as video2
    // came on.
    DeckButton* b = deck->button("Before / After");
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(b->symbol(), "eye.slash");
    const auto before = steps();
    b->click();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(clip(video).grade->off);
    EXPECT_FALSE(clip(video2).grade->off);
    EXPECT_FALSE(clip(image).grade);  // without a grade it stays without
    EXPECT_FALSE(b->isOn());
    EXPECT_EQ(b->symbol(), "eye");
    b->click();
    EXPECT_TRUE(clip(video).grade->off);
    EXPECT_TRUE(clip(video2).grade->off);
}

TEST_F(ColorDeckTest, ResetColorDropsTheGradesAndNothingElse) {
    ColorGrade lookOnly;
    lookOnly.lookIntensity = 0.4;  // no look: still neutral
    change(video, [&](Clip& c) {
        c.grade = lookOnly;
        c.levels = LevelsAdjust{.on = true, .black = 10, .white = 240};
    });
    select({video.id});
    EXPECT_FALSE(deck->button("Reset color")->isEnabled());
    change(video, [](Clip& c) { c.grade = gradeOf(0.7); });
    QCoreApplication::processEvents();
    ASSERT_TRUE(deck->button("Reset color")->isEnabled());
    deck->button("Reset color")->click();
    // The grade is removed, not set to zeros, and the levels stay because they are stored beside
    // it in the clip.
    EXPECT_FALSE(clip(video).grade);
    EXPECT_TRUE(clip(video).levels);
    EXPECT_FALSE(deck->button("Reset color")->isEnabled());
    EXPECT_FALSE(deck->button("Before / After")->isEnabled());
}

// The first clip supplies what the panel shows, but an edit goes to all selected clips as an
// absolute value: both end at 0.3, whatever they had. Only the touched field is written, so video
// keeps its contrast of 20 and video2 gets a new grade with a contrast of 0.
TEST_F(ColorDeckTest, ASliderDragIsOneUndoStepOverEveryClip) {
    ColorGrade a = gradeOf(1, 20);
    a.off = true;
    change(video, [&](Clip& c) { c.grade = a; });
    select({video.id, video2.id});
    EXPECT_EQ(deck->row("Exposure")->valueText(), "+1.00");
    const auto before = steps();
    deck->row("Exposure")->drag({0.5, 0.3});
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(video).grade->exposure, 0.3);
    EXPECT_EQ(clip(video).grade->contrast, 20);
    EXPECT_FALSE(clip(video).grade->off);  // touching a control switches it on
    ASSERT_TRUE(clip(video2).grade);
    EXPECT_DOUBLE_EQ(clip(video2).grade->exposure, 0.3);
    EXPECT_EQ(clip(video2).grade->contrast, 0);
    EXPECT_EQ(deck->row("Exposure")->valueText(), "+0.30");

    deck->row("Exposure")->type("1.234");
    EXPECT_DOUBLE_EQ(clip(video).grade->exposure, 1.23);
    EXPECT_EQ(deck->row("Exposure")->valueText(), "+1.23");
    deck->row("Contrast")->type("12.5");
    EXPECT_EQ(clip(video).grade->contrast, 13);
    // One step for the drag and one for each typed value, although each of them changed two clips.
    EXPECT_EQ(steps(), before + 3);

    deck->row("White balance")->type("20000");
    EXPECT_EQ(clip(video).grade->kelvin, 15000);
    EXPECT_EQ(deck->row("White balance")->valueText(), "15000K");
    deck->row("White balance")->reset();
    // Reset goes through the neutral value, which is stored as absent, while the row goes on
    // showing 6500K.
    EXPECT_FALSE(clip(video).grade->kelvin);
    EXPECT_EQ(deck->row("White balance")->valueText(), "6500K");
    deck->row("Tint")->type(QString::fromUtf8("−140"));
    EXPECT_EQ(clip(video).grade->lightTint, -100);
}

TEST_F(ColorDeckTest, AWheelDragAndALevelDragAreOneUndoStepEach) {
    select({video.id});
    ColorWheel* w = deck->wheel("Midtones");
    ASSERT_TRUE(w);
    deck->show();
    QCoreApplication::processEvents();
    const auto before = steps();
    QWidget* disc = w->disc();
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(66, 66));
    // Ten moves, from 70 to 124 in steps of 6. The last is 66 + 58 = 124, exactly on the rim, so
    // the stored x is 1.
    for (int x = 70; x <= 124; x += 6) QTest::mouseMove(disc, QPoint(x, 66));
    EXPECT_EQ(steps(), before);  // still open
    QTest::mouseRelease(disc, Qt::LeftButton, {}, QPoint(124, 66));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).grade->midtones, (WheelPoint{1, 0}));
    EXPECT_EQ(w->point(), (WheelPoint{1, 0}));

    LevelLine* line = w->levelLine();
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(50, 7));
    QTest::mouseMove(line, QPoint(60, 7));
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(60, 7));
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(clip(video).grade->midtonesLevel, levelAt(60));
    // (60 - 33) / 33 * 100 is 81.8, which rounds to 82.
    EXPECT_EQ(w->readoutText(), "+82");

    doubleClick(disc, QPoint(90, 90));
    EXPECT_EQ(clip(video).grade->midtones, WheelPoint{});
    EXPECT_EQ(clip(video).grade->midtonesLevel, levelAt(60));
    // The two clicks before the reset do not move, so they open no gesture and the double click
    // costs a single step.
    EXPECT_EQ(steps(), before + 3);
}

TEST_F(ColorDeckTest, TheOldWhiteBalanceNoticeRemovesBothFields) {
    ColorGrade g = gradeOf(0.5);
    g.temperature = 10;
    change(video, [&](Clip& c) { c.grade = g; });
    change(video2, [&](Clip& c) {
        c.grade = gradeOf(0);
        c.grade->tint = -4;
        c.grade->off = true;
    });
    select({video.id, video2.id, image.id});
    // The deck is not on screen in this test, so isVisible would be false in any case; isVisibleTo
    // asks whether the row would show if the deck did.
    EXPECT_TRUE(deck->noticeRow()->isVisibleTo(deck.get()));
    static_cast<QPushButton*>(deck->noticeRemoveButton())->click();
    // Zero is the resting state of these two fields, and the notice goes once no selected clip has
    // either of them set.
    EXPECT_EQ(clip(video).grade->temperature, 0);
    EXPECT_EQ(clip(video2).grade->tint, 0);
    EXPECT_TRUE(clip(video2).grade->off);  // nothing else changes
    EXPECT_DOUBLE_EQ(clip(video).grade->exposure, 0.5);
    EXPECT_FALSE(clip(image).grade);
    EXPECT_FALSE(deck->noticeRow()->isVisibleTo(deck.get()));
}

// The state holds the set of clips being balanced, and the button is on while that set equals the
// deck's clips. Adding one clip to the selection is enough to turn it off.
TEST_F(ColorDeckTest, TheEyedropperIsOnOnlyForExactlyTheseClips) {
    select({video.id});
    EXPECT_FALSE(deck->eyedropper()->isOn());
    QTest::mouseClick(deck->eyedropper(), Qt::LeftButton);
    ASSERT_TRUE(model->state().balancing());
    EXPECT_EQ(*model->state().balancing(), std::set<Uuid>{video.id});
    EXPECT_TRUE(deck->eyedropper()->isOn());
    select({video.id, video2.id});
    EXPECT_FALSE(deck->eyedropper()->isOn());
}

TEST_F(ColorDeckTest, OnScreenItKeepsTheSelectionOnTheClipUnderThePlayhead) {
    // Following the playhead needs both the colour page and a deck that is shown, so both are set
    // up before the first check.
    model->state().setPage(EditorPage::color);
    model->transport().seek(5);  // inside video2
    select({});
    deck->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->state().selection(), std::set<Uuid>{video2.id});
    // Emptied by a click on empty timeline space: back on the next turn.
    model->state().setSelection({});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->state().selection(), std::set<Uuid>{video2.id});
    // Moving the playhead into the next clip follows it.
    model->transport().seek(1);
    model->transport().tick();  // the display refresh moves the clock
    QCoreApplication::processEvents();
    EXPECT_EQ(model->state().selection(), std::set<Uuid>{video.id});
    // In a gap nothing is selected.
    model->transport().seek(8.5);
    model->state().setSelection({});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // With no clip under the playhead the selection stays empty, and the panel falls back to its
    // message instead of keeping the last clip.
    EXPECT_TRUE(model->state().selection().empty());
    EXPECT_TRUE(deck->messageShown());
}

// The best contrast a pixel of `area` has against the area's most common
// colour: how well the text drawn there reads on its ground.
double textContrast(const QImage& image, const QRect& area) {
    // The most common colour in the area is taken as the ground, which works as long as the text
    // covers less of it than the ground does. The area must hold at least one pixel and lie inside
    // the image.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    // Starts at 1, the ratio of a colour against itself. The best pixel counts because the
    // smoothed edges of letters are blends with the ground and would drag an average down.
    double best = 1;
    for (const auto& [c, n] : counts) best = std::max(best, contrastRatio(QColor(c), QColor(ground)));
    return best;
}

// The panel outlives a change of look (the window keeps it and hands it the
// tab again): the values it shows and its notice read in the new look as
// they did in the old.
TEST_F(ColorDeckTest, AChangeOfLookLeavesEveryValueReadable) {
    ColorGrade g = gradeOf(0.45, 12);
    g.temperature = 6;  // the old white balance's notice shows
    change(video, [&](Clip& c) { c.grade = g; });
    select({video.id});
    ThemeStore looks(*defaults);
    struct Step {
        AppTheme theme;
        const char* name;
    };
    // Dark comes twice: the second pass shows that nothing from the light look stays behind after
    // the way back.
    for (const Step& step : {Step{AppTheme::dark, "dark"}, Step{AppTheme::light, "light"}, Step{AppTheme::dark, "dark"}}) {
        looks.setTheme(step.theme);
        looks.resolve();
        deck->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The areas below are measured in the deck's own coordinates, so they fit this image at a
        // device pixel ratio of 1.
        const QImage shot = deck->grab().toImage();
        for (const char* label : {"Exposure", "Contrast", "White balance"}) {
            QLineEdit* field = deck->row(label)->field();
            const QRect area(field->mapTo(deck.get(), QPoint(0, 0)), field->size());
            EXPECT_GE(textContrast(shot, area), 4.5) << label << " in the " << step.name << " look";
        }
        ASSERT_TRUE(deck->noticeRow()->isVisible());
        // value(0) gives a null pointer when there is no label, where indexing an empty list would
        // not be allowed; the ASSERT below then reports it.
        QWidget* notice = deck->noticeRow()->findChildren<QLabel*>().value(0);
        ASSERT_TRUE(notice);
        const QRect noticeArea(notice->mapTo(deck.get(), QPoint(0, 0)), notice->size());
        EXPECT_GE(textContrast(shot, noticeArea), 4.5) << "the notice in the " << step.name << " look";
    }
    // The current theme is static and outlives this test, so the dark look is put back for the
    // tests that follow in the same process.
    Theme::setCurrent(AppTheme::dark);
    looks.apply();
}

TEST_F(ColorDeckTest, Screenshot) {
    // Nearly every control is moved off its rest position so the picture shows it in use; the
    // midtones stay neutral for comparison, and the temperature brings up the notice.
    ColorGrade g = gradeOf(0.45, 12);
    g.saturation = -20;
    g.kelvin = 5200;
    g.lightTint = 8;
    g.shadows = {-0.3, 0.4};
    g.highlights = {0.45, -0.2};
    g.highlightsLevel = 37;
    g.shadowsLevel = -12;
    g.temperature = 6;
    change(video, [&](Clip& c) { c.grade = g; });
    select({video.id});
    shoot("color_deck.png");
    // Every slider's label is drawn at the rows' size: none is shrunk to fit
    // its column, so "White balance" matches "Exposure".
    for (const char* label : {"Exposure", "Contrast", "Saturate", "White balance", "Tint"}) {
        ParamRow* r = deck->row(label);
        ASSERT_NE(r, nullptr) << label;
        // The width the label needs at the full row size must fit its column, and the next check
        // holds all the columns to one width. A longer label therefore calls for a wider shared
        // column, not for smaller text in one row.
        EXPECT_LE(bilingualLabelWidth(label, kRowLabelSize), r->labelWidth()) << label;
        EXPECT_EQ(r->labelWidth(), deck->row("Exposure")->labelWidth()) << label;
    }
}

}  // namespace
}  // namespace qf::test
