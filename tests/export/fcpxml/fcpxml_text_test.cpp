/*
 * Pins the exact text that FCPXML export writes for times, frame rates, decimals and escaped
 * strings, by running tables of inputs through the exporter's Rational type and the writer's
 * static formatters. The tests share no objects; the one process-wide state touched is the numeric
 * locale, which the decimal test switches and puts back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "export/fcpxml/fcpxml_exporter.h"
#include "export/fcpxml/fcpxml_writer.h"

namespace qf {
namespace {

using R = FCPXMLExporter::Rational;

TEST(FcpxmlRational, ReducesAndWritesTimeText) {
    struct Case {
        R r;
        std::int64_t num, den;
        const char* text;
    };
    // The sign stays in the numerator, and a zero or negative denominator counts as 1, so 7/-5
    // becomes 7/1 and not -7/5.
    const Case cases[] = {
        {R(0, 7), 0, 1, "0s"},           {R(5, 2), 5, 2, "5/2s"},       {R(1001, 30000), 1001, 30000, "1001/30000s"},
        {R(3, 1), 3, 1, "3s"},           {R(300, 100), 3, 1, "3s"},     {R(-6, 4), -3, 2, "-3/2s"},
        {R(7, 0), 7, 1, "7s"},           {R(7, -5), 7, 1, "7s"},        {R(2002, 48000), 1001, 24000, "1001/24000s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.num, c.num) << c.text;
        // The text of a whole value hides its denominator, so 300/100 must be seen here to become
        // 3/1.
        EXPECT_EQ(c.r.den, c.den) << c.text;
        EXPECT_EQ(c.r.fcpxml(), c.text);
    }
    EXPECT_EQ(R(1, 2) + R(1, 3), R(5, 6));
    EXPECT_EQ(R(1, 2) - R(1, 3), R(1, 6));
    EXPECT_EQ(R(1, 3) - R(1, 3), R());
    // Ordering goes by value: 1001 × 29 = 29029 is below 30000, though the left numerator is far
    // larger.
    EXPECT_LT(R(1001, 30000), R(1, 29));
    EXPECT_GT(R(-1, 2), R(-2, 3));
}

TEST(FcpxmlRational, FrameDurationTakesTheNearestStandardRate) {
    struct Case {
        double fps;
        const char* text;
    };
    // Whole rates keep whole durations although 23.976 lies within 0.05 of
    // 24; the NTSC rates keep theirs.
    const Case cases[] = {{23.976, "1001/24000s"}, {24, "1/24s"},        {25, "1/25s"},          {29.97, "1001/30000s"},
                          {30, "1/30s"},           {50, "1/50s"},        {59.94, "1001/60000s"}, {60, "1/60s"},
                          {120, "1/120s"},         {23.99, "1/24s"},     {23.98, "1001/24000s"}, {29.95, "1001/30000s"},
                          {29.99, "1/30s"},        {29.9, "1/30s"},      {48, "1/48s"},          {12.5, "1/13s"},
                          {0, "1s"},               {-5, "1s"},         {100, "1/100s"},        {119.88, "1/120s"}};
    // 23.99 is 0.010 from 24 but 0.014 from 24000/1001, so it takes 1/24s. Rates near no listed
    // one round to a whole rate, 12.5 going up to 13, and zero or negative rates give one second.
    for (const auto& c : cases) EXPECT_EQ(R::frameDuration(c.fps).fcpxml(), c.text) << c.fps;
}

TEST(FcpxmlText, NumbersAreShortDecimalsInAnyLocale) {
    // The interface may run under a locale whose decimal mark is a comma.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string it returned, so the name is copied first.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        double v;
        const char* text;
    };
    // Three decimals at most, trailing zeros dropped: the tie 0.5625 goes up to 0.563, and -0.0001
    // rounds to zero without keeping its minus.
    const Case cases[] = {{0.5, "0.5"},   {1.25, "1.25"},       {-3.2, "-3.2"}, {1.0004, "1"},     {177.777777, "177.778"},
                          {0, "0"},       {-0.0001, "0"},       {2, "2"},       {-96, "-96"},      {0.5625, "0.563"},
                          {44.4444, "44.444"}, {-0.0005, "-0.001"}, {1920, "1920"}};
    for (const auto& c : cases) EXPECT_EQ(FCPXMLWriter::fmt(c.v), c.text) << c.v;
    EXPECT_EQ(FCPXMLWriter::fmtFPS(25), "25");
    EXPECT_EQ(FCPXMLWriter::fmtFPS(23.976), "23.98");
    EXPECT_EQ(FCPXMLWriter::fmtFPS(29.97), "29.97");
    EXPECT_EQ(FCPXMLWriter::fmtFPS(12.5), "12.50");
    EXPECT_EQ(FCPXMLWriter::fmtFPS(59.995), "60");
    // EXPECT failures do not leave the test, so this restore still runs; a failed ASSERT above
    // would skip it.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FcpxmlText, EscapesMarkupAndNeverWritesWhatXmlForbids) {
    EXPECT_EQ(FCPXMLWriter::xmlEscape("Rock & Roll's"), "Rock &amp; Roll&apos;s");
    EXPECT_EQ(FCPXMLWriter::xmlEscape("<\"a\">"), "&lt;&quot;a&quot;&gt;");
    EXPECT_EQ(FCPXMLWriter::xmlEscape("&amp;"), "&amp;amp;");
    // Line breaks and tabs are allowed and kept; other control characters
    // and broken UTF-8 would make the file unreadable.
    EXPECT_EQ(FCPXMLWriter::xmlEscape("one\ntwo\tthree\r"), "one\ntwo\tthree\r");
    // The NUL is added as a std::string because a literal would end there. Each forbidden byte
    // yields its own U+FFFD.
    EXPECT_EQ(FCPXMLWriter::xmlEscape(std::string("a\x01") + "b\x1f" + std::string(1, '\0') + "c"),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c");
    EXPECT_EQ(FCPXMLWriter::xmlEscape("caf\xC3\xA9 \xF0\x9F\x8E\xAC"), "caf\xC3\xA9 \xF0\x9F\x8E\xAC");
    EXPECT_EQ(FCPXMLWriter::xmlEscape("bad\xC3"), "bad\xEF\xBF\xBD");
    EXPECT_EQ(FCPXMLWriter::xmlEscape("\xEF\xBF\xBF"), "\xEF\xBF\xBD");  // U+FFFF
}

}  // namespace
}  // namespace qf
