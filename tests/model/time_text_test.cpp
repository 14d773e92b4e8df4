#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "model/time_text.h"
#include "support/decimal_comma.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

const std::string kMinus = "\xE2\x88\x92";

TEST(TimeText, StoredValues) {
    EXPECT_EQ(TimeStyle(TimeStyle::simple).storedValue(), "simple");
    EXPECT_EQ(TimeStyle().storedValue(), "timecode");
    EXPECT_EQ(TimeStyle::fromStoredValue("simple"), TimeStyle(TimeStyle::simple));
    EXPECT_FALSE(TimeStyle::fromStoredValue("SIMPLE"));
    EXPECT_EQ(TimeStyle::allCases[0], TimeStyle::timecode);
    EXPECT_NE(hashOf(TimeStyle(TimeStyle::simple)), hashOf(TimeStyle(TimeStyle::timecode)));
}

TEST(TimeText, FullTimecode) {
    struct Case {
        double t, fps;
        const char* text;
    } cases[] = {
        {3723.5, 30, "01:02:03:15"}, {1, 29.97, "00:00:01:00"}, {0.5, 23.976, "00:00:00:12"},
        {59.99, 24, "00:01:00:00"},  {-5, 30, "00:00:00:00"},   {10, 29.97, "00:00:10:00"},
        {0, 30, "00:00:00:00"},      {360000, 25, "100:00:00:00"}, {1.0 / 60, 59.94, "00:00:00:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Timecode::full(c.t, c.fps), c.text) << c.t << " @ " << c.fps;
}

TEST(TimeText, SimpleAndShortForms) {
    struct Case {
        double t;
        const char* text;
    } simple[] = {{75.456, "1:15.46"}, {3599.999, "1:00:00.00"}, {3725.5, "1:02:05.50"}, {0, "0:00.00"},
                  {-3, "0:00.00"},     {0.005, "0:00.01"},       {600, "10:00.00"},     {36000, "10:00:00.00"}};
    for (const auto& c : simple) EXPECT_EQ(Timecode::simple(c.t), c.text) << c.t;

    Case shortCases[] = {{59.5, "1:00"}, {3599.5, "1:00:00"}, {125, "2:05"}, {0.4, "0:00"},
                         {-10, "0:00"},  {3661, "1:01:01"},   {0.5, "0:01"}};
    for (const auto& c : shortCases) EXPECT_EQ(Timecode::shortForm(c.t), c.text) << c.t;
}

TEST(TimeText, ParseInTheTimecodeStyle) {
    struct Case {
        const char* text;
        double fps;
        double seconds;
    } cases[] = {
        {"01:02:03:04", 30, (4 + 30 * 3723) / 30.0},
        {"1:30", 30, 2},
        {"123", 30, 53 / 30.0},
        {"5", 30, 5 / 30.0},
        {"12345678", 30, (78 + 30 * (12 * 3600 + 34 * 60 + 56)) / 30.0},
        {"1.5", 30, 35 / 30.0},
        {"1::30", 30, 2},
        {"+1:00", 30, 1},
        {"90", 30, 3},
        {"1;30", 30, 2},
        {"0:75:00", 30, 75},  // no value is limited to its usual range
        {"00:00:01:00", 29.97, 30 / 29.97},
        {" \t1:30\t ", 30, 2},
        {"\xC2\xA0" "1:30", 30, 2},  // a no-break space is trimmed like any space
    };
    for (const auto& c : cases) {
        auto parsed = Timecode::parse(c.text, c.fps, TimeStyle::timecode);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.seconds) << c.text;
    }
    for (const char* bad : {"-1:00", "1: 30", "abc", "", "   ", "1:2:3:4:5", "123456789", "1 30", "1:3a", "1:30\n",
                            "+", ":", "1:+-0", "99999999999999999999:00"})
        EXPECT_FALSE(Timecode::parse(bad, 30, TimeStyle::timecode)) << bad;
}

TEST(TimeText, ParseOfHugeTimesGivesNoneInsteadOfOverflowing) {
    EXPECT_FALSE(Timecode::parse("9223372036854775807:00:00:00", 30, TimeStyle::timecode));
    EXPECT_FALSE(Timecode::parse("1:9223372036854775807", 30, TimeStyle::timecode));
    EXPECT_TRUE(Timecode::parse("0:9223372036854775807", 1, TimeStyle::timecode));
}

TEST(TimeText, ParseNeverGivesAnEndlessTime) {
    // Minutes past the largest double, and a frame rate so small that one
    // frame lasts forever: neither is a time.
    const std::string endless = std::string(308, '9') + ":00:00";
    EXPECT_FALSE(Timecode::parse("00:00:00:01", 1e-310, TimeStyle::timecode));
    EXPECT_FALSE(Timecode::parse("1", 4e-324, TimeStyle::timecode));
    EXPECT_FALSE(Timecode::parse(endless, 30, TimeStyle::simple));
    EXPECT_FALSE(Timecode::parse(std::string(308, '9') + ":00", 30, TimeStyle::simple));
    auto large = Timecode::parse(std::string(300, '9'), 30, TimeStyle::simple);  // still finite: a time
    ASSERT_TRUE(large);
    EXPECT_TRUE(std::isfinite(*large));
}

TEST(TimeText, DigitsOtherThanAsciiCountAsZeroWithoutSeparators) {
    // "٣" (Arabic-Indic three) is a numeric character but not a decimal number here.
    // Read in pairs from the right: "1٣" is the seconds and counts 0, "45" the frames.
    auto parsed = Timecode::parse("1\xD9\xA3" "45", 30, TimeStyle::timecode);
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(*parsed, 45 / 30.0);
    EXPECT_FALSE(Timecode::parse("1\xD9\xA3" "4567890", 30, TimeStyle::timecode));  // nine characters
}

TEST(TimeText, ParseInTheSimpleStyle) {
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {
        {"90", 90},
        {"1:30", 90},
        {"1:02:03.5", 3723.5},
        {"1.5", 1.5},
        {"1:234", (234 + 30) / 30.0},         // not the simple form: timecode
        {"1;30", 2},                          // likewise
        {"01:02:03:04", (4 + 30 * 3723) / 30.0},  // four pieces: timecode
        {"  2:05.25\t", 125.25},
    };
    for (const auto& c : cases) {
        auto parsed = Timecode::parse(c.text, 30, TimeStyle::simple);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.seconds) << c.text;
    }
    EXPECT_FALSE(Timecode::parse("-90", 30, TimeStyle::simple));
    EXPECT_FALSE(Timecode::parse("1:30x", 30, TimeStyle::simple));

    // The edges of the simple form; what misses it is read as timecode.
    struct Edge {
        const char* text;
        double seconds;
    } edges[] = {
        {"1:2:3", 3723},            // one-digit groups are simple
        {"1:02:03.25", 3723.25},
        {"1:", 1 / 30.0},           // a group needs a digit: timecode, one frame
        {".5", 5 / 30.0},           // a fraction needs whole seconds first: timecode
        {"1.", 1 / 30.0},           // a fraction needs a digit: timecode, one frame
        {"1:2.5:3", (3 + 30 * (3600 + 2 * 60 + 5)) / 30.0},  // a fraction ends the form: timecode
    };
    for (const auto& e : edges) {
        auto parsed = Timecode::parse(e.text, 30, TimeStyle::simple);
        ASSERT_TRUE(parsed) << e.text;
        EXPECT_DOUBLE_EQ(*parsed, e.seconds) << e.text;
    }
    // A long pasted text is answered, not a stack overflow.
    EXPECT_FALSE(Timecode::parse(std::string(200000, '7') + "x", 30, TimeStyle::simple));
    EXPECT_FALSE(Timecode::parse(std::string(200000, '7'), 30, TimeStyle::simple));
}

TEST(TimeText, FormatDB) {
    struct Case {
        double gain;
        std::string text;
    } cases[] = {
        {3, "+3.0 dB"},
        {-6.04, kMinus + "6.0 dB"},
        {-0.04, "0.0 dB"},
        {0.05, "+0.1 dB"},
        {-59.45, kMinus + "59.5 dB"},
        {-59.5, kMinus + "\xE2\x88\x9E dB"},
        {-80, kMinus + "\xE2\x88\x9E dB"},
        {0, "0.0 dB"},
        {-0.0, "0.0 dB"},
        {12.25, "+12.3 dB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDB(c.gain), c.text) << c.gain;
}

TEST(TimeText, NumbersIgnoreTheCLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // A locale with a decimal comma: the system's, else one compiled for the test.
    test::TempDir dir;
    bool compiled = false;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        const auto comma = test::withDecimalComma(QProcessEnvironment(), dir.path());
        if (comma) qputenv("LOCPATH", comma->value("LOCPATH").toLocal8Bit()), compiled = true;
        if (!comma || !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no locale with a decimal comma";
    }
    EXPECT_EQ(formatDB(3), "+3.0 dB");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (compiled) qunsetenv("LOCPATH");
}

}  // namespace
}  // namespace qf
