// The level pill of audio track headers: its arithmetic (grid, limits, drag
// scale, faces, the typed forms it accepts and refuses), then the widget
// driven by real mouse and key events: drags report values from the level
// at their start and one end, typing reports at most one value and one end,
// Escape reports nothing.

#include <cmath>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/look/theme.h"
#include "ui/timeline/gain_pill.h"

namespace qf::test {
namespace {

constexpr double kTolerance = 1e-9;

TEST(GainPillMath, SettlesOnTheTenthGridWithinTheLimits) {
    struct Case {
        double in, out;
    } cases[] = {{0, 0},       {3.15, 3.2},    {-3.15, -3.2}, {4.25, 4.3},   {-4.25, -4.3}, {4.249, 4.2},
                 {12.04, 12},  {12.06, 12},    {40, 12},      {-59.96, -60}, {-100, -60},   {-0.04, 0},
                 {NAN, 0}};
    for (const Case& c : cases) EXPECT_NEAR(GainPillMath::settle(c.in), c.out, kTolerance) << c.in;
}

TEST(GainPillMath, DragsMoveFifteenHundredthsOfADecibelPerPoint) {
    struct Case {
        double start, dx, out;
    } cases[] = {
        {0, 40, 6},      // 40 points right raise the level by 6 dB
        {3, 1, 3.2},     // 3.15 rounds away from zero
        {3, 0, 3},       // back to the start gives the start again
        {0, -400, -60},  // held at the floor
        {6, 100, 12},    // held at the top
        {-6, -2, -6.3},
    };
    for (const Case& c : cases) EXPECT_NEAR(GainPillMath::dragged(c.start, c.dx), c.out, kTolerance) << c.dx;
}

TEST(GainPillMath, FacesAndFieldTexts) {
    const QString minus(QChar(0x2212));
    struct Case {
        double db;
        QString face, field;
    } cases[] = {
        {3.5, "+3.5", "3.5"},
        {-12, minus + "12.0", "-12.0"},
        {0, "0.0", "0.0"},
        {-59.5, minus + QChar(0x221E), "-60"},
        {-60, minus + QChar(0x221E), "-60"},
        {-59.4, minus + "59.4", "-59.4"},
        {12, "+12.0", "12.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GainPillMath::face(c.db), c.face) << c.db;
        EXPECT_EQ(GainPillMath::fieldText(c.db), c.field) << c.db;
    }
}

TEST(GainPillMath, TypedLevelsAcceptOnlyASignedNumberWithOptionalUnit) {
    const QString minus(QChar(0x2212));
    struct Case {
        QString text;
        std::optional<double> value;
    } cases[] = {
        {"4,25", 4.3},          // decimal comma; 42.5 rounds away from zero
        {"+3 dB", 3.0},
        {"+3dB", 3.0},
        {"3 db", 3.0},
        {minus + "4.5", -4.5},  // the typographic minus sign
        {"-4.5", -4.5},
        {"  -2.25  ", -2.3},
        {".5", 0.5},
        {"5.", 5.0},
        {"20", 12.0},           // held to the limits
        {"-100", -60.0},
        {"0", 0.0},
        // Refused: nothing is reported for these.
        {"6 or 7", std::nullopt},  // never read as 67 and held to +12
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {"+-3", std::nullopt},
        {"3-", std::nullopt},
        {"1e3", std::nullopt},
        {"dB", std::nullopt},
        {"3 dB dB", std::nullopt},
        {"- 3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"3 %", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = GainPillMath::typed(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text.toStdString();
        if (got) {
            EXPECT_NEAR(*got, *c.value, kTolerance) << c.text.toStdString();
        }
    }
}

// A pill in a small window, with its reports recorded.
class GainPillTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->resize(200, 60);
        other = new QLineEdit(host.get());
        other->setGeometry(100, 20, 80, 20);
        pill = new GainPill(
            0, [this](double db) { changes.push_back(db); }, [this] { ++ends; }, host.get());
        pill->move(20, 20);
        host->show();
        QApplication::setActiveWindow(host.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        host.reset();
        QCoreApplication::processEvents();
    }

    void press(QPoint at) { QTest::mousePress(pill, Qt::LeftButton, {}, at); }
    void moveTo(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, pill->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pill, &move);
    }
    void release(QPoint at) { QTest::mouseRelease(pill, Qt::LeftButton, {}, at); }
    void click() {
        press({23, 11});
        release({23, 11});
    }
    void type(const QString& text) {
        ASSERT_NE(pill->field(), nullptr);
        pill->field()->selectAll();
        QTest::keyClicks(pill->field(), text);
    }

    std::unique_ptr<QWidget> host;
    QLineEdit* other = nullptr;
    GainPill* pill = nullptr;
    std::vector<double> changes;
    int ends = 0;
};

TEST_F(GainPillTest, DragReportsFromTheStartLevelAndEndsOnce) {
    pill->setDB(3);
    press({10, 11});
    moveTo({12, 11});  // under 3 points: not a drag yet
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(pill->dragging());
    moveTo({11, 11});  // a 1 point move, yet the drag has not begun
    moveTo({14, 11});  // 4 points: the drag begins, measured from the press
    EXPECT_TRUE(pill->dragging());
    // The owner applies each value; the pill shows it, yet the next value
    // still comes from the level at the drag's start.
    pill->setDB(changes.back());
    moveTo({11, 11});
    pill->setDB(changes.back());
    moveTo({10, 11});
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 3.6, kTolerance);
    EXPECT_NEAR(changes[1], 3.2, kTolerance);
    EXPECT_NEAR(changes[2], 3.0, kTolerance);
    EXPECT_EQ(ends, 0);
    release({10, 11});
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pill->dragging());
    EXPECT_FALSE(pill->editing());  // a drag is not a click
}

