// The one line writer every check uses: numbers that read back, texts that
// survive quotes, lists of lists.

#include <gtest/gtest.h>

#include "diagnostics/result_line.h"

namespace qf::diagnostics {
namespace {

TEST(ResultLineTest, NumbersAreShortestAndKeepAFraction) {
    // Digits are the fewest that read back to the same double, so 0.1 + 0.2 shows its full 17.
    // Whole values gain ".0", but an exponent form such as 1e+21 is left without it.
    const std::pair<double, const char*> doubles[] = {
        {2, "2.0"}, {-1, "-1.0"}, {0.37, "0.37"}, {0.1 + 0.2, "0.30000000000000004"}, {0, "0.0"}, {1e21, "1e+21"}};
    for (const auto& [value, text] : doubles) EXPECT_EQ(number(value), text) << text;
    // A float keeps its own digits, not its double's.
    EXPECT_EQ(number(0.1f), "0.1");
    // Widening to double first exposes the float's rounding error, so float values must reach
    // number as floats to print short.
    EXPECT_EQ(number(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(number(3.0f), "3.0");
}

TEST(ResultLineTest, PrintfFormatsRoundAsPrintfDoes) {
    EXPECT_EQ(formatted("%.2f", 0.125), "0.12");  // exactly half: to even
    EXPECT_EQ(formatted("%.2f", 2.675), "2.67");  // just below half in binary
    EXPECT_EQ(formatted("%.2f", -0.005001), "-0.01");
    // Rounding carries into the whole part, 0.96 to 1.0, and the plus flag keeps the sign.
    EXPECT_EQ(formatted("%+.1f", 0.96), "+1.0");
    EXPECT_EQ(formatted("%5.0f Hz", 800.0), "  800 Hz");
}

TEST(ResultLineTest, TextListsEscapeQuotesApostrophesBackslashesAndControls) {
    // The expected text is a raw string, so its backslashes are real characters in the output: a
    // tab becomes a backslash and a t, keeping the list on one line. Apostrophes are escaped too,
    // although the quotes are double.
    EXPECT_EQ(list(std::vector<std::string>{"say \"hi\"", "it's", "a\tb", "back\\slash", "two\nlines\r"}),
              R"(["say \"hi\"", "it\'s", "a\tb", "back\\slash", "two\nlines\r"])");
    EXPECT_EQ(list(std::vector<std::string>{}), "[]");
    EXPECT_EQ(list(std::vector<std::vector<double>>{{0, 1}, {1, 2.5}}), "[[0.0, 1.0], [1.0, 2.5]]");
    EXPECT_EQ(list(std::vector<double>{7.05, 7.9}), "[7.05, 7.9]");
}

TEST(ResultLineTest, VerdictLinesKeepTheirFieldOrder) {
    const auto line = ResultLine("AUDIO CROSSFADE", true)
                          .field("shape", true)
                          .field("rolls", 2)
                          .field("gain", 0.5)
                          .field("unlinked", false)
                          .field("list", list(std::vector<std::string>{"a"}))
                          .str();
    EXPECT_EQ(line, R"(AUDIO CROSSFADE OK shape=true rolls=2 gain=0.5 unlinked=false list=["a"])");
    // text adds its argument without a separator of its own, so the single space passed in is the
    // one that ends the line.
    EXPECT_EQ(ResultLine("MCP TOOLS", false).text(" ").str(), "MCP TOOLS FAIL ");
    EXPECT_EQ(skipLine("RELINK", "a_main.mp4 and b_tone.wav"), "RELINK SKIP needs a_main.mp4 and b_tone.wav");
}

}  // namespace
}  // namespace qf::diagnostics
