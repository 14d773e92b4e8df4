// The line forms of the edit-rule checks that a passing run never prints:
// the ramp's debug line and a mixed-speed problem list cut to three.

#include <regex>

#include <gtest/gtest.h>

#include "diagnostics/edit_rule_checks.h"
#include "diagnostics/result_line.h"

namespace qf::diagnostics {
namespace {

// A video with sound that no file backs: the ramp rules need only its record.
MediaAsset recordOnly() {
    return MediaAsset{.path = "/nowhere/main.mp4", .name = "main.mp4", .kind = MediaKind::video, .duration = 10,
                      .width = 1280, .height = 720, .fps = 30, .hasAudio = true};
}

const char* const kNumber = R"(-?[0-9]+\.[0-9]+(e[-+][0-9]+)?)";

std::string withNumbers(std::string pattern) {
    for (std::size_t at = pattern.find('#'); at != std::string::npos; at = pattern.find('#', at + 1)) {
        pattern.replace(at, 1, kNumber);
        at += std::string(kNumber).size() - 1;
    }
    return pattern;
}

TEST(EditRuleChecksTest, AFailingRampWritesItsDebugLineFirst) {
    const MediaAsset main = recordOnly();
    RampFixture fixture = rampFixture({main}, main);
    const RampFindings findings = rampFindings(fixture);
    // The rules hold on the record alone; only the export is missing.
    EXPECT_TRUE(findings.together && findings.trips && findings.ends && findings.split && findings.flat &&
                findings.middle);

    const auto lines = rampLines(findings, false, 0, fixture.project.duration());
    ASSERT_EQ(lines.size(), 2u);
    // Picture and sound keep their start, the solid stays at 4 s, and both
    // halves of the cut are listed with their source spans.
    const std::regex debug(withNumbers(R"(RAMP DEBUG v=0\.0\+# a=0\.0\+# after=4\.0 )"
                                       R"(halves=\[\[0\.0, #, 0\.5, #\], \[#, #, #, #\]\] mid=# src\(mid\)=#)"));
    EXPECT_TRUE(std::regex_match(lines[0], debug)) << lines[0];
    EXPECT_EQ(lines[0].find("v=0.0+" + number(findings.length) + " a=0.0+" + number(findings.length)), 11u)
        << lines[0];
    EXPECT_NE(lines[0].find(" mid=" + number(0.3 * findings.length) + " "), std::string::npos) << lines[0];
    ASSERT_EQ(findings.halves.size(), 2u);
    ASSERT_TRUE(findings.picture);  // the footage, split in two
    EXPECT_NEAR(findings.halves[0][3] + findings.halves[1][3], findings.picture->sourceLength(), 0.001);

    EXPECT_EQ(lines[1].rfind("RAMP FAIL footage=true length=", 0), 0u) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" export=false lasts=false (0.00 of 5.00)")) << lines[1];

    // The same findings with the export in place pass, without a debug line.
    const auto passing = rampLines(findings, true, 5.0, 5.0);
    ASSERT_EQ(passing.size(), 1u);
    EXPECT_EQ(passing[0].rfind("RAMP OK ", 0), 0u) << passing[0];
}

TEST(EditRuleChecksTest, ARampWhoseClipsWentMissingFailsWithoutStopping) {
    const MediaAsset main = recordOnly();
    RampFixture fixture = rampFixture({main}, main);
    fixture.project.clips.eraseIf([&](const Clip& c) { return c.id == fixture.picture || c.id == fixture.follower; });
    const RampFindings findings = rampFindings(fixture);
    EXPECT_FALSE(findings.together || findings.trips || findings.split || findings.flat || findings.middle);

    const auto lines = rampLines(findings, true, 4.0, 4.0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("RAMP DEBUG v=none a=0.0+", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" after=none halves=[] mid=0.0 src(mid)=none")) << lines[0];
    EXPECT_EQ(lines[1].rfind("RAMP FAIL footage=false length=0.00 together=false", 0), 0u) << lines[1];
}

TEST(EditRuleChecksTest, SpeedMixedShowsTheFirstThreeProblemsOnly) {
    const Uuid v1 = Uuid::random();
    const auto overlapping = [&](double shift) {
        return std::vector<Clip>{Clip{.trackID = v1, .start = 0, .duration = 4.8 + shift},
                                 Clip{.trackID = v1, .start = 1.6, .duration = 1.2}};
    };
    const std::vector<std::string> problems = {
        speedMixedProblem(true, {2, 3}, overlapping(0)),
        speedMixedProblem(true, {0, 1, 2, 3, 4, 5}, overlapping(0.1)),
        speedMixedProblem(false, {2}, overlapping(0.01)),
        speedMixedProblem(false, {3, 4, 5}, overlapping(1)),
        speedMixedProblem(false, {1, 3}, overlapping(2)),
    };
    EXPECT_EQ(problems[0], "sticky=true picks=[2, 3] 0.00-4.80 1.60-2.80");
    EXPECT_EQ(speedMixedLine(problems),
              "SPEED MIXED FAIL sticky=true picks=[2, 3] 0.00-4.80 1.60-2.80 | "
              "sticky=true picks=[0, 1, 2, 3, 4, 5] 0.00-4.90 1.60-2.80 | "
              "sticky=false picks=[2] 0.00-4.81 1.60-2.80");
    EXPECT_EQ(speedMixedLine({problems[3]}), "SPEED MIXED FAIL sticky=false picks=[3, 4, 5] 0.00-5.80 1.60-2.80");
    EXPECT_EQ(speedMixedLine({}), "SPEED MIXED OK ");
}

}  // namespace
}  // namespace qf::diagnostics
