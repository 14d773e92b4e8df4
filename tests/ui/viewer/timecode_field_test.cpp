// The time field: its text in each time style, what typed text reads as
// (huge and endless times refused), and the field's editing: Return, Escape
// and focus loss, the live clock, and a change of style while shown.

#include <cmath>
#include <optional>
#include <string>

#include <QLineEdit>
#include <QTest>

#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/viewer/timecode_field.h"
#include "viewer_widgets_fixture.h"

namespace qf::test {
namespace {

using viewer::LiveTimecodeField;
using viewer::TimecodeField;

class TimecodeFieldTest : public ViewerWidgetsTest {};

TEST(TimecodeText, ShowsTimesInEveryStyle) {
    struct Case {
        double seconds;
        double fps;
        TimeStyle style;
        const char* text;
    } cases[] = {
        {1.5, 30, TimeStyle::timecode, "00:00:01:15"},
        {1.5, 30, TimeStyle::simple, "0:01.50"},
        {3725.25, 25, TimeStyle::timecode, "01:02:05:06"},
        {3725.25, 25, TimeStyle::simple, "1:02:05.25"},
        {-2, 30, TimeStyle::timecode, "00:00:00:00"},  // negative counts as 0
        {-2, 30, TimeStyle::simple, "0:00.00"},
        {10, 29.97, TimeStyle::timecode, "00:00:10:00"},  // 299.7 frames round to 300, grouped by 30
        {59.999, 30, TimeStyle::simple, "1:00.00"},
        {0.5, 0, TimeStyle::timecode, "00:00:00:00"},  // no usable rate: grouped by 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewer::timeText(c.seconds, c.fps, c.style).toStdString(), c.text)
            << c.seconds << " at " << c.fps;
}

TEST(TimecodeText, FrameNumbersBecomeSeconds) {
    EXPECT_DOUBLE_EQ(viewer::frameTime(45, 30), 1.5);
    EXPECT_DOUBLE_EQ(viewer::frameTime(45, 0), 0);
    EXPECT_DOUBLE_EQ(viewer::frameTime(45, std::nan("")), 0);
}

TEST_F(TimecodeFieldTest, TypedTextReadsAsTimesInEachStyle) {
    struct Case {
        const char* text;
        double fps;
        TimeStyle style;
        std::optional<double> seconds;
    } cases[] = {
        {"00:00:01:15", 30, TimeStyle::timecode, 1.5},
        {"1:15", 30, TimeStyle::timecode, 1.5},
        {"115", 30, TimeStyle::timecode, 1.5},
        {"10000", 25, TimeStyle::timecode, 60},
        {"1.2.3", 30, TimeStyle::timecode, (60 + 2) + 3 / 30.0},
        {"1;00", 24, TimeStyle::timecode, 1},
        {"  00:00:02:00 ", 30, TimeStyle::timecode, 2},
        {"1:30", 30, TimeStyle::simple, 90},
        {"1:02:03.5", 30, TimeStyle::simple, 3723.5},
        {"1:30", 30, TimeStyle::timecode, 2},  // timecode style: 1 s and 30 frames
        {"abc", 30, TimeStyle::timecode, std::nullopt},
        {"", 30, TimeStyle::simple, std::nullopt},
        {"-5", 30, TimeStyle::timecode, std::nullopt},
        {"123456789", 30, TimeStyle::timecode, std::nullopt},
        {"1:2:3:4:5", 30, TimeStyle::timecode, std::nullopt},
        // Counts past 64 bits: refused, not wrapped round to some other time.
        {"9223372036854775807:00:00:00", 30, TimeStyle::timecode, std::nullopt},
        {"00:00:00:99999999999999999999", 30, TimeStyle::timecode, std::nullopt},
        {"153722867280912930:00:00:00", 30, TimeStyle::timecode, std::nullopt},
        // A rate so small that a frame lasts forever: no finite time.
        {"00:00:00:01", 1e-310, TimeStyle::timecode, std::nullopt},
    };
    for (const auto& c : cases) {
        ThemeStore::shared().setTimeStyle(c.style);
        auto seconds = viewer::typedTime(QString::fromUtf8(c.text), c.fps);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.text;
        if (seconds) {
            EXPECT_NEAR(*seconds, *c.seconds, 1e-9) << c.text;
        }
    }
    // Minutes past the largest double in the simple style: not a time.
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    EXPECT_FALSE(viewer::typedTime(QString(308, QLatin1Char('9')) + ":00", 30));
}

TEST_F(TimecodeFieldTest, LiveFieldShowsThePlayheadsFrame) {
    Clock& clock = model->transport().clock();
    clock.update(1.5, 30);  // frame 45
    LiveTimecodeField field(clock, 30, 20, [](double) {});
    EXPECT_EQ(field.displayText(), "00:00:01:15");
    clock.update(2.0, 30);
    EXPECT_EQ(field.displayText(), "00:00:02:00");
    field.setFps(25);  // the same frame 60 read at another rate
    EXPECT_EQ(field.displayText(), "00:00:02:10");
}

TEST_F(TimecodeFieldTest, ReturnJumpsOnceAndEscapeNever) {
    std::vector<double> jumps;
    QWidget window;
    auto* field = new TimecodeField(1.5, 30, 20, [&](double t) { jumps.push_back(t); }, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A click opens the box on the shown text.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 13));
    ASSERT_TRUE(field->editing());
    EXPECT_EQ(field->text(), "00:00:01:15");
    field->editor()->setText("00:00:04:00");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_FALSE(field->editing());
    // The focus loss that follows the Return commits nothing more.
    other->setFocus();
    settle();
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_DOUBLE_EQ(jumps[0], 4.0);

    // Escape drops even a valid time.
    field->beginEditing();
    field->editor()->setText("00:00:09:00");
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_FALSE(field->editing());
    other->setFocus();
    settle();
    EXPECT_EQ(jumps.size(), 1u);

    // Unreadable text ends editing without a jump.
    field->beginEditing();
    field->editor()->setText("soon");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_FALSE(field->editing());
    EXPECT_EQ(jumps.size(), 1u);

    // A valid time and a click elsewhere: the focus loss jumps.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 13));
    field->editor()->setText("2:00");
    other->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(field->editing());
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_DOUBLE_EQ(jumps[1], 2 + 0 / 30.0);

    // A click while editing changes nothing.
    field->beginEditing();
    field->editor()->setText("typed");
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(field->editing());
    EXPECT_EQ(field->text(), "typed");
}

TEST_F(TimecodeFieldTest, AChangeOfStyleShowsAtOnce) {
    TimecodeField field(75.5, 30, 20, [](double) {});
    EXPECT_EQ(field.displayText(), "00:01:15:15");
    const int before = field.width();
    int resized = 0;
    QObject::connect(&field, &TimecodeField::sizeChanged, [&] { ++resized; });
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    EXPECT_EQ(field.displayText(), "1:15.50");
    EXPECT_GE(resized, 1);
    EXPECT_LT(field.width(), before);  // fewer characters, a narrower field
}

TEST_F(TimecodeFieldTest, WhileEditingTheFieldIsFilledAndOutlined) {
    TimecodeField field(1.5, 30, 20, [](double) {});
    auto pixelAt = [&](QPoint at) { return drawn(field).pixelColor(at); };
    // Not hovered, not editing: clear behind the text.
    const QColor idle = pixelAt(QPoint(3, 13));
    EXPECT_EQ(idle.alpha(), 0);
    field.beginEditing();
    const QColor filled = pixelAt(QPoint(3, 13));
    const QColor border = pixelAt(QPoint(field.width() / 2, 0));
    EXPECT_GT(filled.alpha(), 200);
    const QColor field_ = Theme::field();
    EXPECT_NEAR(filled.red(), field_.red(), 3);
    EXPECT_NEAR(filled.green(), field_.green(), 3);
    // The outline is in the text colour, brighter than the fill in the dark look.
    EXPECT_GT(border.lightness(), filled.lightness() + 40);
}

}  // namespace
}  // namespace qf::test