TEST_F(GainPillTest, LongDragsAreHeldToTheLimitsAndShowMinusInfinity) {
    press({20, 11});
    moveTo({-380, 11});
    release({-380, 11});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], -60);
    pill->setDB(changes[0]);
    EXPECT_EQ(pill->faceText(), QString(QChar(0x2212)) + QChar(0x221E));

    changes.clear();
    pill->setDB(6);
    press({20, 11});
    moveTo({120, 11});
    release({120, 11});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], 12);
    EXPECT_EQ(ends, 2);
}

TEST_F(GainPillTest, TypedValueReportsOneChangeAndTheEnd) {
    pill->setDB(-6);
    click();
    ASSERT_TRUE(pill->editing());
    EXPECT_EQ(pill->field()->text(), "-6.0");
    type("4,25");
    QTest::keyClick(pill->field(), Qt::Key_Return);
    EXPECT_FALSE(pill->editing());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0], 4.3, kTolerance);
    EXPECT_EQ(ends, 1);
    // The field losing the focus afterwards commits nothing more.
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(ends, 1);
}

TEST_F(GainPillTest, RefusedTextClosesTheFieldWithoutAReport) {
    for (const QString& text : {QStringLiteral("6 or 7"), QStringLiteral("loud"), QStringLiteral("1.2.3"),
                                QStringLiteral("")}) {
        click();
        ASSERT_TRUE(pill->editing()) << text.toStdString();
        type(text);
        if (text.isEmpty()) pill->field()->clear();
        QTest::keyClick(pill->field(), Qt::Key_Return);
        EXPECT_FALSE(pill->editing()) << text.toStdString();
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ends, 0);
}

TEST_F(GainPillTest, EscapeDropsTheTextAndFocusLossCommits) {
    pill->setDB(-60);
    click();
    EXPECT_EQ(pill->field()->text(), "-60");
    type("5");
    QTest::keyClick(pill->field(), Qt::Key_Escape);
    EXPECT_FALSE(pill->editing());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ends, 0);

    // Clicking elsewhere while typing accepts the text.
    click();
    ASSERT_TRUE(pill->editing());
    ASSERT_TRUE(pill->field()->hasFocus());
    type("-2");
    other->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill->editing());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], -2);
    EXPECT_EQ(ends, 1);
}

TEST_F(GainPillTest, ClickOnAPlaceThatTakesNoFocusCommits) {
    auto* plain = new QWidget(host.get());  // like the timeline: takes no focus
    plain->setGeometry(0, 45, 200, 15);
    plain->show();
    click();
    type("1.5");
    // A press inside the pill keeps the field open.
    QTest::mouseClick(pill->field(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(pill->editing());
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_FALSE(pill->editing());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], 1.5);
    EXPECT_EQ(ends, 1);
    // Later presses report nothing more.
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(ends, 1);
}

TEST_F(GainPillTest, DragWhileEditingIsIgnored) {
    click();
    ASSERT_TRUE(pill->editing());
    press({10, 11});
    moveTo({40, 11});
    release({40, 11});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(pill->editing());
}

TEST_F(GainPillTest, ContentColourDimsAtZero) {
    pill->setDB(0.04);
    EXPECT_EQ(pill->contentColor(), Theme::textDim());
    pill->setDB(-0.04);
    EXPECT_EQ(pill->contentColor(), Theme::textDim());
    pill->setDB(0.06);
    EXPECT_EQ(pill->contentColor(), Theme::text());
    pill->setDB(0);
    click();
    EXPECT_EQ(pill->contentColor(), Theme::text());  // editing
}

TEST_F(GainPillTest, Screenshots) {
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    pill->setDB(-6);
    host->grab().scaled(host->size() * 3).save(dir + "/gain_pill_idle.png");
    click();
    type("+3 dB");
    host->grab().scaled(host->size() * 3).save(dir + "/gain_pill_editing.png");
    const QImage shot = pill->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(46, 22));
}

}  // namespace
}  // namespace qf::test
