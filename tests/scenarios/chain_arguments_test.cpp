// The argument rules every block of the chain reads its flag by, and the
// number form of the scenario lines.

#include <QDir>
#include <gtest/gtest.h>

#include "diagnostics/scenarios/launch_chain.h"

namespace qf::test {
namespace {

using scenarios::Arguments;

TEST(ChainArgumentsTest, AFlagIsAWholeElementAndAValueTheElementAfterItsFirstOccurrence) {
    const Arguments args({"quillframe", "--seek", "3", "--seek", "5", "--pps=200", "--rowsx", "60", "--play",
                          "exact", "--magic-local"});
    EXPECT_TRUE(args.has("--play"));
    EXPECT_TRUE(args.has("exact"));  // option words are looked up the same way
    EXPECT_FALSE(args.has("--pps"));  // no "=" forms
    EXPECT_FALSE(args.has("--rows"));  // no prefixes
    EXPECT_FALSE(args.has("inout"));
    EXPECT_EQ(args.value("--seek"), "3");
    EXPECT_EQ(args.number("--seek"), 3.0);
    // The last element has no value: the flag counts as absent for its value.
    EXPECT_TRUE(args.has("--magic-local"));
    EXPECT_EQ(args.value("--magic-local"), std::nullopt);
    // The value may be anything, a flag too.
    EXPECT_EQ(Arguments({"q", "--magic-ai", "--magic-local"}).value("--magic-ai"), "--magic-local");
}

TEST(ChainArgumentsTest, ANumberIsADecimalAndAnythingElseSkipsTheBlock) {
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"10", 10.0}, {"1.5", 1.5}, {"-2", -2.0}, {"2e1", 20.0}, {"0.25", 0.25},
        {"abc", std::nullopt}, {"", std::nullopt}, {"3s", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Arguments({"q", "--seek", c.text}).number("--seek"), c.number);
    }
    EXPECT_EQ(Arguments({"q", "--seek"}).number("--seek"), std::nullopt);
}

TEST(ChainArgumentsTest, APathIsTakenFromTheCurrentFolderUnlessAbsolute) {
    const Arguments args({"q", "--scenes", "clips/a.mov", "--transcribe", "/tmp/b.wav"});
    EXPECT_EQ(args.path("--scenes"), QDir::current().absoluteFilePath("clips/a.mov"));
    EXPECT_EQ(args.path("--transcribe"), "/tmp/b.wav");
    EXPECT_EQ(args.path("--handoff-test"), std::nullopt);
}

TEST(ChainArgumentsTest, NumbersAreWrittenShortestWithAFractionPart) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0.0"}, {12, "12.0"}, {0.37, "0.37"}, {-1, "-1.0"}, {1.0 / 3, "0.3333333333333333"},
                 {2.0333333333333332, "2.033333333333333"}};
    for (const auto& c : cases) EXPECT_EQ(scenarios::shortest(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace qf::test
